#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

#include <netinet/in.h>
#include <sys/time.h>
#include <sys/types.h>

namespace Vesk {

// One TCP connection to a recorder: a connect bounded in time, send and receive limits, and the descriptor closed
// with the object. One thread uses it at a time; Shutdown may come from another thread (under the owner's lock) to
// wake a receive that blocks.
class DvrTcpSocket {
public:
    DvrTcpSocket() = default;
    ~DvrTcpSocket();
    DvrTcpSocket(const DvrTcpSocket&) = delete;
    DvrTcpSocket& operator=(const DvrTcpSocket&) = delete;

    // A new IPv4 stream socket; an open one is closed first.
    bool Open();
    // Connects within limit and leaves the socket blocking. A set cancel flag gives up within 50 ms. After a failure
    // ConnectError tells why.
    bool Connect(const sockaddr_in& address, std::chrono::milliseconds limit,
                 const std::atomic<bool>* cancel = nullptr);
    // The errno of the last failed Connect: ECONNREFUSED when the host answered that nothing listens on the port,
    // ETIMEDOUT when the limit passed without an answer, ECANCELED when the cancel flag ended the wait, another
    // value (EHOSTUNREACH, ENETUNREACH, ...) as the system reported it; 0 after a connect that succeeded.
    int ConnectError() const { return connectError; }
    // Waits until a receive would not block (data, the peer's close or an error) within limit; false on the
    // limit or when the cancel flag is set, which is looked at every 50 ms.
    bool WaitReadable(std::chrono::microseconds limit, const std::atomic<bool>* cancel = nullptr);
    // Each later send and receive call gives up after its limit without progress.
    bool SetIoLimits(const timeval& receiveLimit, const timeval& sendLimit);
    bool SetReceiveLimit(const timeval& limit);
    // All bytes, in as many send calls as it takes; false on an error or a time-out.
    bool SendAll(const char* data, std::size_t length);
    bool SendAll(const std::string& data) { return SendAll(data.data(), data.size()); }
    // One receive call: the byte count, 0 when the peer closed, -1 on a time-out or error.
    ssize_t Receive(void* buffer, std::size_t length);
    // Acknowledges what came in at once instead of after the delayed-acknowledgement timer. The system falls back
    // to delaying by itself, so a stream reader asks again after each receive.
    void AcknowledgeAtOnce();
    // Ends both directions: a receive blocked on another thread returns at once.
    void Shutdown();
    void Close();

    bool Valid() const { return fd >= 0; }
    int Fd() const { return fd; }

    // A decimal port number 1-65535 and nothing else, in network order.
    static bool ParsePort(const std::string& text, in_port_t& port);

private:
    bool SetBlocking(bool blocking);
    bool FailConnect(int error);

    int fd = -1;
    int connectError = 0;
};

} // namespace Vesk
