#pragma once

#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrTcpSocket.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace VeskFuzz {

// Puts bytes on a connection as a recorder would send them: a listener on 127.0.0.1, and for each input a socket
// connected to it that reads the bytes and then the end of the recorder's side; what the socket sends is kept until
// the next feed. Used by one thread.
class LoopbackFeed {
public:
    // The most bytes one feed carries: they must fit the connection's buffers before anything reads them.
    static constexpr std::size_t kMaxBytes = 60000;

    LoopbackFeed();
    ~LoopbackFeed();
    LoopbackFeed(const LoopbackFeed&) = delete;
    LoopbackFeed& operator=(const LoopbackFeed&) = delete;

    // Connects socket and sends the first kMaxBytes of data behind it, then ends the sending side; false when
    // the loopback connection cannot be made.
    bool Feed(Vesk::DvrTcpSocket& socket, const std::uint8_t* data, std::size_t size);
    // What the socket of the last feed has sent since the last call, up to and including the first end mark (or
    // what came before a wait of two seconds).
    std::string Sent(const std::string& end);

private:
    void ClosePeer();

    // The port first: the listener's set-up writes it.
    std::uint16_t port = 0;
    int listener = -1;
    int peer = -1;
};

} // namespace VeskFuzz
