#include "tests/Recorder/SimTcpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VeskSim {

namespace {

constexpr int kAcceptSliceMs = 50;
// More connections wait in the listen queue until a thread is free again.
constexpr std::size_t kMaxConnections = 64;
constexpr int kBacklog = 64;

bool SetNonBlocking(int fd) {
    int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

SimTcpServer::SimTcpServer(Handler handler) : handler(std::move(handler)) {}

SimTcpServer::~SimTcpServer() {
    Stop();
}

int SimTcpServer::Listen(std::uint16_t wantedPort, int backlog, std::uint16_t* bound) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(wantedPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, backlog) != 0 ||
        !SetNonBlocking(fd) || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return -1;
    }
    if (bound)
        *bound = ntohs(address.sin_port);
    return fd;
}

bool SimTcpServer::Start(std::uint16_t wantedPort) {
    std::lock_guard<std::mutex> lock(listenLock);
    if (acceptThread.joinable())
        return false;
    int fd = Listen(wantedPort, kBacklog, &port);
    if (fd < 0)
        return false;
    listenFd = fd;
    stopping = false;
    acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void SimTcpServer::Stop() {
    if (!acceptThread.joinable())
        return;
    stopping = true;
    acceptThread.join();
    JoinWorkers(false);
    std::lock_guard<std::mutex> lock(listenLock);
    CloseGap();
    if (listenFd >= 0)
        close(listenFd);
    listenFd = -1;
}

void SimTcpServer::CloseGap() {
    if (gapFillerFd >= 0)
        close(gapFillerFd);
    if (gapFd >= 0)
        close(gapFd);
    gapFillerFd = -1;
    gapFd = -1;
}

bool SimTcpServer::SetGap(bool gap) {
    std::lock_guard<std::mutex> lock(listenLock);
    if (!gap) {
        if (gapFd < 0)
            return listenFd >= 0;
        CloseGap();
        listenFd = Listen(port, kBacklog, nullptr);
        return listenFd >= 0;
    }
    if (gapFd >= 0)
        return true;
    if (listenFd < 0)
        return false;
    close(listenFd);
    listenFd = -1;
    // With a backlog of 0 the queue holds one connection; the system drops every attempt beyond it unanswered.
    gapFd = Listen(port, 0, nullptr);
    if (gapFd < 0)
        return false;
    gapFillerFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (gapFillerFd < 0 || connect(gapFillerFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        CloseGap();
        return false;
    }
    return true;
}

void SimTcpServer::AcceptLoop() {
    while (!stopping) {
        JoinWorkers(true);
        if (workers.size() >= kMaxConnections) {
            poll(nullptr, 0, kAcceptSliceMs);
            continue;
        }
        int fd = -1;
        {
            std::unique_lock<std::mutex> lock(listenLock);
            if (listenFd < 0) {
                // A gap: nothing to accept until it ends.
                lock.unlock();
                poll(nullptr, 0, kAcceptSliceMs);
                continue;
            }
            pollfd p{listenFd, POLLIN, 0};
            if (poll(&p, 1, kAcceptSliceMs) <= 0)
                continue;
            fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        }
        if (fd < 0)
            continue;
        auto done = std::make_shared<std::atomic<bool>>(false);
        try {
            workers.push_back(Worker{std::thread([this, fd, done] { Serve(fd, done); }), done});
        } catch (...) {
            close(fd); // no thread could be started for it
        }
    }
}

void SimTcpServer::Serve(int fd, std::shared_ptr<std::atomic<bool>> done) {
    try {
        SimConnection connection(fd, stopping);
        handler(connection);
    } catch (...) {
        // A failing handler loses its connection, never the process.
    }
    *done = true;
}

void SimTcpServer::JoinWorkers(bool finishedOnly) {
    for (auto it = workers.begin(); it != workers.end();) {
        if (finishedOnly && !*it->done) {
            ++it;
            continue;
        }
        it->thread.join();
        it = workers.erase(it);
    }
}

} // namespace VeskSim
