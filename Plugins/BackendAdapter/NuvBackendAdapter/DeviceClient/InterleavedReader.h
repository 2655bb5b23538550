#pragma once

#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrTcpSocket.h"

#include <cstddef>

namespace Vesk {

// Exact-length reads from a stream connection through a buffer of the caller's: the interleaved packets of a
// stream are cut from large receives instead of one receive per header. Long reads go straight into the caller's
// memory once the buffer is drained. A receive fills at most the first 64 KiB of the buffer. What is received is
// acknowledged at once: a recorder whose small sends wait for our acknowledgement (Nagle's algorithm) would otherwise
// hold the end of a frame until our delayed acknowledgement, up to 40 ms, and deliver it together with the next
// frame. Used by one receive thread.
class InterleavedReader {
public:
    // Reads from socket into buffer (capacity bytes, kept by the caller); drops whatever was buffered before.
    void Attach(DvrTcpSocket* socket, unsigned char* buffer, std::size_t capacity);
    // Exactly length bytes; false when the connection closed, failed or timed out first.
    bool Read(void* out, std::size_t length);
    // Reads length bytes and drops them.
    bool Skip(std::size_t length);

private:
    // One receive into the empty buffer.
    bool Fill();

    DvrTcpSocket* socket = nullptr;
    unsigned char* buffer = nullptr;
    std::size_t capacity = 0;
    std::size_t begin = 0; // first unread byte
    std::size_t end = 0;   // behind the last received byte
};

} // namespace Vesk
