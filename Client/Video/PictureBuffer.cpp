#include "Client/Video/PictureBuffer.h"

#include <new>

namespace {
// Room the decoder callers keep per sample: more than the 1.5 bytes of a 4:2:0 picture.
constexpr size_t kBytesPerSample = 4;
} // namespace

unsigned char* PictureBuffer::Fit(int width, int height) {
    if (bytes && width <= bufferWidth && height <= bufferHeight)
        return bytes.get();
    bytes.reset();
    bufferWidth = width;
    bufferHeight = height;
    const size_t samples = static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0);
    bytes.reset(new (std::nothrow) unsigned char[samples * kBytesPerSample + 1]);
    if (!bytes)
        bufferWidth = bufferHeight = 0;
    return bytes.get();
}
