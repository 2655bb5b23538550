#include "tests/Fuzz/AnswerServer.h"

#include "tests/Fuzz/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VeskFuzz {

namespace {

// How long the server waits for a client's request bytes or its close; a client that takes longer is let go.
constexpr int kWaitMs = 2000;

} // namespace

AnswerServer::AnswerServer() : listener(ListenOnLoopback(port)) {
    if (port != 0)
        thread = std::thread([this] { Serve(); });
}

AnswerServer::~AnswerServer() {
    if (listener >= 0) {
        // Wakes the accept.
        shutdown(listener, SHUT_RDWR);
        if (thread.joinable())
            thread.join();
        close(listener);
    }
}

void AnswerServer::Set(const std::uint8_t* data, std::size_t size) {
    std::lock_guard<std::mutex> guard(lock);
    answer.assign(data, data + size);
}

void AnswerServer::Serve() {
    for (;;) {
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        Answer(client);
        close(client);
    }
}

void AnswerServer::Answer(int client) {
    std::vector<std::uint8_t> bytes;
    {
        std::lock_guard<std::mutex> guard(lock);
        bytes = answer;
    }
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    // The client reads to the end; its request is read and dropped, so that closing resets nothing it still reads.
    shutdown(client, SHUT_WR);
    char drop[4096];
    pollfd wait{client, POLLIN, 0};
    while (poll(&wait, 1, kWaitMs) > 0 && recv(client, drop, sizeof drop, 0) > 0) {
    }
}

} // namespace VeskFuzz
