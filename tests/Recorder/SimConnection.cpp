#include "tests/Recorder/SimConnection.h"

#include <algorithm>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace VeskSim {

namespace {

// Every wait is cut into slices this long so that a stopping server is noticed promptly.
constexpr std::chrono::milliseconds kSlice{50};

int SliceMs(SimConnection::Clock::time_point deadline) {
    auto left = deadline - SimConnection::Clock::now();
    if (left <= SimConnection::Clock::duration::zero())
        return 0;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left) + std::chrono::milliseconds(1);
    return static_cast<int>(std::min(ms, kSlice).count());
}

} // namespace

SimConnection::SimConnection(int fd, const std::atomic<bool>& stopping) : fd(fd), stopping(stopping) {}

SimConnection::~SimConnection() {
    Close();
}

bool SimConnection::Stopping() const {
    return stopping.load();
}

SimConnection::ReadResult SimConnection::WaitReadable(Clock::time_point deadline) {
    for (;;) {
        if (fd < 0)
            return ReadResult::Failed;
        if (Stopping())
            return ReadResult::Stopped;
        int ms = SliceMs(deadline);
        if (ms == 0)
            return ReadResult::TimedOut;
        pollfd p{fd, POLLIN, 0};
        int n = poll(&p, 1, ms);
        if (n < 0 && errno != EINTR)
            return ReadResult::Failed;
        if (n > 0)
            return ReadResult::Data;
    }
}

SimConnection::ReadResult SimConnection::Read(std::string& data, Clock::time_point deadline, std::size_t maxBytes) {
    for (;;) {
        ReadResult ready = WaitReadable(deadline);
        if (ready != ReadResult::Data)
            return ready;
        char buffer[4096];
        ssize_t n = recv(fd, buffer, std::min(sizeof buffer, maxBytes), 0);
        if (n > 0) {
            data.append(buffer, static_cast<std::size_t>(n));
            return ReadResult::Data;
        }
        if (n == 0)
            return ReadResult::Closed;
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return ReadResult::Failed;
    }
}

bool SimConnection::Write(const std::string& data, Clock::time_point deadline) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        if (fd < 0 || Stopping())
            return false;
        int ms = SliceMs(deadline);
        if (ms == 0)
            return false;
        pollfd p{fd, POLLOUT, 0};
        int n = poll(&p, 1, ms);
        if (n < 0 && errno != EINTR)
            return false;
        if (n <= 0)
            continue;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
            return false;
        ssize_t w = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (w > 0)
            sent += static_cast<std::size_t>(w);
        else if (w < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
    }
    return true;
}

bool SimConnection::Pause(std::chrono::milliseconds duration) {
    auto deadline = Clock::now() + duration;
    while (!Stopping()) {
        auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return true;
        std::this_thread::sleep_for(std::min<Clock::duration>(left, kSlice));
    }
    return false;
}

void SimConnection::WaitForPeerClose(Clock::time_point deadline) {
    std::string discarded;
    while (Read(discarded, deadline) == ReadResult::Data)
        discarded.clear();
}

void SimConnection::ShutdownWrite() {
    if (fd >= 0)
        shutdown(fd, SHUT_WR);
}

void SimConnection::Reset() {
    if (fd >= 0) {
        linger abort{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    Close();
}

void SimConnection::Close() {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

std::uint16_t SimConnection::LocalPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

} // namespace VeskSim
