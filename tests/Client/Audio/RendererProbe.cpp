/*
 * Holds the test helpers: a polling wait, a collector of Qt warnings from any thread, and a
 * renderer thread body that exposes its own processor clock.
 */
#include "tests/Client/Audio/RendererProbe.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <pthread.h>

bool waitFor(const std::function<bool()>& condition, int deadlineMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before the deadline, so it gets at least one try even with a zero
    // deadline.
    while (!condition()) {
        if (timer.elapsed() > deadlineMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

WarningLog* WarningLog::s_current = nullptr;

WarningLog::WarningLog() {
    s_current = this;
    m_previous = qInstallMessageHandler(&WarningLog::handler);
}

WarningLog::~WarningLog() {
    qInstallMessageHandler(m_previous);
    s_current = nullptr;
}

QStringList WarningLog::lines() const {
    QMutexLocker lock(&m_lock);
    return m_lines;
}

void WarningLog::handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtWarningMsg || s_current == nullptr)
        return;
    QMutexLocker lock(&s_current->m_lock);
    s_current->m_lines.append(text);
}

void RendererProbe::run() {
    clockid_t clock = 0;
    pthread_getcpuclockid(pthread_self(), &clock);
    // The clock is stored before the run is counted, so once a test sees runs() reach n, cpuNs
    // reads this thread's clock.
    m_clock = clock;
    ++m_runs;
    AudioRenderer::run();
}

qint64 RendererProbe::cpuNs() const {
    timespec now{};
    clock_gettime(m_clock, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool RendererProbe::idleWindowFound(int windowMs, qint64 limitNs, int deadlineMs) const {
    QElapsedTimer timer;
    timer.start();
    // With the defaults, this tries up to about twenty one-second windows, and a window passes
    // only if the thread used under 0.2 ms of processor time.
    while (timer.elapsed() < deadlineMs) {
        const qint64 before = cpuNs();
        QThread::msleep(static_cast<unsigned long>(windowMs));
        if (cpuNs() - before < limitNs)
            return true;
    }
    return false;
}
