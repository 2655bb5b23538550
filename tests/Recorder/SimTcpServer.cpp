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

bool SimTcpServer::Start(std::uint16_t wantedPort) {
    if (listenFd >= 0)
        return false;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(wantedPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, kBacklog) != 0 ||
        !SetNonBlocking(fd) || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return false;
    }
    listenFd = fd;
    port = ntohs(address.sin_port);
    stopping = false;
    acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void SimTcpServer::Stop() {
    if (listenFd < 0)
        return;
    stopping = true;
    if (acceptThread.joinable())
        acceptThread.join();
    JoinWorkers(false);
    close(listenFd);
    listenFd = -1;
}

void SimTcpServer::AcceptLoop() {
    while (!stopping) {
        JoinWorkers(true);
        if (workers.size() >= kMaxConnections) {
            poll(nullptr, 0, kAcceptSliceMs);
            continue;
        }
        pollfd p{listenFd, POLLIN, 0};
        if (poll(&p, 1, kAcceptSliceMs) <= 0)
            continue;
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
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
