#pragma once

#include "Platform/ComService/Impl/ComSendQueue.h"
#include "Platform/ComService/Impl/ComSession.h"

#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include <atomic>
#include <cstddef>

namespace Vesk {

class ComNetTcpIoService;

// What the TCP, UDP and serial-port sessions share: the event loop they run on, the generation of their connection
// and the write path on the send queue. The service's callers queue and count arrays on their threads; writing, its
// completions and the queue's part of a close run on the loop's run thread.
class ComQueuedSession : public ComSession {
public:
    // Bytes and arrays queued for sending.
    unsigned long GetBufferedSize() override;
    unsigned long GetBufferedCount() override;

protected:
    // openQueue: whether the queue takes arrays before the first connection.
    ComQueuedSession(ComNetTcpIoService& loop, unsigned long long* id, bool openQueue);

    ComSendQueue& GetSendQueue() { return m_sendQueue; }
    // Completions carry the generation of the connection they belong to, so that an operation aborted by one close
    // cannot act on the session's next connection.
    unsigned int GetGeneration() const { return m_generation.load(); }
    unsigned int NextGeneration() { return ++m_generation; }

    // Starts the loop when none runs. False when the session is not held by a shared pointer or no loop can run:
    // the caller keeps its array then.
    bool StartLoop();
    // Appends the array and posts its write; false, and nothing kept, while the queue is closed.
    bool QueueWrite(unsigned char* data, unsigned long length);
    // Posts the close of the current connection; when another close ends it first, this one does nothing.
    void PostClose();

    // Starts writing the front of the queue unless a write is under way, the queue is empty or the transport cannot
    // write now.
    void DoWriteAsync();
    // The completion of a write: an error closes; otherwise the bytes count, the next write (or the rest of this
    // array) starts, and then an array that has gone out whole is reported.
    void OnWriteAsync(const boost::system::error_code& error, std::size_t bytes, unsigned int generation);
    // The queue's part of a close: the queue refuses arrays from now on, every array not sent goes back, then the
    // disconnect is reported.
    void CloseSendQueue();

    // The transport's write of the front entry's unsent bytes (all of them, or its next piece), completing in
    // OnWriteAsync with the connection's generation. False when nothing was started (the transport cannot write
    // now, or closed the session).
    virtual bool StartWrite(const ComSendQueue::Entry& front) = 0;
    // An array has gone out whole; called before the next one is started.
    virtual void OnFrontSent() {}
    // The transport's close step, on the run thread.
    virtual void DoClose() = 0;

private:
    boost::shared_ptr<ComQueuedSession> QueuedSelf();

    ComNetTcpIoService& m_loop;
    ComSendQueue m_sendQueue;
    std::atomic<unsigned int> m_generation;
    // Whether a write is under way; run thread only.
    bool m_writing;
};

} // namespace Vesk
