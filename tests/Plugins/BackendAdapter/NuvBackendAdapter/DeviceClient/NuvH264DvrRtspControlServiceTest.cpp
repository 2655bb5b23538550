/*
 * Tests the NUV H.264 DVR RTSP control service against a simulated recorder, whose state, faults
 * and logged HTTP requests each test sets or checks. The fixture registers an observer that logs
 * callbacks, and connects with the default user, host and the simulator's port. The tests cover
 * what Connect stores and reports on success and on failure. They also check which calls use the
 * service's stored connection and which use the caller's RtspInfo copy, and that a concurrent
 * reader of the stored info never sees a half-written host.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrRtspControlService.h"

#include "DeviceTestSupport.h"

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace DeviceTest;
using namespace Vesk;
using VeskSim::SimHttpFault;
using VeskSim::SimHttpFaultMode;
using VeskSim::SimRecorderState;

namespace {

// Turns each callback into a "name result" string, so tests compare whole call sequences as string
// vectors.
class RecordingObserver : public NuvH264DvrRtspControlObserver {
public:
    void OnHttpConnect(Result result) override { Record("http connect", result); }
    void OnHttpDisconnect(Result result) override { Record("http disconnect", result); }
    void OnRtspConnect(Result result) override { Record("rtsp connect", result); }
    void OnRtspDisconnect(Result result) override { Record("rtsp disconnect", result); }

    // Returns a copy taken under the lock, so callers can inspect it while callbacks keep
    // arriving.
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> guard(mutex);
        return calls;
    }

private:
    void Record(const char* name, Result result) {
        std::lock_guard<std::mutex> guard(mutex);
        // For example, OnHttpConnect(0) is stored as "http connect 0".
        calls.push_back(std::string(name) + " " + std::to_string(result));
    }

    std::mutex mutex;
    std::vector<std::string> calls;
};

class ControlServiceTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        // The observer is registered before any Connect, so the first "http connect" callback is
        // captured too.
        facade.SetRtspControlObserver(&observer);
    }

    bool Connect(const std::string& password = kPassword, const std::string& host = kHost) {
        return facade.Connect(kUser, password, host, Port(), RTP_TYPE_RTSP_TCP);
    }

    // Uses EXPECT rather than ASSERT, so a failed read still returns the default-constructed info
    // and the test goes on.
    RtspInfo Stored() {
        RtspInfo info;
        EXPECT_TRUE(facade.GetRtspInfo(info));
        return info;
    }

    RecordingObserver observer;
    NuvH264DvrRtspControlService facade{nullptr};
};

// Connect reads the network setup before the system record; RawRequests must match this exact
// order and count.
const std::vector<std::string> kConnectRequests = {CgiPost("api=get_setup.network.ipsetup"),
                                                   CgiPost("api=get_setup.system.manage")};

TEST_F(ControlServiceTest, ConnectLearnsTheRtspPortAndTheModel) {
    RtspInfo before = Stored();
    EXPECT_EQ(0, before.connectMode);
    EXPECT_EQ("", before.rtspPort);
    EXPECT_EQ(0, before.model);

    // The simulator's values differ from its defaults, which shows the stored port and model come
    // from the recorder's replies.
    sim.Update([](SimRecorderState& state) {
        state.network.rtspport = "8554";
        state.system.swver = "451.1.02";
    });
    ASSERT_TRUE(Connect());
    EXPECT_EQ(kOk, facade.GetLastError());
    RtspInfo info = Stored();
    EXPECT_EQ(0, info.connectFlags);
    EXPECT_EQ(2, info.connectMode);
    EXPECT_EQ(kHost, info.host);
    EXPECT_EQ("8554", info.rtspPort);
    EXPECT_EQ(Port(), info.webPort);
    EXPECT_EQ(kUser, info.user);
    EXPECT_EQ(kPassword, info.password);
    // The model is the leading number of swver: "451.1.02" gives 451.
    EXPECT_EQ(451, info.model);
    EXPECT_EQ(std::vector<std::string>{"http connect 0"}, observer.Calls());
    EXPECT_EQ(kConnectRequests, RawRequests());

    // Connect opens nothing, so Disconnect changes nothing and a later Connect works.
    EXPECT_TRUE(facade.Disconnect());
    EXPECT_EQ("8554", Stored().rtspPort);
    ASSERT_TRUE(Connect());
    // The second Connect adds one more "http connect 0", and Disconnect added none, so the count
    // is 2.
    EXPECT_EQ(2u, observer.Calls().size());
}

TEST_F(ControlServiceTest, FailedConnectKeepsTheNewDataAndReportsWhy) {
    ASSERT_TRUE(Connect());
    sim.ClearHttpRequests();

    struct Case {
        const char* name;
        std::string password;
        std::function<void(SimRecorderState&)> change;
        SimHttpFault fault;
        Result result;
        std::size_t requests;
        std::string rtspPort; // after the failed Connect
    };
    SimHttpFault systemRefused;
    systemRefused.mode = SimHttpFaultMode::WrongReturnCode;
    systemRefused.api = "get_setup.system.manage";
    systemRefused.returnCode = "3";
    // Wrong password and a missing port both fail on the first request, so the port keeps "554"
    // from the earlier Connect. The refused system record fails on the second request, after the
    // network read has already stored "7554".
    const Case cases[] = {
        {"wrong password", "wrong", nullptr, SimHttpFault{}, kNotAuthorised, 1, "554"},
        {"no rtsp port", kPassword, [](SimRecorderState& state) { state.network.rtspPortPresent = false; },
         SimHttpFault{}, kFailed, 1, "554"},
        {"system record refused", kPassword, [](SimRecorderState& state) { state.network.rtspport = "7554"; },
         systemRefused, kInvalidArgument, 2, "7554"},
    };
    for (const auto& c : cases) {
        // Builds a fresh recorder state for one user, so each case starts from the same state no
        // matter what the last case changed.
        auto state = [](const std::string& user) {
            SimRecorderState state;
            state.currentTime = kNow;
            state.user = user;
            return state;
        };
        sim.SetState(state("operator"));
        if (c.change)
            sim.Update(c.change);
        sim.SetHttpFault(c.fault);
        sim.ClearHttpRequests();
        std::size_t callsBefore = observer.Calls().size();

        EXPECT_FALSE(facade.Connect("operator", c.password, "localhost", Port(), RTP_TYPE_RTSP_TCP)) << c.name;
        EXPECT_EQ(c.result, facade.GetLastError()) << c.name;
        // A failed Connect must not fire any observer callback.
        EXPECT_EQ(callsBefore, observer.Calls().size()) << c.name;
        EXPECT_EQ(c.requests, sim.HttpRequests().size()) << c.name;
        RtspInfo info = Stored();
        EXPECT_EQ("localhost", info.host) << c.name;
        EXPECT_EQ("operator", info.user) << c.name;
        EXPECT_EQ(c.password, info.password) << c.name;
        EXPECT_EQ(c.rtspPort, info.rtspPort) << c.name;
        // The model of the earlier Connect stays until a system record is read.
        EXPECT_EQ(321, info.model) << c.name;
        // Clears the fault and restores the default user, then reconnects, so the next case starts
        // from a working connection.
        sim.ClearHttpFault();
        sim.SetState(state(kUser));
        ASSERT_TRUE(Connect()) << c.name;
    }
}

TEST_F(ControlServiceTest, OperationsUseTheFacadeDataOrTheCallersCopy) {
    ASSERT_TRUE(Connect());
    sim.ClearHttpRequests();

    std::list<DvrCamera> cameras;
    EXPECT_TRUE(facade.GetCameraInfo(cameras));
    EXPECT_EQ(4u, cameras.size());
    DvrTimeline timeline;
    EXPECT_TRUE(facade.GetTimeline(1394150400, 600, 144, 1, timeline));
    // 4 cameras times 144 slots gives 576 timeline slots.
    EXPECT_EQ(4u * 144u, timeline.slots.size());
    DvrSystemInfo system;
    EXPECT_TRUE(facade.GetSystemInfo(system));
    DvrNetworkInfo network;
    EXPECT_TRUE(facade.GetNetworkInfo(network));
    std::list<DvrAlarmIn> inputs;
    EXPECT_TRUE(facade.GetAlarmInInfo(inputs));
    long long now = 0;
    EXPECT_TRUE(facade.GetCurrentDvrTime(now));
    std::string script;
    EXPECT_TRUE(facade.SendRequest("/info/info.js", script));
    EXPECT_NE(std::string::npos, script.find("INFO_MODEL='SIM-DVR-321';\n"));
    // Each of the seven reads above costs exactly one HTTP request, and each one carries the
    // stored credentials.
    EXPECT_EQ(7u, sim.HttpRequests().size());
    for (const auto& request : sim.HttpRequests())
        EXPECT_TRUE(request.authorized) << request.target;

    // The caller's copy decides where and as whom.
    RtspInfo info = Stored();
    // Alarm output 2 maps to index 1 of the simulator's outputs, as the final check shows.
    EXPECT_TRUE(facade.SetAlarmOut(info, 2, 1));
    EXPECT_TRUE(facade.SetPtzControl(info, 0, DvrPtzZoomIn, 0, 0));
    DvrLiveStatus status{};
    EXPECT_TRUE(facade.GetLiveStatus(info, &status));
    EXPECT_TRUE(facade.SetAlarmIn(info, 1));
    DvrTimeZone zone{};
    EXPECT_TRUE(facade.GetDvrTimezone(info, zone));
    EXPECT_EQ(13, zone.index);
    DvrLog* log = nullptr;
    EXPECT_TRUE(facade.GetEventLog(info, kNow - 60, kNow, 1, 0x1FF, &log, 100));
    ASSERT_NE(nullptr, log);
    EXPECT_EQ(0, log->count);
    ReleaseDvrLog(log);
    // The service's stored password is still right, so a failure here proves the call uses the
    // caller's copy.
    info.password = "stale";
    EXPECT_FALSE(facade.SetAlarmOut(info, 2, 0));
    EXPECT_EQ(kNotAuthorised, facade.GetLastError());
    // Output 2 stays on because the stale-password call that would clear it was refused.
    EXPECT_EQ((std::vector<bool>{false, true, false, false}), sim.State().alarmOutputs);
}

// One thread keeps reading the stored info while the main thread connects alternately to two
// hosts. A torn or partly copied host string would match neither host.
TEST_F(ControlServiceTest, ReadersNeverSeeAHalfWrittenConnection) {
    const std::string hosts[] = {kHost, "localhost"};
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done) {
            RtspInfo info = Stored();
            bool known = info.host.empty() || info.host == hosts[0] || info.host == hosts[1];
            EXPECT_TRUE(known) << info.host;
            // Stops at the first bad value so a broken build does not flood the log with failures.
            if (!known)
                break;
            ++reads;
        }
    });
    constexpr int kConnects = 10;
    for (int i = 0; i < kConnects; ++i)
        EXPECT_TRUE(Connect(kPassword, hosts[i % 2]));
    done = true;
    reader.join();
    // Shows the reader ran at least once during the connects, so the check was not vacuous.
    EXPECT_GT(reads.load(), 0);
    // Ten successful Connects give ten "http connect" callbacks.
    EXPECT_EQ(static_cast<std::size_t>(kConnects), observer.Calls().size());
}

} // namespace
