#pragma once

#include "Bases/Event.h"
#include "Bases/Mutex.h"
#include "Bases/Shm.h"
#include "Platform/ComService/Impl/Shm/ComLocalSession.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace Vesk {

// One side of a shared-memory connection: it creates its own session block, lock and event under its role, writes
// the block's ring and reads the peer's. Threads as ComLocalSession; the reader worker holds the peer's objects and
// mapping, the writer worker the own mapping, the ping worker the listener handles.
class ComShmSession : public ComLocalSession {
public:
    // The limits of the waits for a session lock: the reader's for the peer's, the writer's and Disconnect's for
    // the own one; for the listener lock, the ping's when it marks the peer gone.
    static constexpr uint32_t ReaderLockLimitMs = 1000;
    static constexpr uint32_t WriterLockLimitMs = 1000;
    static constexpr uint32_t PingLockLimitMs = 100;

    ComShmSession(ComShmIoService& ioService, unsigned long long* id);
    // Lets go of what the session still holds: its own objects are removed, the listener's and the peer's released.
    ~ComShmSession() override;

    using ComSession::Connect;
    // Asks the listener named by port. 0 while connecting; 1 when the listener is absent or busy, its lock is not had
    // or the own objects cannot be made.
    Result Connect(const std::string& address, const std::string& port) override;
    // Starts the server side of the listener's request. 0 while connecting; 1 on failure, reported as a close.
    Result Start(ComListener& listener) override;

    bool OpenListener(const std::string& name, Shm& block, Mutex& lock, Event& event);
    bool CreateSession(const std::string& name, const char* role, Shm& block, Mutex& lock, Event& event);
    // Opens the peer's block, lock and event once their owner has made all three (its header is written).
    bool OpenSession(const std::string& name, const char* role, Shm& block, Mutex& lock, Event& event);

protected:
    bool OpenPeer() override;
    bool IsPeerSignalled() override;
    bool LockPeerRing(unsigned char*& block, uint64_t& size) override;
    void UnlockPeerRing() override;
    void ResetPeerEvent() override;
    bool LockOwnRing(unsigned char*& block, uint64_t& size) override;
    void UnlockOwnRing() override;
    void SetOwnEvent() override;
    bool IsPeerGone() override;
    void MarkOwnClosing() override;
    void CloseReaderSide() override;
    void CloseWriterSide() override;
    void ReleaseObjects() override;

private:
    Shm& OwnBlock() { return m_serverSide ? m_serverBlock : m_clientBlock; }
    Mutex& OwnLock() { return m_serverSide ? m_serverLock : m_clientLock; }
    Event& OwnEvent() { return m_serverSide ? m_serverEvent : m_clientEvent; }
    Shm& PeerBlock() { return m_serverSide ? m_clientBlock : m_serverBlock; }
    Mutex& PeerLock() { return m_serverSide ? m_clientLock : m_serverLock; }
    Event& PeerEvent() { return m_serverSide ? m_clientEvent : m_serverEvent; }
    const char* PeerRole() const;
    // Runs use on the mapped listener block under the listener lock (within limitMs); false when not had.
    bool UseListenerBlock(uint32_t limitMs, const std::function<void(unsigned char*)>& use);
    // The peer's process id from the listener block; 0 when not known (or the block cannot be mapped).
    uint32_t ReadPeerPid();
    bool WriteListenerWord(uint64_t offset, uint32_t limitMs, uint32_t value);
    void ReleaseListener();
    void Unmap(unsigned char*& mapping, Shm& block);
    // OpenSession that also tells, on failure, whether the peer's side had been made and is being removed (ended).
    bool OpenSession(const std::string& name, const char* role, Shm& block, Mutex& lock, Event& event, bool& ended);

    Shm m_listenerBlock;
    Event m_listenerEvent;
    Mutex m_listenerLock;
    uint32_t m_serverSide;
    Shm m_serverBlock;
    Event m_serverEvent;
    Mutex m_serverLock;
    Shm m_clientBlock;
    Event m_clientEvent;
    Mutex m_clientLock;
    unsigned char* m_peerMapping;
    uint64_t m_peerSize;
    unsigned char* m_ownMapping;
    uint64_t m_ownSize;
    // The peer's process as last read from the listener block, and whether it was found gone.
    std::atomic<int> m_peerPid;
    std::atomic<bool> m_peerGone;
};

} // namespace Vesk
