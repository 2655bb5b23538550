#include "Platform/ComService/Impl/ComServiceImpl.h"

#include "Platform/ComService/Impl/ComListenerObserver.h"
#include "Platform/ComService/Impl/NetUdp/ComNetUdpIoService.h"
#include "Platform/ComService/Impl/NetUdp/ComNetUdpSessionOption.h"

#include "tests/Platform/ComService/RecordingObserver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Vesk::ComChannelNetUdp;
using VeskTest::RecordingObserver;
using VeskTest::WaitUntil;
typedef unsigned long long Id;
typedef std::vector<unsigned char> Bytes;

constexpr unsigned long Split = 51200;
constexpr unsigned long LongArray = 120000;

sockaddr_in Loopback(unsigned short port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A plain UDP socket on 127.0.0.1 that sends datagrams and receives them with bounded waits.
class UdpPeer {
public:
    explicit UdpPeer(unsigned short port = 0) : m_fd(socket(AF_INET, SOCK_DGRAM, 0)), m_port(0) {
        sockaddr_in address = Loopback(port);
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            Close();
            return;
        }
        // Room for every datagram of a test while the test reads them.
        const int room = 4 * 1024 * 1024;
        if (setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room) != 0)
            setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
        socklen_t size = sizeof address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    ~UdpPeer() { Close(); }
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    // A UDP port on 127.0.0.1 that nothing is bound to right now (the system's pick, released again).
    static unsigned short FreePort() { return UdpPeer().Port(); }

    bool IsOpen() const { return m_fd >= 0; }
    unsigned short Port() const { return m_port; }
    std::string PortText() const { return std::to_string(m_port); }

    bool SendTo(unsigned short port, const Bytes& bytes) const {
        const sockaddr_in address = Loopback(port);
        return sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                      sizeof address) == static_cast<ssize_t>(bytes.size());
    }

    // The next datagram; false when none comes within the long wait.
    bool Receive(Bytes& datagram) const {
        pollfd entry{m_fd, POLLIN, 0};
        if (poll(&entry, 1, VeskTest::LongWaitMs) != 1)
            return false;
        datagram.resize(65536);
        const ssize_t n = recv(m_fd, datagram.data(), datagram.size(), 0);
        if (n < 0)
            return false;
        datagram.resize(static_cast<size_t>(n));
        return true;
    }

private:
    void Close() {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

    int m_fd;
    unsigned short m_port;
};

// Keeps what a bare listener reports, so that the test can close its sessions.
class KeepSessions : public Vesk::ComListenerObserver {
public:
    Vesk::Result OnStartedListen(Vesk::ComListener&) override {
        ++started;
        return 0;
    }
    Vesk::Result OnStoppedListen(Vesk::ComListener&) override {
        ++stopped;
        return 0;
    }
    Vesk::Result OnAccepted(Vesk::ComListener&, Vesk::ComSessionPtr session) override {
        sessions.push_back(session);
        return 0;
    }

    int started = 0;
    int stopped = 0;
    std::vector<Vesk::ComSessionPtr> sessions;
};

// Two services, each with a UDP io service and a recording observer. The observers outlive the services, which
// report to them while they are torn down.
class ComNetUdpTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetObserver(&serverObserver);
        client.SetObserver(&clientObserver);
        ASSERT_EQ(server.AddIoService(ComChannelNetUdp), 0u);
        ASSERT_EQ(client.AddIoService(ComChannelNetUdp), 0u);
    }

    // A sending session to the port; connected before Connect returns.
    Id ConnectClient(const std::string& port, Vesk::ComSessionOption* option = nullptr,
                     const std::string& host = "127.0.0.1") {
        Id id = 0;
        EXPECT_EQ(client.Connect("net.udp://" + host + ":" + port, &id, option), 0u);
        EXPECT_TRUE(client.IsConnected(id));
        return id;
    }

    // A started server listener on a free port, and the identifier of its receiving session.
    Id Listen(std::string& port) {
        port = std::to_string(UdpPeer::FreePort());
        const size_t before =
            serverObserver.Read<size_t>([](const RecordingObserver& o) { return o.m_accepted.size(); });
        EXPECT_EQ(server.AddListener(ComChannelNetUdp, port), 0u);
        EXPECT_EQ(server.StartAllListener(ComChannelNetUdp), 0u);
        return serverObserver.Read<Id>(
            [&](const RecordingObserver& o) { return o.m_accepted.size() > before ? o.m_accepted.back() : 0; });
    }

    Bytes ReceivedBy(RecordingObserver& observer, Id id) {
        return observer.Read<Bytes>([&](const RecordingObserver& o) {
            const auto found = o.m_raw.find(id);
            return found == o.m_raw.end() ? Bytes() : found->second;
        });
    }

    bool WaitUntilGone(Vesk::ComServiceImpl& service, Id id) {
        return WaitUntil([&] {
            Vesk::ComSessionPtr session;
            return !service.GetSession(id, session, true);
        });
    }

    static bool NothingLeft(const RecordingObserver& o) { return o.m_outstanding.empty() && o.m_strayReturns == 0; }

    RecordingObserver serverObserver;
    RecordingObserver clientObserver;
    Vesk::ComServiceImpl server;
    Vesk::ComServiceImpl client;
};

TEST_F(ComNetUdpTest, ArraysLeaveAsDatagramsOfTheBufferSizeInOrder) {
    struct Case {
        bool withOption;
        unsigned long bufferSize;
        std::vector<size_t> pieces;
    };
    const Case cases[] = {{false, 0, {Split, Split, LongArray - 2 * Split}},
                          {true, 10, {Split, Split, LongArray - 2 * Split}},
                          {true, 60000, {60000, 60000}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bufferSize);
        UdpPeer peer;
        ASSERT_TRUE(peer.IsOpen());
        Vesk::ComNetUdpSessionOption option;
        option.SetBufferSize(c.bufferSize);
        // The session answers connected while its connection is reported.
        bool connectedDuringReport = false;
        clientObserver.onConnected = [&](Id id) { connectedDuringReport = client.IsConnected(id); };
        const Id id = ConnectClient(peer.PortText(), c.withOption ? &option : nullptr);
        clientObserver.onConnected = nullptr;
        EXPECT_TRUE(connectedDuringReport);

        std::string address;
        std::string port;
        ASSERT_EQ(client.GetPeerAddress(id, address, port), 0u);
        EXPECT_EQ(address, "127.0.0.1");
        EXPECT_EQ(port, peer.PortText());

        unsigned char* large = clientObserver.NewArray(LongArray, 1);
        unsigned char* small = clientObserver.NewArray(10, 7);
        // Read before sending: the observer frees each array when it comes back.
        Bytes expected(large, large + LongArray);
        expected.insert(expected.end(), small, small + 10);
        ASSERT_EQ(client.SendPacket(id, large, LongArray), 0u);
        ASSERT_EQ(client.SendPacket(id, small, 10), 0u);
        std::vector<size_t> expectedPieces = c.pieces;
        expectedPieces.push_back(10);

        Bytes received;
        std::vector<size_t> pieces;
        Bytes datagram;
        while (pieces.size() < expectedPieces.size() && peer.Receive(datagram)) {
            pieces.push_back(datagram.size());
            received.insert(received.end(), datagram.begin(), datagram.end());
        }
        EXPECT_EQ(pieces, expectedPieces);
        EXPECT_EQ(received, expected);

        ASSERT_TRUE(clientObserver.WaitFor([&](const RecordingObserver& o) { return NothingLeft(o); }));
        clientObserver.Read<int>([&](const RecordingObserver& o) {
            const size_t n = o.m_returned.size();
            EXPECT_EQ(o.m_returned[n - 2].data, large);
            EXPECT_EQ(o.m_returned[n - 2].sent, LongArray);
            EXPECT_EQ(o.m_returned[n - 1].data, small);
            EXPECT_EQ(o.m_returned[n - 1].sent, 10u);
            EXPECT_TRUE(o.m_returned[n - 2].wasSent && o.m_returned[n - 1].wasSent);
            return 0;
        });
        EXPECT_EQ(client.GetBufferedCount(id), 0u);

        // Idle, the session still closes when asked.
        ASSERT_EQ(client.Disconnect(id), 0u);
        ASSERT_TRUE(clientObserver.WaitFor([&](const RecordingObserver& o) { return o.DisconnectsOf(id) == 1; }));
        EXPECT_TRUE(WaitUntilGone(client, id));
    }
}

TEST_F(ComNetUdpTest, ListenerSessionReceivesEveryDatagramOfItsPort) {
    std::string port;
    const Id accepted = Listen(port);
    ASSERT_NE(accepted, 0u);
    EXPECT_TRUE(server.IsConnected(accepted));
    EXPECT_EQ(
        serverObserver.Read<std::vector<std::string>>([](const RecordingObserver& o) { return o.m_startedPorts; }),
        std::vector<std::string>{port});
    const unsigned short number = static_cast<unsigned short>(std::stoi(port));
    std::string address;
    std::string peerPort;
    // Nothing has arrived yet, so there is no peer to name.
    EXPECT_EQ(server.GetPeerAddress(accepted, address, peerPort), 1003u);

    UdpPeer peer;
    ASSERT_TRUE(peer.SendTo(number, Bytes{'a', 'b', 'c'}));
    ASSERT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return o.m_rawChunks.size() == 1; }));
    ASSERT_EQ(server.GetPeerAddress(accepted, address, peerPort), 0u);
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(peerPort, peer.PortText());

    // A sending session's parts arrive as datagrams of their own, in order.
    const Id id = ConnectClient(port);
    unsigned char* large = clientObserver.NewArray(LongArray, 3);
    Bytes expected{'a', 'b', 'c'};
    expected.insert(expected.end(), large, large + LongArray);
    ASSERT_EQ(client.SendPacket(id, large, LongArray), 0u);
    ASSERT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return o.m_rawChunks.size() == 4; }));
    EXPECT_EQ(serverObserver.Read<std::vector<unsigned long>>([](const RecordingObserver& o) { return o.m_rawChunks; }),
              std::vector<unsigned long>({3, Split, Split, LongArray - 2 * Split}));
    EXPECT_EQ(ReceivedBy(serverObserver, accepted), expected);

    // A datagram longer than the receive buffer arrives cut to it, and reception goes on.
    ASSERT_TRUE(peer.SendTo(number, Bytes(60000, 0x42)));
    ASSERT_TRUE(peer.SendTo(number, Bytes{'x'}));
    ASSERT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return o.m_rawChunks.size() == 6; }));
    EXPECT_EQ(serverObserver.Read<unsigned long>([](const RecordingObserver& o) { return o.m_rawChunks[4]; }), Split);

    // A receiving session sends nothing: the array stays the caller's, and one sent to all comes back.
    unsigned char* refused = serverObserver.NewArray(5);
    EXPECT_EQ(server.SendPacket(accepted, refused, 5), 1u);
    serverObserver.Reclaim(refused);
    unsigned char* toAll = serverObserver.NewArray(5);
    EXPECT_EQ(server.SendPacketAll(toAll, 5), 0u);
    EXPECT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return NothingLeft(o); }));

    // Stopping leaves the session receiving; starting again on the same port makes no second one.
    EXPECT_EQ(server.StopAllListener(), 0u);
    EXPECT_EQ(server.StartAllListener(), 0u);
    ASSERT_TRUE(peer.SendTo(number, Bytes{'y'}));
    ASSERT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return o.m_rawChunks.size() == 7; }));
    serverObserver.Read<int>([](const RecordingObserver& o) {
        EXPECT_EQ(o.m_accepted.size(), 1u);
        EXPECT_EQ(o.m_startedPorts.size(), 1u);
        EXPECT_TRUE(o.m_stoppedPorts.empty());
        return 0;
    });

    // Disconnected, the session lets the port go.
    ASSERT_EQ(server.Disconnect(accepted), 0u);
    ASSERT_TRUE(serverObserver.WaitFor([&](const RecordingObserver& o) { return o.DisconnectsOf(accepted) == 1; }));
    EXPECT_TRUE(WaitUntilGone(server, accepted));
    EXPECT_TRUE(UdpPeer(number).IsOpen());
}

TEST_F(ComNetUdpTest, EachPortHasItsOwnSessionAndATakenPortFailsAlone) {
    std::string first;
    std::string second;
    const Id firstId = Listen(first);
    const Id secondId = Listen(second);
    ASSERT_NE(firstId, 0u);
    ASSERT_NE(secondId, 0u);
    EXPECT_NE(firstId, secondId);
    UdpPeer peer;
    ASSERT_TRUE(peer.SendTo(static_cast<unsigned short>(std::stoi(first)), Bytes{'1'}));
    ASSERT_TRUE(peer.SendTo(static_cast<unsigned short>(std::stoi(second)), Bytes{'2', '2'}));
    ASSERT_TRUE(serverObserver.WaitFor([](const RecordingObserver& o) { return o.m_rawChunks.size() == 2; }));
    EXPECT_EQ(ReceivedBy(serverObserver, firstId), Bytes{'1'});
    EXPECT_EQ(ReceivedBy(serverObserver, secondId), Bytes({'2', '2'}));

    // Another service cannot bind a port in use: nothing is reported for it, no session is left counted, and its
    // other listener still starts.
    RecordingObserver otherObserver;
    Vesk::ComServiceImpl other;
    other.SetObserver(&otherObserver);
    ASSERT_EQ(other.AddIoService(ComChannelNetUdp), 0u);
    const std::string free = std::to_string(UdpPeer::FreePort());
    ASSERT_EQ(other.AddListener(ComChannelNetUdp, first), 0u);
    ASSERT_EQ(other.AddListener(ComChannelNetUdp, free), 0u);
    EXPECT_EQ(other.Start(), 0u);
    EXPECT_EQ(otherObserver.Read<std::vector<std::string>>([](const RecordingObserver& o) { return o.m_startedPorts; }),
              std::vector<std::string>{free});
    EXPECT_EQ(other.GetSessionCount(), 1u);
}

TEST_F(ComNetUdpTest, ListenerStartedTwiceOnOnePortAnswers1007) {
    Vesk::ComNetUdpIoService ioService;
    EXPECT_EQ(ioService.GetPrefix(), "net.udp://");
    EXPECT_EQ(ioService.GetChannel(), ComChannelNetUdp);
    KeepSessions observer;
    Vesk::ComListenerPtr listener;
    ioService.NewListener(listener);
    listener->SetObserver(&observer);
    const std::string port = std::to_string(UdpPeer::FreePort());
    UdpPeer taken;
    EXPECT_EQ(listener->StartListen(port), 0u);
    EXPECT_EQ(listener->StartListen(port), 1007u);
    EXPECT_EQ(listener->StartListen(taken.PortText()), 1u);
    EXPECT_EQ(listener->StartListen("70000"), 1u);
    EXPECT_EQ(listener->StopListen(), 0u);
    EXPECT_EQ(listener->StartListen(port), 1007u);
    EXPECT_EQ(listener->GetPort(), port);
    EXPECT_EQ(observer.started, 1);
    EXPECT_EQ(observer.stopped, 0);
    ASSERT_EQ(observer.sessions.size(), 1u);
    const Vesk::ComSessionPtr session = observer.sessions.front();
    EXPECT_TRUE(session->IsConnected());
    EXPECT_EQ(session->Disconnect(), 0u);
    EXPECT_TRUE(WaitUntil([&] { return session->GetStatus() == 1010u; }));

    // A session that never connected or started has nothing to close and reports nothing.
    Vesk::ComSessionPtr idle;
    ioService.NewSession(idle, nullptr);
    EXPECT_EQ(idle->Disconnect(), 0u);
    EXPECT_EQ(idle->GetStatus(), 1010u);
}

TEST_F(ComNetUdpTest, ClosedPeerTakesDatagramsAndAnIdleSessionStillCloses) {
    // Connecting gives the io service no work: a close asked for before anything ran does not wait for a start.
    const Id unused = ConnectClient(std::to_string(UdpPeer::FreePort()));
    ASSERT_EQ(client.Disconnect(unused), 0u);
    ASSERT_TRUE(clientObserver.WaitFor([&](const RecordingObserver& o) { return o.DisconnectsOf(unused) == 1; }));
    EXPECT_TRUE(WaitUntilGone(client, unused));

    // Nothing is bound to the port: UDP has no connection to lose, so the arrays count as sent.
    const std::string port = std::to_string(UdpPeer::FreePort());
    const Id id = ConnectClient(port);
    Vesk::ComSessionPtr session;
    ASSERT_TRUE(client.GetSession(id, session, false));
    unsigned char* ten = clientObserver.NewArray(10);
    unsigned char* twenty = clientObserver.NewArray(20);
    ASSERT_EQ(client.SendPacket(id, ten, 10), 0u);
    ASSERT_EQ(client.SendPacket(id, twenty, 20), 0u);
    ASSERT_TRUE(clientObserver.WaitFor([](const RecordingObserver& o) { return o.m_returned.size() == 2; }));
    EXPECT_TRUE(client.IsConnected(id));

    // The loop has nothing left to do; the close asked for now still runs.
    ASSERT_EQ(client.Disconnect(id), 0u);
    ASSERT_TRUE(clientObserver.WaitFor([&](const RecordingObserver& o) { return o.DisconnectsOf(id) == 1; }));
    EXPECT_TRUE(WaitUntilGone(client, id));
    clientObserver.Read<int>([&](const RecordingObserver& o) {
        EXPECT_EQ(o.m_sequence, std::vector<std::string>(
                                    {"connected", "disconnected", "connected", "sended", "sended", "disconnected"}));
        EXPECT_EQ(o.m_disconnected.back().second, 1010u);
        EXPECT_TRUE(NothingLeft(o));
        return 0;
    });

    // Closed, the session refuses arrays (the caller keeps them) and may connect again.
    unsigned char* late = clientObserver.NewArray(7);
    EXPECT_EQ(session->SendPacket(late, 7), 1u);
    clientObserver.Reclaim(late);
    UdpPeer peer;
    ASSERT_EQ(session->Connect("127.0.0.1", peer.PortText(), nullptr), 0u);
    EXPECT_TRUE(client.IsConnected(id));
    unsigned char* again = clientObserver.NewArray(4, 'k');
    ASSERT_EQ(client.SendPacket(id, again, 4), 0u);
    Bytes datagram;
    ASSERT_TRUE(peer.Receive(datagram));
    EXPECT_EQ(datagram, Bytes({'k', 'l', 'm', 'n'}));
    EXPECT_TRUE(clientObserver.WaitFor([](const RecordingObserver& o) { return NothingLeft(o); }));
}

TEST_F(ComNetUdpTest, FailedSendClosesTheSessionAndHandsEveryArrayBack) {
    struct Case {
        const char* what;
        const char* host;
        unsigned long bufferSize;
    };
    // A datagram larger than UDP carries (EMSGSIZE), and a destination that does not resolve.
    const Case cases[] = {{"oversized datagram", "127.0.0.1", 100000}, {"unresolvable", "no..host.invalid", 0}};
    UdpPeer peer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vesk::ComNetUdpSessionOption option;
        option.SetBufferSize(c.bufferSize);
        const Id id = ConnectClient(peer.PortText(), &option, c.host);
        unsigned char* first = clientObserver.NewArray(LongArray);
        unsigned char* second = clientObserver.NewArray(10);
        ASSERT_EQ(client.SendPacket(id, first, LongArray), 0u);
        // The close may come first: then the session is gone and the caller keeps the second array.
        const bool secondQueued = client.SendPacket(id, second, 10) == 0;
        if (!secondQueued)
            clientObserver.Reclaim(second);
        ASSERT_TRUE(clientObserver.WaitFor([&](const RecordingObserver& o) { return o.DisconnectsOf(id) == 1; }));
        EXPECT_TRUE(WaitUntilGone(client, id));
        clientObserver.Read<int>([&](const RecordingObserver& o) {
            std::vector<const unsigned char*> back;
            for (const RecordingObserver::Returned& entry : o.m_returned) {
                if (entry.id == id) {
                    back.push_back(entry.data);
                    EXPECT_FALSE(entry.wasSent);
                    EXPECT_EQ(entry.sent, 0u);
                }
            }
            std::vector<const unsigned char*> expected{first};
            if (secondQueued)
                expected.push_back(second);
            EXPECT_EQ(back, expected);
            EXPECT_EQ(o.m_sequence.back(), "disconnected");
            EXPECT_TRUE(NothingLeft(o));
            return 0;
        });
    }
}

TEST_F(ComNetUdpTest, DisconnectWhileArraysWaitHandsEachBackOnce) {
    UdpPeer peer;
    const Id id = ConnectClient(peer.PortText());
    constexpr int Count = 40;
    for (int i = 0; i < Count; ++i) {
        unsigned char* data = clientObserver.NewArray(LongArray);
        ASSERT_EQ(client.SendPacket(id, data, LongArray), 0u);
    }
    ASSERT_EQ(client.Disconnect(id), 0u);
    ASSERT_TRUE(clientObserver.WaitFor([&](const RecordingObserver& o) { return o.DisconnectsOf(id) == 1; }));
    EXPECT_TRUE(WaitUntilGone(client, id));
    clientObserver.Read<int>([&](const RecordingObserver& o) {
        EXPECT_EQ(o.m_returned.size(), static_cast<size_t>(Count));
        EXPECT_TRUE(NothingLeft(o));
        // Sent arrays first, then the ones the close gave back, then the one disconnect.
        const auto firstGiveBack = std::find(o.m_sequence.begin(), o.m_sequence.end(), "giveback");
        EXPECT_EQ(std::find(firstGiveBack, o.m_sequence.end(), "sended"), o.m_sequence.end());
        EXPECT_EQ(o.m_sequence.back(), "disconnected");
        return 0;
    });
}

} // namespace
