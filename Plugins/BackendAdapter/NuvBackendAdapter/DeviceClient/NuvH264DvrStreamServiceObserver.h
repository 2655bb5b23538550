#pragma once

#include "Frameworks/Common/ComMsg/Stream/Stream.h"
#include "Platform/Common/Result.h"

namespace Vesk {

// What the stream services report to the device adapter. OnStream and OnOverwrite run on a stream's receive thread,
// OnClientFull on the thread that plays the stream. The stream type is 51 live, 52 search playback, 53 backup.
class NuvH264DvrStreamServiceObserver {
public:
    // A stream that the recorder refused to start, with the play's result; called by the stream manager on the
    // thread that played.
    virtual void OnStartedStream(Result result) = 0;
    // The frame (an array allocation) passes to the observer, which frees it with delete[].
    virtual void OnStream(Stream* frame, unsigned char streamType, Result result) = 0;
    // The recorder refused the stream because it serves its maximum number of clients.
    virtual void OnClientFull(unsigned char streamType, unsigned char index, unsigned long long requestId) = 0;
    // The recorder overwrote the recording being played.
    virtual void OnOverwrite(unsigned char streamType, unsigned char index, unsigned long long requestId) = 0;

protected:
    ~NuvH264DvrStreamServiceObserver() = default;
};

} // namespace Vesk
