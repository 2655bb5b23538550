#include "Platform/ComService/Impl/ComServiceImpl.h"

#include "Platform/ComService/Impl/SerialPort/ComSerialPortIoService.h"
#include "Platform/ComService/Impl/SerialPort/ComSerialPortSessionOption.h"

#include "tests/Platform/ComService/RecordingObserver.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using Vesk::ComChannelSerialPort;
using Vesk::ComSerialPortSessionOption;
using VeskTest::RecordingObserver;
using VeskTest::WaitUntil;
typedef unsigned long long Id;
typedef std::vector<unsigned char> Bytes;

// Large enough that a line nobody reads stalls the write of it.
constexpr unsigned long StallingLength = 4UL * 1024 * 1024;

// A pseudo-terminal pair: the session opens the slave by its path, the test speaks through the master.
class PtyPair {
public:
    PtyPair() : m_master(-1) {
        int slave = -1;
        char name[256] = {};
        if (openpty(&m_master, &slave, name, nullptr, nullptr) != 0)
            return;
        // Only the session holds the slave, so that closing the master hangs the line up.
        close(slave);
        m_path = name;
    }
    ~PtyPair() { CloseMaster(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool IsOpen() const { return m_master >= 0; }
    const std::string& Path() const { return m_path; }

    bool Write(const Bytes& bytes) const {
        return write(m_master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Exactly count bytes; fewer when nothing comes for a long wait.
    Bytes Read(size_t count) const {
        Bytes bytes(count);
        size_t done = 0;
        pollfd entry{m_master, POLLIN, 0};
        while (done < count && poll(&entry, 1, VeskTest::LongWaitMs) == 1) {
            const ssize_t n = read(m_master, bytes.data() + done, count - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        bytes.resize(done);
        return bytes;
    }

    // The line's settings as the other side sees them.
    bool Settings(termios& settings) const { return tcgetattr(m_master, &settings) == 0; }

    void CloseMaster() {
        if (m_master >= 0)
            close(m_master);
        m_master = -1;
    }

private:
    int m_master;
    std::string m_path;
};

class ComSerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        client.SetObserver(&observer);
        ASSERT_EQ(client.AddIoService(ComChannelSerialPort), 0u);
    }

    // Opens the line through the address prefix; 0 when Connect refused.
    Id Connect(const std::string& path, Vesk::ComSessionOption* option) {
        Id id = 0;
        return client.Connect("serial://local:" + path, &id, option) == 0 ? id : 0;
    }

    bool WaitConnected(Id id) {
        return observer.WaitFor([&](const RecordingObserver& o) {
            return std::find(o.m_connected.begin(), o.m_connected.end(), id) != o.m_connected.end();
        });
    }

    bool WaitUntilGone(Id id) {
        return WaitUntil([&] {
            Vesk::ComSessionPtr session;
            return !client.GetSession(id, session, true);
        });
    }

    static bool NothingLeft(const RecordingObserver& o) { return o.m_outstanding.empty() && o.m_strayReturns == 0; }

    RecordingObserver observer;
    Vesk::ComServiceImpl client;
};

TEST_F(ComSerialPortTest, LineSettingsAreAppliedAndBytesTravelBothWays) {
    struct Case {
        std::uint32_t baudRate;
        std::uint8_t flowControl;
        std::uint8_t parity;
        std::uint8_t stopBits;
        speed_t speed;
        bool software;
        bool hardware;
        bool odd;
        bool twoStopBits;
    };
    // The last line's values lie outside each list: no flow control, no parity, one stop bit.
    const Case cases[] = {{9600, 0, 0, 0, B9600, false, false, false, false},
                          {115200, 1, 1, 2, B115200, true, false, true, true},
                          {19200, 2, 2, 0, B19200, false, true, false, false},
                          {4800, 3, 7, 9, B4800, false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baudRate);
        PtyPair pty;
        ASSERT_TRUE(pty.IsOpen());
        ComSerialPortSessionOption option;
        option.SetBauRate(c.baudRate);
        option.SetFlowControl(c.flowControl);
        option.SetParity(c.parity);
        option.SetStopBits(c.stopBits);
        const Id id = Connect(pty.Path(), &option);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(WaitConnected(id));
        EXPECT_TRUE(client.IsConnected(id));

        termios settings{};
        ASSERT_TRUE(pty.Settings(settings));
        EXPECT_EQ(cfgetospeed(&settings), c.speed);
        EXPECT_EQ(cfgetispeed(&settings), c.speed);
        EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ((settings.c_iflag & IXON) != 0, c.software);
        EXPECT_EQ((settings.c_iflag & IXOFF) != 0, c.software);
        EXPECT_EQ((settings.c_cflag & CRTSCTS) != 0, c.hardware);
        // A pseudo-terminal drops the parity enable bit; the odd-parity bit still shows the choice.
        EXPECT_EQ((settings.c_cflag & PARODD) != 0, c.odd);
        EXPECT_EQ((settings.c_cflag & CSTOPB) != 0, c.twoStopBits);

        std::string address = "x";
        std::string port;
        ASSERT_EQ(client.GetPeerAddress(id, address, port), 0u);
        EXPECT_EQ(address, "");
        EXPECT_EQ(port, pty.Path());

        // Letters only: with software flow control the line takes two control bytes for itself.
        ASSERT_TRUE(pty.Write(Bytes{'h', 'e', 'l', 'l', 'o'}));
        ASSERT_TRUE(observer.WaitFor([&](const RecordingObserver& o) {
            const auto found = o.m_raw.find(id);
            return found != o.m_raw.end() && found->second.size() == 5;
        }));
        EXPECT_EQ(observer.Read<Bytes>([&](const RecordingObserver& o) { return o.m_raw.at(id); }),
                  Bytes({'h', 'e', 'l', 'l', 'o'}));

        // Two arrays leave whole and in order, and come back in that order.
        unsigned char* first = observer.NewArray(20, 'A');
        unsigned char* second = observer.NewArray(3, 'a');
        ASSERT_EQ(client.SendPacket(id, first, 20), 0u);
        ASSERT_EQ(client.SendPacket(id, second, 3), 0u);
        Bytes expected;
        for (unsigned char i = 0; i < 20; ++i)
            expected.push_back(static_cast<unsigned char>('A' + i));
        expected.insert(expected.end(), {'a', 'b', 'c'});
        EXPECT_EQ(pty.Read(expected.size()), expected);
        ASSERT_TRUE(observer.WaitFor([](const RecordingObserver& o) { return NothingLeft(o); }));
        observer.Read<int>([&](const RecordingObserver& o) {
            const size_t n = o.m_returned.size();
            EXPECT_EQ(o.m_returned[n - 2].data, first);
            EXPECT_EQ(o.m_returned[n - 2].sent, 20u);
            EXPECT_EQ(o.m_returned[n - 1].data, second);
            EXPECT_TRUE(o.m_returned[n - 2].wasSent && o.m_returned[n - 1].wasSent);
            return 0;
        });

        ASSERT_EQ(client.Disconnect(id), 0u);
        ASSERT_TRUE(observer.WaitFor([&](const RecordingObserver& o) { return o.DisconnectsOf(id) == 1; }));
        EXPECT_TRUE(WaitUntilGone(id));
    }
}

TEST_F(ComSerialPortTest, RefusedSettingsEndInOneDisconnectWithoutConnect) {
    struct Case {
        const char* what;
        std::uint32_t baudRate;
        std::uint8_t characterSize;
        std::uint8_t stopBits;
        bool device;
    };
    const Case cases[] = {{"character size 4", 9600, 4, 0, true},
                          {"character size 9", 9600, 9, 0, true},
                          {"one and a half stop bits", 9600, 8, 1, true},
                          {"a speed the line does not know", 12345, 8, 0, true},
                          {"no such device", 9600, 8, 0, false}};
    PtyPair pty;
    ASSERT_TRUE(pty.IsOpen());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComSerialPortSessionOption option;
        option.SetBauRate(c.baudRate);
        option.SetCharacterSize(c.characterSize);
        option.SetStopBits(c.stopBits);
        const Id id = Connect(c.device ? pty.Path() : "/nonexistent/tty", &option);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(observer.WaitFor([&](const RecordingObserver& o) { return o.DisconnectsOf(id) == 1; }));
        EXPECT_TRUE(WaitUntilGone(id));
        observer.Read<int>([&](const RecordingObserver& o) {
            EXPECT_TRUE(o.m_connected.empty());
            EXPECT_EQ(o.m_disconnected.back().second, 1010u);
            return 0;
        });
    }

    // Without line settings nothing is tried at all.
    Vesk::ComSessionOption plain;
    for (Vesk::ComSessionOption* option : {static_cast<Vesk::ComSessionOption*>(nullptr), &plain}) {
        Id id = 0;
        EXPECT_EQ(client.Connect("serial://local:" + pty.Path(), &id, option), 104u);
    }
    EXPECT_EQ(client.GetAllSessionCount(), 0u);
    EXPECT_EQ(observer.Read<size_t>([](const RecordingObserver& o) { return o.m_sequence.size(); }), std::size(cases));
}

TEST_F(ComSerialPortTest, DisconnectHandsBackQueuedArraysOnce) {
    PtyPair pty;
    ASSERT_TRUE(pty.IsOpen());
    ComSerialPortSessionOption option;
    option.SetBauRate(115200);
    const Id id = Connect(pty.Path(), &option);
    ASSERT_TRUE(WaitConnected(id));
    Vesk::ComSessionPtr session;
    ASSERT_TRUE(client.GetSession(id, session, false));

    // Nobody reads the master: the first array stalls and the second waits behind it.
    unsigned char* big = observer.NewArray(StallingLength, 'a');
    unsigned char* ten = observer.NewArray(10);
    ASSERT_EQ(client.SendPacket(id, big, StallingLength), 0u);
    ASSERT_EQ(client.SendPacket(id, ten, 10), 0u);
    EXPECT_EQ(client.GetBufferedCount(id), 2u);
    EXPECT_EQ(client.GetBufferedSize(id), StallingLength + 10);

    ASSERT_EQ(client.Disconnect(id), 0u);
    ASSERT_TRUE(observer.WaitFor([&](const RecordingObserver& o) { return o.DisconnectsOf(id) == 1; }));
    EXPECT_TRUE(WaitUntilGone(id));
    EXPECT_EQ(session->Disconnect(), 0u);
    observer.Read<int>([&](const RecordingObserver& o) {
        EXPECT_EQ(o.m_sequence, std::vector<std::string>({"connected", "giveback", "giveback", "disconnected"}));
        EXPECT_EQ(o.m_returned[0].data, big);
        EXPECT_LT(o.m_returned[0].sent, StallingLength);
        EXPECT_EQ(o.m_returned[1].data, ten);
        EXPECT_EQ(o.m_returned[1].sent, 0u);
        EXPECT_TRUE(NothingLeft(o));
        return 0;
    });

    // Closed, the session refuses arrays: the caller keeps them.
    unsigned char* late = observer.NewArray(7);
    EXPECT_EQ(session->SendPacket(late, 7), 1u);
    observer.Reclaim(late);
    EXPECT_EQ(session->GetStatus(), 1010u);
    EXPECT_EQ(observer.Read<size_t>([](const RecordingObserver& o) { return o.m_sequence.size(); }), 4u);
}

TEST_F(ComSerialPortTest, LineHungUpClosesTheSessionAndHandsBackItsArray) {
    PtyPair pty;
    ASSERT_TRUE(pty.IsOpen());
    ComSerialPortSessionOption option;
    option.SetBauRate(9600);
    const Id id = Connect(pty.Path(), &option);
    ASSERT_TRUE(WaitConnected(id));
    unsigned char* big = observer.NewArray(StallingLength);
    ASSERT_EQ(client.SendPacket(id, big, StallingLength), 0u);
    pty.CloseMaster();
    ASSERT_TRUE(observer.WaitFor([&](const RecordingObserver& o) { return o.DisconnectsOf(id) == 1; }));
    EXPECT_TRUE(WaitUntilGone(id));
    observer.Read<int>([&](const RecordingObserver& o) {
        EXPECT_EQ(o.m_disconnected.back().second, 1010u);
        EXPECT_EQ(o.m_returned.size(), 1u);
        EXPECT_TRUE(NothingLeft(o));
        return 0;
    });
}

TEST_F(ComSerialPortTest, LineOpenedAgainInsideItsDisconnectReportStaysOpen) {
    PtyPair pty;
    ASSERT_TRUE(pty.IsOpen());
    ComSerialPortSessionOption option;
    option.SetBauRate(9600);
    const Id id = Connect(pty.Path(), &option);
    ASSERT_TRUE(WaitConnected(id));
    Vesk::ComSessionPtr session;
    ASSERT_TRUE(client.GetSession(id, session, false));
    // The read that the close aborted completes after this report; it must not close the line opened here.
    bool reopened = false;
    observer.onDisconnected = [&](Id, Vesk::Result) {
        if (!reopened) {
            reopened = true;
            EXPECT_EQ(session->Connect("", pty.Path(), &option), 0u);
        }
    };
    ASSERT_EQ(client.Disconnect(id), 0u);
    ASSERT_TRUE(observer.WaitFor([](const RecordingObserver& o) { return o.m_connected.size() == 2; }));
    ASSERT_TRUE(pty.Write(Bytes{'x'}));
    ASSERT_TRUE(observer.WaitFor([&](const RecordingObserver& o) { return o.m_raw.count(id) == 1; }));
    observer.onDisconnected = nullptr;
    EXPECT_TRUE(session->IsConnected());
    EXPECT_EQ(observer.Read<size_t>([&](const RecordingObserver& o) { return o.DisconnectsOf(id); }), 1u);
}

TEST_F(ComSerialPortTest, NothingAcceptsSerialLines) {
    Vesk::ComSerialPortIoService ioService;
    EXPECT_EQ(ioService.GetPrefix(), "serial://");
    EXPECT_EQ(ioService.GetChannel(), ComChannelSerialPort);
    Vesk::ComListenerPtr listener;
    ioService.NewListener(listener);
    EXPECT_EQ(listener->StartListen("/dev/ttyS0"), 0u);
    EXPECT_EQ(listener->GetPort(), "/dev/ttyS0");
    EXPECT_EQ(listener->StopListen(), 0u);
    Vesk::ComSessionPtr session;
    ioService.NewSession(session, nullptr);
    EXPECT_EQ(session->Start(*listener), 127u);
    EXPECT_EQ(session->GetStatus(), 101u);

    // Through the service: the listener starts without a report and makes no session.
    ASSERT_EQ(client.AddListener(ComChannelSerialPort, "/dev/ttyS0"), 0u);
    EXPECT_EQ(client.Start(), 0u);
    EXPECT_EQ(client.GetSessionCount(), 0u);
    EXPECT_TRUE(observer.Read<bool>([](const RecordingObserver& o) { return o.m_startedPorts.empty(); }));

    const ComSerialPortSessionOption fresh;
    EXPECT_EQ(fresh.GetBauRate(), 0u);
    EXPECT_EQ(fresh.GetFlowControl(), 0u);
    EXPECT_EQ(fresh.GetParity(), 0u);
    EXPECT_EQ(fresh.GetStopBits(), 0u);
    EXPECT_EQ(fresh.GetCharacterSize(), 8u);
}

} // namespace
