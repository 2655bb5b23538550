#include "Platform/ComService/Impl/ComQueuedSession.h"

#include "Platform/ComService/Impl/ComSessionObserver.h"
#include "Platform/ComService/Impl/NetTcp/ComNetTcpIoService.h"

namespace Vesk {

ComQueuedSession::ComQueuedSession(ComNetTcpIoService& loop, unsigned long long* id, bool openQueue)
    : ComSession(loop, id), m_loop(loop), m_sendQueue(openQueue), m_generation(0), m_writing(false) {}

unsigned long ComQueuedSession::GetBufferedSize() {
    return m_sendQueue.GetSize();
}

unsigned long ComQueuedSession::GetBufferedCount() {
    return m_sendQueue.GetCount();
}

boost::shared_ptr<ComQueuedSession> ComQueuedSession::QueuedSelf() {
    return boost::static_pointer_cast<ComQueuedSession>(weak_from_this().lock());
}

bool ComQueuedSession::StartLoop() {
    if (!QueuedSelf())
        return false;
    return m_loop.IsStarted() || m_loop.Start() == ComResultSuccess;
}

bool ComQueuedSession::QueueWrite(unsigned char* data, unsigned long length) {
    // The entry joins the queue at once, so that the counters see it; the run thread writes it.
    if (!m_sendQueue.Push(data, length))
        return false;
    if (boost::shared_ptr<ComQueuedSession> self = QueuedSelf())
        m_loop.Post([self] { self->DoWriteAsync(); });
    return true;
}

void ComQueuedSession::PostClose() {
    const unsigned int generation = m_generation;
    if (boost::shared_ptr<ComQueuedSession> self = QueuedSelf()) {
        m_loop.Post([self, generation] {
            // A close that came first already ended this connection; a later one is not this close's to end.
            if (generation == self->m_generation)
                self->DoClose();
        });
    }
}

void ComQueuedSession::DoWriteAsync() {
    if (m_writing)
        return;
    ComSendQueue::Entry front{};
    if (!m_sendQueue.Front(front))
        return;
    m_writing = true;
    if (!StartWrite(front))
        m_writing = false;
}

void ComQueuedSession::OnWriteAsync(const boost::system::error_code& error, std::size_t bytes,
                                    unsigned int generation) {
    if (generation != m_generation)
        return;
    m_writing = false;
    if (error) {
        DoClose();
        return;
    }
    // An empty queue (the session was closed meanwhile, and the close handed everything back) sends nothing more.
    ComSendQueue::Entry done{};
    const bool sent = m_sendQueue.Advance(static_cast<unsigned long>(bytes), done);
    if (sent)
        OnFrontSent();
    // The next entry, or the rest of this one, goes out before the report.
    DoWriteAsync();
    if (sent) {
        if (ComSessionObserver* observer = GetObserver())
            observer->OnSendedPacket(shared_from_this(), done.data, done.length, done.sent);
    }
}

void ComQueuedSession::CloseSendQueue() {
    const std::list<ComSendQueue::Entry> unsent = m_sendQueue.Close();
    m_writing = false;
    ReportClose(unsent);
}

} // namespace Vesk
