#pragma once

#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrTcpSocket.h"

#include <cstddef>
#include <cstdint>

namespace VeskFuzz {

// Puts bytes on a connection as a recorder would send them: a listener on 127.0.0.1, and for each input a socket
// connected to it that reads the bytes and then the close. Used by one thread.
class LoopbackFeed {
public:
    // The most bytes one feed carries: they must fit the connection's buffers before anything reads them.
    static constexpr std::size_t kMaxBytes = 60000;

    LoopbackFeed();
    ~LoopbackFeed();
    LoopbackFeed(const LoopbackFeed&) = delete;
    LoopbackFeed& operator=(const LoopbackFeed&) = delete;

    // Connects socket and sends the first kMaxBytes of data behind it, then closes the sending side; false when
    // the loopback connection cannot be made.
    bool Feed(Vesk::DvrTcpSocket& socket, const std::uint8_t* data, std::size_t size);

private:
    int listener = -1;
    std::uint16_t port = 0;
};

} // namespace VeskFuzz
