#pragma once

// The back-end adapter as the main window drives it: bound to the real device plug-in of the bundle folder,
// connected to a simulated recorder on 127.0.0.1, its slots invoked by name, its signals received on the test thread
// and its two frame queues pushing into recording sinks.

#include "Client/Backend/BackendAdapter.h"
#include "Client/Video/StreamAdapter.h"
#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/RecorderTestSupport.h"
#include "tests/Recorder/SimRecorder.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <ostream>
#include <utility>
#include <vector>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace BackendTest {

using DeviceTest::Clock;
using DeviceTest::kNow;

constexpr int kDeviceIdx = 7;
constexpr const char* kDeviceName = "Front door";
// Generous bounds for what comes within milliseconds on an idle machine; a connect includes the adapter's
// one-second wait before it asks for the resources.
constexpr std::chrono::seconds kAnswerWait{20};
constexpr std::chrono::seconds kStreamWait{60};

// Waits, processing the test thread's events (queued signals), until done holds; false when time ran out.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kAnswerWait);

// Keeps the record of every picture a frame queue pushes (not the picture) and deletes the record.
class FrameLog : public StreamAdapter {
public:
    void OnPushStream(stFrameInfo* frame, unsigned char* picture) override;
    std::vector<stFrameInfo> Frames();
    // Pictures (status 2) of the channel.
    std::size_t Pictures(int channel);
    std::size_t EndsOfStream();
    void Clear();

private:
    std::mutex m_mutex;
    std::vector<stFrameInfo> m_frames;
};

// Receives the adapter's signals on the test thread, keeps copies of what they carry and frees the heap lists as
// the main window's slots do.
class SignalLog : public QObject {
    Q_OBJECT

public:
    // Queued connections to every signal of the adapter.
    void Watch(BackendAdapter& adapter);

    std::vector<std::pair<int, int>> connectResults;
    std::vector<std::pair<int, bool>> resources;
    std::vector<int> disconnects;
    std::vector<QStringList> camTitles;
    std::vector<std::pair<int, bool>> rtspConnected;
    int stopStreams = 0;
    std::vector<QStringList> logRows;
    std::vector<QStringList> searchRows;
    // One list per time-line signal.
    std::vector<QStringList> timeLines;
    int logUpdates = 0;

public slots:
    void onConnectResult(int deviceIdx, int result);
    void onGetResource(int deviceIdx, bool success);
    void onDisConnect(int deviceIdx);
    void onChangeCamTitle(int deviceIdx, QStringList* titles);
    void onRtspConnected(int deviceIdx, bool result);
    void onStopStream();
    void onLogMsgUpdate(std::list<QStringList>* rows);
    void onLogMsgSearchUpdate(std::list<QStringList>* rows);
    void onTimeLineUpdate(QStringList* days);
};

// A simulated recorder (Adjust changes its state before it starts) and an adapter bound to the bundle's plug-in,
// its connection members written as the main window writes them, its signals watched and its queues' sinks set.
// Checks that the test leaves no thread behind.
class AdapterFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual void Adjust(VeskSim::SimRecorderState&) {}

    // A new adapter bound to the bundle's plug-in, written as the main window writes it, its signals watched.
    void MakeAdapter();
    // Invokes "ConncectSlot" and waits for the connect result and, when it is 0, the resource list.
    void Connect();
    // Invokes a slot by name, queued, as the main window does.
    template <class... Args> void Invoke(const char* slot, Args... args) {
        ASSERT_TRUE(QMetaObject::invokeMethod(adapter.get(), slot, Qt::QueuedConnection, args...)) << slot;
    }
    // The recorder's RTSP requests of that method.
    std::vector<VeskSim::SimRtspRequest> RtspRequests(const std::string& method) const;
    // The CGI requests of that api.
    std::vector<VeskSim::SimHttpRequest> CgiRequests(const std::string& api) const;

    std::size_t threadsBefore = 0;
    VeskSim::SimRecorder sim;
    SignalLog signalLog;
    FrameLog liveSink;
    FrameLog playbackSink;
    std::unique_ptr<BackendAdapter> adapter;
};

} // namespace BackendTest
