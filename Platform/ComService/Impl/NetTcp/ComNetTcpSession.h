#pragma once

#include "Platform/ComService/Impl/ComQueuedSession.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/shared_ptr.hpp>

#include <mutex>
#include <vector>

namespace Vesk {

class ComNetTcpIoService;

// One TCP connection. Connect, SendPacket, Disconnect and the questions run on the service's callers' threads and
// only queue work; connecting, reading, writing, closing and every report run on the io service's run thread.
class ComNetTcpSession : public ComQueuedSession {
public:
    typedef boost::asio::ip::tcp::resolver::results_type::const_iterator EndpointIterator;

    ComNetTcpSession(ComNetTcpIoService& ioService, unsigned long long* id);
    ~ComNetTcpSession() override;

    using ComSession::Connect;
    // Resolves on the caller's thread, then tries the addresses in turn on the run thread. 1008 for a host that
    // is not found, 1 for any other failure (the status stays then).
    Result Connect(const std::string& address, const std::string& port) override;
    Result Disconnect() override;
    using ComSession::SendPacket;
    // Queues the array; after the close it comes back through OnGiveBackPacket instead.
    Result SendPacket(unsigned char* data, unsigned long length) override;
    Result GetPeerAddress(std::string& address, std::string& port) override;
    Result Start(ComListener& listener) override;

    // For the acceptor, while the session is pending in its listener.
    boost::asio::ip::tcp::socket& Socket() { return m_socket; }

private:
    boost::shared_ptr<ComNetTcpSession> Self();
    // Sizes the receive buffer from the option; false when the memory cannot be had.
    bool SizeRecvBuffer();
    // Completions carry the generation of the connection they belong to, so that an operation aborted by one
    // close cannot close the next connection of the same session.
    void DoConnectAsync(EndpointIterator endpoint, unsigned int generation);
    void OnConnectAsync(const boost::system::error_code& error, EndpointIterator next, unsigned int generation);
    void DoReadAsync(unsigned int generation);
    void OnReadAsync(const boost::system::error_code& error, std::size_t bytes, unsigned int generation);
    // Writes only while the session carries data.
    bool StartWrite(const ComSendQueue::Entry& front) override;
    void DoGiveBack(unsigned char* data, unsigned long length);
    void DoClose() override;

    ComNetTcpIoService& m_tcpIoService;
    boost::asio::ip::tcp::socket m_socket;
    std::vector<unsigned char> m_recvBuffer;
    // Guards the socket's opening, closing and peer question between the callers' threads and the run thread; never
    // held while a report is made.
    mutable std::mutex m_lock;
};

} // namespace Vesk
