/*
 * Gives a reader socket a connection to a loopback listener, writes the input from the accepted
 * end and then half-closes it. The accepted end stays open afterwards, so Sent can collect what
 * the reader wrote back until the next Feed replaces it.
 */
#include "tests/Fuzz/LoopbackFeed.h"

#include "tests/Fuzz/LoopbackListener.h"

#include <algorithm>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VeskFuzz {

namespace {

constexpr std::chrono::milliseconds kConnectLimit{2000};
constexpr timeval kIoLimit{2, 0};
constexpr int kSentWaitMs = 2000;

} // namespace

// port is declared before listener, so it is already zero when ListenOnLoopback writes the chosen
// port into it.
LoopbackFeed::LoopbackFeed() : listener(ListenOnLoopback(port)) {}

LoopbackFeed::~LoopbackFeed() {
    ClosePeer();
    if (listener >= 0)
        close(listener);
}

void LoopbackFeed::ClosePeer() {
    if (peer >= 0)
        close(peer);
    peer = -1;
}

bool LoopbackFeed::Feed(Vesk::DvrTcpSocket& socket, const std::uint8_t* data, std::size_t size) {
    // A zero port means the listener could not be set up.
    if (port == 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // Closes the last feed's peer, so Sent sees only this socket's output.
    ClosePeer();
    if (!socket.Open() || !socket.Connect(address, kConnectLimit) || !socket.SetIoLimits(kIoLimit, kIoLimit))
        return false;
    // The connect has completed, so its connection is already queued and accept returns it without
    // waiting for anything else.
    peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0)
        return false;
    // Nothing reads while this loop sends, so the input is capped at kMaxBytes to keep send from
    // blocking once the buffers are full.
    std::size_t left = std::min(size, kMaxBytes);
    bool sent = true;
    while (left > 0 && sent) {
        const ssize_t n = send(peer, data, left, MSG_NOSIGNAL);
        sent = n > 0;
        if (sent) {
            data += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    // The reader sees the end of the bytes as the recorder's close; what it sends can still be read.
    shutdown(peer, SHUT_WR);
    return sent;
}

std::string LoopbackFeed::Sent(const std::string& end) {
    std::string sent;
    pollfd wait{peer, POLLIN, 0};
    // A byte at a time: what comes after the mark is the next call's.
    char c = 0;
    // Stops after two seconds without a byte, on an error, or when the reader closes, which makes
    // recv return 0.
    while (peer >= 0 && poll(&wait, 1, kSentWaitMs) > 0 && recv(peer, &c, 1, 0) == 1) {
        sent += c;
        if (sent.size() >= end.size() && sent.compare(sent.size() - end.size(), end.size(), end) == 0)
            break;
    }
    return sent;
}

} // namespace VeskFuzz
