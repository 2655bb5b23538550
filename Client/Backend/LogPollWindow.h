#pragma once

// The seconds of the recorder's log that the periodic poll asks for. Each poll continues where the last one taken
// ended, up to three seconds before the recorder's time, so a late poll loses no entry. Successive windows share
// their boundary second: a recorder that reads a window's end as half-open lists that second's entries once, one
// that reads it as inclusive lists them twice, and LogPollRepeats drops the second listing. Used by the back-end
// adapter's thread only.
class LogPollWindow {
public:
    // The window [from, to) of a poll at recorder time now (UTC seconds): the first poll, and the first after the
    // recorder's clock went back, asks for now - 6 to now - 3. False when nothing is due yet.
    bool Next(long long now, long long& from, long long& to);
    // The recorder was asked for the window up to `to`.
    void Taken(long long to);
    // A new connection starts afresh.
    void Reset();

private:
    static constexpr long long kFirstLookBack = 6;
    static constexpr long long kSettleSeconds = 3;

    bool taken = false;
    long long end = 0;     // end of the last window taken
    long long lastNow = 0; // recorder time of the last poll
    bool polled = false;
};
