#pragma once

#include <cstddef>

extern "C" {
struct AVBufferPool;
struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;
}

// Reaches the H.264 decoder's newest reference picture from outside stock libavcodec. A context with the layer
// attached allocates its planar 4:2:0 pictures itself, in the bordered layout of the reference buffer (16 samples
// around luma, 8 around chroma, plane pointers 64-byte aligned), and remembers the last picture it allocated for
// a reference frame: that is the picture the decoder's next predicted frame refers to first.
//
// The reference buffer layout: the luma plane from 16 rows above and 16 samples left of the first sample,
// stride(0) x (coded height + 32) bytes; then U and V from 8 rows above and 8 samples left, stride(1) x
// (coded height + 32) / 2 bytes each.
//
// Threads: every call for one context comes from the thread decoding on it.
class NuvRefLayer {
public:
    ~NuvRefLayer();
    NuvRefLayer(const NuvRefLayer&) = delete;
    NuvRefLayer& operator=(const NuvRefLayer&) = delete;

    // Installs the layer on a context before avcodec_open2; false when out of memory.
    static bool Attach(AVCodecContext* context);
    // Frees the context and then its layer; the pointer is cleared.
    static void FreeContext(AVCodecContext** context);

    // Bytes a reference buffer needs for pictures of this size.
    static size_t BufferSize(int width, int height);

    // Copies a decoded picture, borders included, into a buffer in the reference layout. False, nothing copied,
    // when the picture was not allocated by the layer or needs more than `capacity` bytes.
    static bool CopyOut(const AVFrame* picture, void* buffer, size_t capacity);
    // Copies a buffer in the reference layout into the context's newest reference picture. False, nothing copied,
    // when the context holds none or it needs more than `capacity` bytes.
    static bool CopyIn(AVCodecContext* context, const void* buffer, size_t capacity);
    // The reverse: the newest reference picture into the buffer.
    static bool CopyNewestOut(AVCodecContext* context, void* buffer, size_t capacity);

    // A new reference to the block of a decoded picture that the layer allocated, null for any other picture.
    // Decoded pictures never change afterwards, so holding the block keeps the picture as a copy would.
    static AVBufferRef* HoldPicture(const AVFrame* picture);
    // Copies a held picture into the context's newest reference picture; nothing to copy when that is the held
    // picture itself. False when the context holds none or the layouts differ.
    static bool RestoreHeld(AVCodecContext* context, const AVBufferRef* held);

private:
    NuvRefLayer() = default;
    static int GetBuffer(AVCodecContext* context, AVFrame* frame, int flags);
    bool MakePool(int codedWidth, int codedHeight);

    AVBufferPool* pool = nullptr;
    int poolWidth = 0;
    int poolHeight = 0;
    AVBufferRef* newest = nullptr;
};

extern "C" {
// Copies the buffer (reference layout) into the decoder's newest reference picture; nothing when it holds none or
// when the picture needs more than a buffer for width x height holds.
void nuv_h264_set_ref(AVCodecContext* context, int width, int height, const void* buffer);
// The reverse copy, from the newest reference picture into the buffer.
void nuv_h264_get_ref(AVCodecContext* context, int width, int height, void* buffer);
}
