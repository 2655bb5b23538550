#pragma once

#include <cstdint>

// One decoded picture as a frame queue hands it to its sink. The queue creates it with new; the sink owns it from
// the call on and deletes it.
struct stFrameInfo {
    int deviceIndex; // the recorder's idx in the device book
    int channel;     // 0-15
    int frameType;   // the frame head's type: 2 key, 3 predicted, 0 other; 0 at the end of a stream
    int status;      // the frame head's state: 2 picture, 3 end of stream
    int frameRate;   // pictures per second; 0 at the end of a stream
    int width;
    int height;        // the full height, also for a single-field picture
    int64_t timeStamp; // engine time: milliseconds since 1601-01-01 00:00 UTC
    int timeZone;      // the recorder's zone index 0-44, -1 for the host's zone
    int dstFlag;
    int fieldFlag; // 1: only the upper half of the rows carries the picture
};

// The frame sink. Called on the producer's thread (a frame queue's thread, or for the playback queue's end-of-stream
// record the thread that pauses it); several producers may call one sink at once, so a sink guards its own state.
// The picture (planar YUV 4:2:0, rows packed) stays the producer's and is valid during the call only; it is null
// in an end-of-stream record (status 3). A sink never calls back into the producer that calls it.
class StreamAdapter {
public:
    virtual void OnPushStream(stFrameInfo* frame, unsigned char* picture) = 0;

protected:
    // Sinks are never deleted through this interface.
    ~StreamAdapter() = default;
};
