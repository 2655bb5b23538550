#pragma once

#include "tests/Recorder/SimConnection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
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
    // During a gap the port neither takes nor refuses a connection: an attempt goes unanswered until the client
    // gives up, as behind a network that drops every packet. Connections taken before stay as they are. False when
    // the server does not run or the port cannot be held.
    bool SetGap(bool gap);
    std::uint16_t Port() const { return port; }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void AcceptLoop();
    void Serve(int fd, std::shared_ptr<std::atomic<bool>> done);
    void JoinWorkers(bool finishedOnly);

    // A listening socket on 127.0.0.1 and the port; -1 when it cannot be made.
    static int Listen(std::uint16_t wantedPort, int backlog, std::uint16_t* bound);
    void CloseGap();

    Handler handler;
    // Guards the listening sockets against a gap that begins or ends while the accept thread looks.
    std::mutex listenLock;
    int listenFd = -1;
    // A listener whose queue one connection of its own fills, so that the system answers no attempt: the gap.
    int gapFd = -1;
    int gapFillerFd = -1;
    std::uint16_t port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptThread;
    std::list<Worker> workers; // the accept thread's, and Stop's once that thread has ended
};

} // namespace VeskSim
