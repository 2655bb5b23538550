#include "Client/Backend/LogPollWindow.h"

bool LogPollWindow::Next(long long now, long long& from, long long& to) {
    // A clock set back would otherwise hold every later entry back until it caught up with the old window.
    const bool clockWentBack = m_polled && now < m_lastNow;
    m_polled = true;
    m_lastNow = now;
    to = now - kSettleSeconds;
    from = m_taken && !clockWentBack ? m_end : now - kFirstLookBack;
    if (clockWentBack)
        m_taken = false;
    return from < to;
}

void LogPollWindow::Taken(long long to) {
    m_taken = true;
    m_end = to;
}

void LogPollWindow::Reset() {
    m_taken = false;
    m_polled = false;
    m_end = 0;
    m_lastNow = 0;
}
