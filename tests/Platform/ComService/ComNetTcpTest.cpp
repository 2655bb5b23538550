/*
 * Runs two ComServiceImpl instances over loopback TCP, a server and a client, each reporting
 * through its own RecordingObserver, and drives them through listening, connecting, sending,
 * disconnecting and teardown. Fixture helpers wrap the common sequences: Listen starts a listener
 * on a free port and waits for its start report, and ConnectClient waits until both ends report
 * the connection. AcceptRawPeer and ConnectToSilentPeer pair a service with a plain socket, so a
 * test can stall writes or feed it malformed bytes. Every array handed to SendPacket comes back
 * through the observer, and NothingLeft checks that each came back once. UseProtocol switches both
 * services from raw bytes to engine messages, rebuilt by one shared parser and factory.
 */
#include "Platform/ComService/Impl/ComServiceImpl.h"

#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgTemplateCreator.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgParserProtocol.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/ComService/Impl/NetTcp/ComNetTcpIoService.h"
#include "Platform/ComService/Impl/NetTcp/ComNetTcpSessionOption.h"

#include "tests/Frameworks/Common/ResourceIds.h"
#include "tests/Frameworks/Common/StreamRecords.h"
#include "tests/Platform/ComService/RawPeer.h"
#include "tests/Platform/ComService/RecordingObserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Vesk::ComChannelNetTcp;
using VeskTest::Bytes;
using VeskTest::RawPeer;
using VeskTest::RecordingObserver;
using VeskTest::WaitUntil;
typedef unsigned long long Id;

// Identifier under which UseProtocol registers the Ping creator, so received pings are rebuilt as
// Ping objects.
constexpr unsigned int PingId = 0x10010001;
// Large enough that a peer that does not read stalls the write of it.
constexpr unsigned long StallingLength = 32UL * 1024 * 1024;

// Header-only engine message. Its wire form is what the malformed-input tests copy and edit byte
// by byte.
class Ping : public Vesk::ComMsgHdr {
public:
    Ping() : ComMsgHdr(PingId) {}
};

Bytes Wire(const Vesk::ComMsg& message) {
    return VeskTest::MarshalToBytes(message);
}

// Two services on 127.0.0.1, each with a TCP io service and a recording observer. The observers outlive the
// services, which report to them while they are torn down.
class ComNetTcpTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetObserver(&serverObserver);
        client.SetObserver(&clientObserver);
        // Each service gets the TCP io service here, so every test starts with the channel present
        // before any listener or connection uses it.
        ASSERT_EQ(server.AddIoService(ComChannelNetTcp), 0u);
        ASSERT_EQ(client.AddIoService(ComChannelNetTcp), 0u);
    }

    // Both services cut their bytes into engine messages.
    void UseProtocol() {
        // Creators are handed over as raw new pointers because the factory owns them and destroys
        // them in its destructor.
        factory.AddMsgCreator(PingId, new Vesk::ComMsgTemplateCreator<Ping>());
        factory.AddMsgCreator(Vesk::MsgIdStream, new Vesk::ComMsgTemplateCreator<Vesk::ComMsgStream>());
        parser.SetMsgFactory(&factory);
        // Both services share the one parser and, through it, the one factory.
        for (Vesk::ComServiceImpl* service : {&server, &client}) {
            ASSERT_EQ(service->Create(), 0u);
            service->AddMsgParser(&parser);
        }
        serverObserver.FreeMarshalledArrays();
        clientObserver.FreeMarshalledArrays();
    }

    // A started server listener on a free port.
    std::string Listen() {
        const std::string port = std::to_string(RawPeer::FreePort());
        EXPECT_EQ(server.AddListener(ComChannelNetTcp, port), 0u);
        EXPECT_EQ(server.StartAllListener(ComChannelNetTcp), 0u);
        // Waiting for the started-port report, not just the return code, means the socket is
        // listening before any client connects to it.
        EXPECT_TRUE(serverObserver.WaitFor([&](const RecordingObserver& o) {
            return std::find(o.m_startedPorts.begin(), o.m_startedPorts.end(), port) != o.m_startedPorts.end();
        }));
        return port;
    }

    // A client session connected to the port; the server's side of it is accepted.
    Id ConnectClient(const std::string& port, Vesk::ComSessionOption* option = nullptr) {
        // The accept count is read before connecting, so the wait below sees this connection's
        // accept and not an earlier one.
        const size_t acceptedBefore =
            serverObserver.Read<size_t>([](const RecordingObserver& o) { return o.m_accepted.size(); });
        Id id = client.NewSessionId();
        const Id drawn = id;
        EXPECT_EQ(client.Connect("net.tcp://127.0.0.1:" + port, &id, option), 0u);
        // A nonzero identifier from NewSessionId is kept as given. Other tests pass 0 and let
        // Connect assign one.
        EXPECT_EQ(id, drawn);
        EXPECT_TRUE(clientObserver.WaitFor([&](const RecordingObserver& o) {
            return std::find(o.m_connected.begin(), o.m_connected.end(), id) != o.m_connected.end();
        }));
        EXPECT_TRUE(
            serverObserver.WaitFor([&](const RecordingObserver& o) { return o.m_accepted.size() > acceptedBefore; }));
        // The listener starts the accepted session right after its report.
        EXPECT_TRUE(WaitUntil([&] { return server.IsConnected(LastAccepted()); }));
        return id;
    }

    Id LastAccepted() {
        // Callers wait for at least one accept first, since back() needs a nonempty list.
        return serverObserver.Read<Id>([](const RecordingObserver& o) { return o.m_accepted.back(); });
    }

    // A plain peer connected to the server's port; the identifier of its accepted session, 0 when none came.
    Id AcceptRawPeer(const std::string& port, RawPeer& peer) {
        const size_t before =
            serverObserver.Read<size_t>([](const RecordingObserver& o) { return o.m_accepted.size(); });
        peer = RawPeer::Connect(static_cast<unsigned short>(std::stoi(port)));
        // Returns 0 as the no-session marker. That works because a session identifier is never
        // InvalidSessionId, which is 0.
        if (!peer.IsOpen() ||
            !serverObserver.WaitFor([&](const RecordingObserver& o) { return o.m_accepted.size() > before; }))
            return 0;
        return LastAccepted();
    }

    // A client session connected to a peer that accepts and never reads.
    Id ConnectToSilentPeer(RawPeer& listener, RawPeer& peer) {
        // Port 0 lets Listen choose a free port, which it writes back into port for the Connect
        // below.
        unsigned short port = 0;
        listener = RawPeer::Listen(port);
        EXPECT_TRUE(listener.IsOpen());
        Id id = 0;
        EXPECT_EQ(client.Connect(ComChannelNetTcp, "127.0.0.1", std::to_string(port), &id, nullptr), 0u);
        // Accept is called after Connect has been issued, so the pending connection is already
        // waiting in the listener's queue.
        peer = listener.Accept();
        EXPECT_TRUE(peer.IsOpen());
        // Only the first connected report is waited for; each test that uses this helper connects
        // one session through it.
        EXPECT_TRUE(clientObserver.WaitFor([&](const RecordingObserver& o) { return !o.m_connected.empty(); }));
        return id;
    }

    // Until the client's tables no longer hold the session.
    bool WaitUntilGone(Id id) {
        // Polls until the lookup fails, because a session leaves the tables some time after its
        // disconnect is reported.
        return WaitUntil([&] {
            Vesk::ComSessionPtr session;
            return !client.GetSession(id, session, true);
        });
    }

    // True once m_outstanding is empty and m_strayReturns is zero. Every test uses this condition
    // to show that each handed-out array came back once.
    static bool NothingLeft(const RecordingObserver& o) { return o.m_outstanding.empty() && o.m_strayReturns == 0; }

    RecordingObserver serverObserver;
    RecordingObserver clientObserver;
    // Declared before the services, so they are destroyed after them. The services keep pointers
    // to the observers, factory and parser until their own teardown.
    Vesk::ComMsgFactory factory;
    Vesk::ComMsgParserProtocol parser;
    Vesk::ComServiceImpl server;
    Vesk::ComServiceImpl client;
};

TEST_F(ComNetTcpTest, SessionsConnectAndCarryBytesInOrderBothWays) {
    const std::string port = Listen();
    const Id id = ConnectClient(port);
    const Id accepted = LastAccepted();
    EXPECT_TRUE(client.IsConnected(id));
    EXPECT_TRUE(server.IsConnected(accepted));
    EXPECT_EQ(client.GetSessionCount(), 1u);
    EXPECT_EQ(client.GetConnectingSessionCount(), 0u);
    EXPECT_EQ(server.GetSessionCount(ComChannelNetTcp), 1u);

    std::string address;
    std::string peerPort;
    ASSERT_EQ(client.GetPeerAddress(id, address, peerPort), 0u);
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(peerPort, port);
    ASSERT_EQ(server.GetPeerAddress(accepted, address, peerPort), 0u);
    EXPECT_EQ(address, "127.0.0.1");

    // NewArray counts up from the seed it is given, as the 5-byte reply seeded 'a' reads "abcde".
    // Here each seed is the length cast to a byte; for 100000, that is 100000 − 390 × 256 = 160.
    const unsigned long lengths[] = {10, 20, 100000, 1};
    Bytes expected;
    std::vector<const unsigned char*> order;
    for (const unsigned long length : lengths) {
        unsigned char* data = clientObserver.NewArray(length, static_cast<unsigned char>(length));
        expected.insert(expected.end(), data, data + length);
        order.push_back(data);
        ASSERT_EQ(client.SendPacket(id, data, length), 0u);
    }
    // One hand-back per array. The loop below checks that they come back in the order they were
    // sent.
    ASSERT_TRUE(clientObserver.WaitFor([](const RecordingObserver& o) { return o.m_returned.size() == 4; }));
    clientObserver.Read<int>([&](const RecordingObserver& o) {
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(o.m_returned[i].data, order[i]);
            EXPECT_TRUE(o.m_returned[i].wasSent);
            EXPECT_EQ(o.m_returned[i].length, lengths[i]);
            // sent equal to length means the whole array was written before it came back.
            EXPECT_EQ(o.m_returned[i].sent, lengths[i]);
            EXPECT_EQ(o.m_returned[i].id, id);
        }
        EXPECT_TRUE(NothingLeft(o));
        return 0;
    });
    ASSERT_TRUE(serverObserver.WaitFor([&](const RecordingObserver& o) {
        const auto found = o.m_raw.find(accepted);
        return found != o.m_raw.end() && found->second.size() == expected.size();
    }));
    // The server received the concatenation of all four arrays in send order, whatever chunks TCP
    // delivered them in.
    EXPECT_EQ(serverObserver.Read<Bytes>([&](const RecordingObserver& o) { return o.m_raw.at(accepted); }), expected);
    EXPECT_EQ(client.GetBufferedCount(id), 0u);

    unsigned char* reply = serverObserver.NewArray(5, 'a');
    ASSERT_EQ(server.SendPacket(accepted, reply, 5), 0u);
    ASSERT_TRUE(clientObserver.WaitFor([&](const RecordingObserver& o) { return o.m_raw.count(id) == 1; }));
    EXPECT_EQ(clientObserver.Read<Bytes>([&](const RecordingObserver& o) { return o.m_raw.at(id); }),
              Bytes({'a', 'b', 'c', 'd', 'e'}));
    EXPECT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return NothingLeft(o); }));

    // A connected identifier is not released.
    Id held = id;
    // DestroySessionId refuses a connected session and leaves the identifier unchanged.
    EXPECT_FALSE(client.DestroySessionId(held));
    EXPECT_EQ(held, id);
}

TEST_F(ComNetTcpTest, SessionsAreFoundByTheirPeer) {
    const std::string port = Listen();
    const Id id = ConnectClient(port);
    std::set<Id> ids;
    EXPECT_EQ(client.FindSession("127.0.0.1", ids), 0u);
    EXPECT_EQ(ids, std::set<Id>{id});
    EXPECT_EQ(client.FindSession("localhost", port, ids), 0u);
    EXPECT_EQ(ids, std::set<Id>{id});
    // No match gives 1 and an empty set. The set is cleared rather than left holding the earlier
    // result.
    EXPECT_EQ(client.FindSession("127.0.0.1", "1", ids), 1u);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(client.FindSession("127.0.0.2", ids), 1u);
    EXPECT_TRUE(ids.empty());
}

TEST_F(ComNetTcpTest, ClosedPortReportsOneDisconnectAndNoConnect) {
    const std::string port = std::to_string(RawPeer::FreePort());
    Id id = 0;
    ASSERT_EQ(client.Connect("net.tcp://127.0.0.1:" + port, &id, nullptr), 0u);
    // Connect succeeds and assigns an identifier even with nothing listening. The refusal arrives
    // later as a disconnect report.
    EXPECT_NE(id, 0u);
    ASSERT_TRUE(clientObserver.WaitFor([](const RecordingObserver& o) { return !o.m_disconnected.empty(); }));
    EXPECT_TRUE(WaitUntilGone(id));
    clientObserver.Read<int>([&](const RecordingObserver& o) {
        EXPECT_TRUE(o.m_connected.empty());
        EXPECT_EQ(o.DisconnectsOf(id), 1u);
        // The status is 1010, the same one the lock-probing test expects for a locally requested
        // disconnect.
        EXPECT_EQ(o.m_disconnected.front().second, 1010u);
        return 0;
    });
}

TEST_F(ComNetTcpTest, UnresolvableHostsAreRefusedAtOnce) {
    struct Case {
        const char* address;
        Vesk::Result result;
    };
    // Both fail inside the local resolver: an empty label, and a service name that no local table knows.
    const Case cases[] = {{"net.tcp://no..host.invalid:9000", 1008}, {"net.tcp://127.0.0.1:no-such-service", 1}};
    for (const Case& c : cases) {
        Id id = 0;
        // Both fail before any session exists: Connect returns the code directly and creates
        // nothing.
        EXPECT_EQ(client.Connect(c.address, &id, nullptr), c.result) << c.address;
        EXPECT_EQ(client.GetAllSessionCount(), 0u);
    }
    // An empty m_sequence shows that no report of any kind was made for these attempts.
    EXPECT_TRUE(clientObserver.Read<bool>([](const RecordingObserver& o) { return o.m_sequence.empty(); }));
}

TEST_F(ComNetTcpTest, ListenerListensOnOnePortAtATime) {
    Vesk::ComNetTcpIoService ioService;
    Vesk::ComListenerPtr listener;
    ioService.NewListener(listener);
    const std::string first = std::to_string(RawPeer::FreePort());
    const std::string second = std::to_string(RawPeer::FreePort());
    // StartListen starts its io service itself.
    EXPECT_EQ(listener->StartListen(first), 0u);
    EXPECT_TRUE(ioService.IsStarted());
    // Repeating StartListen on the current port succeeds without change. A different port is
    // refused while the listener is still listening.
    EXPECT_EQ(listener->StartListen(first), 0u);
    EXPECT_EQ(listener->StartListen(second), 1007u);
    EXPECT_EQ(listener->GetPort(), first);
    EXPECT_TRUE(RawPeer::Connect(static_cast<unsigned short>(std::stoi(first))).IsOpen());
    EXPECT_EQ(listener->StopListen(), 0u);
    // After StopListen, connections to the port are refused, so the socket was closed and not just
    // ignored.
    EXPECT_FALSE(RawPeer::Connect(static_cast<unsigned short>(std::stoi(first))).IsOpen());
    // Stopped, it listens again on any port.
    EXPECT_EQ(listener->StartListen(second), 0u);
    EXPECT_EQ(listener->GetPort(), second);
    EXPECT_EQ(listener->StopListen(), 0u);
    // A second StopListen is harmless.
    EXPECT_EQ(listener->StopListen(), 0u);
    // Out of the port range: refused instead of wrapping round to another port.
    EXPECT_EQ(listener->StartListen("70000"), 1u);
    EXPECT_EQ(listener->StartListen("-1"), 1u);
}

TEST_F(ComNetTcpTest, ListenersOnTwoPortsAcceptAndAPortTakenFailsAlone) {
    const std::string first = Listen();
    const std::string second = Listen();
    ConnectClient(first);
    ConnectClient(second);
    EXPECT_EQ(server.GetSessionCount(), 2u);

    // Another service cannot bind a port in use; its other listener still starts.
    RecordingObserver otherObserver;
    Vesk::ComServiceImpl other;
    other.SetObserver(&otherObserver);
    ASSERT_EQ(other.AddIoService(ComChannelNetTcp), 0u);
    const std::string free = std::to_string(RawPeer::FreePort());
    ASSERT_EQ(other.AddListener(ComChannelNetTcp, first), 0u);
    ASSERT_EQ(other.AddListener(ComChannelNetTcp, free), 0u);
    // Start still returns 0 although the listener on the taken port failed. Only the free port's
    // start is reported.
    EXPECT_EQ(other.Start(), 0u);
    EXPECT_EQ(otherObserver.Read<std::vector<std::string>>([](const RecordingObserver& o) { return o.m_startedPorts; }),
              std::vector<std::string>{free});

    // Stopped and started again, the same listeners accept again.
    EXPECT_EQ(server.StopAllListener(ComChannelNetTcp), 0u);
    // Stopping reports both ports. Starting again adds two more start reports, for four in all.
    EXPECT_EQ(serverObserver.Read<size_t>([](const RecordingObserver& o) { return o.m_stoppedPorts.size(); }), 2u);
    EXPECT_EQ(server.StartAllListener(ComChannelNetTcp), 0u);
    EXPECT_EQ(serverObserver.Read<size_t>([](const RecordingObserver& o) { return o.m_startedPorts.size(); }), 4u);
    ConnectClient(second);
    // A third session, with the first two still counted: restarting the listeners left the
    // accepted sessions connected.
    EXPECT_EQ(server.GetSessionCount(), 3u);
}

TEST_F(ComNetTcpTest, QueuedArraysComeBackOnceWhenTheSessionIsDisconnected) {
    RawPeer listener;
    RawPeer peer;
    const Id id = ConnectToSilentPeer(listener, peer);
    Vesk::ComSessionPtr session;
    ASSERT_TRUE(client.GetSession(id, session, false));

    // StallingLength, 32 MiB, fills the socket buffers of a peer that never reads, so the two
    // small arrays stay queued behind it.
    unsigned char* big = clientObserver.NewArray(StallingLength);
    unsigned char* ten = clientObserver.NewArray(10);
    unsigned char* twenty = clientObserver.NewArray(20);
    for (unsigned char* data : {big, ten, twenty})
        ASSERT_EQ(client.SendPacket(id, data, data == big ? StallingLength : data == ten ? 10 : 20), 0u);
    // All three arrays count as buffered, totalling 32 MiB + 10 + 20 bytes. The figure is the same
    // per session, per service and per channel, since this is the only session.
    EXPECT_EQ(client.GetBufferedCount(id), 3u);
    EXPECT_EQ(client.GetBufferedSize(id), StallingLength + 30);
    EXPECT_EQ(client.GetBufferedCount(), 3u);
    EXPECT_EQ(client.GetBufferedSize(ComChannelNetTcp), StallingLength + 30);

    ASSERT_EQ(client.Disconnect(id), 0u);
    ASSERT_TRUE(clientObserver.WaitFor([](const RecordingObserver& o) { return !o.m_disconnected.empty(); }));
    EXPECT_TRUE(WaitUntilGone(id));
    clientObserver.Read<int>([&](const RecordingObserver& o) {
        // Hand-backs come in send order, all before the disconnect report.
        EXPECT_EQ(o.m_sequence,
                  std::vector<std::string>({"connected", "giveback", "giveback", "giveback", "disconnected"}));
        EXPECT_EQ(o.m_returned[0].data, big);
        // The big array was partly written before the close, while the 10-byte array was not
        // written at all.
        EXPECT_LT(o.m_returned[0].sent, StallingLength);
        EXPECT_EQ(o.m_returned[1].data, ten);
        EXPECT_EQ(o.m_returned[1].sent, 0u);
        EXPECT_EQ(o.m_returned[2].data, twenty);
        EXPECT_TRUE(NothingLeft(o));
        return 0;
    });

    // An array handed to the closed session comes back too, exactly once.
    unsigned char* late = clientObserver.NewArray(7);
    // SendPacket on the closed session still returns 0. The array comes back at once instead of
    // being kept.
    EXPECT_EQ(session->SendPacket(late, 7), 0u);
    EXPECT_TRUE(clientObserver.WaitFor([](const RecordingObserver& o) { return o.m_returned.size() == 4; }));
    EXPECT_TRUE(clientObserver.Read<bool>([](const RecordingObserver& o) { return NothingLeft(o); }));
    // The peer sees its connection closed, so the client really closed the socket.
    EXPECT_TRUE(peer.WaitClosed());
}

TEST_F(ComNetTcpTest, RemovingTheIoServiceHandsBackEveryQueuedArray) {
    RawPeer listener;
    RawPeer peer;
    const Id id = ConnectToSilentPeer(listener, peer);
    unsigned char* big = clientObserver.NewArray(StallingLength);
    unsigned char* shared = clientObserver.NewArray(16);
    ASSERT_EQ(client.SendPacket(id, big, StallingLength), 0u);
    // With a single session, SendPacketAll hands the shared array back once.
    ASSERT_EQ(client.SendPacketAll(shared, 16), 0u);

    const auto start = std::chrono::steady_clock::now();
    client.Destroy();
    // Destroy returns within the limit even though the peer never drains the stalled write.
    EXPECT_LT(VeskTest::Elapsed(start), 30000);
    clientObserver.Read<int>([&](const RecordingObserver& o) {
        // Read without waiting: both hand-backs and the disconnect were reported before Destroy
        // returned.
        EXPECT_EQ(o.m_sequence, std::vector<std::string>({"connected", "giveback", "giveback", "disconnected"}));
        EXPECT_TRUE(NothingLeft(o));
        return 0;
    });
    EXPECT_EQ(client.GetAllSessionCount(), 0u);
    EXPECT_TRUE(peer.WaitClosed());
}

TEST_F(ComNetTcpTest, SendingToEverySessionReturnsTheArrayOncePerSession) {
    const std::string port = Listen();
    ConnectClient(port);
    ConnectClient(port);
    ASSERT_EQ(server.GetSessionCount(), 2u);
    unsigned char* shared = serverObserver.NewArray(64, 3);
    // The one array goes to two sessions, so it is registered for two returns. NothingLeft then
    // holds only if exactly two come back.
    serverObserver.ExpectReturns(shared, 2);
    ASSERT_EQ(server.SendPacketAll(ComChannelNetTcp, shared, 64), 0u);
    EXPECT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return o.m_returned.size() == 2; }));
    EXPECT_TRUE(clientObserver.WaitFor([](const RecordingObserver& o) {
        // m_raw is keyed by session, so two keys of 64 bytes each mean each client session got the
        // whole array.
        return o.m_raw.size() == 2 && o.m_raw.begin()->second.size() == 64 && o.m_raw.rbegin()->second.size() == 64;
    }));
    EXPECT_TRUE(serverObserver.Read<bool>([](const RecordingObserver& o) { return NothingLeft(o); }));
}

TEST_F(ComNetTcpTest, ReportsComeWithoutTheServiceLockAndSeeTheTablesAsStated) {
    // The probes note any report made while the service's lock is held; m_lockedReports must stay
    // 0.
    serverObserver.ProbeLockDuringCallbacks(&server);
    clientObserver.ProbeLockDuringCallbacks(&client);
    const std::string port = Listen();

    // While accepted is reported, the session is listed as connected but has not started.
    bool acceptedChecked = false;
    serverObserver.onAccepted = [&](Id accepted) {
        EXPECT_EQ(server.GetSessionCount(), 1u);
        EXPECT_FALSE(server.IsConnected(accepted));
        acceptedChecked = true;
    };
    // While a disconnect is reported, the session is still listed and no longer connected.
    int disconnectChecks = 0;
    clientObserver.onDisconnected = [&](Id gone, Vesk::Result status) {
        EXPECT_EQ(status, 1010u);
        EXPECT_EQ(client.GetSessionCount(), 1u);
        EXPECT_FALSE(client.IsConnected(gone));
        ++disconnectChecks;
    };
    const Id id = ConnectClient(port);
    EXPECT_TRUE(acceptedChecked);
    unsigned char* data = clientObserver.NewArray(100);
    ASSERT_EQ(client.SendPacket(id, data, 100), 0u);
    ASSERT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return !o.m_raw.empty(); }));
    ASSERT_EQ(client.Disconnect(id), 0u);
    ASSERT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return !o.m_disconnected.empty(); }));
    ASSERT_TRUE(clientObserver.WaitFor([](const RecordingObserver& o) { return !o.m_disconnected.empty(); }));
    EXPECT_TRUE(WaitUntilGone(id));
    // Exactly one disconnect report for the client session, although both ends closed.
    EXPECT_EQ(disconnectChecks, 1);
    for (RecordingObserver* observer : {&serverObserver, &clientObserver}) {
        observer->Read<int>([](const RecordingObserver& o) {
            EXPECT_EQ(o.m_lockedReports, 0);
            EXPECT_EQ(o.m_disconnected.size(), 1u);
            EXPECT_TRUE(NothingLeft(o));
            return 0;
        });
    }
    // Cleared before teardown, since the lambdas capture locals of this test that are about to go
    // away.
    serverObserver.onAccepted = nullptr;
    clientObserver.onDisconnected = nullptr;
}

TEST_F(ComNetTcpTest, ObserverMayConnectAndSendFromItsReports) {
    const std::string port = Listen();
    // Replies from inside the accept report, on the transport's own thread.
    serverObserver.onAccepted = [&](Id accepted) {
        unsigned char* hello = serverObserver.NewArray(3, 'x');
        // Sending from inside the accept report returns 0 and does not block, which holds because
        // reports come without the service lock.
        EXPECT_EQ(server.SendPacket(accepted, hello, 3), 0u);
    };
    // Reconnects from inside the disconnect report, on the transport's own thread.
    int reconnects = 0;
    clientObserver.onDisconnected = [&](Id, Vesk::Result) {
        // Reconnects only once, so a later disconnect report cannot chain into further
        // connections.
        if (reconnects++ == 0) {
            Id again = 0;
            EXPECT_EQ(client.Connect("net.tcp://127.0.0.1:" + port, &again, nullptr), 0u);
        }
    };
    const Id id = ConnectClient(port);
    ASSERT_TRUE(clientObserver.WaitFor([&](const RecordingObserver& o) { return o.m_raw.count(id) == 1; }));
    ASSERT_EQ(client.Disconnect(id), 0u);
    ASSERT_TRUE(clientObserver.WaitFor([](const RecordingObserver& o) { return o.m_connected.size() == 2; }));
    EXPECT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return o.m_accepted.size() == 2; }));
    // One session: the disconnected one has left the table and the reconnected one has taken its
    // place.
    EXPECT_EQ(client.GetSessionCount(), 1u);
    EXPECT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return NothingLeft(o); }));
    clientObserver.onDisconnected = nullptr;
    serverObserver.onAccepted = nullptr;
    // Handlers are cleared first so this disconnect neither reconnects nor sends. That makes two
    // disconnects in all: the original and this one.
    client.DisconnectAll();
    EXPECT_TRUE(clientObserver.WaitFor([](const RecordingObserver& o) { return o.m_disconnected.size() == 2; }));
}

TEST_F(ComNetTcpTest, ClosedSessionConnectsAgainWithoutStaleCompletions) {
    const std::string port = Listen();
    const Id id = ConnectClient(port);
    Vesk::ComSessionPtr session;
    ASSERT_TRUE(client.GetSession(id, session, false));
    // The same session object reconnects inside its own disconnect report, with the aborted read still queued.
    clientObserver.onDisconnected = [&](Id, Vesk::Result) {
        // Connect on the same session object keeps its identifier, which is why the data below
        // arrives under id.
        EXPECT_EQ(session->Connect("127.0.0.1", port, nullptr), 0u);
    };
    // The local close leaves the aborted read queued behind the report.
    ASSERT_EQ(client.Disconnect(id), 0u);
    ASSERT_TRUE(clientObserver.WaitFor([](const RecordingObserver& o) { return o.m_connected.size() == 2; }));
    clientObserver.onDisconnected = nullptr;
    EXPECT_TRUE(session->IsConnected());
    ASSERT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return o.m_accepted.size() == 2; }));
    unsigned char* data = serverObserver.NewArray(4, 'k');
    ASSERT_EQ(server.SendPacket(LastAccepted(), data, 4), 0u);
    // Bytes reach id on the new connection. The aborted read left over from the old one did not
    // tear the session down.
    EXPECT_TRUE(clientObserver.WaitFor([&](const RecordingObserver& o) { return o.m_raw.count(id) == 1; }));
    EXPECT_TRUE(session->IsConnected());
    // Only the disconnect requested above was reported; no stale completion counted as a second
    // one.
    EXPECT_EQ(clientObserver.Read<size_t>([&](const RecordingObserver& o) { return o.DisconnectsOf(id); }), 1u);
}

TEST_F(ComNetTcpTest, DisconnectRightAfterConnectIsReportedOnce) {
    const std::string port = Listen();
    // Repeated because the close can land before or after the connection completes, and each round
    // may fall on either side.
    for (int round = 0; round < 20; ++round) {
        Id id = 0;
        ASSERT_EQ(client.Connect("net.tcp://127.0.0.1:" + port, &id, nullptr), 0u);
        ASSERT_EQ(client.Disconnect(id), 0u);
        // Whether or not the connection had completed, the session reports exactly one disconnect.
        ASSERT_TRUE(clientObserver.WaitFor([&](const RecordingObserver& o) { return o.DisconnectsOf(id) == 1; }));
    }
    EXPECT_TRUE(WaitUntil([&] { return client.GetAllSessionCount() == 0; }));
    clientObserver.Read<int>([](const RecordingObserver& o) {
        EXPECT_EQ(o.m_disconnected.size(), 20u);
        // A connection that completed before the close is reported before its disconnect.
        for (const Id connected : o.m_connected)
            EXPECT_EQ(o.DisconnectsOf(connected), 1u);
        return 0;
    });
}

TEST_F(ComNetTcpTest, EngineMessagesTravelThroughTheStreamParser) {
    UseProtocol();
    const std::string port = Listen();
    const Id id = ConnectClient(port);
    const Id accepted = LastAccepted();

    Vesk::ComMsgStream frame;
    // The record's contents are compared as bytes through RecordBytes, so the values passed to
    // NewRecord need no meaning here.
    frame.StreamData = VeskTest::NewRecord({1, 1, 200000, 16});
    frame.MediaRoute = 51;
    const Bytes record = VeskTest::RecordBytes(frame.StreamData);
    // Passing a message makes SendPacket marshal it. With UseProtocol, the server's parser
    // rebuilds it, which is why m_raw stays empty.
    ASSERT_EQ(client.SendPacket(id, frame), 0u);
    ASSERT_EQ(client.SendPacket(id, Ping()), 0u);
    ASSERT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return o.m_messages.size() == 2; }));
    serverObserver.Read<int>([&](const RecordingObserver& o) {
        const auto& received = static_cast<const Vesk::ComMsgStream&>(*o.m_messages[0]);
        EXPECT_EQ(received.MsgId, Vesk::MsgIdStream);
        EXPECT_EQ(received.MediaRoute, 51);
        // The rebuilt message carries the server's accepted session and the server itself, not the
        // client's side.
        EXPECT_EQ(received.GetSessionId(), accepted);
        EXPECT_EQ(received.GetService(), &server);
        EXPECT_NE(received.StreamData, nullptr);
        if (received.StreamData) {
            EXPECT_EQ(VeskTest::RecordBytes(received.StreamData), record);
        }
        EXPECT_EQ(static_cast<const Ping&>(*o.m_messages[1]).MsgId, PingId);
        // One pre-unmarshal report per received message, two in all.
        EXPECT_EQ(o.m_preUnmarshal, 2);
        EXPECT_TRUE(o.m_raw.empty());
        return 0;
    });
    // The marshalled arrays come back to the sender's observer, which frees them.
    EXPECT_TRUE(clientObserver.WaitFor([](const RecordingObserver& o) { return o.m_returned.size() == 2; }));
    // One pre-marshal report for each message the client sent: the stream frame and the ping.
    EXPECT_EQ(clientObserver.Read<int>([](const RecordingObserver& o) { return o.m_preMarshal; }), 1 + 1);

    // Every client hears the server's message to all.
    ASSERT_EQ(server.SendPacketAll(Ping()), 0u);
    EXPECT_TRUE(clientObserver.WaitFor([](const RecordingObserver& o) { return o.m_messages.size() == 1; }));
    // The server's SendPacketAll marshals the ping without any pre-marshal report, so the server's
    // count stays 0.
    EXPECT_EQ(serverObserver.Read<int>([](const RecordingObserver& o) { return o.m_preMarshal; }), 0);
}

// A camera title list as a recorder may keep it, and a log page far beyond what a receiver reads: neither can be
// marshalled, so a message to every session is refused as a whole; a good one still goes to all.
TEST_F(ComNetTcpTest, MessageToEverySessionThatCannotBeMarshalledIsRefused) {
    UseProtocol();
    factory.AddMsgCreator(Vesk::MsgIdGetVideoInNameReply,
                          new Vesk::ComMsgTemplateCreator<Vesk::ComMsgGetVideoInNameReply>());
    const std::string port = Listen();
    ConnectClient(port);
    ConnectClient(port);
    ASSERT_EQ(server.GetSessionCount(), 2u);

    Vesk::ComMsgGetVideoInNameReply controlInTitle;
    controlInTitle.Names[VeskTest::MakeId(1)] = "Gate\x01";
    Vesk::ComMsgGetLogMsgReply hugeLog;
    hugeLog.Count = 25000;
    // 25,000 records push the page past what marshalling accepts.
    for (unsigned long i = 0; i < hugeLog.Count; ++i) {
        auto record = std::make_unique<Vesk::MsgBodyLogMsg>();
        // Timestamps step by 1000 from one record to the next.
        record->Time = 1765843200000LL + static_cast<long long>(i) * 1000;
        record->Address = "192.168.1.20";
        record->Parmas = "Motion detected on camera " + std::to_string(i % 16 + 1);
        hugeLog.LogMsgs.Append(std::move(record));
    }
    const struct {
        const char* what;
        const Vesk::ComMsg& message;
    } refused[] = {{"a title with a control character", controlInTitle}, {"25,000 log records", hugeLog}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        // Both overloads, with and without a channel, refuse with 1 and send nothing to either
        // session.
        EXPECT_EQ(server.SendPacketAll(c.message), 1u);
        EXPECT_EQ(server.SendPacketAll(ComChannelNetTcp, c.message), 1u);
    }

    Vesk::ComMsgGetVideoInNameReply good;
    good.Names[VeskTest::MakeId(1)] = "Gate";
    ASSERT_EQ(server.SendPacketAll(good), 0u);
    // Each session had its own array, and the refused messages left none behind.
    EXPECT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return o.m_returned.size() == 2; }));
    ASSERT_TRUE(clientObserver.WaitFor([](const RecordingObserver& o) { return o.m_messages.size() == 2; }));
    clientObserver.Read<int>([&](const RecordingObserver& o) {
        EXPECT_NE(o.m_messages[0]->GetSessionId(), o.m_messages[1]->GetSessionId());
        for (const auto& message : o.m_messages) {
            const auto* got = dynamic_cast<const Vesk::ComMsgGetVideoInNameReply*>(message.get());
            EXPECT_NE(got, nullptr);
            if (got) {
                EXPECT_EQ(got->Names, good.Names);
            }
        }
        return 0;
    });
    serverObserver.Read<int>([&](const RecordingObserver& o) {
        EXPECT_EQ(o.m_returned.size(), 2u);
        EXPECT_NE(o.m_returned[0].data, o.m_returned[1].data);
        return 0;
    });
}

TEST_F(ComNetTcpTest, PeerClosingMidMessageIsOneDisconnectAndNoMessage) {
    UseProtocol();
    const std::string port = Listen();
    const Bytes wire = Wire(Ping());
    // Run once with an orderly close and once with a reset through Abort; the outcome expected is
    // the same.
    for (const bool reset : {false, true}) {
        RawPeer peer;
        const Id accepted = AcceptRawPeer(port, peer);
        ASSERT_NE(accepted, 0u);
        // Only 10 bytes of the ping's wire form reach the server, so no message can be completed
        // from them.
        ASSERT_TRUE(peer.Send(Bytes(wire.begin(), wire.begin() + 10)));
        if (reset)
            peer.Abort();
        else
            peer.Close();
        ASSERT_TRUE(serverObserver.WaitFor([&](const RecordingObserver& o) { return o.DisconnectsOf(accepted) == 1; }));
        // The session leaves the table, bringing the count back to 0, before the next round
        // accepts another.
        EXPECT_TRUE(WaitUntil([&] { return !server.IsConnected(accepted) && server.GetSessionCount() == 0; }));
    }
    serverObserver.Read<int>([](const RecordingObserver& o) {
        EXPECT_TRUE(o.m_messages.empty());
        EXPECT_EQ(o.m_disconnected.size(), 2u);
        return 0;
    });
}

TEST_F(ComNetTcpTest, GarbageAndHugeLengthsCloseTheSessionAndTheListenerServesOthers) {
    UseProtocol();
    const std::string port = Listen();
    const Id bystander = ConnectClient(port);
    const Id bystanderAccepted = LastAccepted();

    // A header claiming a body of 4 GiB; a good message followed by bytes that begin no header.
    Bytes huge = Wire(Ping());
    // Four 0xFF bytes give 0xFFFFFFFF, or 4,294,967,295, in either byte order.
    huge[16] = huge[17] = huge[18] = huge[19] = 0xFF;
    Bytes garbage = Wire(Ping());
    // 64 KiB of 0x55 follow a complete ping. The ping is parsed, and the rest begins no valid
    // header.
    garbage.insert(garbage.end(), 64 * 1024, 0x55);
    std::vector<Id> closed;
    for (const Bytes* bad : {&huge, &garbage}) {
        RawPeer peer;
        const Id accepted = AcceptRawPeer(port, peer);
        ASSERT_NE(accepted, 0u);
        Vesk::ComSessionPtr session;
        ASSERT_TRUE(server.GetSession(accepted, session, false));
        // An array that stalls, since the peer never reads: the close hands it back.
        unsigned char* stalled = serverObserver.NewArray(StallingLength);
        // A stalled array is queued first, so the close must hand back an unsent array for this
        // session.
        ASSERT_EQ(server.SendPacket(accepted, stalled, StallingLength), 0u);
        peer.Send(*bad);
        ASSERT_TRUE(serverObserver.WaitFor([&](const RecordingObserver& o) { return o.DisconnectsOf(accepted) == 1; }));
        EXPECT_TRUE(WaitUntil([&] { return !server.IsConnected(accepted); }));
        // Closing the session empties its parsing buffer.
        EXPECT_EQ(session->GetParsingBuffer().GetSize(), 0u);
        EXPECT_TRUE(peer.WaitClosed());
        closed.push_back(accepted);
    }
    serverObserver.Read<int>([&](const RecordingObserver& o) {
        // Only the good message before the garbage came through.
        EXPECT_EQ(o.m_messages.size(), 1u);
        for (const Id id : closed) {
            EXPECT_EQ(o.DisconnectsOf(id), 1u);
            size_t returned = 0;
            for (const RecordingObserver::Returned& entry : o.m_returned) {
                if (entry.id == id) {
                    ++returned;
                    // wasSent false: the stalled array came back without having been fully
                    // written.
                    EXPECT_FALSE(entry.wasSent);
                }
            }
            EXPECT_EQ(returned, 1u);
        }
        EXPECT_TRUE(NothingLeft(o));
        return 0;
    });

    // The listener and the other sessions go on.
    EXPECT_TRUE(server.IsConnected(bystanderAccepted));
    const Id later = ConnectClient(port);
    ASSERT_EQ(client.SendPacket(later, Ping()), 0u);
    ASSERT_EQ(client.SendPacket(bystander, Ping()), 0u);
    EXPECT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return o.m_messages.size() == 3; }));
    // Two sessions remain, the bystander and the later one; both bad peers' sessions are gone.
    EXPECT_EQ(server.GetSessionCount(), 2u);
    // The client saw no disconnect, so the bad peers affected only their own sessions.
    EXPECT_EQ(clientObserver.Read<size_t>([](const RecordingObserver& o) { return o.m_disconnected.size(); }), 0u);
}

TEST_F(ComNetTcpTest, APlausibleLengthThatNeverCompletesWaitsWithinTheLimit) {
    UseProtocol();
    const std::string port = Listen();
    RawPeer peer;
    const Id accepted = AcceptRawPeer(port, peer);
    ASSERT_NE(accepted, 0u);
    Vesk::ComSessionPtr session;
    ASSERT_TRUE(server.GetSession(accepted, session, false));
    ASSERT_TRUE(peer.Send(Wire(Ping())));
    ASSERT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return o.m_messages.size() == 1; }));

    // A length within the limit is waited for: the session stays until the peer goes.
    Bytes waiting = Wire(Ping());
    waiting[16] = 0x00;
    waiting[17] = 0xF0;
    // The bytes 0x00 0xF0 0x00 0x00 read big-endian give 15,728,640. The 1 MiB sent next cannot
    // complete that, whereas the other byte order, 61,440, would be completed by it. The buffer
    // size checked below therefore rests on the first reading.
    waiting[18] = waiting[19] = 0x00;
    ASSERT_TRUE(peer.Send(waiting));
    ASSERT_TRUE(peer.Send(Bytes(1024 * 1024, 0x01)));
    peer.Close();
    ASSERT_TRUE(serverObserver.WaitFor([&](const RecordingObserver& o) { return o.DisconnectsOf(accepted) == 1; }));
    // Everything up to the peer's close waited in the buffer (a broken stream would have emptied it).
    EXPECT_EQ(session->GetParsingBuffer().GetSize(), Vesk::MsgHdrSize + 1024 * 1024);
    // Still only the first ping: the incomplete message never came through.
    EXPECT_EQ(serverObserver.Read<size_t>([](const RecordingObserver& o) { return o.m_messages.size(); }), 1u);
}

TEST_F(ComNetTcpTest, GarbageWithoutAnyHeaderGoesOutRaw) {
    UseProtocol();
    const std::string port = Listen();
    RawPeer peer;
    const Id accepted = AcceptRawPeer(port, peer);
    ASSERT_NE(accepted, 0u);
    // 300,000 bytes with no header anywhere are all reported raw, and nothing stays buffered.
    const Bytes garbage(300000, 0x55);
    ASSERT_TRUE(peer.Send(garbage));
    ASSERT_TRUE(serverObserver.WaitFor([&](const RecordingObserver& o) {
        return o.m_raw.count(accepted) && o.m_raw.at(accepted).size() == garbage.size();
    }));
    Vesk::ComSessionPtr session;
    ASSERT_TRUE(server.GetSession(accepted, session, false));
    EXPECT_EQ(session->GetParsingBuffer().GetSize(), 0u);
}

TEST_F(ComNetTcpTest, ReceiveChunksStayWithinTheBufferSize) {
    const std::string port = Listen();
    Vesk::ComNetTcpSessionOption option;
    // Caps the client session's receive chunks at 100000 bytes.
    option.SetBufferSize(100000);
    const Id id = ConnectClient(port, &option);
    const Id accepted = LastAccepted();
    constexpr unsigned long Length = 4UL * 1024 * 1024;
    unsigned char* toClient = serverObserver.NewArray(Length);
    unsigned char* toServer = clientObserver.NewArray(Length);
    ASSERT_EQ(server.SendPacket(accepted, toClient, Length), 0u);
    ASSERT_EQ(client.SendPacket(id, toServer, Length), 0u);
    const auto total = [](const RecordingObserver& o) {
        unsigned long sum = 0;
        for (const unsigned long chunk : o.m_rawChunks)
            sum += chunk;
        return sum;
    };
    ASSERT_TRUE(clientObserver.WaitFor([&](const RecordingObserver& o) { return total(o) == Length; }));
    ASSERT_TRUE(serverObserver.WaitFor([&](const RecordingObserver& o) { return total(o) == Length; }));
    const auto largest = [](const RecordingObserver& o) {
        return *std::max_element(o.m_rawChunks.begin(), o.m_rawChunks.end());
    };
    EXPECT_LE(clientObserver.Read<unsigned long>(largest), 100000u);
    // The server session, given no option, keeps its chunks to 51,200 bytes, which is 50 × 1024.
    EXPECT_LE(serverObserver.Read<unsigned long>(largest), 51200u);
}

TEST(ComNetTcpIoService, RunsFromStartUntilStop) {
    Vesk::ComNetTcpIoService ioService;
    EXPECT_FALSE(ioService.IsStarted());
    // The prefix is the scheme used in the Connect addresses of the tests above.
    EXPECT_EQ(ioService.GetPrefix(), "net.tcp://");
    EXPECT_EQ(ioService.GetChannel(), ComChannelNetTcp);
    EXPECT_EQ(ioService.Start(), 0u);
    EXPECT_TRUE(ioService.IsStarted());
    // A second Start on a running service returns 0.
    EXPECT_EQ(ioService.Start(), 0u);
    // Work posted to an idle loop still runs.
    std::atomic<bool> ran{false};
    EXPECT_TRUE(ioService.Post([&] { ran = true; }));
    EXPECT_TRUE(VeskTest::WaitUntil([&] { return ran.load(); }));
    const auto start = std::chrono::steady_clock::now();
    ioService.Stop();
    // Stop on an idle loop returns within the limit rather than hanging.
    EXPECT_LT(VeskTest::Elapsed(start), 4000);
    EXPECT_FALSE(ioService.IsStarted());
    // A second Stop is harmless.
    ioService.Stop();
    // Posting starts it again.
    ran = false;
    // Post after Stop starts the loop again: the work runs and IsStarted turns true.
    EXPECT_TRUE(ioService.Post([&] { ran = true; }));
    EXPECT_TRUE(VeskTest::WaitUntil([&] { return ran.load(); }));
    EXPECT_TRUE(ioService.IsStarted());
}

} // namespace
