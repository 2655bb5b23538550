#pragma once

#include "tests/Recorder/SimConnection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <thread>

namespace VeskSim {

// A TCP listener on 127.0.0.1 that serves every accepted connection on a thread of its own.
// Start and Stop are called by the owner's thread; the handler runs on the connection threads.
class SimTcpServer {
public:
    using Handler = std::function<void(SimConnection&)>;

    explicit SimTcpServer(Handler handler);
    ~SimTcpServer();
    SimTcpServer(const SimTcpServer&) = delete;
    SimTcpServer& operator=(const SimTcpServer&) = delete;

    // Port 0 takes an ephemeral port. False when the port cannot be bound or the server already runs.
    bool Start(std::uint16_t port);
    // Wakes every connection, then joins the accept thread and every connection thread.
    void Stop();
    std::uint16_t Port() const { return port; }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void AcceptLoop();
    void Serve(int fd, std::shared_ptr<std::atomic<bool>> done);
    void JoinWorkers(bool finishedOnly);

    Handler handler;
    int listenFd = -1;
    std::uint16_t port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptThread;
    std::list<Worker> workers; // the accept thread's, and Stop's once that thread has ended
};

} // namespace VeskSim
