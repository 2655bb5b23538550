#pragma once

#include <QtGlobal>

class QMutex;
class QWaitCondition;

// Time for the frame queues: a monotonic millisecond clock, sleeps and bounded waits. The system clock serves the
// program; tests hand a queue a clock they drive. Any thread.
class FrameQueueClock {
public:
    virtual ~FrameQueueClock() = default;
    // Milliseconds on a monotonic clock.
    virtual qint64 Now() = 0;
    virtual void Sleep(int ms) = 0;
    // Waits on the condition at most `ms`, or until woken when `ms` is kNoLimit (the mutex locked by the caller,
    // released during the wait).
    virtual void Wait(QWaitCondition& condition, QMutex& mutex, int ms) = 0;

    static constexpr int kNoLimit = -1;

    static FrameQueueClock& System();
};
