#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Stream/Stream.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrVFrameInfo.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264ResourceProperties.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Vesk {

// Makes the engine stream frame of a stream's assembled device frame: the 84-byte header from the 24-byte device
// header, the frame's bytes behind it and, for search and backup streams, the trailer with the request id. Keeps the
// GOP count of each channel and the source of the last frame made, which the end-of-stream frame repeats.
// Threads: one at a time, the stream's receive thread while it runs, else the thread that plays the stream.
class DvrFrameConverter {
public:
    // What every frame of one stream carries beside its own header; fixed while the stream is received.
    struct StreamTraits {
        int32_t model = 0;           // the recorder's model number
        unsigned char route = 0;     // MediaRouteLive, MediaRoutePlayback or MediaRouteBackup
        unsigned char direction = 1; // 1 forward, 2 backward
        unsigned char index = 0;     // the index byte of the stream key
        unsigned long speed = 1;
        unsigned long long requestId = 0;
        long long endTime = 0; // the request's end time, which the end-of-stream frame carries unchanged
    };

    enum class Outcome {
        Made,      // the frame is made and the caller's
        Rejected,  // a kind that is not handed up, or a break in the GOP sequence
        Dropped,   // no memory for it
        Oversized, // a size the recorder never sends: reception ends
    };

    explicit DvrFrameConverter(const NuvH264ResourceProperties& store);

    // Fills the header of a zeroed stream frame; true when the frame is to be handed up.
    bool Convert(const DvrVFrameInfo& info, const StreamTraits& traits, Stream* stream);
    bool CheckGopNum(const DvrVFrameInfo& info, int32_t model);
    void ResetGopNum();
    // The stream frame of a device frame whose bytes, collected of them, are at bytes: one array of the header, the
    // frame's bytes (its size field, or what was collected when that is less) and the trailer, in frame when the
    // outcome is Made.
    Outcome Make(const DvrVFrameInfo& info, const unsigned char* bytes, std::size_t collected,
                 const StreamTraits& traits, std::unique_ptr<unsigned char[]>& frame);

private:
    static constexpr int kGopChannels = 16;

    const NuvH264ResourceProperties* store;
    Guid lastSource = GuidNone;
    unsigned char lastSourceFormat = 0;
    int32_t gopTable[kGopChannels];
};

} // namespace Vesk
