#pragma once

#include "Client/Audio/AudioRenderer.h"

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <ctime>
#include <functional>

// Generous: CI is a loaded 2-core machine under sanitizers.
constexpr int kDeadlineMs = 10000;

// Polls the condition every 10 ms until it holds or the deadline passes.
bool waitFor(const std::function<bool()>& condition, int deadlineMs = kDeadlineMs);

// Collects the Qt warnings written while it lives. Any thread.
class WarningLog {
public:
    WarningLog();
    ~WarningLog();
    QStringList lines() const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);
    static WarningLog* s_current;
    QtMessageHandler m_previous;
    mutable QMutex m_lock;
    QStringList m_lines;
};

// An audio renderer whose thread body records its runs and its thread's processor clock, so a test can read the
// thread's processor time. runs and idleWindowFound on the test thread, run on the renderer's.
class RendererProbe : public AudioRenderer {
public:
    void run() override;
    int runs() const { return m_runs; }
    // The thread's processor time in nanoseconds.
    qint64 cpuNs() const;
    // Whether, within the deadline, one window of `windowMs` passes in which the thread uses under `limitNs` of
    // processor time: a thread that sleeps on a condition uses none, one that polls or spins always uses some.
    bool idleWindowFound(int windowMs = 1000, qint64 limitNs = 200000, int deadlineMs = 20000) const;

private:
    std::atomic<int> m_runs{0};
    std::atomic<clockid_t> m_clock{0};
};
