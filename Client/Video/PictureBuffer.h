#pragma once

#include <memory>

// A channel's picture buffer in a frame queue: one planar YUV 4:2:0 picture, reused from frame to frame and only
// regrown. Used by the queue's own thread only.
class PictureBuffer {
public:
    // Makes room for a picture of this size: a buffer narrower or lower than it is replaced by one of
    // width x height x 4 bytes, and the size is kept. Null when that cannot be allocated.
    unsigned char* Fit(int width, int height);
    unsigned char* Data() const { return bytes.get(); }
    int Width() const { return bufferWidth; }
    int Height() const { return bufferHeight; }

private:
    int bufferWidth = 0;
    int bufferHeight = 0;
    std::unique_ptr<unsigned char[]> bytes;
};
