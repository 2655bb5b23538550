#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapterTestSupport.h"
#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/LookupGate.h"

#include "Frameworks/Common/ComMsg/Messages/Auth/ComMsgProtocolAuth.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/ComMsg/Messages/Io/ComMsgProtocolIo.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace AdapterTest;
using DeviceTest::kHost;
using DeviceTest::kPassword;
using DeviceTest::kUser;
using VeskSim::SimHttpFault;
using VeskSim::SimHttpFaultMode;
using VeskSim::SimRecorderState;

namespace {

class ConnectTest : public AdapterFixture {};

} // namespace

TEST_F(ConnectTest, SuccessReportsConnectedThenLoggedInOnTheReplyThread) {
    EXPECT_EQ(kNotConnected, adapter->GetStatus());
    ASSERT_EQ(kOk, Connect());
    EXPECT_TRUE(adapter->IsConnected());
    ASSERT_TRUE(observer.WaitForEvents(2));

    const auto events = observer.Events();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ(Event::Connected, events[0].kind);
    EXPECT_EQ(kOk, events[0].result);
    EXPECT_EQ(Event::Authentication, events[1].kind);
    EXPECT_EQ(kLoggedIn, events[1].result);
    const pthread_t replyThread = adapter->ReplyThreadId();
    for (const Event& event : events)
        EXPECT_TRUE(pthread_equal(replyThread, event.thread));
    EXPECT_FALSE(pthread_equal(pthread_self(), events[0].thread));
    EXPECT_EQ(kLoggedIn, adapter->GetStatus());
    EXPECT_TRUE(adapter->IsAuthenticated());

    // The store holds the recorder's four cameras.
    EXPECT_EQ(4u, adapter->properties.GetVideoInCount());
    std::string name;
    EXPECT_TRUE(adapter->properties.GetVideoInName(adapter->properties.GetVideoInIdByChannel(2), name));
    EXPECT_EQ("CAM 3", name);
}

TEST_F(ConnectTest, FailuresAnswerTheirCodeAndLeaveTheAdapterReusable) {
    SimHttpFault systemRefused;
    systemRefused.mode = SimHttpFaultMode::WrongReturnCode;
    systemRefused.api = "get_setup.system.manage";
    systemRefused.returnCode = "3";
    // The camera list cut after its first camera: the recorder closed before its Content-Length.
    SimHttpFault listCut;
    listCut.mode = SimHttpFaultMode::RawAnswer;
    listCut.api = "get_setup.camera.camera";
    listCut.body = "HTTP/1.1 200 OK\r\nContent-Length: 300\r\n\r\nreturn_code=0\r\ncam_title0=A\r\ncovert0=0\r\n";
    SimHttpFault listUnreadable;
    listUnreadable.mode = SimHttpFaultMode::CustomBody;
    listUnreadable.api = "get_setup.camera.camera";
    listUnreadable.body = "return_code=0\r\ncam_title0=A\r\ncovert0=0\r\naudio0=left\r\n";
    struct Case {
        const char* name;
        std::string password;
        std::function<void(SimRecorderState&)> change;
        SimHttpFault fault;
        std::uint32_t result;
    };
    const Case cases[] = {
        {"wrong password", "wrong", nullptr, SimHttpFault{}, kNotAuthorised},
        {"family 0", kPassword, [](SimRecorderState& s) { s.system.swver = "320.1.00"; }, SimHttpFault{}, kFailed},
        {"family 4", kPassword, [](SimRecorderState& s) { s.system.swver = "154.1.00"; }, SimHttpFault{}, kFailed},
        {"family 9", kPassword, [](SimRecorderState& s) { s.system.swver = "999.1.00"; }, SimHttpFault{}, kFailed},
        {"no rtsp port", kPassword, [](SimRecorderState& s) { s.network.rtspPortPresent = false; }, SimHttpFault{},
         kFailed},
        {"system record refused", kPassword, nullptr, systemRefused, kInvalidArgument},
        {"camera list cut short", kPassword, nullptr, listCut, DeviceTest::kIncompleteAnswer},
        {"camera list with a number that is none", kPassword, nullptr, listUnreadable, kFailed},
    };
    for (const Case& c : cases) {
        const SimRecorderState original = sim.State();
        if (c.change)
            sim.Update(c.change);
        sim.SetHttpFault(c.fault);

        EXPECT_EQ(c.result, Connect(c.password)) << c.name;
        EXPECT_EQ(c.result, adapter->GetStatus()) << c.name;
        EXPECT_FALSE(adapter->IsConnected()) << c.name;
        EXPECT_FALSE(adapter->IsAuthenticated()) << c.name;
        std::string full;
        adapter->GetAddress(full);
        EXPECT_EQ(std::string(kHost) + ":" + Port(), full) << c.name;

        // No camera of a list that could not be read stays behind.
        EXPECT_EQ(0u, adapter->properties.GetVideoInCount()) << c.name;

        sim.ClearHttpFault();
        sim.SetState(original);
    }
    // Nothing was posted for the failures: the first event is the connect that works.
    ASSERT_EQ(kOk, Connect());
    ASSERT_TRUE(observer.WaitForEvents(2));
    EXPECT_EQ(Event::Connected, observer.Events()[0].kind);
    EXPECT_EQ(kOk, observer.Events()[0].result);
}

TEST_F(ConnectTest, MissingArgumentsAreRefusedWithoutTraffic) {
    EXPECT_EQ(kInvalidArgument, adapter->Connect(nullptr, kHost, Port(), kUser, kPassword));
    EXPECT_EQ(kInvalidArgument, adapter->Connect(service.get(), "", Port(), kUser, kPassword));
    EXPECT_EQ(kInvalidArgument, adapter->Connect(service.get(), kHost, "", kUser, kPassword));
    EXPECT_TRUE(sim.HttpRequests().empty());
    EXPECT_EQ(kNotConnected, adapter->GetStatus());
    std::string full;
    adapter->GetAddress(full);
    EXPECT_EQ(":", full);
}

TEST_F(ConnectTest, SecondConnectAnswersAlreadyConnectedAndChangesNothing) {
    ConnectAndLogIn();
    const std::size_t requests = sim.HttpRequests().size();
    EXPECT_EQ(kAlreadyConnected, adapter->Connect(service.get(), "10.0.0.1", "81", "other", "secret"));
    EXPECT_EQ(requests, sim.HttpRequests().size());
    EXPECT_EQ(kLoggedIn, adapter->GetStatus());
    EXPECT_EQ(1, adapter->TestAddress(kHost, Port()));
    std::string user;
    std::string password;
    ASSERT_EQ(kOk, adapter->GetAccount(user, password));
    EXPECT_EQ(kUser, user);
    EXPECT_EQ(kPassword, password);
    // No second connected event: one would have been posted before the answer to a request sent afterwards.
    ASSERT_EQ(kOk, Send(Vesk::MsgIdGetVideoInName));
    ASSERT_TRUE(observer.WaitForMessage(Vesk::MsgIdGetVideoInNameReply));
    const auto events = observer.Events();
    ASSERT_EQ(3u, events.size());
    EXPECT_EQ(Event::Message, events[2].kind);
}

TEST_F(ConnectTest, AddressAndAccountQueries) {
    std::string user;
    std::string password;
    EXPECT_EQ(kNotConnected, adapter->GetAccount(user, password));
    std::string address;
    std::string port;
    EXPECT_EQ(kInvalidArgument, adapter->GetAddress(address, port));
    ConnectAndLogIn();
    ASSERT_EQ(kOk, adapter->GetAddress(address, port));
    EXPECT_EQ(kHost, address);
    EXPECT_EQ(Port(), port);
    EXPECT_EQ(1, adapter->TestAddress(kHost, Port()));
    // The unset second address matches an empty one.
    EXPECT_EQ(1, adapter->TestAddress("", Port()));
    EXPECT_EQ(0, adapter->TestAddress(kHost, "1"));
    EXPECT_EQ(0, adapter->TestAddress("127.0.0.2", Port()));
}

TEST_F(ConnectTest, SendBeforeConnectIsRefusedAndRawBytesAlways) {
    unsigned char bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(kRawRefused, adapter->SendPacket(bytes, sizeof bytes));
    EXPECT_EQ(kNotConnected, Send(Vesk::MsgIdGetVideoInName));
    ConnectAndLogIn();
    EXPECT_EQ(kRawRefused, adapter->SendPacket(bytes, sizeof bytes));
    EXPECT_EQ(kOk, Send(Vesk::MsgIdGetVideoInName));
}

TEST_F(ConnectTest, DisconnectReportsOnceAndStopsRequests) {
    EXPECT_EQ(kOk, adapter->Disconnect());
    ConnectAndLogIn();
    EXPECT_EQ(kOk, adapter->Disconnect());
    ASSERT_TRUE(observer.WaitFor([](const Event& e) { return e.kind == Event::Disconnected; }));
    EXPECT_EQ(kNotConnected, adapter->GetStatus());
    EXPECT_FALSE(adapter->IsConnected());
    EXPECT_FALSE(adapter->IsAuthenticated());
    EXPECT_EQ(kOk, adapter->Disconnect());
    EXPECT_EQ(kNotConnected, Send(Vesk::MsgIdGetVideoInName));
    // The adapter connects again. A second disconnected report would have been posted before the new connection's.
    ASSERT_EQ(kOk, Connect());
    ASSERT_TRUE(observer.WaitForEvents(5));
    std::vector<Event::Kind> kinds;
    for (const Event& e : observer.Events())
        kinds.push_back(e.kind);
    const std::vector<Event::Kind> expected{Event::Connected, Event::Authentication, Event::Disconnected,
                                            Event::Connected, Event::Authentication};
    EXPECT_EQ(expected, kinds);
}

TEST_F(ConnectTest, LogoutRequestDisconnects) {
    ConnectAndLogIn();
    ASSERT_EQ(kOk, Send(Vesk::MsgIdLogout));
    ASSERT_TRUE(observer.WaitFor([](const Event& e) { return e.kind == Event::Disconnected && e.result == kOk; }));
    EXPECT_FALSE(adapter->IsConnected());
}

TEST_F(ConnectTest, HttpRequestsPassOnlyWhileConnected) {
    std::string reply;
    EXPECT_EQ(0, adapter->SendRequestHttp("/info/info.js", reply));
    EXPECT_TRUE(reply.empty());
    ConnectAndLogIn();
    EXPECT_NE(0, adapter->SendRequestHttp("/info/info.js", reply));
    EXPECT_FALSE(reply.empty());
    int zone = -1;
    int daylight = -1;
    ASSERT_EQ(kOk, adapter->GetDVRTimeZone(zone, daylight));
    EXPECT_EQ(13, zone);
    EXPECT_EQ(0, daylight);
}

TEST_F(ConnectTest, StopDoesNotWaitForTheCameraPollsPeriod) {
    // A period far beyond the wait below: a stop that waited for the poll's next look would not be seen to end.
    adapter->SetCameraPollPeriod(60000);
    ConnectAndLogIn();
    ASSERT_TRUE(adapter->CameraPollRunning());
    auto stopping = std::async(std::launch::async, [&] { adapter->Stop(); });
    ASSERT_EQ(std::future_status::ready, stopping.wait_for(kWait));
    EXPECT_FALSE(adapter->AnyQueueThreadRunning());
    EXPECT_FALSE(adapter->CameraPollRunning());
    EXPECT_FALSE(adapter->IsConnected());
    EXPECT_EQ(kNotConnected, adapter->GetStatus());
    auto destroying = std::async(std::launch::async, [&] { adapter.reset(); });
    EXPECT_EQ(std::future_status::ready, destroying.wait_for(kWait));
}

TEST_F(ConnectTest, StopWaitsForTheHandlerInHand) {
    ConnectAndLogIn();
    std::mutex gate;
    std::unique_lock<std::mutex> held(gate);
    std::atomic<bool> entered{false};
    adapter->inVideoInName = [&] {
        entered = true;
        std::lock_guard<std::mutex> wait(gate);
    };
    ASSERT_EQ(kOk, Send(Vesk::MsgIdGetVideoInName));
    ASSERT_TRUE(Eventually([&] { return entered.load(); }));
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        adapter->Stop();
        stopped = true;
    });
    // Once the stop has asked the send thread to end, it can only wait: the handler is still held.
    const bool asked = Eventually([&] { return adapter->SendThreadAskedToStop(); });
    const bool stoppedEarly = stopped.load();
    held.unlock();
    stopper.join();
    ASSERT_TRUE(asked);
    EXPECT_FALSE(stoppedEarly);
    EXPECT_FALSE(adapter->AnyQueueThreadRunning());
    // The handler had returned before the stop did.
    EXPECT_EQ(1u, adapter->videoInNameCalls.Calls().size());
}

TEST_F(ConnectTest, StartAgainAfterStop) {
    ConnectAndLogIn();
    adapter->Stop();
    ASSERT_EQ(kOk, adapter->Start());
    ASSERT_EQ(kOk, Connect());
    ASSERT_TRUE(observer.WaitFor([](const Event& e) { return e.kind == Event::Connected; }));
    ASSERT_EQ(kOk, Send(Vesk::MsgIdGetVideoInName));
    EXPECT_TRUE(observer.WaitForMessage(Vesk::MsgIdGetVideoInNameReply));
}

// Logins: the account is taken only once the recorder accepted it.
class LoginTest : public AdapterFixture {};

TEST_F(LoginTest, RepeatedLoginWithAnotherAccountKeepsTheCheckedOne) {
    ConnectAndLogIn();
    const std::size_t requests = sim.HttpRequests().size();
    EXPECT_EQ(kAlreadyLoggedIn, adapter->ReqLogin("intruder", "guess"));
    EXPECT_EQ(kAlreadyLoggedIn, adapter->ReqLogin());
    EXPECT_EQ(requests, sim.HttpRequests().size());
    std::string user;
    std::string password;
    ASSERT_EQ(kOk, adapter->GetAccount(user, password));
    EXPECT_EQ(kUser, user);
    EXPECT_EQ(kPassword, password);
    // The same account again: nothing to do.
    EXPECT_EQ(kOk, adapter->ReqLogin(kUser, kPassword));
    EXPECT_EQ(requests, sim.HttpRequests().size());
}

TEST_F(LoginTest, LoginAfterLogoutChecksTheAccountWithTheRecorder) {
    ConnectAndLogIn();
    ASSERT_EQ(kOk, adapter->ReqLogout());
    EXPECT_EQ(kNotAuthorised, adapter->GetStatus());
    EXPECT_FALSE(adapter->IsAuthenticated());
    EXPECT_EQ(kNotAuthorised, adapter->ReqLogout());

    // Refused: the adapter keeps its account and the facade goes back to it.
    EXPECT_EQ(kNotAuthorised, adapter->ReqLogin(kUser, "wrong"));
    EXPECT_FALSE(adapter->IsAuthenticated());
    std::string user;
    std::string password;
    ASSERT_EQ(kOk, adapter->GetAccount(user, password));
    EXPECT_EQ(kPassword, password);
    std::string reply;
    EXPECT_NE(0, adapter->SendRequestHttp("/info/info.js", reply));

    // The recorder's password changed: the new account logs in and is kept.
    sim.Update([](SimRecorderState& s) { s.password = "5678"; });
    const std::size_t before = observer.Events().size();
    EXPECT_EQ(kOk, adapter->ReqLogin(kUser, "5678"));
    EXPECT_TRUE(adapter->IsAuthenticated());
    EXPECT_EQ(kLoggedIn, adapter->GetStatus());
    ASSERT_EQ(kOk, adapter->GetAccount(user, password));
    EXPECT_EQ("5678", password);
    ASSERT_TRUE(observer.WaitForEvents(before + 1));
    EXPECT_EQ(Event::Authentication, observer.Events()[before].kind);
    EXPECT_EQ(kLoggedIn, observer.Events()[before].result);
}

TEST_F(LoginTest, LoginOperationsNeedAConnection) {
    EXPECT_EQ(kNotConnected, adapter->ReqLogin());
    EXPECT_EQ(kNotConnected, adapter->ReqLogin(kUser, kPassword));
    EXPECT_EQ(kNotConnected, adapter->ReqLoginChange(kUser, kPassword));
    EXPECT_EQ(kNotConnected, adapter->ReqLogout());
    EXPECT_EQ(kNotConnected, adapter->ConfirmLogin());
    EXPECT_EQ(kNotConnected, adapter->ConfirmConnection());
}

// A request that the send thread takes before the login has been reported is refused, and the refusal is answered.
// The flag that would let requests pass without a login lets nothing pass.
TEST_F(LoginTest, RequestBeforeTheLoginIsAnsweredWithTheRefusal) {
    for (unsigned long flags : {0UL, Vesk::FrontendAdapter::FlagLoginGateOpen}) {
        SCOPED_TRACE(flags);
        adapter->SetFlags(flags);
        EXPECT_EQ(flags, adapter->GetFlags());
        std::mutex gate;
        std::unique_lock<std::mutex> held(gate);
        observer.onConnected = [&gate] { std::lock_guard<std::mutex> wait(gate); };
        const std::size_t before = observer.Events().size();
        const std::size_t calls = adapter->videoInNameCalls.Calls().size();

        ASSERT_EQ(kOk, Connect());
        EXPECT_EQ(kNotAuthorised, adapter->ConfirmLogin());
        ASSERT_EQ(kOk, Send(Vesk::MsgIdGetVideoInName));
        ASSERT_EQ(kOk, Send(Vesk::MsgIdGetVideoInName));
        // The send thread answers while the reply thread still sits in the connected callback: once the second
        // request reached its handler, the first one's answer has been posted.
        const bool handled = adapter->videoInNameCalls.WaitFor(calls + 2);
        held.unlock();
        ASSERT_TRUE(handled);

        ASSERT_TRUE(observer.WaitForEvents(before + 4));
        const auto events = observer.Events();
        EXPECT_EQ(Event::Connected, events[before].kind);
        EXPECT_EQ(Event::Message, events[before + 1].kind);
        EXPECT_EQ(Vesk::MsgIdGetVideoInNameReply, events[before + 1].msgId);
        // The handler's refusal, whatever its code, comes back in the reply's header.
        const GetterCall first = adapter->videoInNameCalls.Calls()[calls];
        EXPECT_NE(kOk, first.result);
        EXPECT_EQ(first.result, events[before + 1].result);
        std::size_t logins = 0;
        for (std::size_t i = before + 2; i < events.size(); ++i)
            logins += events[i].kind == Event::Authentication;
        EXPECT_EQ(1u, logins);
        observer.onConnected = nullptr;
        ASSERT_EQ(kOk, adapter->Disconnect());
        ASSERT_TRUE(observer.WaitForEvents(before + 5));
    }
}

// Requests are cloned through the shared factory and handled one at a time in order.
class RequestRoadTest : public AdapterFixture {};

TEST_F(RequestRoadTest, TwoRequestsAreAnsweredInOrder) {
    ConnectAndLogIn();
    const std::uint32_t requests[] = {Vesk::MsgIdGetAlarmOutName, Vesk::MsgIdGetVideoInName, Vesk::MsgIdGetAlarmInName};
    for (std::uint32_t id : requests)
        ASSERT_EQ(kOk, Send(id));
    const std::size_t before = 2;
    ASSERT_TRUE(observer.WaitForEvents(before + 3));
    const auto events = observer.Events();
    EXPECT_EQ(Vesk::MsgIdGetAlarmOutNameReply, events[before].msgId);
    EXPECT_EQ(Vesk::MsgIdGetVideoInNameReply, events[before + 1].msgId);
    EXPECT_EQ(Vesk::MsgIdGetAlarmInNameReply, events[before + 2].msgId);
}

TEST_F(RequestRoadTest, LoginRequestIsTakenAndDroppedUnanswered) {
    ConnectAndLogIn();
    Vesk::ComMsgLogin login;
    login.UserId = kUser;
    login.UserPassword = kPassword;
    EXPECT_EQ(kOk, adapter->SendPacket(login));
    // The caller keeps its message; the next answer is that of the request after it.
    ASSERT_EQ(kOk, Send(Vesk::MsgIdGetVideoInName));
    ASSERT_TRUE(observer.WaitForEvents(3));
    EXPECT_EQ(Vesk::MsgIdGetVideoInNameReply, observer.Events()[2].msgId);
    EXPECT_EQ(kUser, login.UserId);
}

TEST_F(RequestRoadTest, RequestsTheFactoryCannotMakeAreDroppedSilently) {
    ConnectAndLogIn();
    // A getter of the device family that the plug-in does not register.
    Vesk::ComMsgGetComPort unknown;
    EXPECT_EQ(kOk, adapter->SendPacket(unknown));
    ASSERT_EQ(kOk, Send(Vesk::MsgIdGetAlarmInName));
    ASSERT_TRUE(observer.WaitForEvents(3));
    EXPECT_EQ(Vesk::MsgIdGetAlarmInNameReply, observer.Events()[2].msgId);
}

TEST_F(RequestRoadTest, HandlersGetTheirArgumentsFromTheirOwnCopy) {
    ConnectAndLogIn();
    Vesk::ComMsgGetVideoInName request;
    const Vesk::Guid second = adapter->properties.GetVideoInIdByChannel(1);
    request.Ids.insert(second);
    ASSERT_EQ(kOk, adapter->SendPacket(request));
    request.Ids.clear(); // the adapter works on its clone
    request.All = 1;
    ASSERT_EQ(kOk, adapter->SendPacket(request));
    ASSERT_TRUE(adapter->videoInNameCalls.WaitFor(2));
    const auto calls = adapter->videoInNameCalls.Calls();
    EXPECT_EQ(std::set<Vesk::Guid>{second}, calls[0].ids);
    EXPECT_EQ(0, calls[0].all);
    EXPECT_TRUE(calls[1].ids.empty());
    EXPECT_EQ(1, calls[1].all);
}

TEST_F(RequestRoadTest, OwnedRecordsAreDuplicatedIntoTheClone) {
    ConnectAndLogIn();
    Vesk::ComMsgSetPtzControl ptz;
    auto* control = new Vesk::MsgBodyPtzControl;
    control->VideoInId = adapter->properties.GetVideoInIdByChannel(2);
    control->Actions.push_back(Vesk::MsgBodyPtzAction{0x101, 5});
    ptz.PtzControls.push_back(control);
    ptz.PtzControls.push_back(nullptr); // passed over

    Vesk::ComMsgSetCfg setCfg;
    auto* videoIns = new Vesk::CfgResourceVideoInData;
    videoIns->VideoIns[adapter->properties.GetVideoInIdByChannel(0)].Name = "LOBBY";
    setCfg.CfgDataList.push_back(videoIns);

    ASSERT_EQ(kOk, adapter->SendPacket(ptz));
    ASSERT_EQ(kOk, adapter->SendPacket(setCfg));
    // The caller's records change at once; the handlers see the copies made when the requests were sent.
    control->Actions.clear();
    videoIns->VideoIns.clear();

    ASSERT_TRUE(adapter->ptzCalls.WaitFor(1));
    ASSERT_TRUE(adapter->setCfgCalls.WaitFor(1));
    const auto ptzCall = adapter->ptzCalls.Calls()[0];
    ASSERT_EQ(1u, ptzCall.copies.size());
    EXPECT_NE(static_cast<const void*>(control), ptzCall.addresses[0]);
    EXPECT_EQ(adapter->properties.GetVideoInIdByChannel(2), ptzCall.copies[0].VideoInId);
    ASSERT_EQ(1u, ptzCall.copies[0].Actions.size());
    EXPECT_EQ(0x101, ptzCall.copies[0].Actions.front().Command);
    EXPECT_EQ(5, ptzCall.copies[0].Actions.front().Value);
    const auto cfgCall = adapter->setCfgCalls.Calls()[0];
    ASSERT_EQ(1u, cfgCall.copies.size());
    EXPECT_NE(static_cast<const void*>(videoIns), cfgCall.addresses[0]);
    EXPECT_EQ("LOBBY", cfgCall.copies[0]);
}

TEST_F(RequestRoadTest, ConfigurationReadRunsInTheSendersThread) {
    ConnectAndLogIn();
    Vesk::ComMsgGetCfg request;
    request.Categories = {2};
    ASSERT_EQ(kOk, adapter->SendPacket(request));
    // Handled before SendPacket returned, on this thread.
    const auto calls = adapter->getCfgCalls.Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_TRUE(pthread_equal(pthread_self(), calls[0]));
}

// A recorder whose whole camera list names no camera is connected, with none.
TEST_F(ConnectTest, AWholeCameraListWithoutCamerasStillConnects) {
    SimHttpFault none;
    none.mode = SimHttpFaultMode::CustomBody;
    none.api = "get_setup.camera.camera";
    none.body = "return_code=0\r\n";
    sim.SetHttpFault(none);
    EXPECT_EQ(kOk, Connect());
    EXPECT_TRUE(adapter->IsConnected());
    EXPECT_EQ(0u, adapter->properties.GetVideoInCount());
}

// A connect to a recorder named by a host name whose name server never answers ends at once on a stop.
TEST_F(ConnectTest, AStopEndsAConnectThatWaitsForTheNameServer) {
    DeviceTest::LookupGate gate;
    std::atomic<bool> returned{false};
    Vesk::Result result = kOk;
    std::thread connecting([&] {
        result = adapter->Connect(service.get(), DeviceTest::LookupGate::kName, Port(), DeviceTest::kUser,
                                  DeviceTest::kPassword);
        returned = true;
    });
    EXPECT_TRUE(gate.WaitEntered(1));
    EXPECT_FALSE(returned.load());
    const auto stopped = DeviceTest::Clock::now();
    adapter->Stop();
    connecting.join();
    EXPECT_LT(DeviceTest::Clock::now() - stopped, std::chrono::seconds(1));
    EXPECT_EQ(kFailed, result);
    EXPECT_FALSE(adapter->IsConnected());
    EXPECT_TRUE(sim.HttpRequests().empty());
}

// A recorder named by a host name whose name server answers only after 5 s (a first name server that does not answer,
// the system asking the next one after its time-out) is reached and plays: the lookup is not cut at the connect's
// limit; every call of the connect and the play waits for it again.
TEST_F(ConnectTest, ARecorderBehindASlowNameServerConnectsAndPlays) {
    DeviceTest::LookupGate gate(std::chrono::seconds(5));
    sim.Update([&](SimRecorderState& s) { s.network.rtspport = std::to_string(sim.RtspPort()); });
    const auto start = DeviceTest::Clock::now();
    ASSERT_EQ(kOk, adapter->Connect(service.get(), DeviceTest::LookupGate::kName, Port(), kUser, kPassword));
    EXPECT_GE(DeviceTest::Clock::now() - start, std::chrono::milliseconds(4900));
    ASSERT_TRUE(observer.WaitFor([](const Event& e) { return e.kind == Event::Authentication; }));
    StartLive();
    EXPECT_TRUE(observer.WaitForMessage(Vesk::MsgIdStream, std::chrono::seconds(60)));
}

// A name server that stops answering while the adapter polls holds one lookup for the name, however many polls,
// requests and reconnects meet it, and every stop ends the wait for it within a second.
TEST_F(ConnectTest, AMuteNameServerHoldsOneLookupAndEveryStopEndsTheWait) {
    DeviceTest::LookupGate gate;
    gate.Release();
    adapter->SetCameraPollPeriod(100);
    ASSERT_EQ(kOk, adapter->Connect(service.get(), DeviceTest::LookupGate::kName, Port(), kUser, kPassword));
    ASSERT_TRUE(observer.WaitFor([](const Event& e) { return e.kind == Event::Authentication; }));

    // A minute's polls and requests, compressed: the camera poll every 100 ms and a request every 100 ms.
    const int answered = gate.Hold();
    ASSERT_TRUE(gate.WaitEntered(answered + 1));
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(kOk, Send(Vesk::MsgIdGetSystemInfo));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_LE(gate.Waiting(), 1);
    }
    EXPECT_EQ(answered + 1, gate.Entered());

    auto stopWithin = [&](const char* when) {
        const auto stopped = DeviceTest::Clock::now();
        adapter->Stop();
        EXPECT_LT(DeviceTest::Clock::now() - stopped, std::chrono::seconds(1)) << when;
    };
    stopWithin("while polling");
    // The window is closed and opened again a few times, each connect waiting for the name server.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(kOk, adapter->Start());
        auto connecting = std::async(std::launch::async, [&] {
            return adapter->Connect(service.get(), DeviceTest::LookupGate::kName, Port(), kUser, kPassword);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(std::future_status::timeout, connecting.wait_for(std::chrono::seconds(0)));
        stopWithin("while connecting");
        EXPECT_EQ(kFailed, connecting.get());
    }
    EXPECT_EQ(answered + 1, gate.Entered());
    EXPECT_EQ(1, gate.Waiting());
}
