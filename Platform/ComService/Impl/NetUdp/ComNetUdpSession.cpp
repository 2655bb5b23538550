#include "Platform/ComService/Impl/NetUdp/ComNetUdpSession.h"

#include "Bases/String.h"
#include "Platform/ComService/Impl/ComListener.h"
#include "Platform/ComService/Impl/ComSessionObserver.h"
#include "Platform/ComService/Impl/NetUdp/ComNetUdpIoService.h"

#include <boost/asio/error.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <locale>
#include <new>

namespace Vesk {

using boost::asio::ip::udp;

namespace {

constexpr int MaxPort = 65535;

} // namespace

// The queue is open while the session has a sending socket.
ComNetUdpSession::ComNetUdpSession(ComNetUdpIoService& ioService, unsigned long long* id)
    : ComQueuedSession(ioService, id, false), m_udpIoService(ioService), m_bufferSize(MinRecvBufferSize),
      m_hasSender(false), m_frontResolved(false) {}

ComNetUdpSession::~ComNetUdpSession() = default;

boost::shared_ptr<ComNetUdpSession> ComNetUdpSession::Self() {
    return boost::static_pointer_cast<ComNetUdpSession>(weak_from_this().lock());
}

ComNetUdpSession::SocketPtr ComNetUdpSession::OpenSocket(unsigned short port) {
    try {
        SocketPtr socket = boost::make_shared<udp::socket>(m_udpIoService.GetIoContext());
        boost::system::error_code error;
        socket->open(udp::v4(), error);
        if (!error)
            socket->bind(udp::endpoint(udp::v4(), port), error);
        if (error)
            return SocketPtr();
        return socket;
    } catch (const std::exception&) {
        return SocketPtr();
    }
}

Result ComNetUdpSession::Connect(const std::string& address, const std::string& port) {
    boost::shared_ptr<ComNetUdpSession> self = Self();
    if (!self)
        return ComResultFailure;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_sendSocket)
            return ComResultSuccess;
    }
    std::string destination;
    std::string service;
    try {
        const std::locale locale;
        destination = tcs_to_mbs(address, locale);
        service = tcs_to_mbs(port, locale);
    } catch (const std::exception&) {
        return ComResultFailure;
    }
    const SocketPtr socket = OpenSocket(0);
    if (!socket)
        return ComResultFailure;
    m_bufferSize = GetRecvBufferSize();
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_sendSocket = socket;
        m_address.swap(destination);
        m_port.swap(service);
    }
    GetSendQueue().Open();
    SetStatus(ComStatusConnected);
    if (ComSessionObserver* observer = GetObserver())
        observer->OnConnected(shared_from_this());
    return ComResultSuccess;
}

bool ComNetUdpSession::Bind(unsigned short port) {
    try {
        m_recvBuffer.assign(GetRecvBufferSize(), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_bufferSize = static_cast<unsigned long>(m_recvBuffer.size());
    const SocketPtr socket = OpenSocket(port);
    if (!socket)
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    m_recvSocket = socket;
    return true;
}

Result ComNetUdpSession::Start(ComListener& listener) {
    boost::shared_ptr<ComNetUdpSession> self = Self();
    if (!self)
        return ComResultFailure;
    bool bound = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        bound = static_cast<bool>(m_recvSocket);
    }
    if (!bound) {
        const int port = std::atoi(listener.GetPort().c_str());
        if (port < 0 || port > MaxPort || !Bind(static_cast<unsigned short>(port)))
            return ComResultFailure;
    }
    SetStatus(ComStatusConnected);
    const unsigned int generation = GetGeneration();
    if (!m_udpIoService.Post([self, generation] { self->DoReadAsync(generation); })) {
        // Nothing would ever receive: the session closes here, so that the service drops it.
        DoClose();
        return ComResultFailure;
    }
    return ComResultSuccess;
}

Result ComNetUdpSession::Disconnect() {
    bool hasSocket = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        hasSocket = m_recvSocket || m_sendSocket;
    }
    Result status = GetStatus();
    do {
        if (status == ComStatusDisconnected || status == ComStatusDisconnecting)
            return ComResultSuccess;
    } while (!ExchangeStatus(status, hasSocket ? ComStatusDisconnecting : ComStatusDisconnected));
    // Without a socket there is nothing to close and nobody was told of a connection.
    if (!hasSocket)
        return ComResultSuccess;
    PostClose();
    return ComResultSuccess;
}

Result ComNetUdpSession::SendPacket(unsigned char* data, unsigned long length) {
    if (!data || length == 0)
        return ComResultInvalidArgument;
    // Either the array joins the queue before a close takes it, or it is refused.
    if (!StartLoop() || !QueueWrite(data, length))
        return ComResultFailure;
    return ComResultSuccess;
}

Result ComNetUdpSession::GetPeerAddress(std::string& address, std::string& port) {
    if (!IsConnected())
        return ComResultNotConnected;
    std::string peerAddress;
    std::string peerPort;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_sendSocket) {
            peerAddress = m_address;
            peerPort = m_port;
        } else if (m_hasSender) {
            peerAddress = m_lastSender.address().to_string();
            peerPort = std::to_string(m_lastSender.port());
        } else {
            return ComResultNotConnected;
        }
    }
    try {
        const std::locale locale;
        address = mbs_to_tcs(peerAddress, locale);
        port = mbs_to_tcs(peerPort, locale);
    } catch (const std::exception&) {
        return ComResultNotConnected;
    }
    return ComResultSuccess;
}

void ComNetUdpSession::DoReadAsync(unsigned int generation) {
    if (generation != GetGeneration())
        return;
    SocketPtr socket;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        socket = m_recvSocket;
    }
    if (!socket)
        return;
    boost::shared_ptr<ComNetUdpSession> self = Self();
    socket->async_receive_from(boost::asio::buffer(m_recvBuffer), m_sender,
                               [self, socket, generation](const boost::system::error_code& error, std::size_t bytes) {
                                   self->OnReadAsync(error, bytes, generation);
                               });
}

void ComNetUdpSession::OnReadAsync(const boost::system::error_code& error, std::size_t bytes, unsigned int generation) {
    if (generation != GetGeneration())
        return;
    // A datagram longer than the buffer arrives cut to it; reception goes on.
    if (error && error != boost::asio::error::message_size) {
        DoClose();
        return;
    }
    if (bytes > 0) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_lastSender = m_sender;
            m_hasSender = true;
        }
        if (ComSessionObserver* observer = GetObserver())
            observer->OnRecvPacket(shared_from_this(), m_recvBuffer.data(), static_cast<unsigned long>(bytes));
    }
    DoReadAsync(generation);
}

bool ComNetUdpSession::StartWrite(const ComSendQueue::Entry& front) {
    SocketPtr socket;
    std::string address;
    std::string port;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        socket = m_sendSocket;
        address = m_address;
        port = m_port;
    }
    if (!socket)
        return false;
    if (!m_frontResolved) {
        // Resolved anew for every array, when its first datagram is due.
        udp::resolver resolver(m_udpIoService.GetIoContext());
        boost::system::error_code error;
        const udp::resolver::results_type endpoints =
            resolver.resolve(udp::v4(), address, port, udp::resolver::address_configured, error);
        if (error || endpoints.empty()) {
            // Nowhere to send: the session closes and every queued array comes back.
            DoClose();
            return false;
        }
        m_frontDestination = endpoints.begin()->endpoint();
        m_frontResolved = true;
    }
    const unsigned long piece = std::min(front.length - front.sent, m_bufferSize);
    const unsigned int generation = GetGeneration();
    boost::shared_ptr<ComNetUdpSession> self = Self();
    socket->async_send_to(boost::asio::buffer(front.data + front.sent, piece), m_frontDestination,
                          [self, socket, generation](const boost::system::error_code& error, std::size_t bytes) {
                              self->OnWriteAsync(error, bytes, generation);
                          });
    return true;
}

void ComNetUdpSession::OnFrontSent() {
    // The next entry is resolved for itself.
    m_frontResolved = false;
}

void ComNetUdpSession::DoClose() {
    if (GetStatus() == ComStatusDisconnected)
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        boost::system::error_code ignored;
        if (m_recvSocket)
            m_recvSocket->close(ignored);
        if (m_sendSocket)
            m_sendSocket->close(ignored);
        // Dropped, so that a closed session refuses arrays and may connect again.
        m_recvSocket.reset();
        m_sendSocket.reset();
        m_hasSender = false;
        NextGeneration();
        SetStatus(ComStatusDisconnected);
    }
    m_frontResolved = false;
    CloseSendQueue();
}

} // namespace Vesk
