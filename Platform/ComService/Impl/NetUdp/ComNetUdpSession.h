#pragma once

#include "Platform/ComService/Impl/ComQueuedSession.h"

#include <boost/asio/ip/udp.hpp>
#include <boost/shared_ptr.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace Vesk {

class ComNetUdpIoService;

// One UDP session: made by Connect, it sends datagrams to one destination; made by a listener, it receives the
// datagrams of the listener's port. Connect, Bind, Start, SendPacket, Disconnect and the questions run on the
// service's callers' threads; resolving, sending, receiving, closing and every report except OnConnected run on the
// io service's run thread.
class ComNetUdpSession : public ComQueuedSession {
public:
    ComNetUdpSession(ComNetUdpIoService& ioService, unsigned long long* id);
    ~ComNetUdpSession() override;

    using ComSession::Connect;
    // Opens the sending socket and reports OnConnected at once; no datagram is exchanged.
    Result Connect(const std::string& address, const std::string& port) override;
    Result Disconnect() override;
    using ComSession::SendPacket;
    // 1 for a session without a sending socket (made by a listener, or closed): the array stays the caller's.
    Result SendPacket(unsigned char* data, unsigned long length) override;
    // A sending session answers its destination as given to Connect, a receiving one the sender of the last
    // datagram (1003 before the first).
    Result GetPeerAddress(std::string& address, std::string& port) override;
    // Starts receiving on the socket bound for the listener (binding the listener's port when none is).
    Result Start(ComListener& listener) override;

    // For the listener, before it reports the session: opens the receiving socket on the port. False when the port
    // cannot be bound or the buffer cannot be had.
    bool Bind(unsigned short port);

private:
    typedef boost::shared_ptr<boost::asio::ip::udp::socket> SocketPtr;

    boost::shared_ptr<ComNetUdpSession> Self();
    // A socket of the io service's loop bound to the IPv4 port; null when it cannot be had.
    SocketPtr OpenSocket(unsigned short port);
    // A close starts a new generation.
    void DoReadAsync(unsigned int generation);
    void OnReadAsync(const boost::system::error_code& error, std::size_t bytes, unsigned int generation);
    // Sends the next datagram of the front entry; the destination is resolved anew for each entry.
    bool StartWrite(const ComSendQueue::Entry& front) override;
    void OnFrontSent() override;
    void DoClose() override;

    ComNetUdpIoService& m_udpIoService;
    // The largest datagram sent and the receive buffer's size; set before the session sends or receives.
    unsigned long m_bufferSize;
    std::vector<unsigned char> m_recvBuffer;
    // Written by each receive on the run thread.
    boost::asio::ip::udp::endpoint m_sender;
    // Guards the sockets, the destination and the last sender between the callers' threads and the run thread;
    // never held while a report is made.
    mutable std::mutex m_lock;
    SocketPtr m_recvSocket;
    SocketPtr m_sendSocket;
    std::string m_address;
    std::string m_port;
    bool m_hasSender;
    boost::asio::ip::udp::endpoint m_lastSender;
    // The destination of the front entry once resolved; run thread only.
    bool m_frontResolved;
    boost::asio::ip::udp::endpoint m_frontDestination;
};

} // namespace Vesk
