#pragma once

#include <QtGlobal>

#include <map>

// The position of a stream that plays several channels: the time of its newest picture. With the channels paced
// apart, their pictures finish out of order, so a channel's picture moves the position only in the direction the
// stream plays, read from each channel's own steps; until one channel has stepped, the first picture holds it.
// Not locked: its owner guards it.
class PlayPosition {
public:
    // A new stream begins: its first picture sets the position, whatever it was.
    void Restart();
    // A picture of `channel` (any key of the owner's) with this engine time; true when it is the position now.
    bool Offer(long long channel, qint64 stamp);

private:
    std::map<long long, qint64> lastStamps; // a node per channel, made at its first picture only
    int direction = 0;                      // 1 forward, -1 reverse, 0 not known yet
    bool started = false;
    qint64 position = 0;
};
