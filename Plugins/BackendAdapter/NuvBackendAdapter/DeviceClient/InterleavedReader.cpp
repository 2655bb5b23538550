#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/InterleavedReader.h"

#include <algorithm>
#include <cstring>

namespace Vesk {

namespace {

// A read at least this long goes straight to the caller's memory when nothing is buffered: one copy fewer.
constexpr std::size_t kDirectBytes = 16384;
// Most one receive takes into the buffer, more than one interleaved packet. A receive as large as the buffer would
// take a whole backlog of the socket after a stall, and each new peak would make more of a large buffer resident for
// good.
constexpr std::size_t kLongestReceive = 65536;

} // namespace

void InterleavedReader::Attach(DvrTcpSocket* newSocket, unsigned char* newBuffer, std::size_t newCapacity) {
    socket = newSocket;
    buffer = newBuffer;
    capacity = newCapacity;
    begin = 0;
    end = 0;
}

bool InterleavedReader::Fill() {
    if (!socket || !buffer || capacity == 0)
        return false;
    begin = 0;
    end = 0;
    ssize_t n = socket->Receive(buffer, std::min(capacity, kLongestReceive));
    if (n <= 0)
        return false;
    socket->AcknowledgeAtOnce();
    end = static_cast<std::size_t>(n);
    return true;
}

bool InterleavedReader::Read(void* out, std::size_t length) {
    auto* to = static_cast<unsigned char*>(out);
    while (length > 0) {
        if (begin < end) {
            std::size_t n = std::min(end - begin, length);
            std::memcpy(to, buffer + begin, n);
            begin += n;
            to += n;
            length -= n;
        } else if (length >= kDirectBytes && socket) {
            ssize_t n = socket->Receive(to, length);
            if (n <= 0)
                return false;
            socket->AcknowledgeAtOnce();
            to += n;
            length -= static_cast<std::size_t>(n);
        } else if (!Fill()) {
            return false;
        }
    }
    return true;
}

bool InterleavedReader::Skip(std::size_t length) {
    while (length > 0) {
        if (begin == end && !Fill())
            return false;
        std::size_t n = std::min(end - begin, length);
        begin += n;
        length -= n;
    }
    return true;
}

} // namespace Vesk
