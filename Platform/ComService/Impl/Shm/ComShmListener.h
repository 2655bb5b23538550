#pragma once

#include "Bases/Event.h"
#include "Bases/Mutex.h"
#include "Bases/Shm.h"
#include "Bases/Thread.h"
#include "Platform/ComService/Impl/ComListener.h"

#include <cstdint>
#include <string>

namespace Vesk {

class ComShmIoService;

// Publishes a listener block under a name and turns each client's request in it into a server session. StartListen
// and StopListen run on the service's configuring thread and report there; the accept loop, OnAccepted and the new
// session's Start run on the listener's own thread.
class ComShmListener : public ComListener, public Thread {
public:
    static constexpr uint64_t BlockSize = 1024;
    // Words of the listener block, u32 in host order, written only under the listener lock; a session reads its
    // peer's process id without it.
    static constexpr uint64_t AcceptingOffset = 0;
    static constexpr uint64_t RequestOffset = 4;
    static constexpr uint64_t ClosedOffset = 8;
    static constexpr uint64_t ServerPidOffset = 12;
    static constexpr uint64_t ClientPidOffset = 16;
    // The limit of every wait for the listener lock, but a ping's.
    static constexpr uint32_t LockLimitMs = 5000;

    explicit ComShmListener(ComShmIoService& ioService);
    ~ComShmListener() override;

    // 0 when listening (also again under the same name), 1007 while listening under another name, 1 when an object
    // cannot be made (the name is taken by a listener that is alive), the block cannot be written or no thread runs.
    Result StartListen(const std::string& name) override;
    // Stops the accept thread and removes the listener's objects; reports even when it did not listen. 0.
    Result StopListen() override;
    int OnThreadEntry() override;

    // A session's handles on the listener objects of a name: the block (at least BlockSize bytes), then its lock and
    // event. False, with nothing held, when the listener is not there.
    static bool OpenObjects(const std::string& name, Shm& block, Mutex& lock, Event& event);

    // Writes value into the accepting word of the listener block of that name, through a handle of its own.
    bool EnableListen(const std::string& name, uint32_t value);
    // Makes and starts the server session for the client that asked.
    void OnAccepted();

protected:
    // The transport's part of the listener block, all on the listener's threads with the block mapped. The record of
    // a new block (StartListen, before the accept thread starts); the accepting word's place; one pass's update of
    // the words (the lock not held); under the lock, whether a request is to be accepted now.
    virtual bool InitBlock(unsigned char* block);
    virtual uint64_t GetAcceptingOffset() const;
    virtual void UpdateBlock(unsigned char* block);
    virtual bool TakeRequest(unsigned char* block);
    // The listener's objects were removed (a failed start, or a stop).
    virtual void OnObjectsClosed();

    // The name being listened on, from the start of StartListen.
    const std::string& GetListenName() const { return m_name; }
    Event& GetEvent() { return m_event; }
    Mutex& GetLock() { return m_lock; }

private:
    // Whether neither session block of the listener name exists.
    bool IsFree(const std::string& name);

    Shm m_block;
    Event m_event;
    Mutex m_lock;
    // The name the accept loop serves; written before the block is made and the thread starts.
    std::string m_name;
};

} // namespace Vesk
