/*
 * Follows a multi-channel stream's newest picture time. The play direction is learned from
 * consecutive stamps of the same channel, and the position moves only that way.
 */
#include "Client/Video/PlayPosition.h"

void PlayPosition::Restart() {
    lastStamps.clear();
    direction = 0;
    started = false;
}

bool PlayPosition::Offer(long long channel, qint64 stamp) {
    auto [last, fresh] = lastStamps.try_emplace(channel, stamp);
    if (!fresh) {
        if (stamp != last->second)
            direction = stamp > last->second ? 1 : -1;
        last->second = stamp;
    }
    if (!started) {
        started = true;
        position = stamp;
        return true;
    }
    // An equal stamp always counts; until some channel has stepped, only equal stamps do.
    const bool ahead = stamp == position || (direction > 0 && stamp > position) || (direction < 0 && stamp < position);
    if (ahead)
        position = stamp;
    return ahead;
}
