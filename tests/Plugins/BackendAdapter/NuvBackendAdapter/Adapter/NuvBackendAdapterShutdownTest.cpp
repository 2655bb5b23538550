// A disconnect or a stop that meets work in flight: a login or a stream start held between its connection check and
// what it does with the connection, and streams and the camera poll still running when the adapter stops.

#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapterTestSupport.h"

#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStartStreaming.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace AdapterTest;
using GuardedStep = TestableAdapter::GuardedStep;
using VeskSim::SimRecorderState;

namespace {

constexpr unsigned int kPollMs = 100;
// Time for a disconnect to slip into a held step if nothing keeps it out; the outcome never depends on it.
constexpr std::chrono::milliseconds kSlipIn{1000};
const Vesk::MediaKey kLiveKey{Vesk::MediaKeyLive, 0};
// What the recorder is asked for system information and for its camera list.
constexpr const char* kSystemInfoApi = "get_setup.system.manage";
constexpr const char* kCameraApi = "get_setup.camera.camera";

// Sockets of this machine whose local port (or, with remote, whose peer's port) is port and whose TCP state is one of
// states; -1 when the system's table of sockets cannot be read.
int SocketsOf(std::uint16_t port, bool remote, std::initializer_list<int> states) {
    std::vector<DeviceTest::TcpSocketRow> rows;
    if (!DeviceTest::ReadTcpSockets(rows))
        return -1;
    int count = 0;
    for (const DeviceTest::TcpSocketRow& row : rows)
        if ((remote ? row.peerPort : row.localPort) == port)
            count += static_cast<int>(std::count(states.begin(), states.end(), row.state));
    return count;
}

// Connections to this local port that its owner has not closed yet (established, or closed by the peer only).
int OpenConnectionsTo(std::uint16_t port) {
    return SocketsOf(port, false, {DeviceTest::kTcpEstablished, DeviceTest::kTcpCloseWait});
}

// Connection attempts to this port still waiting for an answer.
int ConnectionAttemptsTo(std::uint16_t port) {
    return SocketsOf(port, true, {DeviceTest::kTcpSynSent});
}

// Holds every thread that reaches it until released; after the release all pass.
class Hold {
public:
    void Pass() {
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    }
    bool WaitEntered() {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kWait, [&] { return entered; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

class ShutdownTest : public AdapterFixture {
protected:
    void SetUp() override {
        AdapterFixture::SetUp();
        // The recorder tells its RTSP port in its network settings.
        sim.Update([&](SimRecorderState& s) { s.network.rtspport = std::to_string(sim.RtspPort()); });
        adapter->SetCameraPollPeriod(kPollMs);
    }
    void TearDown() override {
        hold.Release();
        for (std::thread& worker : workers)
            if (worker.joinable())
                worker.join();
        AdapterFixture::TearDown();
    }

    // The step waits in the hold once it found the connection up; other steps pass.
    void HoldAt(GuardedStep step) {
        adapter->afterConnectionCheck = [this, step](GuardedStep reached) {
            if (reached == step)
                hold.Pass();
        };
    }
    // Once the step is held: a disconnect from another thread, then the step goes on and the disconnect ends.
    void DisconnectWhileHeld() {
        ASSERT_TRUE(hold.WaitEntered());
        workers.emplace_back([this] { adapter->Disconnect(); });
        // A disconnect that nothing keeps out ends the connection at once; one kept out leaves it up until the
        // step is done.
        Eventually([&] { return !adapter->IsConnected(); }, kSlipIn);
        hold.Release();
        workers.back().join();
    }
    // The disconnect is the last thing reported, and nothing of the connection is left.
    void ExpectDisconnectedLast(std::size_t events) {
        ASSERT_TRUE(observer.WaitForEvents(events));
        EXPECT_EQ(Event::Disconnected, observer.Events()[events - 1].kind);
        EXPECT_FALSE(adapter->IsConnected());
        EXPECT_FALSE(adapter->IsAuthenticated());
        EXPECT_EQ(kNotConnected, adapter->GetStatus());
    }
    std::size_t PlaysSeen() const {
        std::size_t plays = 0;
        for (const auto& request : sim.RtspRequests())
            plays += request.method == "PLAY";
        return plays;
    }

    Hold hold;
    std::vector<std::thread> workers;
};

} // namespace

TEST_F(ShutdownTest, LoginAfterConnectIsNotSplitByADisconnect) {
    HoldAt(GuardedStep::Login);
    ASSERT_EQ(kOk, Connect());
    DisconnectWhileHeld();
    ExpectDisconnectedLast(3);
    EXPECT_EQ(Event::Connected, observer.Events()[0].kind);
    EXPECT_EQ(Event::Authentication, observer.Events()[1].kind);
}

TEST_F(ShutdownTest, LoginWithAnAccountIsNotSplitByADisconnect) {
    ConnectAndLogIn();
    ASSERT_EQ(kOk, adapter->ReqLogout());
    sim.Update([](SimRecorderState& s) { s.password = "5678"; });
    HoldAt(GuardedStep::Login);
    std::atomic<Vesk::Result> login{kFailed};
    workers.emplace_back([&] { login = adapter->ReqLogin(DeviceTest::kUser, "5678"); });
    DisconnectWhileHeld();
    workers.front().join();
    EXPECT_EQ(kOk, login.load());
    ExpectDisconnectedLast(4);
}

TEST_F(ShutdownTest, DisconnectDuringAStreamStartLeavesNoStreamBehind) {
    ConnectAndLogIn();
    HoldAt(GuardedStep::StartStreaming);
    StartLive();
    DisconnectWhileHeld();
    ASSERT_TRUE(adapter->startResults.WaitFor(1));
    // No stream service kept the old connection's data, and the recorder's stream was closed.
    EXPECT_FALSE(adapter->HasStreamService(kLiveKey));
    EXPECT_TRUE(Eventually([&] { return OpenConnectionsTo(sim.RtspPort()) == 0; }));
    // The start went first: a stream was played and then ended, not merely never opened.
    EXPECT_EQ(1u, PlaysSeen());
}

TEST_F(ShutdownTest, StopEndsTheStreamsAndTheCameraPoll) {
    ConnectAndLogIn();
    StartLive();
    ASSERT_TRUE(observer.WaitForMessage(Vesk::MsgIdStream));
    ASSERT_TRUE(Eventually([&] { return OpenConnectionsTo(sim.RtspPort()) == 1; }));
    const std::size_t readsBefore = CameraReads();
    ASSERT_TRUE(Eventually([&] { return CameraReads() > readsBefore; }));

    adapter->Stop();
    EXPECT_FALSE(adapter->HasStreamService(kLiveKey));
    EXPECT_FALSE(adapter->CameraPollRunning());
    EXPECT_TRUE(Eventually([&] { return OpenConnectionsTo(sim.RtspPort()) == 0; }));
    // Nothing posts any more, so nothing piles up in the queue whose thread is gone.
    EXPECT_EQ(0u, adapter->QueuedReplies());
    // The camera list is not read any more: five poll periods pass without a read.
    const std::size_t readsAfter = CameraReads();
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs * 5));
    EXPECT_EQ(readsAfter, CameraReads());
}

namespace {

// What the recorder does while the adapter goes.
enum class Trouble {
    SilentCameraList, // the camera poll's request is taken and never answered
    Stalled,          // nothing is answered, neither a request in hand nor the live stream
    Gap,              // behind a network gap: no connection is taken or refused
    SilentPlay,       // a stream start waits for the answer to its DESCRIBE
};

// A disconnect and the adapter's destruction, as the window program does them, return within this whatever the
// recorder does: no wait for the recorder outlasts a stop.
constexpr std::chrono::milliseconds kGoneBound{1000};

class StopBoundTest : public ShutdownTest, public ::testing::WithParamInterface<Trouble> {
protected:
    // Brings the adapter's threads into their waits for the recorder.
    void MakeTrouble(Trouble trouble) {
        switch (trouble) {
        case Trouble::SilentCameraList: {
            VeskSim::SimHttpFault silent;
            silent.mode = VeskSim::SimHttpFaultMode::Silence;
            silent.api = kCameraApi;
            sim.SetHttpFault(silent);
            const std::size_t reads = CameraReads();
            ASSERT_TRUE(Eventually([&] { return CameraReads() > reads; }));
            break;
        }
        case Trouble::Stalled:
            StartLive();
            ASSERT_TRUE(observer.WaitForMessage(Vesk::MsgIdStream));
            sim.SetStalled(true);
            ASSERT_EQ(kOk, Send(Vesk::MsgIdGetSystemInfo));
            ASSERT_TRUE(sim.WaitForHeldHttpRequests(kSystemInfoApi, 1, kWait));
            break;
        case Trouble::Gap: {
            ASSERT_TRUE(sim.SetGap(true));
            const std::size_t looks = adapter->pollLooks + 1;
            ASSERT_TRUE(Eventually([&] { return adapter->pollLooks >= looks; }));
            ASSERT_EQ(kOk, Send(Vesk::MsgIdGetSystemInfo));
            // The send thread took the read while a connect to the recorder is neither taken nor refused: the
            // recorder's calls go one at a time, so it waits in that connect or behind the camera poll's.
            ASSERT_TRUE(
                Eventually([&] { return adapter->systemInfoReads >= 1 && ConnectionAttemptsTo(sim.HttpPort()) >= 1; }));
            break;
        }
        case Trouble::SilentPlay: {
            VeskSim::SimRtspFault silent;
            silent.mode = VeskSim::SimRtspFaultMode::Silence;
            silent.method = "DESCRIBE";
            sim.SetRtspFault(silent);
            StartLive();
            ASSERT_TRUE(Eventually([&] {
                for (const auto& request : sim.RtspRequests())
                    if (request.method == "DESCRIBE")
                        return true;
                return false;
            }));
            break;
        }
        }
    }
};

} // namespace

TEST_P(StopBoundTest, DisconnectAndDestructionDoNotWaitForTheRecorder) {
    ConnectAndLogIn();
    ASSERT_NO_FATAL_FAILURE(MakeTrouble(GetParam()));
    const auto begun = std::chrono::steady_clock::now();
    adapter->Disconnect();
    adapter.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - begun, kGoneBound);
    sim.SetStalled(false);
    ASSERT_TRUE(sim.SetGap(false));
}

INSTANTIATE_TEST_SUITE_P(Recorders, StopBoundTest,
                         ::testing::Values(Trouble::SilentCameraList, Trouble::Stalled, Trouble::Gap,
                                           Trouble::SilentPlay),
                         [](const ::testing::TestParamInfo<Trouble>& info) {
                             switch (info.param) {
                             case Trouble::SilentCameraList:
                                 return "SilentCameraList";
                             case Trouble::Stalled:
                                 return "Stalled";
                             case Trouble::Gap:
                                 return "Gap";
                             case Trouble::SilentPlay:
                                 return "SilentPlay";
                             }
                             return "";
                         });

// The window program destroys its adapters one after another: several recorders that stall cost no more than one.
TEST_F(ShutdownTest, SeveralAdaptersOfStalledRecordersGoWithinTheBoundTogether) {
    constexpr int kMore = 2;
    struct Other {
        RecordingObserver observer;
        std::unique_ptr<TestableAdapter> adapter;
    };
    std::vector<std::unique_ptr<Other>> others;
    ConnectAndLogIn();
    StartLive();
    for (int i = 0; i < kMore; ++i) {
        auto other = std::make_unique<Other>();
        other->adapter = std::make_unique<TestableAdapter>();
        other->adapter->SetObserver(&other->observer);
        other->adapter->SetFactory(&factory);
        other->adapter->SetCameraPollPeriod(kPollMs);
        ASSERT_EQ(kOk, other->adapter->Start());
        ASSERT_EQ(kOk, other->adapter->Connect(service.get(), DeviceTest::kHost, Port(), DeviceTest::kUser,
                                               DeviceTest::kPassword));
        ASSERT_TRUE(other->observer.WaitFor([](const Event& e) { return e.kind == Event::Authentication; }));
        others.push_back(std::move(other));
    }
    ASSERT_TRUE(observer.WaitForMessage(Vesk::MsgIdStream));
    sim.SetStalled(true);
    ASSERT_EQ(kOk, Send(Vesk::MsgIdGetSystemInfo));
    // Held by the stall: the system information read, and every adapter's camera poll.
    ASSERT_TRUE(sim.WaitForHeldHttpRequests(kSystemInfoApi, 1, kWait));
    ASSERT_TRUE(sim.WaitForHeldHttpRequests(kCameraApi, kMore + 1, kWait));

    const auto begun = std::chrono::steady_clock::now();
    adapter->Disconnect();
    adapter.reset();
    for (auto& other : others) {
        other->adapter->Disconnect();
        other->adapter.reset();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begun, kGoneBound);
    sim.SetStalled(false);
}
