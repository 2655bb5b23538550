#include "Platform/ComService/Impl/Shm/ComShmSession.h"

#include "Bases/Process.h"
#include "Platform/ComService/Impl/ComListener.h"
#include "Platform/ComService/Impl/Shm/ComShmIoService.h"
#include "Platform/ComService/Impl/Shm/ComShmListener.h"
#include "Platform/ComService/Impl/Shm/ComShmNameHelper.h"
#include "Platform/ComService/Impl/Shm/ComShmObjectHelper.h"
#include "Platform/ComService/Impl/Shm/ComShmRing.h"
#include "Platform/ComService/Impl/Shm/ComShmSessionOption.h"
#include "Platform/ComService/Impl/Shm/ComShmWordHelper.h"

namespace Vesk {

namespace {

// Whether a named event has been set and not yet reset, without taking it.
bool IsSet(Event& event) {
    int count = 0;
    return event.GetHandle().GetSemaphore().GetSemCounts(count) && count > 0;
}

} // namespace

ComShmSession::ComShmSession(ComShmIoService& ioService, unsigned long long* id)
    : ComLocalSession(ioService, id), m_serverSide(0), m_peerMapping(nullptr), m_peerSize(0), m_ownMapping(nullptr),
      m_ownSize(0), m_peerPid(0), m_peerGone(false) {}

ComShmSession::~ComShmSession() {
    Unmap(m_peerMapping, PeerBlock());
    Unmap(m_ownMapping, OwnBlock());
    // Objects still held when the workers were stopped before the close completed.
    ReleaseObjects();
}

void ComShmSession::Unmap(unsigned char*& mapping, Shm& block) {
    if (mapping)
        block.Unmap(mapping);
    mapping = nullptr;
}

const char* ComShmSession::PeerRole() const {
    return m_serverSide ? ComShmNameHelper::RoleClient : ComShmNameHelper::RoleServer;
}

bool ComShmSession::OpenListener(const std::string& name, Shm& block, Mutex& lock, Event& event) {
    return ComShmListener::OpenObjects(name, block, lock, event);
}

bool ComShmSession::CreateSession(const std::string& name, const char* role, Shm& block, Mutex& lock, Event& event) {
    const auto* option = dynamic_cast<const ComShmSessionOption*>(GetOption());
    const uint64_t size = ComShmRing::BlockSizeFor(option ? option->GetSessionBlockSize() : 0);
    SizeRecvBuffer();
    std::string blockName;
    std::string lockName;
    std::string eventName;
    if (!ComShmNameHelper::SessionBlock(name, role, blockName) ||
        !ComShmNameHelper::SessionLock(name, role, lockName) || !ComShmNameHelper::SessionEvent(name, role, eventName))
        return false;
    if (!ComShmObjectHelper::Create(blockName, lockName, eventName, size, block, lock, event))
        return false;
    auto* mapping = static_cast<unsigned char*>(block.Map());
    if (!mapping) {
        ComShmObjectHelper::Close(block, lock, event);
        return false;
    }
    ComShmRing(mapping, block.GetSize()).Init();
    block.Unmap(mapping);
    return true;
}

bool ComShmSession::OpenSession(const std::string& name, const char* role, Shm& block, Mutex& lock, Event& event) {
    bool ended = false;
    return OpenSession(name, role, block, lock, event, ended);
}

bool ComShmSession::OpenSession(const std::string& name, const char* role, Shm& block, Mutex& lock, Event& event,
                                bool& ended) {
    ended = false;
    std::string blockName;
    std::string lockName;
    std::string eventName;
    if (!ComShmNameHelper::SessionBlock(name, role, blockName) ||
        !ComShmNameHelper::SessionLock(name, role, lockName) || !ComShmNameHelper::SessionEvent(name, role, eventName))
        return false;
    if (!ComShmObjectHelper::OpenBlock(blockName, ComShmRing::HeaderSize + 1, block))
        return false;
    auto* mapping = static_cast<unsigned char*>(block.Map());
    const uint64_t size = block.GetSize();
    // Until its owner wrote the header, the owner may still be making the lock and the event; after it, they are
    // missing only once the owner is removing them.
    const bool initialised = mapping && ComShmRing(mapping, size).IsInitialised();
    if (!initialised || !ComShmObjectHelper::OpenLockAndEvent(lockName, eventName, lock, event)) {
        ended = initialised;
        if (mapping)
            block.Unmap(mapping);
        block.Release();
        return false;
    }
    m_peerMapping = mapping;
    m_peerSize = size;
    return true;
}

bool ComShmSession::UseListenerBlock(uint32_t limitMs, const std::function<void(unsigned char*)>& use) {
    auto* block = static_cast<unsigned char*>(m_listenerBlock.Map());
    if (!block)
        return false;
    const bool had = m_listenerLock.Lock(limitMs);
    if (had) {
        use(block);
        m_listenerLock.Unlock();
    }
    m_listenerBlock.Unmap(block);
    return had;
}

uint32_t ComShmSession::ReadPeerPid() {
    auto* block = static_cast<unsigned char*>(m_listenerBlock.Map());
    if (!block)
        return 0;
    // Without the listener lock: the word is read whole, and a process that died holding the lock must neither hide
    // the id nor, killed while it reads, leave the listener wedged.
    const uint32_t pid = ComShmWordHelper::Load32(block, m_serverSide ? ComShmListener::ClientPidOffset
                                                                      : ComShmListener::ServerPidOffset);
    m_listenerBlock.Unmap(block);
    return pid;
}

bool ComShmSession::WriteListenerWord(uint64_t offset, uint32_t limitMs, uint32_t value) {
    return UseListenerBlock(limitMs, [&](unsigned char* block) { ComShmWordHelper::Store32(block, offset, value); });
}

void ComShmSession::ReleaseListener() {
    ComShmObjectHelper::Release(m_listenerBlock, m_listenerLock, m_listenerEvent);
}

Result ComShmSession::Connect(const std::string&, const std::string& port) {
    if (!weak_from_this().lock())
        return ComResultFailure;
    if (!OpenListener(port, m_listenerBlock, m_listenerLock, m_listenerEvent))
        return ComResultFailure;
    bool asked = false;
    UseListenerBlock(ComShmListener::LockLimitMs, [&](unsigned char* block) {
        asked = ComShmWordHelper::Load32(block, ComShmListener::AcceptingOffset) != 0 &&
                ComShmWordHelper::Load32(block, ComShmListener::RequestOffset) == 0;
        if (asked) {
            ComShmWordHelper::Store32(block, ComShmListener::RequestOffset, 1);
            ComShmWordHelper::Store32(block, ComShmListener::ClientPidOffset, static_cast<uint32_t>(GetProcessId()));
            m_listenerEvent.Set();
        }
    });
    if (!asked || !CreateSession(port, ComShmNameHelper::RoleClient, m_clientBlock, m_clientLock, m_clientEvent)) {
        ReleaseListener();
        return ComResultFailure;
    }
    m_serverSide = 0;
    m_peerPid = 0;
    m_peerGone = false;
    BeginWork(port);
    return ComResultSuccess;
}

Result ComShmSession::Start(ComListener& listener) {
    const std::string name = listener.GetPort();
    if (!weak_from_this().lock() || !OpenListener(name, m_listenerBlock, m_listenerLock, m_listenerEvent))
        return FailStart();
    WriteListenerWord(ComShmListener::ServerPidOffset, ComShmListener::LockLimitMs,
                      static_cast<uint32_t>(GetProcessId()));
    if (!CreateSession(name, ComShmNameHelper::RoleServer, m_serverBlock, m_serverLock, m_serverEvent)) {
        ReleaseListener();
        return FailStart();
    }
    m_serverSide = 1;
    m_peerPid = 0;
    m_peerGone = false;
    BeginWork(name);
    return ComResultSuccess;
}

bool ComShmSession::OpenPeer() {
    if (PeerBlock().IsOpened())
        return false;
    bool ended = false;
    if (!OpenSession(GetListenerName(), PeerRole(), PeerBlock(), PeerLock(), PeerEvent(), ended)) {
        // The peer closed before this side saw it: it will not come, so there is nothing to wait for.
        if (ended)
            Disconnect();
        return false;
    }
    if (const uint32_t pid = ReadPeerPid())
        m_peerPid = static_cast<int>(pid);
    return true;
}

bool ComShmSession::IsPeerSignalled() {
    return IsSet(PeerEvent());
}

bool ComShmSession::LockPeerRing(unsigned char*& block, uint64_t& size) {
    if (!m_peerMapping || !PeerLock().Lock(ReaderLockLimitMs))
        return false;
    block = m_peerMapping;
    size = m_peerSize;
    return true;
}

void ComShmSession::UnlockPeerRing() {
    PeerLock().Unlock();
}

void ComShmSession::ResetPeerEvent() {
    PeerEvent().Reset();
}

bool ComShmSession::LockOwnRing(unsigned char*& block, uint64_t& size) {
    if (!m_ownMapping) {
        m_ownMapping = static_cast<unsigned char*>(OwnBlock().Map());
        m_ownSize = OwnBlock().GetSize();
    }
    // Bounded: a peer that died holding the lock must not stop the writer worker of every session.
    if (!m_ownMapping || !OwnLock().Lock(WriterLockLimitMs))
        return false;
    block = m_ownMapping;
    size = m_ownSize;
    return true;
}

void ComShmSession::UnlockOwnRing() {
    OwnLock().Unlock();
}

void ComShmSession::SetOwnEvent() {
    OwnEvent().Set();
}

bool ComShmSession::IsPeerGone() {
    if (const uint32_t pid = ReadPeerPid())
        m_peerPid = static_cast<int>(pid);
    // The id last read still tells when the listener block cannot be mapped any more.
    const int known = m_peerPid;
    if (known == 0 || IsExistProcess(known))
        return false;
    WriteListenerWord(ComShmListener::ClosedOffset, PingLockLimitMs, 1);
    m_peerGone = true;
    return true;
}

void ComShmSession::MarkOwnClosing() {
    Shm& own = OwnBlock();
    if (!own.IsOpened())
        return;
    auto* mapping = static_cast<unsigned char*>(own.Map());
    if (!mapping)
        return;
    const bool locked = OwnLock().Lock(WriterLockLimitMs);
    // Written also when the lock is not had: the word is written whole, and a wedged holder must not hide the close.
    ComShmRing(mapping, own.GetSize()).SetState(ComShmRing::StateClosing);
    OwnEvent().Set();
    if (locked)
        OwnLock().Unlock();
    own.Unmap(mapping);
}

void ComShmSession::CloseReaderSide() {
    Unmap(m_peerMapping, PeerBlock());
}

void ComShmSession::CloseWriterSide() {
    Unmap(m_ownMapping, OwnBlock());
}

void ComShmSession::ReleaseObjects() {
    ReleaseListener();
    // The peer's objects are its own to remove while it lives: removing them by name could take the names of the
    // next session's objects. A peer that is gone cannot, so they go here, before the own block frees the listener.
    const int pid = m_peerPid;
    if (m_peerGone || (pid != 0 && !IsExistProcess(pid)))
        ComShmObjectHelper::Close(PeerBlock(), PeerLock(), PeerEvent());
    else
        ComShmObjectHelper::Release(PeerBlock(), PeerLock(), PeerEvent());
    ComShmObjectHelper::Close(OwnBlock(), OwnLock(), OwnEvent());
}

} // namespace Vesk
