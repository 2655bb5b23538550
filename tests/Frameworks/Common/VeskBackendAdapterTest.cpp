#include "Frameworks/Common/VeskBackendAdapter.h"

#include "Bases/CharsetConverter.h"
#include "Frameworks/Common/ComMsg/Messages/Auth/ComMsgProtocolAuth.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgTemplateCreator.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgParserProtocol.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Frameworks/Common/FrontendAdapterObserver.h"
#include "Frameworks/Common/VeskBackendAdapterService.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/ComService/ComService.h"
#include "Platform/Common/PluginIds.h"

#include "tests/Frameworks/Common/ResourceIds.h"
#include "tests/Frameworks/Common/StreamRecords.h"
#include "tests/Platform/ComService/RawPeer.h"
#include "tests/Platform/ComService/RecordingObserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Vesk::ComChannelNetTcp;
using VeskTest::RawPeer;
using VeskTest::WaitUntil;
using Id = unsigned long long;

// What the adapter tells its client, in order; messages it hands over are kept. A test may act from within a report
// (a hook), as a client would.
class ClientObserver : public Vesk::FrontendAdapterObserver {
public:
    using Hook = std::function<void()>;

    Vesk::Result OnBackendAdapterConnected(Vesk::FrontendAdapter&, Vesk::Result result) override {
        return Record("connected " + std::to_string(result));
    }
    Vesk::Result OnBackendAdapterAuthentication(Vesk::FrontendAdapter&, Vesk::Result result) override {
        Record("authentication " + std::to_string(result));
        Run(m_onAuthentication);
        return 0;
    }
    Vesk::Result OnBackendAdapterDisconnected(Vesk::FrontendAdapter& adapter, Vesk::Result result) override {
        // The adapter reports before it forgets the connection.
        std::string address;
        adapter.GetAddress(address);
        Record("disconnected " + std::to_string(result) + " " + address);
        Run(m_onDisconnected);
        return 0;
    }
    Vesk::Result OnBackendAdapterPreMarshal(Vesk::FrontendAdapter&, Vesk::ComMsg*) override {
        Run(m_onPreMarshal);
        return 0;
    }
    Vesk::Result OnBackendAdapterPreUnmarshal(Vesk::FrontendAdapter&, Vesk::ComMsg*) override { return 0; }
    int OnBackendAdapterReplyMsg(Vesk::FrontendAdapter&, Vesk::ComMsgHdr* message) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back("reply " + std::to_string(message->MsgId));
        m_kept.emplace_back(message);
        return 1;
    }

    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    std::string LastEvent() {
        const auto events = Events();
        return events.empty() ? std::string() : events.back();
    }
    void OnAuthentication(Hook hook) { SetHook(m_onAuthentication, std::move(hook)); }
    void OnDisconnected(Hook hook) { SetHook(m_onDisconnected, std::move(hook)); }
    void OnPreMarshal(Hook hook) { SetHook(m_onPreMarshal, std::move(hook)); }
    size_t Count(const std::string& event) {
        const auto events = Events();
        return static_cast<size_t>(std::count(events.begin(), events.end(), event));
    }
    // Until the event has been seen more than before times.
    bool WaitForEvent(const std::string& event, size_t before = 0) {
        return WaitUntil([&] { return Count(event) > before; });
    }
    template <class Msg> Msg* WaitForKept() {
        Msg* found = nullptr;
        WaitUntil([&] {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto& kept : m_kept) {
                if ((found = dynamic_cast<Msg*>(kept.get())))
                    return true;
            }
            return false;
        });
        return found;
    }

private:
    Vesk::Result Record(const std::string& event) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
        return 0;
    }
    void SetHook(Hook& slot, Hook hook) {
        std::lock_guard<std::mutex> lock(m_mutex);
        slot = std::move(hook);
    }
    // Outside the lock: a hook may wait for other reports.
    void Run(const Hook& slot) {
        Hook hook;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            hook = slot;
        }
        if (hook)
            hook();
    }

    std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<std::unique_ptr<Vesk::ComMsgHdr>> m_kept;
    Hook m_onAuthentication;
    Hook m_onDisconnected;
    Hook m_onPreMarshal;
};

// A back end on 127.0.0.1 built on the communication service: it reads the client's requests and answers what the
// test tells it to.
class TestBackend {
public:
    TestBackend() {
        Vesk::CreateComService(m_service);
        m_factory.AddMsgCreator(Vesk::MsgIdLogin, new Vesk::ComMsgTemplateCreator<Vesk::ComMsgLogin>());
        m_factory.AddMsgCreator(Vesk::MsgIdLogout, new Vesk::ComMsgTemplateCreator<Vesk::ComMsgLogout>());
        m_factory.AddMsgCreator(Vesk::MsgIdLoginChange, new Vesk::ComMsgTemplateCreator<Vesk::ComMsgLoginChange>());
        m_factory.AddMsgCreator(Vesk::MsgIdGetVideoInName,
                                new Vesk::ComMsgTemplateCreator<Vesk::ComMsgGetVideoInName>());
        m_parser.SetMsgFactory(&m_factory);
        observer.FreeMarshalledArrays();
        m_service->SetObserver(&observer);
        m_service->Create();
        m_service->AddMsgParser(&m_parser);
        m_service->AddIoService(ComChannelNetTcp);
        port = std::to_string(RawPeer::FreePort());
        m_service->AddListener(ComChannelNetTcp, port);
        m_service->StartAllListener(ComChannelNetTcp);
        EXPECT_TRUE(observer.WaitFor([&](const VeskTest::RecordingObserver& o) { return !o.m_startedPorts.empty(); }));
    }
    ~TestBackend() {
        m_service->Stop();
        Vesk::DestroyComService(m_service);
    }

    // The session of the last client accepted.
    Id Session() {
        return observer.Read<Id>([](const VeskTest::RecordingObserver& o) { return o.m_accepted.back(); });
    }
    // The identifiers of the messages received so far, in order.
    std::vector<unsigned int> Received() {
        return observer.Read<std::vector<unsigned int>>([](const VeskTest::RecordingObserver& o) {
            std::vector<unsigned int> ids;
            for (const auto& message : o.m_messages)
                ids.push_back(static_cast<const Vesk::ComMsgHdr&>(*message).MsgId);
            return ids;
        });
    }
    bool WaitForReceived(size_t count) {
        return WaitUntil([&] { return Received().size() >= count; });
    }
    template <class Msg> std::unique_ptr<Msg> TakeLast() {
        return observer.Read<std::unique_ptr<Msg>>([](const VeskTest::RecordingObserver& o) {
            auto* last = dynamic_cast<const Msg*>(o.m_messages.back().get());
            auto copy = std::make_unique<Msg>();
            if (last) {
                copy->UserId = last->UserId;
                copy->UserPassword = last->UserPassword;
            }
            return copy;
        });
    }
    Vesk::Result Send(const Vesk::ComMsg& message) { return m_service->SendPacket(Session(), message); }
    void AnswerLogin(Vesk::Result result) {
        Vesk::ComMsgLoginReply reply;
        reply.Result = result;
        EXPECT_EQ(Send(reply), 0u);
    }
    void Drop() { m_service->Disconnect(Session()); }

    VeskTest::RecordingObserver observer;
    std::string port;

private:
    Vesk::ComService* m_service = nullptr;
    Vesk::ComMsgFactory m_factory;
    Vesk::ComMsgParserProtocol m_parser;
};

class VeskBackendAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        service.reset(static_cast<Vesk::VeskBackendAdapterService*>(adapter.NewService()));
        ASSERT_EQ(service->Create(nullptr), 0u);
        adapter.SetObserver(&client);
    }
    void TearDown() override {
        // A test's hooks hold its locals.
        client.OnAuthentication(nullptr);
        client.OnDisconnected(nullptr);
        client.OnPreMarshal(nullptr);
        // The adapter goes before its service.
        adapter.Disconnect();
        adapter.Destroy();
    }

    // Connected to the back end, with the login sent and answered with result.
    void ConnectAndLogin(Vesk::Result result) {
        const std::string authentication = "authentication " + std::to_string(result);
        const size_t connected = client.Count("connected 1001");
        const size_t authenticated = client.Count(authentication);
        const size_t received = backend.Received().size();
        ASSERT_EQ(adapter.Connect(service.get(), "127.0.0.1", backend.port, "admin", "secret"), 0u);
        ASSERT_TRUE(client.WaitForEvent("connected 1001", connected));
        ASSERT_TRUE(backend.WaitForReceived(received + 1));
        EXPECT_EQ(backend.Received().back(), Vesk::MsgIdLogin);
        auto login = backend.TakeLast<Vesk::ComMsgLogin>();
        EXPECT_EQ(login->UserId, "admin");
        EXPECT_EQ(login->UserPassword, "secret");
        EXPECT_EQ(adapter.GetStatus(), Vesk::ResultCode::LoginInProgress);
        backend.AnswerLogin(result);
        ASSERT_TRUE(client.WaitForEvent(authentication, authenticated));
    }

    ClientObserver client;
    TestBackend backend;
    std::unique_ptr<Vesk::VeskBackendAdapterService> service;
    Vesk::VeskBackendAdapter adapter;
};

} // namespace

TEST(VeskBackendAdapterService, RegistryHoldsTheBackendsMessages) {
    Vesk::ComMsgFactory factory;
    {
        Vesk::VeskBackendAdapterService service;
        ASSERT_EQ(service.Create(&factory), 0u);
        EXPECT_EQ(service.GetFactory(), &factory);
    }
    const std::vector<unsigned int> registered = {
        0x20010001, 0x20010002, 0x20010003, 0x20030004, 0x20030005, 0x20030006, 0x20030007, 0x20030008, 0x20030009,
        0x2003000a, 0x2003000b, 0x20040001, 0x20040002, 0x20040003, 0x20040004, 0x20040005, 0x20040006, 0x20040007,
        0x20060001, 0x20060002, 0x20060003, 0x20060004, 0x20060005, 0x20060006, 0x30060007, 0x20070001, 0x20070002,
        0x20080001, 0x20080002, 0x20080003, 0x20080004, 0x20080005, 0x20080006, 0x20080007, 0x20080008, 0x20080009,
        0x2008000c, 0x2008000b, 0x200a0001, 0x200a0002, 0x200b0001, 0x200b0002, 0x200b0004, 0x200b0006, 0x200b0007,
        0x200b0008, 0x200b000d, 0x200b000e, 0x200b000f, 0x200c0001, 0x300c00ce, 0x300c012c, 0x300c012e, 0x300c012d,
        0x300c012f, 0x300c00c8, 0x300c00c9, 0x300c00ca, 0x300c0190, 0x300c0384, 0x300c032a, 0x300c0258, 0x300c0259,
        0x300c025a, 0x300c025b, 0x300c02bc, 0x300c0320, 0x300c01f5, 0x300c01f6, 0x300c032b, 0x31000064, 0x110000c9,
        0x110000ca, 0x210000ca};
    ASSERT_EQ(registered.size(), 74u);
    for (unsigned int id : registered) {
        std::unique_ptr<Vesk::ComMsg> message(factory.CreateMsg(id));
        auto* header = dynamic_cast<Vesk::ComMsgHdr*>(message.get());
        ASSERT_NE(header, nullptr) << std::hex << id;
        EXPECT_EQ(header->MsgId, id);
    }
    std::unique_ptr<Vesk::ComMsg> reply(factory.CreateMsg(0x20010001));
    EXPECT_NE(dynamic_cast<Vesk::ComMsgLoginReply*>(reply.get()), nullptr);
    std::unique_ptr<Vesk::ComMsg> stream(factory.CreateMsg(0x31000064));
    ASSERT_NE(dynamic_cast<Vesk::ComMsgStream*>(stream.get()), nullptr);
    EXPECT_EQ(static_cast<Vesk::ComMsgStream&>(*stream).StreamData, nullptr);
    // Requests are not the back end's to send, nor is the start two-way audio reply.
    for (unsigned int absent : {0x10010001u, 0x210000c9u, 0x10030004u})
        EXPECT_EQ(std::unique_ptr<Vesk::ComMsg>(factory.CreateMsg(absent)), nullptr) << std::hex << absent;
}

TEST(VeskBackendAdapter, ArgumentsAndStateBeforeConnecting) {
    Vesk::VeskBackendAdapter adapter;
    Vesk::Guid id;
    adapter.GetPluginId(id);
    EXPECT_EQ(id, Vesk::PluginIdBackendAdapterVesk);
    EXPECT_EQ(adapter.GetStatus(), Vesk::ResultCode::NotConnected);
    std::unique_ptr<Vesk::FrontendAdapterService> service(adapter.NewService());
    ASSERT_EQ(service->Create(nullptr), 0u);
    EXPECT_EQ(adapter.Connect(service.get(), "127.0.0.1", "", "u", "p"), Vesk::ResultCode::InvalidArgument);
    EXPECT_EQ(adapter.Connect(nullptr, "127.0.0.1", "80", "u", "p"), Vesk::ResultCode::InvalidArgument);
    std::string address = "x", port = "y";
    adapter.GetAddress(address, port);
    EXPECT_EQ(address, "");
    EXPECT_EQ(adapter.GetStatus(), Vesk::ResultCode::NotConnected);
    EXPECT_EQ(adapter.Disconnect(), 0u);
    // Without a session nothing goes out.
    Vesk::ComMsgGetVideoInName request;
    unsigned char bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(adapter.SendPacket(request), Vesk::ResultCode::Failure);
    EXPECT_EQ(adapter.SendPacket(bytes, sizeof bytes), Vesk::ResultCode::Failure);

    Vesk::FrontendAdapter* made = nullptr;
    EXPECT_EQ(Vesk::CreateVeskBackendAdapter(made), 0u);
    ASSERT_NE(dynamic_cast<Vesk::VeskBackendAdapter*>(made), nullptr);
    delete made;
    adapter.Destroy();
}

TEST_F(VeskBackendAdapterTest, LoginRequestReplyAndStreamFrame) {
    ConnectAndLogin(Vesk::ResultCode::LoggedIn);
    EXPECT_EQ(adapter.GetStatus(), Vesk::ResultCode::LoggedIn);
    // Connected stays true once the status moved on to the login's outcome.
    EXPECT_EQ(adapter.IsConnected(), 1);
    EXPECT_EQ(adapter.IsAuthenticated(), 1);
    EXPECT_EQ(adapter.Connect(service.get(), "127.0.0.1", backend.port, "admin", "secret"),
              Vesk::ResultCode::AlreadyConnected);
    EXPECT_EQ(adapter.TestAddress("127.0.0.1", backend.port), 1);
    EXPECT_EQ(adapter.TestAddress("127.0.0.1", "0" + backend.port), 0);
    // The same account again sends nothing.
    EXPECT_EQ(adapter.ReqLogin("admin", "secret"), 0u);

    Vesk::ComMsgGetVideoInName request;
    request.All = 1;
    ASSERT_EQ(adapter.SendPacket(request), 0u);
    ASSERT_TRUE(backend.WaitForReceived(2));
    EXPECT_EQ(backend.Received(), (std::vector<unsigned int>{Vesk::MsgIdLogin, Vesk::MsgIdGetVideoInName}));

    Vesk::ComMsgGetVideoInNameReply reply;
    reply.Names[VeskTest::MakeId(1)] = "Gate";
    ASSERT_EQ(backend.Send(reply), 0u);
    auto* got = client.WaitForKept<Vesk::ComMsgGetVideoInNameReply>();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->Names, reply.Names);

    Vesk::ComMsgStream frame;
    frame.StreamData = VeskTest::NewRecord({Vesk::StreamMediaKindVideo, 1, 300, 4});
    frame.MediaRoute = 51;
    ASSERT_EQ(backend.Send(frame), 0u);
    auto* stream = client.WaitForKept<Vesk::ComMsgStream>();
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(stream->StreamData, nullptr);
    EXPECT_EQ(VeskTest::RecordBytes(stream->StreamData), VeskTest::RecordBytes(frame.StreamData));

    // Raw bytes: the caller's own array (here a vector's storage) stays the caller's.
    const VeskTest::Bytes wire = VeskTest::MarshalToBytes(request);
    std::vector<unsigned char> raw(wire);
    ASSERT_EQ(adapter.SendPacket(raw.data(), static_cast<unsigned long>(raw.size())), 0u);
    ASSERT_TRUE(backend.WaitForReceived(3));
    EXPECT_EQ(backend.Received().back(), Vesk::MsgIdGetVideoInName);
    EXPECT_EQ(raw, wire);

    ASSERT_EQ(adapter.ReqLogout(), 0u);
    ASSERT_TRUE(backend.WaitForReceived(4));
    EXPECT_EQ(backend.Received().back(), Vesk::MsgIdLogout);
}

TEST_F(VeskBackendAdapterTest, RefusedLoginLetsNoRequestPass) {
    ConnectAndLogin(Vesk::ResultCode::WrongPassword);
    EXPECT_EQ(adapter.GetStatus(), Vesk::ResultCode::WrongPassword);
    EXPECT_EQ(adapter.IsAuthenticated(), 0);
    EXPECT_EQ(adapter.IsConnected(), 1);

    Vesk::ComMsgGetVideoInName request;
    unsigned char bytes[4] = {1, 2, 3, 4};
    // Also with the flag that opened the gate before.
    for (unsigned long flags : {0ul, Vesk::FrontendAdapter::FlagLoginGateOpen}) {
        adapter.SetFlags(flags);
        EXPECT_EQ(adapter.SendPacket(request), Vesk::ResultCode::NotAuthorised);
        EXPECT_EQ(adapter.SendPacket(bytes, sizeof bytes), Vesk::ResultCode::NotAuthorised);
        EXPECT_EQ(adapter.ReqLogout(), Vesk::ResultCode::NotAuthorised);
        EXPECT_EQ(adapter.ReqLoginChange("other", "pw"), Vesk::ResultCode::NotAuthorised);
    }

    // A new account logs in again; only the login went out meanwhile.
    ASSERT_EQ(adapter.ReqLogin("admin", "right"), 0u);
    ASSERT_TRUE(backend.WaitForReceived(2));
    EXPECT_EQ(backend.Received(), (std::vector<unsigned int>{Vesk::MsgIdLogin, Vesk::MsgIdLogin}));
    EXPECT_EQ(backend.TakeLast<Vesk::ComMsgLogin>()->UserPassword, "right");
    backend.AnswerLogin(Vesk::ResultCode::LoggedIn);
    ASSERT_TRUE(WaitUntil([&] { return adapter.IsAuthenticated() == 1; }));
    EXPECT_EQ(adapter.SendPacket(request), 0u);
    ASSERT_TRUE(backend.WaitForReceived(3));
    EXPECT_EQ(backend.Received().back(), Vesk::MsgIdGetVideoInName);
}

// A message whose body the receiver's reader would refuse is not sent, either way: its sender hears so, and the next
// message is the next one the receiver reads.
TEST_F(VeskBackendAdapterTest, MessagesTheReceiverWouldRefuseAreNotSentAndTheSenderHearsSo) {
    ConnectAndLogin(Vesk::ResultCode::LoggedIn);

    Vesk::ComMsgLoginChange change;
    change.UserId = "admin\x01";
    change.UserPassword = "secret";
    EXPECT_EQ(adapter.SendPacket(change), Vesk::ResultCode::Failure);
    Vesk::ComMsgGetVideoInName request;
    request.All = 1;
    ASSERT_EQ(adapter.SendPacket(request), 0u);
    ASSERT_TRUE(backend.WaitForReceived(2));
    EXPECT_EQ(backend.Received(), (std::vector<unsigned int>{Vesk::MsgIdLogin, Vesk::MsgIdGetVideoInName}));

    // A camera title as a recorder may keep it.
    Vesk::ComMsgGetVideoInNameReply reply;
    reply.Names[VeskTest::MakeId(1)] = "Gate\x01";
    EXPECT_EQ(backend.Send(reply), Vesk::ResultCode::Failure);
    reply.Names[VeskTest::MakeId(1)] = "Gate";
    ASSERT_EQ(backend.Send(reply), 0u);
    auto* got = client.WaitForKept<Vesk::ComMsgGetVideoInNameReply>();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->Names, reply.Names);
}

// A login the adapter cannot send gets no reply: the client hears it as a failed login with the send's code, and a
// repeat of the same account tries again. Text beyond ASCII is tried in the C locale the test process runs in.
TEST_F(VeskBackendAdapterTest, LoginThatCannotBeSentIsReportedAsAFailedLogin) {
    ASSERT_STREQ(Vesk::CharsetConverter::LocaleCodeset(), "ANSI_X3.4-1968") << "the process locale is no longer C";
    const struct {
        const char* what;
        const char* user;
    } cases[] = {{"a control character", "admin\x01"}, {"a letter beyond ASCII under the C locale", "Caf\xc3\xa9"}};
    const std::string failed = "authentication " + std::to_string(Vesk::ResultCode::Failure);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t connected = client.Count("connected 1001");
        const size_t failures = client.Count(failed);
        const size_t received = backend.Received().size();
        ASSERT_EQ(adapter.Connect(service.get(), "127.0.0.1", backend.port, c.user, "secret"), 0u);
        ASSERT_TRUE(client.WaitForEvent(failed, failures));
        EXPECT_EQ(client.Count("connected 1001"), connected + 1);
        EXPECT_EQ(client.Events().back(), failed);
        EXPECT_EQ(adapter.GetStatus(), Vesk::ResultCode::Failure);
        EXPECT_EQ(adapter.IsConnected(), 1);
        EXPECT_EQ(adapter.IsAuthenticated(), 0);

        // The same account again is tried again, and fails again.
        EXPECT_EQ(adapter.ReqLogin(c.user, "secret"), Vesk::ResultCode::Failure);
        EXPECT_EQ(client.Count(failed), failures + 2);
        EXPECT_EQ(adapter.GetStatus(), Vesk::ResultCode::Failure);

        // A good account logs in; it is the first login the back end got.
        ASSERT_EQ(adapter.ReqLogin("admin", "secret"), 0u);
        ASSERT_TRUE(backend.WaitForReceived(received + 1));
        EXPECT_EQ(backend.Received().back(), Vesk::MsgIdLogin);
        EXPECT_EQ(backend.TakeLast<Vesk::ComMsgLogin>()->UserId, "admin");
        backend.AnswerLogin(Vesk::ResultCode::LoggedIn);
        ASSERT_TRUE(WaitUntil([&] { return adapter.IsAuthenticated() == 1; }));
        std::string user;
        std::string password;
        adapter.GetAccount(user, password);
        EXPECT_EQ(user, "admin");
        EXPECT_EQ(backend.Received().size(), received + 1);

        const size_t disconnected = client.Count("disconnected 1003 127.0.0.1:" + backend.port);
        ASSERT_EQ(adapter.Disconnect(), 0u);
        ASSERT_TRUE(client.WaitForEvent("disconnected 1003 127.0.0.1:" + backend.port, disconnected));
    }
}

// The account the adapter reports is one that went out: a login change that cannot be sent, or a login refused
// before it is sent, leaves the stored account, and asking for the same one again sends again.
TEST_F(VeskBackendAdapterTest, AnAccountIsKeptOnlyOnceItsMessageWentOut) {
    ConnectAndLogin(Vesk::ResultCode::LoggedIn);
    auto account = [&] {
        std::string user;
        std::string password;
        adapter.GetAccount(user, password);
        return user + "/" + password;
    };
    EXPECT_EQ(adapter.ReqLogin("other", "pw"), Vesk::ResultCode::AlreadyLoggedIn);
    EXPECT_EQ(account(), "admin/secret");
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(adapter.ReqLoginChange("other\x01", "pw"), Vesk::ResultCode::Failure);
        EXPECT_EQ(account(), "admin/secret");
    }

    ASSERT_EQ(adapter.ReqLoginChange("other", "pw"), 0u);
    ASSERT_TRUE(backend.WaitForReceived(2));
    EXPECT_EQ(backend.Received().back(), Vesk::MsgIdLoginChange);
    auto change = backend.TakeLast<Vesk::ComMsgLoginChange>();
    EXPECT_EQ(change->UserId, "other");
    EXPECT_EQ(change->UserPassword, "pw");
    EXPECT_EQ(account(), "other/pw");
    // The account that went out is not sent twice.
    EXPECT_EQ(adapter.ReqLoginChange("other", "pw"), 0u);
    Vesk::ComMsgGetVideoInName request;
    request.All = 1;
    ASSERT_EQ(adapter.SendPacket(request), 0u);
    ASSERT_TRUE(backend.WaitForReceived(3));
    EXPECT_EQ(backend.Received(),
              (std::vector<unsigned int>{Vesk::MsgIdLogin, Vesk::MsgIdLoginChange, Vesk::MsgIdGetVideoInName}));
}

TEST_F(VeskBackendAdapterTest, DisconnectIsReportedAndForgetsTheConnection) {
    ConnectAndLogin(Vesk::ResultCode::LoggedIn);
    ASSERT_EQ(adapter.Disconnect(), 0u);
    // Reported while the adapter still knew where it was connected, then forgotten.
    ASSERT_TRUE(client.WaitForEvent("disconnected 1003 127.0.0.1:" + backend.port));
    EXPECT_EQ(adapter.GetStatus(), Vesk::ResultCode::NotConnected);
    EXPECT_EQ(adapter.IsConnected(), 0);
    std::string user = "x", password = "y";
    adapter.GetAccount(user, password);
    EXPECT_EQ(user, "");
    EXPECT_EQ(password, "");
    EXPECT_EQ(adapter.Disconnect(), 0u);
    EXPECT_TRUE(
        backend.observer.WaitFor([](const VeskTest::RecordingObserver& o) { return !o.m_disconnected.empty(); }));

    // The adapter connects again afterwards.
    ConnectAndLogin(Vesk::ResultCode::LoggedIn);
    EXPECT_EQ(adapter.IsAuthenticated(), 1);
}

TEST_F(VeskBackendAdapterTest, BackendClosingIsReported) {
    ConnectAndLogin(Vesk::ResultCode::LoggedIn);
    backend.Drop();
    ASSERT_TRUE(client.WaitForEvent("disconnected 1003 127.0.0.1:" + backend.port));
    EXPECT_EQ(adapter.GetStatus(), Vesk::ResultCode::NotConnected);
    const auto events = client.Events();
    EXPECT_EQ(events.back(), "disconnected 1003 127.0.0.1:" + backend.port);
}

TEST_F(VeskBackendAdapterTest, NothingAnsweringIsReportedAsDisconnected) {
    // A port nobody listens on.
    const std::string closed = std::to_string(RawPeer::FreePort());
    ASSERT_EQ(adapter.Connect(service.get(), "127.0.0.1", closed, "admin", "secret"), 0u);
    ASSERT_TRUE(client.WaitForEvent("disconnected 1003 127.0.0.1:" + closed));
    EXPECT_EQ(client.Events().size(), 1u);
    EXPECT_EQ(adapter.GetStatus(), Vesk::ResultCode::NotConnected);
}

TEST_F(VeskBackendAdapterTest, PeerClosingMidMessage) {
    unsigned short port = 0;
    RawPeer listener = RawPeer::Listen(port);
    ASSERT_TRUE(listener.IsOpen());
    ASSERT_EQ(adapter.Connect(service.get(), "127.0.0.1", std::to_string(port), "admin", "secret"), 0u);
    RawPeer peer = listener.Accept();
    ASSERT_TRUE(peer.IsOpen());
    ASSERT_TRUE(client.WaitForEvent("connected 1001"));

    // Half of a reply, then the peer goes away.
    Vesk::ComMsgGetVideoInNameReply reply;
    reply.Names[VeskTest::MakeId(1)] = "Gate";
    VeskTest::Bytes wire = VeskTest::MarshalToBytes(reply);
    wire.resize(wire.size() / 2);
    ASSERT_TRUE(peer.Send(wire));
    peer = RawPeer();
    ASSERT_TRUE(client.WaitForEvent("disconnected 1003 127.0.0.1:" + std::to_string(port)));
    const auto events = client.Events();
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("reply", 0) == 0; }), 0);
    EXPECT_EQ(adapter.GetStatus(), Vesk::ResultCode::NotConnected);
}

TEST_F(VeskBackendAdapterTest, MessagesOfOtherSessionsAreDropped) {
    ConnectAndLogin(Vesk::ResultCode::LoggedIn);
    // Deleted here (the leak check shows it), never handed to the client.
    adapter.OnRecvPacket(*service, 0, new Vesk::ComMsgGetVideoInNameReply());
    adapter.OnRecvPacket(*service, ~0ull, new Vesk::ComMsgGetVideoInNameReply());
    EXPECT_EQ(adapter.OnRecvPacket(*service, 1, nullptr), Vesk::ResultCode::InvalidArgument);
    const auto events = client.Events();
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("reply", 0) == 0; }), 0);
}

// A client that asks for a login or sends from the report of the session's end is refused with 1003: nothing goes out
// on the ending session, the status and account stay the end's, and nothing is reported after the end. The end
// comes from either side, logged in or not.
TEST_F(VeskBackendAdapterTest, RequestsFromTheReportOfTheEndAreRefused) {
    Vesk::ComMsgGetVideoInName request;
    request.All = 1;
    unsigned char bytes[4] = {1, 2, 3, 4};
    const struct {
        const char* what;
        std::function<Vesk::Result()> ask;
    } requests[] = {
        {"a login that cannot be sent", [&] { return adapter.ReqLogin("admin\x01", "secret"); }},
        {"a login with another account", [&] { return adapter.ReqLogin("other", "pw"); }},
        {"a login with the stored account", [&] { return adapter.ReqLogin("admin", "secret"); }},
        {"the stored login", [&] { return adapter.ReqLogin(); }},
        {"a login change", [&] { return adapter.ReqLoginChange("other", "pw"); }},
        {"a logout", [&] { return adapter.ReqLogout(); }},
        {"a request", [&] { return adapter.SendPacket(request); }},
        {"bytes", [&] { return adapter.SendPacket(bytes, sizeof bytes); }},
    };
    const std::string end = "disconnected 1003 127.0.0.1:" + backend.port;
    for (bool backendEnds : {false, true}) {
        for (Vesk::Result login : {Vesk::ResultCode::LoggedIn, Vesk::ResultCode::WrongPassword}) {
            SCOPED_TRACE(std::string(backendEnds ? "the back end" : "the client") + " ends, login " +
                         std::to_string(login));
            ConnectAndLogin(login);
            std::vector<Vesk::Result> answers;
            std::atomic<bool> asked{false};
            client.OnDisconnected([&] {
                for (const auto& r : requests)
                    answers.push_back(r.ask());
                asked = true;
            });
            const size_t received = backend.Received().size();
            const size_t ended = client.Count(end);
            if (backendEnds)
                backend.Drop();
            else
                ASSERT_EQ(adapter.Disconnect(), 0u);
            ASSERT_TRUE(client.WaitForEvent(end, ended));
            ASSERT_TRUE(WaitUntil([&] { return asked.load(); }));
            client.OnDisconnected(nullptr);

            ASSERT_EQ(answers.size(), std::size(requests));
            for (size_t i = 0; i < answers.size(); ++i)
                EXPECT_EQ(answers[i], Vesk::ResultCode::NotConnected) << requests[i].what;
            EXPECT_EQ(client.LastEvent(), end);
            EXPECT_EQ(adapter.GetStatus(), Vesk::ResultCode::NotConnected);
            std::string user = "x";
            std::string password = "y";
            adapter.GetAccount(user, password);
            EXPECT_EQ(user + password, "");
            EXPECT_EQ(backend.Received().size(), received);
        }
    }
}

// A request whose session is replaced while it is being sent, after its check, acts on the session it confirmed
// only: it answers 1003, goes out on the new session neither then nor later, and leaves the new session's status
// and account alone. The client replaces the session from the report that the message is being marshalled, on the
// request's own thread, so the order is the test's.
TEST_F(VeskBackendAdapterTest, ARequestWhoseSessionIsReplacedWhileItIsSentActsOnItsOwnSessionOnly) {
    Vesk::ComMsgGetVideoInName request;
    request.All = 1;
    const struct {
        const char* what;
        Vesk::Result login; // of the first session
        std::function<Vesk::Result()> ask;
    } cases[] = {
        {"a login with another account", Vesk::ResultCode::WrongPassword,
         [&] { return adapter.ReqLogin("olduser", "oldpw"); }},
        {"the stored login", Vesk::ResultCode::WrongPassword, [&] { return adapter.ReqLogin(); }},
        {"a login change", Vesk::ResultCode::LoggedIn, [&] { return adapter.ReqLoginChange("olduser", "oldpw"); }},
        {"a logout", Vesk::ResultCode::LoggedIn, [&] { return adapter.ReqLogout(); }},
        {"a request", Vesk::ResultCode::LoggedIn, [&] { return adapter.SendPacket(request); }},
    };
    const std::string end = "disconnected 1003 127.0.0.1:" + backend.port;
    const std::thread::id self = std::this_thread::get_id();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectAndLogin(c.login);
        const size_t ended = client.Count(end);
        const size_t connected = client.Count("connected 1001");
        std::atomic<bool> armed{true};
        Vesk::Result reconnected = ~0u;
        client.OnPreMarshal([&] {
            if (std::this_thread::get_id() != self || !armed.exchange(false))
                return;
            ASSERT_EQ(adapter.Disconnect(), 0u);
            ASSERT_TRUE(client.WaitForEvent(end, ended));
            // The adapter forgets the session just after reporting its end; a new one may be asked for then.
            EXPECT_TRUE(WaitUntil([&] {
                reconnected = adapter.Connect(service.get(), "127.0.0.1", backend.port, "newuser", "newpw");
                return reconnected != Vesk::ResultCode::AlreadyConnected;
            }));
        });
        const size_t received = backend.Received().size();
        EXPECT_EQ(c.ask(), Vesk::ResultCode::NotConnected);
        client.OnPreMarshal(nullptr);
        ASSERT_FALSE(armed.load());
        ASSERT_EQ(reconnected, 0u);

        // The new session logs in with its own account, and its login is all that went out.
        ASSERT_TRUE(client.WaitForEvent("connected 1001", connected));
        ASSERT_TRUE(backend.WaitForReceived(received + 1));
        EXPECT_EQ(backend.TakeLast<Vesk::ComMsgLogin>()->UserId, "newuser");
        EXPECT_EQ(adapter.GetStatus(), Vesk::ResultCode::LoginInProgress);
        std::string user;
        std::string password;
        adapter.GetAccount(user, password);
        EXPECT_EQ(user + "/" + password, "newuser/newpw");
        backend.AnswerLogin(Vesk::ResultCode::LoggedIn);
        ASSERT_TRUE(WaitUntil([&] { return adapter.IsAuthenticated() == 1; }));
        ASSERT_EQ(adapter.SendPacket(request), 0u);
        ASSERT_TRUE(backend.WaitForReceived(received + 2));
        const auto all = backend.Received();
        EXPECT_EQ(std::vector<unsigned int>(all.begin() + static_cast<long>(received), all.end()),
                  (std::vector<unsigned int>{Vesk::MsgIdLogin, Vesk::MsgIdGetVideoInName}));

        const size_t newEnded = client.Count(end);
        ASSERT_EQ(adapter.Disconnect(), 0u);
        ASSERT_TRUE(client.WaitForEvent(end, newEnded));
    }
}

// A login that cannot be sent is reported on the client's thread. An end that begins during that report is reported
// after it, never before, so that nothing is reported after the end: the back end closes from within the report, and
// the report lasts until the adapter has begun the end.
TEST_F(VeskBackendAdapterTest, AFailedLoginReportedMeanwhileComesBeforeTheEnd) {
    ConnectAndLogin(Vesk::ResultCode::WrongPassword);
    const std::string end = "disconnected 1003 127.0.0.1:" + backend.port;
    const std::thread::id self = std::this_thread::get_id();
    std::atomic<bool> armed{true};
    bool began = false;
    bool endReportedFirst = true;
    client.OnAuthentication([&] {
        if (std::this_thread::get_id() != self || !armed.exchange(false))
            return;
        backend.Drop();
        began = WaitUntil([&] { return adapter.IsConnected() == 0; });
        endReportedFirst = client.Count(end) > 0;
    });
    EXPECT_EQ(adapter.ReqLogin("admin\x01", "secret"), Vesk::ResultCode::Failure);
    client.OnAuthentication(nullptr);
    ASSERT_FALSE(armed.load());
    EXPECT_TRUE(began);
    EXPECT_FALSE(endReportedFirst);
    ASSERT_TRUE(client.WaitForEvent(end));
    EXPECT_EQ(client.LastEvent(), end);
    EXPECT_EQ(adapter.GetStatus(), Vesk::ResultCode::NotConnected);
}
