/*
 * Supplies the program's clock as a single shared object: it counts elapsed milliseconds from its
 * first use, sleeps the calling thread, and waits on a condition without a limit or up to a bound.
 */
#include "Client/Video/FrameQueueClock.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

namespace {

class SystemClock : public FrameQueueClock {
public:
    SystemClock() { timer.start(); }
    qint64 Now() override { return timer.elapsed(); }
    void Sleep(int ms) override { QThread::msleep(static_cast<unsigned long>(ms)); }
    void Wait(QWaitCondition& condition, QMutex& mutex, int ms) override {
        if (ms == kNoLimit)
            condition.wait(&mutex);
        else
            condition.wait(&mutex, static_cast<unsigned long>(ms));
    }

private:
    QElapsedTimer timer; // monotonic; read-only after construction
};

} // namespace

FrameQueueClock& FrameQueueClock::System() {
    // Built on the first call, thread-safely as a function-local static, so Now counts from then.
    static SystemClock clock;
    return clock;
}
