#include "Bases/Mutex.h"
#include "Bases/Process.h"
#include "Platform/ComService/Impl/Heap/ComHeapIoService.h"
#include "Platform/ComService/Impl/Shm/ComLocalSession.h"
#include "Platform/ComService/Impl/Shm/ComShmIoService.h"
#include "Platform/ComService/Impl/Shm/ComShmListener.h"
#include "Platform/ComService/Impl/Shm/ComShmObjectHelper.h"
#include "Platform/ComService/Impl/Shm/ComShmRing.h"
#include "Platform/ComService/Impl/Shm/ComShmSession.h"
#include "Platform/ComService/Impl/Shm/ComShmSessionOption.h"

#include "tests/Platform/ComService/LocalTransport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Vesk::ComChannelShm;
using VeskTest::Bytes;
using VeskTest::ListenerWord;
using VeskTest::LocalPair;
using VeskTest::LocalSide;
using VeskTest::RecordingObserver;
typedef unsigned long long Id;

constexpr unsigned int Frames = 40;
// 40 frames of this payload are 1.2 MB, many times round a ring of 51200 or 100000 bytes.
constexpr unsigned int Payload = 30000;
// A peer's process that ends is noticed within about 100 ms plus the close; generous for a loaded machine.
constexpr long NoticeLimitMs = 6000;

std::string BlockName(const std::string& listener, const char* role) {
    std::string name;
    Vesk::ComShmNameHelper::SessionBlock(listener, role, name);
    return name;
}

// The size of a segment, 0 when there is none.
uint64_t SegmentSize(const std::string& name) {
    Vesk::Shm probe;
    if (!probe.Open(name.c_str(), 0))
        return 0;
    const uint64_t size = probe.GetSize();
    probe.Release();
    return size;
}

// Kills the child that holds the peer of the session id of side, and expects side to notice within the limit and
// to remove the session objects of both roles, the dead peer's with its own.
void KillAndExpectNoticed(VeskTest::ChildProcess& child, LocalSide& side, Id id, const std::string& name) {
    kill(child.Pid(), SIGKILL);
    const auto killed = std::chrono::steady_clock::now();
    EXPECT_EQ(child.Wait(), -1);
    ASSERT_TRUE(side.WaitDisconnected(id));
    EXPECT_LT(VeskTest::Elapsed(killed), NoticeLimitMs);
    EXPECT_EQ(SegmentSize(BlockName(name, Vesk::ComShmNameHelper::RoleServer)), 0u);
    EXPECT_EQ(SegmentSize(BlockName(name, Vesk::ComShmNameHelper::RoleClient)), 0u);
}

// Stops the reports of raw bytes of one side at the first chunk until let go, so that bytes stay in the ring.
class ReaderGate {
public:
    explicit ReaderGate(RecordingObserver& observer) : m_observer(observer) {
        observer.onRecvRaw = [this](Id, unsigned long) {
            std::unique_lock<std::mutex> lock(m_lock);
            if (m_held)
                return;
            m_held = true;
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::milliseconds(VeskTest::LongWaitMs), [this] { return m_open; });
        };
    }
    ~ReaderGate() {
        Open();
        m_observer.onRecvRaw = nullptr;
    }
    bool WaitHeld() {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(VeskTest::LongWaitMs), [this] { return m_held; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = true;
        m_changed.notify_all();
    }

private:
    RecordingObserver& m_observer;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_open = false;
};

// A listener's objects made by hand, taking requests with nobody to accept them; removed at the end.
class IdleListener {
public:
    explicit IdleListener(const std::string& name) {
        std::string blockName;
        std::string eventName;
        Vesk::ComShmNameHelper::ListenerBlock(name, blockName);
        Vesk::ComShmNameHelper::ListenerLock(name, m_lockName);
        Vesk::ComShmNameHelper::ListenerEvent(name, eventName);
        if (!Vesk::ComShmObjectHelper::Create(blockName, m_lockName, eventName, Vesk::ComShmListener::BlockSize,
                                              m_block, m_lock, m_event))
            return;
        m_mapped = static_cast<unsigned char*>(m_block.Map());
        if (m_mapped) {
            const uint32_t accepting = 1;
            std::memcpy(m_mapped + Vesk::ComShmListener::AcceptingOffset, &accepting, sizeof accepting);
        }
    }
    ~IdleListener() {
        if (m_mapped)
            m_block.Unmap(m_mapped);
        Vesk::ComShmObjectHelper::Close(m_block, m_lock, m_event);
    }
    IdleListener(const IdleListener&) = delete;
    IdleListener& operator=(const IdleListener&) = delete;

    bool IsUp() const { return m_mapped != nullptr; }
    unsigned char* Mapped() const { return m_mapped; }
    const std::string& LockName() const { return m_lockName; }

private:
    std::string m_lockName;
    Vesk::Shm m_block;
    Vesk::Mutex m_lock;
    Vesk::Event m_event;
    unsigned char* m_mapped = nullptr;
};

using ComShmTest = VeskTest::LocalTransportTest;

TEST_F(ComShmTest, TwoProcessesExchangeMessagesAcrossTheWrap) {
    const std::string name = NewName();
    VeskTest::Pipe go;
    // The child is the client: it sends numbered frames, checks the ones that come back and closes.
    VeskTest::ChildProcess child([&] {
        if (go.Receive() != 'g')
            return 1;
        LocalSide client(ComChannelShm, true);
        Vesk::ComShmSessionOption option;
        option.SetSessionBlockSize(100000);
        const Id id = client.Connect(name, &option);
        if (!id)
            return 2;
        for (unsigned int seq = 0; seq < Frames; ++seq) {
            const std::unique_ptr<Vesk::ComMsgStream> frame(VeskTest::NewNumberedFrame(seq, Payload));
            if (client.service.SendPacket(id, *frame) != 0)
                return 3;
        }
        if (!client.observer.WaitFor([](const RecordingObserver& o) { return o.m_messages.size() == Frames; }))
            return 4;
        const bool right = client.observer.Read<bool>([](const RecordingObserver& o) {
            for (unsigned int seq = 0; seq < Frames; ++seq)
                if (!VeskTest::IsNumberedFrame(o.m_messages[seq].get(), 1000 + seq, Payload))
                    return false;
            return true;
        });
        if (!right)
            return 5;
        if (!client.observer.WaitFor([](const RecordingObserver& o) { return o.m_returned.size() == Frames; }))
            return 6;
        if (client.service.Disconnect(id) != 0 || !client.WaitDisconnected(id))
            return 7;
        return 0;
    });
    ASSERT_TRUE(child.Started());

    LocalSide server(ComChannelShm, true);
    ASSERT_TRUE(server.Listen(name));
    ASSERT_TRUE(go.Send('g'));
    const Id accepted = server.WaitAccepted();
    ASSERT_NE(accepted, 0u);

    // Each side's block has its creator's size: the client asked for 100000 bytes, the server took the least.
    EXPECT_EQ(SegmentSize(BlockName(name, Vesk::ComShmNameHelper::RoleClient)), 100000u);
    EXPECT_EQ(SegmentSize(BlockName(name, Vesk::ComShmNameHelper::RoleServer)), 51200u);

    // A second client is refused while the session lives, and the listener block keeps the first one's request.
    {
        LocalSide other(ComChannelShm, false);
        Id second = 0;
        EXPECT_EQ(other.service.Connect("shm://127.0.0.1:" + name, &second, nullptr), 1u);
        EXPECT_EQ(other.service.GetAllSessionCount(), 0u);
        EXPECT_EQ(ListenerWord(name, Vesk::ComShmListener::RequestOffset), 1u);
        EXPECT_EQ(ListenerWord(name, Vesk::ComShmListener::ClientPidOffset), static_cast<uint32_t>(child.Pid()));
        // The accept thread's pass after the accept finds the session blocks and closes the listener.
        EXPECT_TRUE(
            VeskTest::WaitUntil([&] { return ListenerWord(name, Vesk::ComShmListener::AcceptingOffset) == 0; }));
    }

    ASSERT_TRUE(server.observer.WaitFor([](const RecordingObserver& o) { return o.m_messages.size() == Frames; }));
    server.observer.Read<int>([&](const RecordingObserver& o) {
        for (unsigned int seq = 0; seq < Frames; ++seq) {
            EXPECT_TRUE(VeskTest::IsNumberedFrame(o.m_messages[seq].get(), seq, Payload)) << seq;
            EXPECT_EQ(o.m_messages[seq]->GetSessionId(), accepted);
        }
        EXPECT_EQ(o.m_preUnmarshal, static_cast<int>(Frames));
        EXPECT_TRUE(o.m_raw.empty());
        return 0;
    });
    std::string address;
    std::string port;
    EXPECT_EQ(server.service.GetPeerAddress(accepted, address, port), 0u);
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(port, name);

    for (unsigned int seq = 0; seq < Frames; ++seq) {
        const std::unique_ptr<Vesk::ComMsgStream> frame(VeskTest::NewNumberedFrame(1000 + seq, Payload));
        ASSERT_EQ(server.service.SendPacket(accepted, *frame), 0u);
    }
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_TRUE(server.WaitDisconnected(accepted));
    server.observer.Read<int>([](const RecordingObserver& o) {
        EXPECT_EQ(o.m_returned.size(), Frames);
        for (const RecordingObserver::Returned& entry : o.m_returned)
            EXPECT_TRUE(entry.wasSent);
        return 0;
    });
    // Both sides removed their session objects; the listener's stay until it stops.
    EXPECT_EQ(VeskTest::LeftObjects(name).size(), 3u);
}

TEST_F(ComShmTest, KilledClientIsNoticedAndItsNamesBecomeFree) {
    const std::string name = NewName();
    VeskTest::Pipe go;
    VeskTest::Pipe ready;
    VeskTest::ChildProcess child([&] {
        if (go.Receive() != 'g')
            return 1;
        LocalSide client(ComChannelShm, false);
        if (!client.Connect(name))
            return 2;
        ready.Send('c');
        for (;;)
            pause();
    });
    ASSERT_TRUE(child.Started());
    LocalSide server(ComChannelShm, false);
    ASSERT_TRUE(server.Listen(name));
    ASSERT_TRUE(go.Send('g'));
    ASSERT_EQ(ready.Receive(), 'c');
    const Id accepted = server.WaitAccepted();
    ASSERT_NE(accepted, 0u);

    ASSERT_NO_FATAL_FAILURE(KillAndExpectNoticed(child, server, accepted, name));
    EXPECT_EQ(VeskTest::SemaphoreFiles(name).size(), 2u); // the listener's lock and event

    // The listener accepts the next client.
    LocalSide next(ComChannelShm, false);
    const Id id = next.Connect(name);
    EXPECT_NE(id, 0u);
    EXPECT_NE(server.WaitAccepted(2), 0u);
}

TEST_F(ComShmTest, ListenerThatDiedHoldingItsLockDoesNotHangANewOne) {
    const std::string name = NewName();
    VeskTest::Pipe ready;
    VeskTest::ChildProcess child([&] {
        LocalSide server(ComChannelShm, false);
        if (!server.Listen(name))
            return 1;
        ready.Send('l');
        if (!server.WaitAccepted())
            return 2;
        // Dies holding the listener lock, as a crash in the middle of an accept would leave it.
        std::string lockName;
        Vesk::ComShmNameHelper::ListenerLock(name, lockName);
        Vesk::Mutex lock;
        if (!lock.Open(lockName.c_str()) || !lock.Lock(Vesk::ComShmListener::LockLimitMs))
            return 3;
        ready.Send('h');
        for (;;)
            pause();
    });
    ASSERT_TRUE(child.Started());
    ASSERT_EQ(ready.Receive(), 'l');
    LocalSide client(ComChannelShm, false);
    const Id id = client.Connect(name);
    ASSERT_NE(id, 0u);
    ASSERT_EQ(ready.Receive(), 'h');

    ASSERT_NO_FATAL_FAILURE(KillAndExpectNoticed(child, client, id, name));
    // The dead listener's objects stay behind.
    EXPECT_EQ(VeskTest::LeftObjects(name).size(), 3u);

    // A new listener takes the name over at once, with a lock nobody holds, and serves.
    LocalSide server(ComChannelShm, false);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(server.Listen(name));
    EXPECT_LT(VeskTest::Elapsed(start), NoticeLimitMs);
    LocalSide next(ComChannelShm, false);
    EXPECT_NE(next.Connect(name), 0u);
    EXPECT_NE(server.WaitAccepted(), 0u);
}

TEST_F(ComShmTest, PeerThatDiesHoldingTheListenerLockIsNoticed) {
    // The child plays the server of a listener that nobody else serves.
    const std::string name = NewName();
    const IdleListener listener(name);
    ASSERT_TRUE(listener.IsUp());

    VeskTest::Pipe go;
    VeskTest::Pipe ready;
    // It takes the listener lock for good, writes its id and only then makes its side, so the client meets a lock
    // that is never free again from the moment it can connect.
    VeskTest::ChildProcess child([&] {
        if (go.Receive() != 'g')
            return 1;
        Vesk::Mutex held;
        if (!held.Open(listener.LockName().c_str()) || !held.Lock(Vesk::ComShmListener::LockLimitMs))
            return 2;
        const auto pid = static_cast<uint32_t>(getpid());
        std::memcpy(listener.Mapped() + Vesk::ComShmListener::ServerPidOffset, &pid, sizeof pid);
        Vesk::Shm side;
        Vesk::Mutex sideLock;
        Vesk::Event sideEvent;
        std::string sideBlock;
        std::string sideLockName;
        std::string sideEventName;
        Vesk::ComShmNameHelper::SessionBlock(name, Vesk::ComShmNameHelper::RoleServer, sideBlock);
        Vesk::ComShmNameHelper::SessionLock(name, Vesk::ComShmNameHelper::RoleServer, sideLockName);
        Vesk::ComShmNameHelper::SessionEvent(name, Vesk::ComShmNameHelper::RoleServer, sideEventName);
        if (!Vesk::ComShmObjectHelper::Create(sideBlock, sideLockName, sideEventName, Vesk::ComShmRing::MinBlockSize,
                                              side, sideLock, sideEvent))
            return 3;
        auto* ring = static_cast<unsigned char*>(side.Map());
        if (!ring)
            return 4;
        Vesk::ComShmRing(ring, side.GetSize()).Init();
        side.Unmap(ring);
        ready.Send('h');
        for (;;)
            pause();
    });
    ASSERT_TRUE(child.Started());

    LocalSide client(ComChannelShm, false);
    Id id = 0;
    ASSERT_EQ(client.service.Connect("shm://127.0.0.1:" + name, &id, nullptr), 0u);
    ASSERT_TRUE(go.Send('g'));
    ASSERT_EQ(ready.Receive(), 'h');
    ASSERT_TRUE(client.observer.WaitFor([&](const RecordingObserver& o) {
        return std::find(o.m_connected.begin(), o.m_connected.end(), id) != o.m_connected.end();
    }));

    ASSERT_NO_FATAL_FAILURE(KillAndExpectNoticed(child, client, id, name));
}

// A header word of one side's block written out of range while the session runs.
struct HeaderFault {
    const char* name;
    // The block written: the client's is read by the server, the server's own is checked by its writer.
    bool clientBlock;
    uint64_t offset;
    uint64_t value;
    bool word32;
};

TEST_F(ComShmTest, HeaderOutOfRangeEndsTheSessionAndTheListenerServesOn) {
    const HeaderFault faults[] = {
        {"DataStart", true, 0, 0, false},
        {"BlockSize", true, 8, 1ULL << 30, false},
        {"State", true, 16, 7, true},
        {"QueuedPastCapacity", true, 24, 1ULL << 40, false},
        {"WriteOffsetPastEnd", true, 32, 51200 + 8, false},
        {"ReadOffsetPastEnd", true, 40, 51200 + 8, false},
        {"OwnQueuedPastCapacity", false, 24, 51200, false},
        {"OwnReadOffsetInHeader", false, 40, 8, false},
    };
    const std::string name = NewName();
    LocalSide server(ComChannelShm, false);
    ASSERT_TRUE(server.Listen(name));
    size_t round = 0;
    for (const HeaderFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        LocalSide client(ComChannelShm, false);
        const Id id = client.Connect(name);
        ASSERT_NE(id, 0u);
        const Id accepted = server.WaitAccepted(++round);
        ASSERT_NE(accepted, 0u);

        const char* role = fault.clientBlock ? Vesk::ComShmNameHelper::RoleClient : Vesk::ComShmNameHelper::RoleServer;
        Vesk::Shm block;
        ASSERT_TRUE(block.Open(BlockName(name, role).c_str(), 0));
        auto* mapped = static_cast<unsigned char*>(block.Map());
        ASSERT_NE(mapped, nullptr);
        if (fault.word32) {
            const auto value = static_cast<uint32_t>(fault.value);
            std::memcpy(mapped + fault.offset, &value, sizeof value);
        } else {
            std::memcpy(mapped + fault.offset, &fault.value, sizeof fault.value);
        }
        block.Unmap(mapped);
        block.Release();
        if (fault.clientBlock) {
            // The server's reader looks once the client's event is set.
            std::string eventName;
            Vesk::ComShmNameHelper::SessionEvent(name, role, eventName);
            Vesk::Event event;
            ASSERT_TRUE(event.Open(eventName.c_str()));
            event.Set();
            event.Release();
        } else {
            // The server's writer looks at its own header when it has something to write.
            unsigned char* data = server.observer.NewArray(100);
            ASSERT_EQ(server.service.SendPacket(accepted, data, 100), 0u);
        }

        ASSERT_TRUE(server.WaitDisconnected(accepted));
        ASSERT_TRUE(client.WaitDisconnected(id));
        EXPECT_TRUE(server.observer.WaitFor([](const RecordingObserver& o) { return LocalSide::NothingLeft(o); }));
        EXPECT_TRUE(client.RawOf(id).empty());
        EXPECT_TRUE(server.RawOf(accepted).empty());
    }
}

TEST_F(ComShmTest, BytesStillInTheRingAtTheCloseAreDelivered) {
    const std::string name = NewName();
    LocalPair pair(ComChannelShm, name);
    ASSERT_TRUE(pair.IsUp());
    LocalSide& server = pair.server;
    LocalSide& client = pair.client;
    const Id id = pair.id;
    const Id accepted = pair.accepted;
    Vesk::ComSessionPtr session;
    ASSERT_TRUE(client.service.GetSession(id, session, false));

    ReaderGate gate(server.observer);
    // Four arrays that fit the ring together: they are all in it when the client closes.
    Bytes expected;
    for (unsigned char fill = 1; fill <= 4; ++fill) {
        unsigned char* data = client.observer.NewArray(10000, fill);
        expected.insert(expected.end(), data, data + 10000);
        ASSERT_EQ(client.service.SendPacket(id, data, 10000), 0u);
    }
    ASSERT_TRUE(client.observer.WaitFor([](const RecordingObserver& o) { return o.m_returned.size() == 4; }));
    ASSERT_TRUE(gate.WaitHeld());
    ASSERT_EQ(client.service.Disconnect(id), 0u);
    ASSERT_EQ(client.service.Disconnect(id), 0u);
    ASSERT_TRUE(client.WaitDisconnected(id));
    gate.Open();
    ASSERT_TRUE(server.WaitDisconnected(accepted));
    EXPECT_EQ(server.RawOf(accepted), expected);

    // An array handed to the closed session comes back, once.
    unsigned char* late = client.observer.NewArray(7);
    EXPECT_EQ(session->SendPacket(late, 7), 0u);
    EXPECT_TRUE(client.observer.WaitFor([](const RecordingObserver& o) { return o.m_returned.size() == 5; }));
    client.observer.Read<int>([&](const RecordingObserver& o) {
        EXPECT_EQ(o.m_returned.back().data, late);
        EXPECT_FALSE(o.m_returned.back().wasSent);
        EXPECT_TRUE(LocalSide::NothingLeft(o));
        EXPECT_EQ(o.DisconnectsOf(id), 1u);
        return 0;
    });
    std::string address;
    std::string port;
    EXPECT_EQ(session->GetPeerAddress(address, port), 1003u);
    EXPECT_EQ(session->Disconnect(), 0u);
    EXPECT_EQ(session->GetStatus(), 1010u);
}

TEST_F(ComShmTest, EveryQueuedArrayComesBackOnceAtTheClose) {
    const std::string name = NewName();
    LocalPair pair(ComChannelShm, name);
    ASSERT_TRUE(pair.IsUp());
    LocalSide& server = pair.server;
    LocalSide& client = pair.client;
    const Id id = pair.id;
    const Id accepted = pair.accepted;

    // The server takes one chunk and stops: the ring fills and most arrays wait.
    ReaderGate gate(server.observer);
    constexpr unsigned long Length = 30000;
    std::vector<Bytes> sent;
    std::vector<const unsigned char*> order;
    for (unsigned char fill = 0; fill < 10; ++fill) {
        unsigned char* data = client.observer.NewArray(Length, static_cast<unsigned char>(fill * 17));
        sent.emplace_back(data, data + Length);
        order.push_back(data);
        ASSERT_EQ(client.service.SendPacket(id, data, Length), 0u);
    }
    ASSERT_TRUE(gate.WaitHeld());
    ASSERT_TRUE(client.observer.WaitFor([](const RecordingObserver& o) { return !o.m_returned.empty(); }));
    ASSERT_EQ(client.service.Disconnect(id), 0u);
    ASSERT_TRUE(client.WaitDisconnected(id));

    // Each array came back once, in order: those in the ring as sent, the rest handed back before the close.
    Bytes delivered;
    client.observer.Read<int>([&](const RecordingObserver& o) {
        EXPECT_EQ(o.m_returned.size(), order.size());
        EXPECT_TRUE(LocalSide::NothingLeft(o));
        EXPECT_EQ(o.m_sequence.back(), "disconnected");
        bool handingBack = false;
        for (size_t i = 0; i < o.m_returned.size() && i < order.size(); ++i) {
            const RecordingObserver::Returned& entry = o.m_returned[i];
            EXPECT_EQ(entry.data, order[i]);
            handingBack = handingBack || !entry.wasSent;
            EXPECT_EQ(entry.wasSent, !handingBack) << i;
            // What went into the ring, whole or not, is what the server must get.
            delivered.insert(delivered.end(), sent[i].begin(), sent[i].begin() + entry.sent);
        }
        EXPECT_TRUE(handingBack);
        return 0;
    });
    gate.Open();
    ASSERT_TRUE(server.WaitDisconnected(accepted));
    EXPECT_EQ(server.RawOf(accepted), delivered);
}

TEST_F(ComShmTest, SessionBlockSizesFollowTheOption) {
    const std::string name = NewName();
    LocalSide server(ComChannelShm, false);
    ASSERT_TRUE(server.Listen(name));
    const struct {
        unsigned long long asked;
        uint64_t size;
    } cases[] = {{0, 51200}, {4096, 51200}, {51200, 51200}, {100000, 100000}};
    size_t round = 0;
    for (const auto& c : cases) {
        LocalSide client(ComChannelShm, false);
        Vesk::ComShmSessionOption option;
        EXPECT_EQ(option.GetSessionBlockSize(), 0u);
        option.SetSessionBlockSize(c.asked);
        const Id id = client.Connect(name, &option);
        ASSERT_NE(id, 0u);
        ASSERT_NE(server.WaitAccepted(++round), 0u);
        EXPECT_EQ(SegmentSize(BlockName(name, Vesk::ComShmNameHelper::RoleClient)), c.size) << c.asked;
        EXPECT_EQ(SegmentSize(BlockName(name, Vesk::ComShmNameHelper::RoleServer)), 51200u);
        ASSERT_EQ(client.service.Disconnect(id), 0u);
        ASSERT_TRUE(client.WaitDisconnected(id));
    }
}

TEST_F(ComShmTest, ObjectsAreTheOwnersOnly) {
    const std::string name = NewName();
    LocalSide server(ComChannelShm, false);
    ASSERT_TRUE(server.Listen(name));
    LocalSide client(ComChannelShm, false);
    ASSERT_NE(client.Connect(name), 0u);
    ASSERT_NE(server.WaitAccepted(), 0u);
    const std::vector<std::string> segments = VeskTest::SegmentNames(name);
    for (const std::string& segment : segments) {
        const int id = shmget(VeskTest::SegmentKey(segment), 0, 0);
        ASSERT_GE(id, 0) << segment;
        shmid_ds status{};
        ASSERT_EQ(shmctl(id, IPC_STAT, &status), 0);
        EXPECT_EQ(status.shm_perm.mode & 0777, 0600u) << segment;
    }
    const std::vector<std::string> files = VeskTest::SemaphoreFiles(name);
    EXPECT_EQ(files.size(), 6u);
    for (const std::string& file : files) {
        struct stat status {};
        ASSERT_EQ(stat(("/dev/shm/" + file).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u) << file;
    }
}

// A set's owner removes its lock and event before its block. One that opens the set in between (a peer's reader
// start, a client's or server's open of the listener) must fail and make nothing: it only releases what it opened,
// so a lock or event it made again would be left behind once both sides are done.
TEST_F(ComShmTest, ObjectsTheirOwnerIsRemovingAreNotMadeAgain) {
    typedef std::function<bool(const std::string&, Vesk::Shm&, Vesk::Mutex&, Vesk::Event&)> Step;
    Vesk::ComShmIoService ioService;
    Vesk::ComSessionPtr owner;
    Vesk::ComSessionPtr opener;
    ioService.NewSession(owner, nullptr);
    ioService.NewSession(opener, nullptr);
    auto* ownerSession = dynamic_cast<Vesk::ComShmSession*>(owner.get());
    auto* openerSession = dynamic_cast<Vesk::ComShmSession*>(opener.get());
    ASSERT_TRUE(ownerSession && openerSession);
    const char* const role = Vesk::ComShmNameHelper::RoleClient;
    const struct {
        const char* set;
        Step make;
        Step open;
    } cases[] = {
        {"session",
         [&](const std::string& name, Vesk::Shm& block, Vesk::Mutex& lock, Vesk::Event& event) {
             return ownerSession->CreateSession(name, role, block, lock, event);
         },
         [&](const std::string& name, Vesk::Shm& block, Vesk::Mutex& lock, Vesk::Event& event) {
             return openerSession->OpenSession(name, role, block, lock, event);
         }},
        {"listener",
         [](const std::string& name, Vesk::Shm& block, Vesk::Mutex& lock, Vesk::Event& event) {
             std::string blockName;
             std::string lockName;
             std::string eventName;
             Vesk::ComShmNameHelper::ListenerBlock(name, blockName);
             Vesk::ComShmNameHelper::ListenerLock(name, lockName);
             Vesk::ComShmNameHelper::ListenerEvent(name, eventName);
             return Vesk::ComShmObjectHelper::Create(blockName, lockName, eventName, Vesk::ComShmListener::BlockSize,
                                                     block, lock, event);
         },
         &Vesk::ComShmListener::OpenObjects},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        const std::string name = NewName();
        Vesk::Shm block;
        Vesk::Mutex lock;
        Vesk::Event event;
        ASSERT_TRUE(c.make(name, block, lock, event));
        Vesk::Shm peerBlock;
        Vesk::Mutex peerLock;
        Vesk::Event peerEvent;
        ASSERT_TRUE(c.open(name, peerBlock, peerLock, peerEvent));
        Vesk::ComShmObjectHelper::Release(peerBlock, peerLock, peerEvent);

        // The owner's close, held after its first two steps.
        lock.Close();
        event.Close();
        EXPECT_FALSE(c.open(name, peerBlock, peerLock, peerEvent));
        EXPECT_FALSE(peerBlock.IsOpened() || peerLock.IsOpened() || peerEvent.IsOpened());
        block.Close();
        Vesk::ComShmObjectHelper::Release(peerBlock, peerLock, peerEvent);
        EXPECT_TRUE(VeskTest::LeftObjects(name).empty());
    }
}

TEST_F(ComShmTest, ClientWhosePeerNeverComesGivesUp) {
    const std::string name = NewName();
    const IdleListener listener(name);
    ASSERT_TRUE(listener.IsUp());

    LocalSide client(ComChannelShm, false);
    Id id = 0;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(client.service.Connect("shm://127.0.0.1:" + name, &id, nullptr), 0u);
    EXPECT_EQ(client.service.GetConnectingSessionCount(ComChannelShm), 1u);
    EXPECT_EQ(ListenerWord(name, Vesk::ComShmListener::RequestOffset), 1u);
    ASSERT_TRUE(client.WaitDisconnected(id));
    EXPECT_GE(VeskTest::Elapsed(start), static_cast<long>(Vesk::ComLocalSession::ConnectLimitMs) - 50);
    client.observer.Read<int>([](const RecordingObserver& o) {
        EXPECT_TRUE(o.m_connected.empty());
        EXPECT_EQ(o.m_disconnected.front().second, 1010u);
        return 0;
    });
    EXPECT_TRUE(VeskTest::WaitUntil([&] { return client.service.GetAllSessionCount() == 0; }));
    EXPECT_EQ(SegmentSize(BlockName(name, Vesk::ComShmNameHelper::RoleClient)), 0u);
}

// A client that closed between the server's start and the server's reader start is not waited for.
TEST_F(ComShmTest, ServerWhoseClientEndedBeforeItSawItGivesUpAtOnce) {
    const std::string name = NewName();
    Vesk::ComShmIoService ioService;
    Vesk::ComListenerPtr listener;
    ioService.NewListener(listener);
    ASSERT_EQ(listener->StartListen(name), 0u);
    Vesk::ComSessionPtr client;
    ioService.NewSession(client, nullptr);
    auto* clientSession = dynamic_cast<Vesk::ComShmSession*>(client.get());
    ASSERT_TRUE(clientSession);
    Vesk::Shm block;
    Vesk::Mutex lock;
    Vesk::Event event;
    ASSERT_TRUE(clientSession->CreateSession(name, Vesk::ComShmNameHelper::RoleClient, block, lock, event));
    // The client's close, held after its first two steps.
    lock.Close();
    event.Close();

    Vesk::ComSessionPtr server;
    ioService.NewSession(server, nullptr);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(server->Start(*listener), 0u);
    ASSERT_TRUE(VeskTest::WaitUntil([&] { return server->GetStatus() == Vesk::ComStatusDisconnected; }));
    EXPECT_LT(VeskTest::Elapsed(start), static_cast<long>(Vesk::ComLocalSession::ConnectLimitMs));
    EXPECT_EQ(SegmentSize(BlockName(name, Vesk::ComShmNameHelper::RoleServer)), 0u);
    block.Close();
    EXPECT_EQ(listener->StopListen(), 0u);
}

TEST_F(ComShmTest, ListenerListensUnderOneNameAtATime) {
    const std::string name = NewName();
    const std::string other = NewName();
    Vesk::ComShmIoService ioService;
    Vesk::ComListenerPtr listener;
    ioService.NewListener(listener);
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->StartListen(name), 0u);
    EXPECT_EQ(listener->StartListen(name), 0u);
    EXPECT_EQ(listener->StartListen(other), 1007u);
    EXPECT_EQ(listener->GetPort(), name);

    // The name is taken, for another shared-memory listener and for an in-process one, and trying it takes nothing
    // from the listener that holds it.
    Vesk::ComListenerPtr second;
    ioService.NewListener(second);
    EXPECT_EQ(second->StartListen(name), 1u);
    Vesk::ComHeapIoService heapService;
    Vesk::ComListenerPtr heapListener;
    heapService.NewListener(heapListener);
    EXPECT_EQ(heapListener->StartListen(name), 1u);
    EXPECT_EQ(second->StopListen(), 0u);
    {
        LocalSide client(ComChannelShm, false);
        const Id id = client.Connect(name);
        ASSERT_NE(id, 0u);
        ASSERT_EQ(client.service.Disconnect(id), 0u);
        ASSERT_TRUE(client.WaitDisconnected(id));
    }

    // A name longer than an object name can hold is refused.
    Vesk::ComListenerPtr third;
    ioService.NewListener(third);
    EXPECT_EQ(third->StartListen(std::string(300, 'n')), 1u);

    // Stopped, its objects are gone and a client finds nobody; started again, it serves again.
    EXPECT_TRUE(VeskTest::WaitUntil([&] { return VeskTest::LeftObjects(name).size() == 3; }));
    EXPECT_EQ(listener->StopListen(), 0u);
    EXPECT_TRUE(VeskTest::LeftObjects(name).empty());
    {
        LocalSide client(ComChannelShm, false);
        Id id = 0;
        EXPECT_EQ(client.service.Connect("shm://127.0.0.1:" + name, &id, nullptr), 1u);
    }
    EXPECT_EQ(listener->StartListen(other), 0u);
    LocalSide client(ComChannelShm, false);
    EXPECT_NE(client.Connect(other), 0u);
}

TEST_F(ComShmTest, StopWithoutStartIsReported) {
    const std::string name = NewName();
    LocalSide server(ComChannelShm, false);
    ASSERT_EQ(server.service.AddListener(ComChannelShm, name), 0u);
    EXPECT_EQ(server.service.RemoveListener(ComChannelShm, name), 0u);
    EXPECT_EQ(
        server.observer.Read<std::vector<std::string>>([](const RecordingObserver& o) { return o.m_stoppedPorts; }),
        std::vector<std::string>{""});
}

TEST(ComShmIoService, RunsFromStartUntilStop) {
    Vesk::ComShmIoService ioService;
    EXPECT_EQ(ioService.GetPrefix(), "shm://");
    EXPECT_EQ(ioService.GetChannel(), ComChannelShm);
    EXPECT_FALSE(ioService.IsStarted());
    EXPECT_EQ(ioService.Start(), 0u);
    EXPECT_TRUE(ioService.IsStarted());
    EXPECT_EQ(ioService.Start(), 0u);
    std::atomic<int> ran{0};
    ioService.PostReader([&] { ++ran; });
    ioService.PostWriter([&] { ++ran; });
    ioService.PostPing([&] { ++ran; });
    EXPECT_TRUE(VeskTest::WaitUntil([&] { return ran == 3; }));
    ioService.Stop();
    EXPECT_FALSE(ioService.IsStarted());

    // Tasks still queued when it stops never run.
    ioService.PostReader([&] { ++ran; });
    ioService.Stop();
    EXPECT_EQ(ioService.Start(), 0u);
    ioService.PostWriter([&] { ran += 10; });
    EXPECT_TRUE(VeskTest::WaitUntil([&] { return ran == 13; }));
    EXPECT_EQ(ran, 13);

    Vesk::ComHeapIoService heapService;
    EXPECT_EQ(heapService.GetPrefix(), "heap://");
    EXPECT_EQ(heapService.GetChannel(), Vesk::ComChannelHeap);
}

} // namespace
