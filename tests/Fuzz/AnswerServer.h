#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VeskFuzz {

// A recorder's HTTP side on 127.0.0.1 that answers every connection with the same bytes: it takes the request,
// sends the answer, ends its side and waits for the client to close. The fuzz target sets the answer, then lets the
// client make its calls. Set and Port from one thread; the server's own thread serves.
class AnswerServer {
public:
    AnswerServer();
    ~AnswerServer();
    AnswerServer(const AnswerServer&) = delete;
    AnswerServer& operator=(const AnswerServer&) = delete;

    // 0 when the server could not listen.
    std::uint16_t Port() const { return port; }
    void Set(const std::uint8_t* data, std::size_t size);

private:
    void Serve();
    void Answer(int client);

    // The port first: the listener's set-up writes it.
    std::uint16_t port = 0;
    int listener = -1;
    std::mutex lock;
    std::vector<std::uint8_t> answer; // guarded by lock
    std::thread thread;
};

} // namespace VeskFuzz
