// Binding the device plug-in, connecting, the information step after a connect, the resource list with its model
// table and channel numbering, camera titles, disconnecting and the tear-down.

#include "tests/Client/Backend/AdapterTestSupport.h"

#include "Bases/Module.h"
#include "Client/Video/FrameQueueThread.h"
#include "Client/Video/LiveMediaClient.h"

#include <QCoreApplication>
#include <QThread>

#include <arpa/inet.h>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace BackendTest {
namespace {

using namespace std::chrono_literals;

// A port on 127.0.0.1 that nothing listens on.
std::uint16_t ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

class AdapterConnect : public AdapterFixture {};

TEST_F(AdapterConnect, RightPasswordConnectsAndReadsTheResources) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_TRUE(adapter->isConnected());

    BackendAdapter::DeviceInfo info;
    adapter->getDeviceInfo(info);
    EXPECT_EQ(kDeviceIdx, info.deviceIdx);
    // Software version 321: model 32.
    EXPECT_EQ(1, info.modelIndex);
    EXPECT_EQ(0, info.modelClass);
    ASSERT_EQ(4u, info.videoIns.size());
    int number = 1;
    for (const Vesk::ResourceVideoIn& input : info.videoIns)
        EXPECT_EQ("CAM " + std::to_string(number++), input.Name);
    EXPECT_TRUE(info.audioIns.empty());

    // The information step asked for the script and the date-time page before the resource list.
    std::vector<std::string> asked;
    for (const auto& request : sim.HttpRequests())
        asked.push_back(request.path == "/info/info.js" ? request.path : request.Param("api"));
    const auto script = std::find(asked.begin(), asked.end(), "/info/info.js");
    ASSERT_NE(script, asked.end());
    EXPECT_NE(std::find(script, asked.end(), "get_setup.system.datetime"), asked.end());
    EXPECT_EQ(kNow, adapter->getCurrentTime());
    EXPECT_EQ("SIM-DVR-321", adapter->getNuvModel());

    // Connecting again while connected keeps the connection and ends as a connect does, the recorder read again:
    // the window waits for the result of every connect it asks for. A log search queued behind it answers after it.
    sim.Update([](VeskSim::SimRecorderState& state) { state.eventLog.push_back({kNow - 30, 0, 0, 0, 0, ""}); });
    Invoke("ConncectSlot");
    Invoke("GetLogSlot", Q_ARG(long, kNow - 60), Q_ARG(long, kNow), Q_ARG(int, 0), Q_ARG(int, 1),
           Q_ARG(QString, "111111111"));
    ASSERT_TRUE(WaitUntil([&] { return !signalLog.searchRows.empty(); }));
    ASSERT_EQ(2u, signalLog.connectResults.size());
    EXPECT_EQ(std::make_pair(kDeviceIdx, 0), signalLog.connectResults.back());
    EXPECT_TRUE(adapter->isConnected());
    EXPECT_TRUE(signalLog.disconnects.empty());
}

TEST_F(AdapterConnect, FailuresAreReportedOnceWithTheirCode) {
    struct Case {
        const char* what;
        std::function<void(BackendAdapter&)> change;
        int result; // 0: any failure
    };
    const Case cases[] = {
        {"wrong password", [](BackendAdapter& a) { a.password = "wrong"; }, 1203},
        {"closed port", [](BackendAdapter& a) { a.httpPort = ClosedPort(); }, 0},
        {"no address", [](BackendAdapter& a) { a.host.clear(); }, 104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        signalLog.connectResults.clear();
        c.change(*adapter);
        Invoke("ConncectSlot");
        ASSERT_TRUE(WaitUntil([&] { return !signalLog.connectResults.empty(); }));
        EXPECT_EQ(kDeviceIdx, signalLog.connectResults.front().first);
        if (c.result != 0) {
            EXPECT_EQ(c.result, signalLog.connectResults.front().second);
        }
        EXPECT_NE(0, signalLog.connectResults.front().second);
        EXPECT_NE(1004, signalLog.connectResults.front().second);
        EXPECT_FALSE(adapter->isConnected());

        // The same adapter then connects with the right members; the failure was reported once only.
        adapter->host = DeviceTest::kHost;
        adapter->httpPort = sim.HttpPort();
        adapter->password = DeviceTest::kPassword;
        ASSERT_NO_FATAL_FAILURE(Connect());
        ASSERT_EQ(2u, signalLog.connectResults.size());
        Invoke("ReqDisconnect");
        ASSERT_TRUE(WaitUntil([&] { return !adapter->isConnected(); }));
    }
}

// The recorder's information read in a zone with daylight time: zone 14 (Berlin) in July.
class AdapterInSummerTime : public AdapterFixture {
protected:
    static constexpr std::int64_t kSummer = 1404772200; // 2014-07-07 22:30 UTC, 00:30 on 8 July in Berlin

    void Adjust(VeskSim::SimRecorderState& state) override {
        state.timeZone = 14;
        state.dst = 1;
        state.currentTime = kSummer;
        state.system.modelName = "SIM-DVR \xC3\xA9t\xC3\xA9";
    }
};

TEST_F(AdapterInSummerTime, InformationStepTakesZoneDaylightFlagModelAndTime) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(kSummer, adapter->getCurrentTime());
    EXPECT_EQ(14, adapter->getTimeZone());
    EXPECT_EQ(1, adapter->getDstFlag());
    EXPECT_EQ(QString::fromUtf8("SIM-DVR \xC3\xA9t\xC3\xA9"), adapter->getNuvModel());

    // Live pictures carry the recorder's zone and daylight flag.
    Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0x1));
    Invoke("PlayLive", Q_ARG(long, 0x1), Q_ARG(int, 1));
    ASSERT_TRUE(WaitUntil([&] { return liveSink.Pictures(0) > 0; }, kStreamWait));
    const stFrameInfo picture = liveSink.Frames().front();
    EXPECT_EQ(14, picture.timeZone);
    EXPECT_EQ(1, picture.dstFlag);
    EXPECT_EQ(kDeviceIdx, picture.deviceIndex);

    // The current day is the recorder's: 8 July, whose local midnight is 22:00 UTC the day before.
    sim.ClearHttpRequests();
    Invoke("UpdateTimeLine", Q_ARG(int, -1), Q_ARG(int, 0), Q_ARG(int, 0));
    ASSERT_TRUE(WaitUntil([&] { return !signalLog.timeLines.empty(); }));
    const auto asked = CgiRequests("search.timeline");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(std::to_string(kSummer - 30 * 60), asked.back().Param("start_time"));
}

// The model table, by the software version the recorder reports.
struct ModelCase {
    const char* version;
    int modelIndex;
    int modelClass;
};

void PrintTo(const ModelCase& c, std::ostream* out) {
    *out << c.version;
}

class AdapterModel : public AdapterFixture, public ::testing::WithParamInterface<ModelCase> {
protected:
    void Adjust(VeskSim::SimRecorderState& state) override { state.system.swver = GetParam().version; }
};

TEST_P(AdapterModel, ResourceListGivesModelIndexAndClass) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    BackendAdapter::DeviceInfo info;
    adapter->getDeviceInfo(info);
    EXPECT_EQ(GetParam().modelIndex, info.modelIndex);
    EXPECT_EQ(GetParam().modelClass, info.modelClass);
}

INSTANTIATE_TEST_SUITE_P(Models, AdapterModel,
                         ::testing::Values(ModelCase{"163.1.00", 5, 0}, ModelCase{"201.1.00", 11, 2},
                                           ModelCase{"222.1.00", 12, 2}, ModelCase{"361.1.00", 13, 2}));

TEST_F(AdapterConnect, CameraTitleChangeArrivesAsUtf8Titles) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    sim.Update([](VeskSim::SimRecorderState& state) {
        state.cameras[1].title = "Entr\xC3\xA9"
                                 "e 2";
    });
    // The plug-in reads the titles every five seconds.
    const QStringList want{"CAM 1",
                           QString::fromUtf8("Entr\xC3\xA9"
                                             "e 2"),
                           "CAM 3", "CAM 4"};
    EXPECT_TRUE(WaitUntil(
        [&] {
            return std::find(signalLog.camTitles.begin(), signalLog.camTitles.end(), want) != signalLog.camTitles.end();
        },
        30s))
        << (signalLog.camTitles.empty() ? QString("no titles") : signalLog.camTitles.back().join("|")).toStdString();

    BackendAdapter::DeviceInfo info;
    adapter->getDeviceInfo(info);
    ASSERT_EQ(4u, info.videoIns.size());
    EXPECT_EQ("Entr\xC3\xA9"
              "e 2",
              std::next(info.videoIns.begin())->Name);
}

TEST_F(AdapterConnect, ResourceRequestThatCannotBeSentIsAFailedConnect) {
    // The adapter's thread is held until both requests are queued, so the disconnect runs before the information
    // step that the connect's callback queues.
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    QMetaObject::invokeMethod(
        adapter.get(),
        [&] {
            std::unique_lock<std::mutex> lock(mutex);
            opened.wait_for(lock, 20s, [&] { return open; });
        },
        Qt::QueuedConnection);
    Invoke("ConncectSlot");
    Invoke("ReqDisconnect");
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    opened.notify_all();

    ASSERT_TRUE(WaitUntil([&] { return !signalLog.connectResults.empty(); }));
    EXPECT_EQ(std::make_pair(kDeviceIdx, 1003), signalLog.connectResults.front());
    EXPECT_FALSE(signalLog.disconnects.empty());
    EXPECT_TRUE(signalLog.resources.empty());
}

TEST_F(AdapterConnect, DisconnectDuringPlaybackStopsItFirst) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0x1));
    Invoke("PlaySearchStream", Q_ARG(long, 0x1), Q_ARG(long, kNow - 600), Q_ARG(long, kNow), Q_ARG(int, 1),
           Q_ARG(int, 1), Q_ARG(int, 1));
    ASSERT_TRUE(WaitUntil([&] { return playbackSink.Pictures(0) > 0; }, kStreamWait));

    Invoke("ReqDisconnect");
    ASSERT_TRUE(WaitUntil([&] { return !signalLog.disconnects.empty(); }));
    EXPECT_EQ(kDeviceIdx, signalLog.disconnects.front());
    EXPECT_FALSE(adapter->isConnected());
    // The stop came first: the stream's connection closed and the playback queue ended its pictures.
    EXPECT_TRUE(sim.WaitForRtspConnectionsClosed(20s));
    EXPECT_GE(playbackSink.EndsOfStream(), 1u);
    EXPECT_EQ(0, signalLog.stopStreams) << "no end of stream came from the recorder";
}

TEST(AdapterUnbound, FolderWithoutThePlugInLeavesTheAdapterUnbound) {
    EXPECT_EQ(
        [] {
            char bundle[1024] = {};
            Vesk::GetModulePath(bundle, sizeof bundle);
            return std::string(bundle) + "/Contents/MacOS/VeskBackendAdapter/";
        }(),
        BackendAdapter::PluginFolder());

    const std::size_t threadsBefore = DeviceTest::ThreadCount();
    {
        BackendAdapter unbound("/nonexistent/VeskBackendAdapter/");
        SignalLog log;
        log.Watch(unbound);
        unbound.deviceIdx = kDeviceIdx;
        EXPECT_FALSE(unbound.isConnected());
        QMetaObject::invokeMethod(&unbound, "ConncectSlot", Qt::QueuedConnection);
        QMetaObject::invokeMethod(&unbound, "PlayLive", Qt::QueuedConnection, Q_ARG(long, 0xF), Q_ARG(int, 1));
        QMetaObject::invokeMethod(&unbound, "GetLogSlot", Qt::QueuedConnection, Q_ARG(long, -1), Q_ARG(long, -1),
                                  Q_ARG(int, 0), Q_ARG(int, 0), Q_ARG(QString, ""));
        ASSERT_TRUE(WaitUntil([&] { return !log.connectResults.empty(); }));
        // Nothing to connect with: a failure the main window shows with its code.
        EXPECT_EQ(std::make_pair(kDeviceIdx, 102), log.connectResults.front());
        EXPECT_FALSE(unbound.isConnected());
    }
    QCoreApplication::processEvents();
    const auto deadline = Clock::now() + 5s;
    while (DeviceTest::ThreadCount() > threadsBefore && Clock::now() < deadline)
        QThread::msleep(20);
    EXPECT_LE(DeviceTest::ThreadCount(), threadsBefore);
}

TEST_F(AdapterConnect, DestroyingAStreamingAdapterEndsEveryThread) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0x3));
    Invoke("PlayLive", Q_ARG(long, 0x3), Q_ARG(int, 1));
    ASSERT_TRUE(WaitUntil([&] { return liveSink.Pictures(0) > 0 && liveSink.Pictures(1) > 0; }, kStreamWait));

    // Frames keep coming in and being decoded while the adapter goes.
    adapter.reset();
    const std::size_t pushed = liveSink.Frames().size();
    EXPECT_TRUE(sim.WaitForRtspConnectionsClosed(20s));
    // Nothing pushes any more: every producer of the sink is gone (the fixture checks the threads).
    EXPECT_EQ(pushed, liveSink.Frames().size());
}

// The window program closes while a recorder stalls: the adapter's own thread waits for the recorder's page and the
// plug-in's threads for their answers. None of it is waited out.
TEST_F(AdapterConnect, DestroyingTheAdapterOfAStalledRecorderDoesNotWaitForIt) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0x1));
    Invoke("PlayLive", Q_ARG(long, 0x1), Q_ARG(int, 1));
    ASSERT_TRUE(WaitUntil([&] { return liveSink.Pictures(0) > 0; }, kStreamWait));
    sim.SetStalled(true);
    // The log poll's page read, on the adapter's thread, taken by the recorder and left unanswered.
    Invoke("GetLogSlot", Q_ARG(long, -1), Q_ARG(long, 0), Q_ARG(int, 0), Q_ARG(int, 0), Q_ARG(QString, ""));
    ASSERT_TRUE(sim.WaitForHeldHttpRequests("get_setup.system.datetime", 1, 20s));
    const auto begun = Clock::now();
    adapter.reset();
    EXPECT_LT(Clock::now() - begun, 1s) << "the adapter waited for the recorder";
    sim.SetStalled(false);
}

} // namespace
} // namespace BackendTest
