/*
 * Wraps one IPv4 TCP socket descriptor, where -1 means none. Connect switches the socket to
 * non-blocking so that the handshake can be bounded by a deadline and a cancel flag, polling in 50
 * ms slices, then makes it blocking again. After that, sends and receives block, bounded only by
 * the socket timeouts that SetIoLimits or SetReceiveLimit set. Both sends and receives retry when
 * a signal interrupts them. Close runs again from the destructor and from Open.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrTcpSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Vesk {

namespace {

using Clock = std::chrono::steady_clock;

// A cancelled wait is noticed within this slice.
constexpr std::chrono::milliseconds kCancelSlice{50};

} // namespace

DvrTcpSocket::~DvrTcpSocket() {
    Close();
}

bool DvrTcpSocket::Open() {
    // Any earlier descriptor is closed first, so reopening never leaks one; SOCK_CLOEXEC keeps it
    // out of executed child processes.
    Close();
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd >= 0;
}

bool DvrTcpSocket::SetBlocking(bool blocking) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    flags = blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
    return fcntl(fd, F_SETFL, flags) == 0;
}

// Keeps the error for callers and returns false, so each failure path is a single return.
bool DvrTcpSocket::FailConnect(int error) {
    connectError = error;
    return false;
}

bool DvrTcpSocket::Connect(const sockaddr_in& address, std::chrono::milliseconds limit,
                           const std::atomic<bool>* cancel) {
    connectError = 0;
    if (fd < 0 || !SetBlocking(false))
        return FailConnect(fd < 0 ? EBADF : errno);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // EINPROGRESS and EINTR both mean the handshake goes on in the background, so it is waited
        // for below.
        if (errno != EINPROGRESS && errno != EINTR)
            return FailConnect(errno);
        const auto deadline = Clock::now() + limit;
        for (;;) {
            if (cancel && cancel->load())
                return FailConnect(ECANCELED);
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() < 0)
                return FailConnect(ETIMEDOUT);
            pollfd entry{fd, POLLOUT, 0};
            // Rounded up so that the wait never ends before the limit.
            int ready = poll(&entry, 1, static_cast<int>(std::min(left, kCancelSlice).count()) + 1);
            if (ready < 0 && errno != EINTR)
                return FailConnect(errno);
            if (ready > 0)
                break;
        }
        // Writable only means the handshake ended; SO_ERROR tells whether it succeeded.
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return FailConnect(errno);
        if (error != 0)
            return FailConnect(error);
    }
    // Reached also by a connect that succeeded at once. If blocking mode cannot be restored, errno
    // becomes the connect error.
    return SetBlocking(true) || FailConnect(errno);
}

// True when data is readable or poll failed; false on cancel, timeout or no descriptor.
bool DvrTcpSocket::WaitReadable(std::chrono::microseconds limit, const std::atomic<bool>* cancel) {
    if (fd < 0)
        return false;
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (cancel && cancel->load())
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 0)
            return false;
        pollfd entry{fd, POLLIN, 0};
        int ready = poll(&entry, 1, static_cast<int>(std::min(left, kCancelSlice).count()) + 1);
        if (ready < 0 && errno != EINTR)
            return true; // the receive reports the error
        if (ready > 0)
            return true;
    }
}

bool DvrTcpSocket::SetIoLimits(const timeval& receiveLimit, const timeval& sendLimit) {
    // If the receive limit fails, the send limit is not set.
    return SetReceiveLimit(receiveLimit) && setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit) == 0;
}

bool DvrTcpSocket::SetReceiveLimit(const timeval& limit) {
    return fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) == 0;
}

bool DvrTcpSocket::SendAll(const char* data, std::size_t length) {
    std::size_t sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a SIGPIPE. A
        // return of 0 counts as failure, so the loop cannot spin.
        ssize_t n = send(fd, data + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

ssize_t DvrTcpSocket::Receive(void* buffer, std::size_t length) {
    for (;;) {
        // 0 means the peer closed. A negative value with errno means an error or an SO_RCVTIMEO
        // timeout.
        ssize_t n = recv(fd, buffer, length, 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

void DvrTcpSocket::AcknowledgeAtOnce() {
    // Only a hint: where it fails the stream still flows, later.
    int on = 1;
    if (fd >= 0)
        setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

// Ends both directions but keeps the descriptor number until Close.
void DvrTcpSocket::Shutdown() {
    if (fd >= 0)
        shutdown(fd, SHUT_RDWR);
}

void DvrTcpSocket::Close() {
    if (fd >= 0) {
        close(fd);
        // Resetting fd makes repeated Close calls and the destructor's call harmless.
        fd = -1;
    }
}

bool DvrTcpSocket::ParsePort(const std::string& text, in_port_t& port) {
    constexpr std::size_t kMaxDigits = 5;
    constexpr unsigned long kMaxPort = 65535;
    // Only 1 to 5 plain digits pass, with no sign or blank; "65536" passes this test and is
    // refused below.
    if (text.empty() || text.size() > kMaxDigits ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value == 0 || value > kMaxPort)
        return false;
    // Stored in network byte order, ready for a sockaddr_in.
    port = htons(static_cast<uint16_t>(value));
    return true;
}

} // namespace Vesk
