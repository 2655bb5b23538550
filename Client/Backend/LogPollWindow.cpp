#include "Client/Backend/LogPollWindow.h"

bool LogPollWindow::Next(long long now, long long& from, long long& to) {
    // A clock set back would otherwise hold every later entry back until it caught up with the old window.
    const bool clockWentBack = polled && now < lastNow;
    polled = true;
    lastNow = now;
    to = now - kSettleSeconds;
    from = taken && !clockWentBack ? end : now - kFirstLookBack;
    if (clockWentBack)
        taken = false;
    return from < to;
}

void LogPollWindow::Taken(long long to) {
    taken = true;
    end = to;
}

void LogPollWindow::Reset() {
    taken = false;
    polled = false;
    end = 0;
    lastNow = 0;
}
