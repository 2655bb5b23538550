#include "tests/Fuzz/LoopbackFeed.h"

#include <algorithm>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VeskFuzz {

namespace {

constexpr std::chrono::milliseconds kConnectLimit{2000};
constexpr timeval kIoLimit{2, 0};

} // namespace

LoopbackFeed::LoopbackFeed() {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 16) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port = ntohs(address.sin_port);
}

LoopbackFeed::~LoopbackFeed() {
    if (listener >= 0)
        close(listener);
}

bool LoopbackFeed::Feed(Vesk::DvrTcpSocket& socket, const std::uint8_t* data, std::size_t size) {
    if (port == 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (!socket.Open() || !socket.Connect(address, kConnectLimit) || !socket.SetIoLimits(kIoLimit, kIoLimit))
        return false;
    const int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0)
        return false;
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
    // The reader sees the end of the bytes as the recorder's close.
    close(peer);
    return sent;
}

} // namespace VeskFuzz
