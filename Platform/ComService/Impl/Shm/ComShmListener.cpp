#include "Platform/ComService/Impl/Shm/ComShmListener.h"

#include "Platform/ComService/Impl/ComListenerObserver.h"
#include "Platform/ComService/Impl/ComSession.h"
#include "Platform/ComService/Impl/Shm/ComShmIoService.h"
#include "Platform/ComService/Impl/Shm/ComShmNameHelper.h"
#include "Platform/ComService/Impl/Shm/ComShmObjectHelper.h"
#include "Platform/ComService/Impl/Shm/ComShmWordHelper.h"

namespace Vesk {

namespace {

// How long the accept thread waits for a request in one pass.
constexpr uint32_t EventWaitMs = 100;

// Whether a named event has been set and not yet taken, without taking it.
bool IsPending(Event& event) {
    int count = 0;
    return event.GetHandle().GetSemaphore().GetSemCounts(count) && count > 0;
}

} // namespace

ComShmListener::ComShmListener(ComShmIoService& ioService) : ComListener(ioService) {}

ComShmListener::~ComShmListener() {
    // The accept loop uses the members; they go after it.
    StopThread(VeskSemaphore::Infinite, 1);
}

bool ComShmListener::OpenObjects(const std::string& name, Shm& block, Mutex& lock, Event& event) {
    std::string blockName;
    std::string lockName;
    std::string eventName;
    if (!ComShmNameHelper::ListenerBlock(name, blockName) || !ComShmNameHelper::ListenerLock(name, lockName) ||
        !ComShmNameHelper::ListenerEvent(name, eventName))
        return false;
    // The block first: its owner makes it before the lock and the event and removes it after them.
    if (!ComShmObjectHelper::OpenBlock(blockName, BlockSize, block))
        return false;
    if (!ComShmObjectHelper::OpenLockAndEvent(lockName, eventName, lock, event)) {
        block.Release();
        return false;
    }
    return true;
}

Result ComShmListener::StartListen(const std::string& name) {
    if (m_block.IsOpened())
        return GetPort() == name ? ComResultSuccess : ComResultListenerBusy;
    std::string blockName;
    std::string lockName;
    std::string eventName;
    if (!ComShmNameHelper::ListenerBlock(name, blockName) || !ComShmNameHelper::ListenerLock(name, lockName) ||
        !ComShmNameHelper::ListenerEvent(name, eventName))
        return ComResultFailure;
    m_name = name;
    // A block of the name that exists fails the creation before the lock and the event of its listener are touched.
    if (!ComShmObjectHelper::Create(blockName, lockName, eventName, BlockSize, m_block, m_lock, m_event))
        return ComResultFailure;
    bool ready = false;
    if (unsigned char* block = static_cast<unsigned char*>(m_block.Map())) {
        ready = InitBlock(block);
        m_block.Unmap(block);
    }
    if (!ready || !EnableListen(name, 1) || !StartThread(0)) {
        ComShmObjectHelper::Close(m_block, m_lock, m_event);
        OnObjectsClosed();
        return ComResultFailure;
    }
    ComListener::StartListen(name);
    if (ComListenerObserver* observer = ComListener::GetObserver())
        observer->OnStartedListen(*this);
    return ComResultSuccess;
}

Result ComShmListener::StopListen() {
    if (m_block.IsOpened())
        EnableListen(GetPort(), 0);
    StopThread(VeskSemaphore::Infinite, 1);
    ComShmObjectHelper::Close(m_block, m_lock, m_event);
    OnObjectsClosed();
    if (ComListenerObserver* observer = ComListener::GetObserver())
        observer->OnStoppedListen(*this);
    return ComResultSuccess;
}

bool ComShmListener::EnableListen(const std::string& name, uint32_t value) {
    std::string blockName;
    Shm handle;
    if (!ComShmNameHelper::ListenerBlock(name, blockName) ||
        !ComShmObjectHelper::OpenBlock(blockName, BlockSize, handle))
        return false;
    bool written = false;
    if (unsigned char* block = static_cast<unsigned char*>(handle.Map())) {
        if (m_lock.Lock(LockLimitMs)) {
            ComShmWordHelper::Store32(block, GetAcceptingOffset(), value);
            m_lock.Unlock();
            written = true;
        }
        handle.Unmap(block);
    }
    handle.Release();
    return written;
}

bool ComShmListener::InitBlock(unsigned char*) {
    // The new block is all zeros: nobody accepted, nobody asked.
    return true;
}

void ComShmListener::OnObjectsClosed() {}

uint64_t ComShmListener::GetAcceptingOffset() const {
    return AcceptingOffset;
}

bool ComShmListener::IsFree(const std::string& name) {
    for (const char* role : {ComShmNameHelper::RoleServer, ComShmNameHelper::RoleClient}) {
        std::string blockName;
        std::string lockName;
        std::string eventName;
        if (!ComShmNameHelper::SessionBlock(name, role, blockName) ||
            !ComShmNameHelper::SessionLock(name, role, lockName) ||
            !ComShmNameHelper::SessionEvent(name, role, eventName))
            return false;
        if (ComShmObjectHelper::IsPresent(blockName, lockName, eventName))
            return false;
    }
    return true;
}

void ComShmListener::UpdateBlock(unsigned char* block) {
    const bool free = IsFree(m_name);
    if (!m_lock.Lock(LockLimitMs))
        return;
    ComShmWordHelper::Store32(block, AcceptingOffset, free ? 1 : 0);
    // A request whose event the accept step has not taken yet is a new client's, made after the probe: it stays.
    const bool unserved = ComShmWordHelper::Load32(block, RequestOffset) != 0 && IsPending(m_event);
    if (free && !unserved) {
        ComShmWordHelper::Store32(block, RequestOffset, 0);
        ComShmWordHelper::Store32(block, ClientPidOffset, 0);
    }
    if (ComShmWordHelper::Load32(block, ClosedOffset) != 0) {
        ComShmWordHelper::Store32(block, RequestOffset, 0);
        ComShmWordHelper::Store32(block, ClosedOffset, 0);
        ComShmWordHelper::Store32(block, ClientPidOffset, 0);
    }
    m_lock.Unlock();
}

bool ComShmListener::TakeRequest(unsigned char* block) {
    if (ComShmWordHelper::Load32(block, RequestOffset) == 0)
        return false;
    ComShmWordHelper::Store32(block, ServerPidOffset, 0);
    m_event.Reset();
    return true;
}

int ComShmListener::OnThreadEntry() {
    unsigned char* block = static_cast<unsigned char*>(m_block.Map());
    while (!IsStopThread(0)) {
        if (block)
            UpdateBlock(block);
        if (!m_event.Wait(EventWaitMs))
            continue;
        bool accept = false;
        // Bounded: a holder of the lock that died must not stop the listener for good.
        if (block && m_lock.Lock(LockLimitMs)) {
            accept = TakeRequest(block);
            m_lock.Unlock();
        }
        if (accept)
            OnAccepted();
    }
    if (block)
        m_block.Unmap(block);
    return 0;
}

void ComShmListener::OnAccepted() {
    ComSessionPtr session;
    GetIoService().NewSession(session, nullptr);
    if (!session)
        return;
    if (ComListenerObserver* observer = ComListener::GetObserver())
        observer->OnAccepted(*this, session);
    session->Start(*this);
}

} // namespace Vesk
