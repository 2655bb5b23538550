#include "Platform/ComService/Impl/ComServiceImpl.h"

#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgTemplateCreator.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgParserProtocol.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/ComService/Impl/ComDispatcher.h"
#include "Platform/ComService/Impl/NetHttp/ComNetHttpIoService.h"

#include "tests/Frameworks/Common/ResourceIds.h"
#include "tests/Platform/ComService/RecordingObserver.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Vesk::ComChannel;
using VeskTest::RecordingObserver;

constexpr unsigned int PingId = 0x10010001;

// A header-only message of the engine's protocol.
class Ping : public Vesk::ComMsgHdr {
public:
    Ping() : ComMsgHdr(PingId) {}
};

std::vector<unsigned char> PingWire() {
    Ping ping;
    unsigned char* data = nullptr;
    unsigned long length = 0;
    EXPECT_EQ(ping.Marshal(data, length), 0u);
    std::vector<unsigned char> wire(data, data + length);
    delete[] data;
    return wire;
}

class ComServiceImplTest : public ::testing::Test {
protected:
    void SetUp() override { service.SetObserver(&observer); }

    // A session of the HTTP channel, which carries nothing: received chunks are handed to the service directly.
    Vesk::ComSessionPtr NewQuietSession() {
        Vesk::ComSessionPtr session;
        quiet.NewSession(session, nullptr);
        return session;
    }

    RecordingObserver observer;
    Vesk::ComServiceImpl service;
    Vesk::ComNetHttpIoService quiet;
};

TEST_F(ComServiceImplTest, ChannelsOutsideTwoToSevenAreRefused) {
    unsigned char byte = 1;
    Ping ping;
    for (const unsigned int value : {0u, 1u, 8u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(value);
        const auto channel = static_cast<ComChannel>(value);
        EXPECT_EQ(service.AddIoService(channel), 104u);
        EXPECT_EQ(service.RemoveAllIoService(channel), 104u);
        EXPECT_EQ(service.AddListener(channel, "9000"), 104u);
        EXPECT_EQ(service.RemoveListener(channel, "9000"), 104u);
        EXPECT_EQ(service.RemoveAllListener(channel), 104u);
        EXPECT_EQ(service.StartAllListener(channel), 104u);
        EXPECT_EQ(service.StopAllListener(channel), 104u);
        EXPECT_EQ(service.DisconnectAll(channel), 104u);
        EXPECT_EQ(service.SendPacketAll(channel, &byte, 1), 104u);
        EXPECT_EQ(service.SendPacketAll(channel, ping), 104u);
        EXPECT_EQ(service.Connect(channel, "127.0.0.1", "9000", nullptr, nullptr), 104u);
        EXPECT_EQ(service.Connect(channel, "127.0.0.1:9000", nullptr, nullptr), 104u);
        EXPECT_EQ(service.RemoveAllSession(channel), 104u);
        EXPECT_EQ(service.GetBufferedSize(channel), 0u);
        EXPECT_EQ(service.GetBufferedCount(channel), 0u);
        EXPECT_EQ(service.GetSessionCount(channel), 0u);
        EXPECT_EQ(service.GetConnectingSessionCount(channel), 0u);
        EXPECT_EQ(service.GetAllSessionCount(channel), 0u);
    }
}

TEST_F(ComServiceImplTest, KeepsOneIoServicePerChannel) {
    EXPECT_EQ(service.AddIoService(Vesk::ComChannelNetTcp), 0u);
    EXPECT_EQ(service.AddIoService(Vesk::ComChannelNetTcp), 115u);
    EXPECT_EQ(service.AddIoService(Vesk::ComChannelNetHttp), 0u);
    EXPECT_EQ(service.RemoveAllIoService(Vesk::ComChannelNetTcp), 0u);
    EXPECT_EQ(service.RemoveAllIoService(Vesk::ComChannelNetTcp), 1u);
    EXPECT_EQ(service.AddIoService(Vesk::ComChannelNetTcp), 0u);
    EXPECT_EQ(service.RemoveAllIoService(), 0u);
    EXPECT_EQ(service.RemoveAllIoService(Vesk::ComChannelNetHttp), 1u);
}

TEST_F(ComServiceImplTest, ListenersNeedTheirIoServiceAndAreKeptByChannelAndPort) {
    EXPECT_EQ(service.AddListener(Vesk::ComChannelNetTcp, "9000"), 1u);
    ASSERT_EQ(service.AddIoService(Vesk::ComChannelNetTcp), 0u);
    EXPECT_EQ(service.AddListener(Vesk::ComChannelNetTcp, "9000"), 0u);
    EXPECT_EQ(service.AddListener(Vesk::ComChannelNetTcp, "9000"), 115u);
    EXPECT_EQ(service.RemoveListener(Vesk::ComChannelNetTcp, "9000"), 0u);
    EXPECT_EQ(service.RemoveListener(Vesk::ComChannelNetTcp, "9000"), 0u);
    EXPECT_EQ(service.AddListener(Vesk::ComChannelNetTcp, "9000"), 0u);
    // Never started: nothing to report on removal.
    EXPECT_EQ(service.RemoveAllListener(), 0u);
    EXPECT_TRUE(observer.Read<bool>([](const RecordingObserver& o) { return o.m_stoppedPorts.empty(); }));
}

TEST_F(ComServiceImplTest, ConnectRefusesAddressesWithoutPortOrKnownPrefix) {
    ASSERT_EQ(service.AddIoService(Vesk::ComChannelNetHttp), 0u);
    EXPECT_EQ(service.Connect("127.0.0.1", nullptr, nullptr), 104u);
    EXPECT_EQ(service.Connect("net.http://127.0.0.1", nullptr, nullptr), 1u);
    EXPECT_EQ(service.Connect("ftp://127.0.0.1:21", nullptr, nullptr), 1u);
    // No TCP io service: its prefix is not known and its channel has nothing to connect with.
    EXPECT_EQ(service.Connect("net.tcp://127.0.0.1:9000", nullptr, nullptr), 1u);
    EXPECT_EQ(service.Connect(Vesk::ComChannelNetTcp, "127.0.0.1", "9000", nullptr, nullptr), 1u);
    EXPECT_EQ(service.GetAllSessionCount(), 0u);
}

TEST_F(ComServiceImplTest, HttpChannelSessionsStayConnectingAndReportNothing) {
    ASSERT_EQ(service.AddIoService(Vesk::ComChannelNetHttp), 0u);
    unsigned long long id = 0;
    ASSERT_EQ(service.Connect("NET.HTTP://127.0.0.1:80", &id, nullptr), 0u);
    EXPECT_NE(id, 0u);
    unsigned long long second = 0;
    ASSERT_EQ(service.Connect(Vesk::ComChannelNetHttp, "127.0.0.1:80", &second, nullptr), 0u);
    EXPECT_EQ(service.GetConnectingSessionCount(), 2u);
    EXPECT_EQ(service.GetConnectingSessionCount(Vesk::ComChannelNetHttp), 2u);
    EXPECT_EQ(service.GetSessionCount(), 0u);
    EXPECT_FALSE(service.IsConnected(id));
    std::string address = "untouched";
    std::string port = "untouched";
    EXPECT_EQ(service.GetPeerAddress(id, address, port), 1003u);
    EXPECT_EQ(address, "untouched");
    unsigned char byte = 7;
    EXPECT_EQ(service.SendPacket(id, &byte, 1), 1u);
    EXPECT_EQ(service.Disconnect(id), 0u);
    EXPECT_EQ(service.GetConnectingSessionCount(), 2u);
    unsigned long long held = id;
    EXPECT_FALSE(service.DestroySessionId(held));
    EXPECT_EQ(held, id);
    EXPECT_EQ(service.DisconnectAll(Vesk::ComChannelNetHttp), 0u);
    EXPECT_EQ(service.GetAllSessionCount(), 0u);
    EXPECT_TRUE(service.DestroySessionId(held));
    EXPECT_EQ(held, 0u);

    ASSERT_EQ(service.AddListener(Vesk::ComChannelNetHttp, "80"), 0u);
    EXPECT_EQ(service.Start(), 0u);
    EXPECT_EQ(service.Stop(), 0u);
    EXPECT_TRUE(observer.Read<bool>([](const RecordingObserver& o) {
        return o.m_startedPorts.empty() && o.m_stoppedPorts.empty() && o.m_connected.empty() &&
               o.m_disconnected.empty() && o.m_returned.empty();
    }));
}

TEST_F(ComServiceImplTest, SecondConnectWithAnIdentifierInUseLeavesTheFirstSessionAlone) {
    ASSERT_EQ(service.AddIoService(Vesk::ComChannelNetHttp), 0u);
    unsigned long long id = service.NewSessionId();
    ASSERT_EQ(service.Connect("net.http://127.0.0.1:80", &id, nullptr), 0u);
    Vesk::ComSessionPtr first;
    ASSERT_TRUE(service.GetSession(id, first, true));
    const unsigned long long drawn = id;
    EXPECT_EQ(service.Connect("net.http://127.0.0.1:81", &id, nullptr), 115u);
    EXPECT_EQ(id, drawn);
    Vesk::ComSessionPtr still;
    ASSERT_TRUE(service.GetSession(id, still, true));
    EXPECT_EQ(still, first);
    EXPECT_EQ(service.GetConnectingSessionCount(), 1u);
}

TEST_F(ComServiceImplTest, CallsOnUnknownIdentifiersAnswerPerOperation) {
    unsigned char byte = 1;
    const unsigned long long unknown = 424242;
    EXPECT_EQ(service.SendPacket(unknown, nullptr, 1), 104u);
    EXPECT_EQ(service.SendPacket(unknown, &byte, 0), 104u);
    EXPECT_EQ(service.SendPacket(unknown, &byte, 1), 1u);
    EXPECT_EQ(service.SendPacket(unknown, Ping()), 1u);
    EXPECT_EQ(service.SendPacketAll(nullptr, 1), 104u);
    EXPECT_EQ(service.SendPacketAll(&byte, 0), 104u);
    EXPECT_EQ(service.Disconnect(unknown), 0u);
    EXPECT_FALSE(service.IsConnected(unknown));
    std::string address;
    std::string port;
    EXPECT_EQ(service.GetPeerAddress(unknown, address, port), 1u);
    EXPECT_EQ(service.GetBufferedSize(unknown), 0u);
    EXPECT_EQ(service.GetBufferedCount(unknown), 0u);
    std::set<unsigned long long> ids = {1};
    EXPECT_EQ(service.FindSession("127.0.0.1", ids), 1u);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(observer.Read<int>([](const RecordingObserver& o) { return o.m_preMarshal; }), 0);
}

TEST_F(ComServiceImplTest, ChunksNobodyTakesAreNotDelivered) {
    Vesk::ComServiceImpl bare;
    unsigned char bytes[3] = {1, 2, 3};
    EXPECT_EQ(bare.OnRecvPacket(NewQuietSession(), bytes, 3), 105u);
    EXPECT_EQ(bare.OnRecvPacket(Vesk::ComSessionPtr(), bytes, 3), 104u);

    // An observer takes the raw bytes when no parser does.
    Vesk::ComSessionPtr session = NewQuietSession();
    EXPECT_EQ(service.OnRecvPacket(session, bytes, 3), 0u);
    EXPECT_EQ(observer.Read<std::vector<unsigned char>>(
                  [&](const RecordingObserver& o) { return o.m_raw.at(session->GetSessionId()); }),
              std::vector<unsigned char>({1, 2, 3}));
}

TEST_F(ComServiceImplTest, ParsedMessagesArriveWithTheirServiceAndSession) {
    Vesk::ComMsgFactory factory;
    factory.AddMsgCreator(PingId, new Vesk::ComMsgTemplateCreator<Ping>());
    Vesk::ComMsgParserProtocol parser;
    parser.SetMsgFactory(&factory);
    // Parsers are added only once the switcher exists.
    service.AddMsgParser(&parser);
    ASSERT_EQ(service.Create(), 0u);
    service.AddMsgParser(&parser);

    Vesk::ComSessionPtr session = NewQuietSession();
    std::vector<unsigned char> wire = PingWire();
    wire.insert(wire.end(), wire.begin(), wire.end());
    const unsigned long half = 30;
    EXPECT_EQ(service.OnRecvPacket(session, wire.data(), half), 0u);
    EXPECT_EQ(observer.Read<size_t>([](const RecordingObserver& o) { return o.m_messages.size(); }), 1u);
    // The second message is not whole yet.
    EXPECT_EQ(service.OnRecvPacket(session, wire.data() + half, 10), 105u);
    EXPECT_EQ(service.OnRecvPacket(session, wire.data() + half + 10, wire.size() - half - 10), 0u);
    observer.Read<int>([&](const RecordingObserver& o) {
        EXPECT_EQ(o.m_messages.size(), 2u);
        EXPECT_EQ(o.m_preUnmarshal, 2);
        for (const auto& message : o.m_messages) {
            EXPECT_EQ(message->GetService(), &service);
            EXPECT_EQ(message->GetSessionId(), session->GetSessionId());
            EXPECT_EQ(static_cast<const Ping&>(*message).MsgId, PingId);
        }
        return 0;
    });
    EXPECT_TRUE(observer.Read<bool>([](const RecordingObserver& o) { return o.m_raw.empty(); }));
}

// A session whose transport refuses every array: it counts the arrays offered and keeps none.
class RefusingSession : public Vesk::ComSession {
public:
    explicit RefusingSession(Vesk::ComIoService& ioService) : ComSession(ioService, nullptr) {}
    Vesk::Result Connect(const std::string&, const std::string&) override { return 0; }
    Vesk::Result SendPacket(unsigned char*, unsigned long) override {
        ++offered;
        return 1;
    }
    unsigned long GetBufferedSize() override { return 0; }
    unsigned long GetBufferedCount() override { return 0; }
    Vesk::Result GetPeerAddress(std::string&, std::string&) override { return 1; }
    Vesk::Result Start(Vesk::ComListener&) override { return 0; }
    int offered = 0;
};

// A message to all that cannot be marshalled is refused before any session is asked; one that can keeps the result
// 0 whatever a session's transport does with its copy (the refused copies are freed: the leak check shows it).
TEST_F(ComServiceImplTest, MessageToAllFailsOnlyWhenItCannotBeMarshalled) {
    auto refusing = boost::make_shared<RefusingSession>(quiet);
    ASSERT_EQ(service.OnConnected(refusing), 0u);
    ASSERT_EQ(service.GetSessionCount(), 1u);

    Vesk::ComMsgGetVideoInNameReply controlInTitle;
    controlInTitle.Names[VeskTest::MakeId(1)] = "Gate\x01";
    EXPECT_EQ(service.SendPacketAll(controlInTitle), 1u);
    EXPECT_EQ(service.SendPacketAll(Vesk::ComChannelNetHttp, controlInTitle), 1u);
    EXPECT_EQ(refusing->offered, 0);

    EXPECT_EQ(service.SendPacketAll(Ping()), 0u);
    EXPECT_EQ(service.SendPacketAll(Vesk::ComChannelNetHttp, Ping()), 0u);
    EXPECT_EQ(refusing->offered, 2);
    // Sessions of another channel are not asked.
    EXPECT_EQ(service.SendPacketAll(Vesk::ComChannelNetTcp, Ping()), 0u);
    EXPECT_EQ(refusing->offered, 2);
    // Nothing was handed back: a refused copy is the service's to free.
    EXPECT_TRUE(observer.Read<bool>([](const RecordingObserver& o) { return o.m_returned.empty(); }));
    EXPECT_EQ(service.RemoveAllSession(), 0u);
}

class KeepingDispatcher : public Vesk::ComDispatcher {
public:
    void Dispatch(Vesk::ComService&, const unsigned long long&, unsigned char*, unsigned long length) override {
        rawBytes += length;
    }
    void Dispatch(Vesk::ComService&, const unsigned long long&, Vesk::ComMsg* message) override {
        messages.emplace_back(message);
    }
    unsigned long rawBytes = 0;
    std::vector<std::unique_ptr<Vesk::ComMsg>> messages;
};

TEST_F(ComServiceImplTest, DispatcherTakesWhatTheObserverWouldGet) {
    Vesk::ComMsgFactory factory;
    factory.AddMsgCreator(PingId, new Vesk::ComMsgTemplateCreator<Ping>());
    Vesk::ComMsgParserProtocol parser;
    parser.SetMsgFactory(&factory);
    ASSERT_EQ(service.Create(), 0u);
    service.AddMsgParser(&parser);
    KeepingDispatcher dispatcher;
    service.SetDispatcher(&dispatcher);

    std::vector<unsigned char> wire = PingWire();
    EXPECT_EQ(service.OnRecvPacket(NewQuietSession(), wire.data(), wire.size()), 0u);
    unsigned char garbage[4] = {9, 9, 9, 9};
    EXPECT_EQ(service.OnRecvPacket(NewQuietSession(), garbage, 4), 0u);
    EXPECT_EQ(dispatcher.messages.size(), 1u);
    EXPECT_EQ(dispatcher.rawBytes, 4u);
    EXPECT_TRUE(
        observer.Read<bool>([](const RecordingObserver& o) { return o.m_messages.empty() && o.m_raw.empty(); }));
    service.SetDispatcher(nullptr);
}

} // namespace
