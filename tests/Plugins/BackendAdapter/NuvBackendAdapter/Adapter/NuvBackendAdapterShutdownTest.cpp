// A disconnect or a stop that meets work in flight: a login or a stream start held between its connection check and
// what it does with the connection, and streams and the camera poll still running when the adapter stops.

#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapterTestSupport.h"

#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStartStreaming.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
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

// Connections to this local port that its owner has not closed yet (established, or closed by the peer only), from
// the system's table of IPv4 TCP sockets; -1 when the table cannot be read.
int OpenConnectionsTo(std::uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    if (!table)
        return -1;
    std::string line;
    std::getline(table, line); // the heading
    int open = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot;
        std::string local;
        std::string remote;
        std::string state;
        if (!(fields >> slot >> local >> remote >> state))
            continue;
        const auto colon = local.find(':');
        if (colon == std::string::npos)
            continue;
        const unsigned long localPort = std::strtoul(local.c_str() + colon + 1, nullptr, 16);
        // 01 established, 08 close-wait
        if (localPort == port && (state == "01" || state == "08"))
            ++open;
    }
    return open;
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
    void StartLive() {
        Vesk::ComMsgStartStreaming request;
        request.MediaRoute = Vesk::MediaRouteLive;
        request.FlowId = 0;
        Vesk::StreamId stream;
        stream.AvId = adapter->properties.GetVideoInIdByChannel(0);
        request.VideoStreams = {stream};
        ASSERT_EQ(kOk, adapter->SendPacket(request));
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
