#include "Platform/ComService/Impl/NetTcp/ComNetTcpSession.h"

#include "Bases/String.h"
#include "Platform/ComService/Impl/ComSessionObserver.h"
#include "Platform/ComService/Impl/NetTcp/ComNetTcpIoService.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/write.hpp>

#include <locale>
#include <new>
#include <string>

namespace Vesk {

using boost::asio::ip::tcp;

ComNetTcpSession::ComNetTcpSession(ComNetTcpIoService& ioService, unsigned long long* id)
    : ComQueuedSession(ioService, id, true), m_tcpIoService(ioService), m_socket(ioService.GetIoContext()) {}

ComNetTcpSession::~ComNetTcpSession() = default;

boost::shared_ptr<ComNetTcpSession> ComNetTcpSession::Self() {
    return boost::static_pointer_cast<ComNetTcpSession>(weak_from_this().lock());
}

bool ComNetTcpSession::SizeRecvBuffer() {
    try {
        m_recvBuffer.assign(GetRecvBufferSize(), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

Result ComNetTcpSession::Connect(const std::string& address, const std::string& port) {
    const Result status = GetStatus();
    if (status != ComStatusNew && status != ComStatusDisconnected)
        return ComResultFailure;
    // Nothing reads the buffer while the session is new or closed.
    boost::shared_ptr<ComNetTcpSession> self = Self();
    if (!self || !SizeRecvBuffer())
        return ComResultFailure;

    const std::locale locale;
    tcp::resolver resolver(m_tcpIoService.GetIoContext());
    boost::system::error_code error;
    const tcp::resolver::results_type endpoints = resolver.resolve(
        tcs_to_mbs(address, locale), tcs_to_mbs(port, locale), tcp::resolver::address_configured, error);
    if (error == boost::asio::error::host_not_found || (!error && endpoints.empty()))
        return ComResultHostNotFound;
    if (error)
        return ComResultFailure;

    // The status is set before the attempt is queued, so that the run thread's 1001 or 1010 is never overwritten.
    GetSendQueue().Open();
    SetStatus(ComStatusConnecting);
    const unsigned int generation = NextGeneration();
    if (!m_tcpIoService.Post([self, endpoints, generation] { self->DoConnectAsync(endpoints.begin(), generation); })) {
        NextGeneration();
        SetStatus(status);
        return ComResultFailure;
    }
    return ComResultSuccess;
}

Result ComNetTcpSession::Disconnect() {
    Result status = GetStatus();
    do {
        if (status == ComStatusDisconnected || status == ComStatusDisconnecting)
            return ComResultSuccess;
    } while (!ExchangeStatus(status, ComStatusDisconnecting));
    if (boost::shared_ptr<ComNetTcpSession> self = Self())
        m_tcpIoService.Post([self] { self->DoClose(); });
    return ComResultSuccess;
}

Result ComNetTcpSession::SendPacket(unsigned char* data, unsigned long length) {
    boost::shared_ptr<ComNetTcpSession> self = Self();
    // Without a loop to write it, the caller keeps the array.
    if (!self || !StartLoop())
        return ComResultFailure;
    if (!QueueWrite(data, length))
        m_tcpIoService.Post([self, data, length] { self->DoGiveBack(data, length); });
    return ComResultSuccess;
}

Result ComNetTcpSession::GetPeerAddress(std::string& address, std::string& port) {
    if (!IsConnected())
        return ComResultNotConnected;
    boost::system::error_code error;
    tcp::endpoint peer;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        peer = m_socket.remote_endpoint(error);
    }
    if (error)
        return ComResultNotConnected;
    address = mbs_to_tcs(peer.address().to_string(), std::locale());
    port = std::to_string(peer.port());
    return ComResultSuccess;
}

Result ComNetTcpSession::Start(ComListener&) {
    boost::shared_ptr<ComNetTcpSession> self = Self();
    if (!self || !SizeRecvBuffer())
        return ComResultFailure;
    const unsigned int generation = NextGeneration();
    SetStatus(ComStatusConnected);
    // Arrays queued before the start (from the accept report) go out too.
    if (!m_tcpIoService.Post([self, generation] {
            self->DoReadAsync(generation);
            self->DoWriteAsync();
        }))
        return ComResultFailure;
    return ComResultSuccess;
}

void ComNetTcpSession::DoConnectAsync(EndpointIterator endpoint, unsigned int generation) {
    if (generation != GetGeneration())
        return;
    if (GetStatus() != ComStatusConnecting) {
        // Disconnect came while the attempt was queued: the attempt ends here.
        DoClose();
        return;
    }
    const tcp::endpoint target = *endpoint;
    ++endpoint;
    boost::shared_ptr<ComNetTcpSession> self = Self();
    std::lock_guard<std::mutex> lock(m_lock);
    m_socket.async_connect(target, [self, endpoint, generation](const boost::system::error_code& error) {
        self->OnConnectAsync(error, endpoint, generation);
    });
}

void ComNetTcpSession::OnConnectAsync(const boost::system::error_code& error, EndpointIterator next,
                                      unsigned int generation) {
    if (generation != GetGeneration())
        return;
    if (error) {
        // A Disconnect meanwhile ends the attempt instead of trying the next address.
        if (next == EndpointIterator() || GetStatus() != ComStatusConnecting) {
            DoClose();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_lock);
            boost::system::error_code ignored;
            m_socket.close(ignored);
        }
        DoConnectAsync(next, generation);
        return;
    }
    Result expected = ComStatusConnecting;
    if (!ExchangeStatus(expected, ComStatusConnected)) {
        DoClose();
        return;
    }
    if (ComSessionObserver* observer = GetObserver())
        observer->OnConnected(shared_from_this());
    DoReadAsync(generation);
    // Arrays queued while the connection was under way.
    DoWriteAsync();
}

void ComNetTcpSession::DoReadAsync(unsigned int generation) {
    if (generation != GetGeneration() || GetStatus() == ComStatusDisconnected)
        return;
    boost::shared_ptr<ComNetTcpSession> self = Self();
    m_socket.async_read_some(boost::asio::buffer(m_recvBuffer),
                             [self, generation](const boost::system::error_code& error, std::size_t bytes) {
                                 self->OnReadAsync(error, bytes, generation);
                             });
}

void ComNetTcpSession::OnReadAsync(const boost::system::error_code& error, std::size_t bytes, unsigned int generation) {
    if (generation != GetGeneration())
        return;
    if (error) {
        DoClose();
        return;
    }
    if (bytes > 0) {
        if (ComSessionObserver* observer = GetObserver())
            observer->OnRecvPacket(shared_from_this(), m_recvBuffer.data(), static_cast<unsigned long>(bytes));
    }
    DoReadAsync(generation);
}

bool ComNetTcpSession::StartWrite(const ComSendQueue::Entry& front) {
    const Result status = GetStatus();
    if (status != ComStatusConnected && status != ComStatusDisconnecting)
        return false;
    boost::shared_ptr<ComNetTcpSession> self = Self();
    std::lock_guard<std::mutex> lock(m_lock);
    const unsigned int generation = GetGeneration();
    boost::asio::async_write(m_socket, boost::asio::buffer(front.data + front.sent, front.length - front.sent),
                             [self, generation](const boost::system::error_code& error, std::size_t bytes) {
                                 self->OnWriteAsync(error, bytes, generation);
                             });
    return true;
}

void ComNetTcpSession::DoGiveBack(unsigned char* data, unsigned long length) {
    if (ComSessionObserver* observer = GetObserver())
        observer->OnGiveBackPacket(shared_from_this(), data, length, 0);
}

void ComNetTcpSession::DoClose() {
    if (GetStatus() == ComStatusDisconnected)
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        boost::system::error_code ignored;
        m_socket.close(ignored);
        SetStatus(ComStatusDisconnected);
    }
    // SendPacket either queued before the queue is taken here or sees it closed and hands its array back.
    CloseSendQueue();
}

} // namespace Vesk
