/*
 * Test helpers for the back-end adapter: a global environment registers the decoders before any
 * test, WaitUntil pumps the test thread's events so queued signals arrive, and FrameLog and
 * SignalLog record what the frame queues and the adapter's signals deliver. AdapterFixture starts
 * the simulated recorder, builds an adapter aimed at it and, on tear-down, checks that no thread
 * outlives it. Frame sinks are pushed from queue threads and so take a lock. SignalLog's slots run
 * only on the test thread, through queued connections, so its vectors are read there without one.
 */
#include "tests/Client/Backend/AdapterTestSupport.h"

#include "Client/Video/FrameQueueThread.h"
#include "Client/Video/LiveMediaClient.h"
#include "Client/Video/NuvDecode.h"

#include <QCoreApplication>
#include <QThread>

#include <thread>

namespace BackendTest {

namespace {

// The program registers the decoders once before any adapter exists.
class DecoderEnvironment : public ::testing::Environment {
public:
    void SetUp() override { nuv_decode_init(); }
};

::testing::Environment* const kDecoders = ::testing::AddGlobalTestEnvironment(new DecoderEnvironment);

} // namespace

// Events are processed before done is checked, so a signal delivered in this pass already counts.
// The deadline is checked after done, so a condition met at the last moment still returns true.
// Each pass costs up to 20 ms of event processing plus a 5 ms sleep.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done())
            return true;
        if (Clock::now() >= deadline)
            return false;
        QThread::msleep(5);
    }
}

void FrameLog::OnPushStream(stFrameInfo* frame, unsigned char*) {
    // The record is taken over and deleted on return; the picture pointer is never kept.
    std::unique_ptr<stFrameInfo> owned(frame);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.push_back(*frame);
}

std::vector<stFrameInfo> FrameLog::Frames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

std::size_t FrameLog::Pictures(int channel) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t count = 0;
    for (const stFrameInfo& frame : m_frames)
        count += frame.status == 2 && frame.channel == channel ? 1 : 0;
    return count;
}

std::size_t FrameLog::EndsOfStream() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t count = 0;
    for (const stFrameInfo& frame : m_frames)
        count += frame.status == 3 ? 1 : 0;
    return count;
}

void FrameLog::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.clear();
}

void SignalLog::Watch(BackendAdapter& adapter) {
    // Queued, so each slot runs on the test thread only while WaitUntil or processEvents pumps
    // events, never on the adapter's thread.
    const auto queued = Qt::QueuedConnection;
    connect(&adapter, &BackendAdapter::OnConnectResult, this, &SignalLog::onConnectResult, queued);
    connect(&adapter, &BackendAdapter::OnGetResourceSucess, this, &SignalLog::onGetResource, queued);
    connect(&adapter, &BackendAdapter::OnDisConnect, this, &SignalLog::onDisConnect, queued);
    connect(&adapter, &BackendAdapter::OnChangeCamTitle, this, &SignalLog::onChangeCamTitle, queued);
    connect(&adapter, &BackendAdapter::OnRtspConnected, this, &SignalLog::onRtspConnected, queued);
    connect(&adapter, &BackendAdapter::OnStopStream, this, &SignalLog::onStopStream, queued);
    connect(&adapter, &BackendAdapter::OnLogMsgUpdate, this, &SignalLog::onLogMsgUpdate, queued);
    connect(&adapter, &BackendAdapter::OnLogMsgSearchUpdate, this, &SignalLog::onLogMsgSearchUpdate, queued);
    connect(&adapter, &BackendAdapter::OnTimeLineUpdate, this, &SignalLog::onTimeLineUpdate, queued);
}

void SignalLog::onConnectResult(int deviceIdx, int result) {
    connectResults.emplace_back(deviceIdx, result);
}

void SignalLog::onGetResource(int deviceIdx, bool success) {
    resources.emplace_back(deviceIdx, success);
}

void SignalLog::onDisConnect(int deviceIdx) {
    disconnects.push_back(deviceIdx);
}

void SignalLog::onChangeCamTitle(int deviceIdx, QStringList* titles) {
    // The slot owns the heap list and frees it on return, whatever the expectation below finds.
    std::unique_ptr<QStringList> owned(titles);
    EXPECT_EQ(kDeviceIdx, deviceIdx);
    camTitles.push_back(*titles);
}

void SignalLog::onRtspConnected(int deviceIdx, bool result) {
    rtspConnected.emplace_back(deviceIdx, result);
}

void SignalLog::onStopStream() {
    ++stopStreams;
}

void SignalLog::onLogMsgUpdate(std::list<QStringList>* rows) {
    std::unique_ptr<std::list<QStringList>> owned(rows);
    ++logUpdates;
    logRows.insert(logRows.end(), rows->begin(), rows->end());
}

void SignalLog::onLogMsgSearchUpdate(std::list<QStringList>* rows) {
    std::unique_ptr<std::list<QStringList>> owned(rows);
    searchRows.insert(searchRows.end(), rows->begin(), rows->end());
}

void SignalLog::onTimeLineUpdate(QStringList* days) {
    std::unique_ptr<QStringList> owned(days);
    timeLines.push_back(*days);
}

void AdapterFixture::SetUp() {
    // Taken before the recorder starts, so the tear-down compares against the count without the
    // recorder's or the adapter's threads.
    threadsBefore = DeviceTest::ThreadCount();
    VeskSim::SimRecorderState state;
    state.currentTime = kNow;
    // Adjust runs before SetState and Start, so a subclass's state is in place from the recorder's
    // first answer.
    Adjust(state);
    sim.SetState(state);
    ASSERT_TRUE(sim.Start());
    // The recorder tells its RTSP port in its network settings.
    sim.Update([&](VeskSim::SimRecorderState& started) { started.network.rtspport = std::to_string(sim.RtspPort()); });

    // The adapter is made last, because it copies the recorder's HTTP and RTSP ports, which are
    // known only after Start.
    MakeAdapter();
}

void AdapterFixture::MakeAdapter() {
    adapter = std::make_unique<BackendAdapter>(VESK_TEST_PLUGIN_DIR);
    adapter->deviceIdx = kDeviceIdx;
    adapter->host = DeviceTest::kHost;
    adapter->httpPort = sim.HttpPort();
    adapter->rtspPort = sim.RtspPort();
    adapter->userId = DeviceTest::kUser;
    adapter->password = DeviceTest::kPassword;
    adapter->deviceName = kDeviceName;
    adapter->getLiveQueue()->setSink(&liveSink);
    adapter->getPlaybackQueue()->setSink(&playbackSink);
    signalLog.Watch(*adapter);
}

void AdapterFixture::TearDown() {
    adapter.reset();
    // Signals queued before the adapter went still carry heap lists to free.
    QCoreApplication::processEvents();
    sim.Stop();
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    // Waits up to 5 s in 20 ms steps for threads to finish ending after the adapter and the
    // recorder have stopped.
    while (DeviceTest::ThreadCount() > threadsBefore && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LE(DeviceTest::ThreadCount(), threadsBefore) << "a thread outlived the adapter";
}

void AdapterFixture::Connect() {
    // Sizes are noted first, so a result from an earlier connect cannot end the waits.
    const std::size_t results = signalLog.connectResults.size();
    const std::size_t resources = signalLog.resources.size();
    Invoke("ConncectSlot");
    ASSERT_TRUE(WaitUntil([&] { return signalLog.connectResults.size() > results; })) << "no connect result";
    // A failed ASSERT here returns only from Connect; callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    ASSERT_EQ(std::make_pair(kDeviceIdx, 0), signalLog.connectResults.back());
    ASSERT_TRUE(WaitUntil([&] { return signalLog.resources.size() > resources; })) << "no resource list";
    ASSERT_EQ(std::make_pair(kDeviceIdx, true), signalLog.resources.back());
}

std::vector<VeskSim::SimRtspRequest> AdapterFixture::RtspRequests(const std::string& method) const {
    std::vector<VeskSim::SimRtspRequest> found;
    for (const auto& request : sim.RtspRequests())
        if (request.method == method)
            found.push_back(request);
    return found;
}

std::vector<VeskSim::SimHttpRequest> AdapterFixture::CgiRequests(const std::string& api) const {
    std::vector<VeskSim::SimHttpRequest> found;
    for (const auto& request : sim.HttpRequests())
        if (request.Param("api") == api)
            found.push_back(request);
    return found;
}

} // namespace BackendTest
