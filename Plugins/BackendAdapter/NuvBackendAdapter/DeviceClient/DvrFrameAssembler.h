#pragma once

#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrTcpSocket.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrVFrameInfo.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/InterleavedReader.h"

#include <cstddef>
#include <memory>

namespace Vesk {

// Cuts the interleaved RTP packets of a stream connection into device frames: the 24-byte device frame header at the
// start of each frame's first payload, the frame's bytes collected from its packets up to the one with the marker
// bit. Packets of the other interleaved channels are dropped; anything else starts an RTSP answer. Used only by the
// stream's receive thread.
class DvrFrameAssembler {
public:
    enum class Step {
        Packet,  // a packet was taken; no frame is complete
        Frame,   // a frame is complete: Info, Bytes and Collected tell it until the next step
        Answer,  // the four bytes read start an RTSP answer, which ReadAnswer reads
        Closed,  // the connection closed, failed or stayed silent
        Invalid, // a frame header or a frame length that ends reception
    };

    // The frame and packet buffers for the life of one receive thread; false without the memory.
    bool Allocate();
    void Release();
    // Reads socket from now on, with nothing buffered and no frame begun; nullptr detaches.
    void Attach(DvrTcpSocket* socket);

    Step Next();
    const DvrVFrameInfo& Info() const { return info; }
    const unsigned char* Bytes() const { return frames.get(); }
    std::size_t Collected() const { return collected; }
    // The rest of the answer whose first four bytes the last step read, up to and including its blank line; its
    // first size - 1 bytes are kept in copy (size at least 1), terminated. False when it does not end within the packet
    // buffer or the connection ends first.
    bool ReadAnswer(char* copy, std::size_t size);
    // Exactly length bytes of the connection.
    bool Read(void* out, std::size_t length);

    // Whether a frame header may begin a frame: types 4 and 8 always, others with a size and channel in range.
    static bool Acceptable(const DvrVFrameInfo& info);

private:
    static constexpr std::size_t kPrefixBytes = 4;

    InterleavedReader reader;
    // Nothing of either is read before it was written for the packet or frame at hand.
    std::unique_ptr<unsigned char[]> frames;
    std::unique_ptr<unsigned char[]> packets;
    unsigned char prefix[kPrefixBytes] = {};
    DvrVFrameInfo info{};
    bool frameOpen = false;
    std::size_t collected = 0;
};

} // namespace Vesk
