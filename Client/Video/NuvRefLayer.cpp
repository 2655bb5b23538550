/*
 * Replaces the decoder's get_buffer2 so that planar 4:2:0 pictures come from a pool of
 * self-describing blocks: a BlockHeader, then three bordered planes at aligned offsets. GetBuffer
 * rebuilds the pool whenever the coded size changes, and it keeps a reference to the last block
 * allocated for a reference frame. CopyIn, CopyNewestOut and RestoreHeld write or read that block,
 * while CopyOut and HoldPicture work from a decoded frame's own block. HeaderOf requires both the
 * magic and the exact block size, so buffers from the default allocator are refused.
 */
#include "Client/Video/NuvRefLayer.h"

#include <cstdint>
#include <cstring>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
}

namespace {

constexpr int kAlign = 64;
constexpr int kLumaBorder = 16;
constexpr int kChromaBorder = 8;
constexpr uint64_t kBlockMagic = 0x4e75765265664c79ull;

// Written at the start of every picture block, so a decoded picture tells its own layout.
struct BlockHeader {
    uint64_t magic;
    int32_t stride[3];
    int32_t rows[3];          // coded rows of the plane, without borders
    uint32_t regionOffset[3]; // from the aligned base to the first byte of the bordered plane
    uint32_t blockSize;
};
constexpr size_t kHeaderRoom = kAlign; // the header, then slack to align the base
static_assert(sizeof(BlockHeader) <= kHeaderRoom, "block header");

// Rounds up to a multiple: AlignUp(100, 64) is 128, and an exact multiple stays as it is.
size_t AlignUp(size_t value, size_t align) {
    return (value + align - 1) / align * align;
}

int Border(int plane) {
    return plane == 0 ? kLumaBorder : kChromaBorder;
}

size_t RegionBytes(const BlockHeader& h, int plane) {
    // A region holds the plane's rows plus a border above and below, each row a full stride wide.
    return static_cast<size_t>(h.stride[plane]) * (h.rows[plane] + 2 * Border(plane));
}

size_t LayoutBytes(const BlockHeader& h) {
    return RegionBytes(h, 0) + RegionBytes(h, 1) + RegionBytes(h, 2);
}

// The layout for a coded picture size. The plane pointer lies `border` rows and samples into its region and is
// aligned: the region starts `border` bytes before an aligned address.
BlockHeader MakeLayout(int codedWidth, int codedHeight) {
    BlockHeader h{};
    h.magic = kBlockMagic;
    size_t offset = 0;
    for (int p = 0; p < 3; ++p) {
        // Chroma takes half the width and height, rounded up: a coded 1920 x 1088 picture gives
        // 960 x 544.
        const int width = p == 0 ? codedWidth : (codedWidth + 1) / 2;
        const int rows = p == 0 ? codedHeight : (codedHeight + 1) / 2;
        // The stride covers both side borders and is rounded to 64: luma 1920 + 32 = 1952 gives
        // 1984, and chroma 960 + 16 = 976 gives 1024.
        h.stride[p] = static_cast<int32_t>(AlignUp(width + 2 * Border(p), kAlign));
        h.rows[p] = rows;
        // Each region starts `border` bytes before a 64-byte boundary, and the stride is a
        // multiple of 64, so the first sample is aligned. For luma at offset 0 the region starts
        // at AlignUp(16, 64) - 16 = 48, and the first sample lies at 48 + 16 x 1984 + 16.
        h.regionOffset[p] = static_cast<uint32_t>(AlignUp(offset + Border(p), kAlign) - Border(p));
        offset = h.regionOffset[p] + RegionBytes(h, p);
    }
    // The extra 64 bytes beyond the header room cover wherever AlignedBase lands, which is up to
    // 127 bytes past the block start.
    h.blockSize = static_cast<uint32_t>(kHeaderRoom + kAlign + offset);
    return h;
}

// The planes start at the first aligned address behind the header.
template <typename Byte> Byte* AlignedBase(Byte* block) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    // The base lies 64 to 127 bytes past the block start, so it never overlaps the header, and the
    // planes still fit in blockSize.
    return block + (AlignUp(address + kHeaderRoom, kAlign) - address);
}

// The header of one of our picture blocks, or null for a buffer we did not allocate.
const BlockHeader* HeaderOf(const AVBufferRef* buffer) {
    if (!buffer || buffer->size < kHeaderRoom)
        return nullptr;
    const auto* h = reinterpret_cast<const BlockHeader*>(buffer->data);
    if (h->magic != kBlockMagic || buffer->size != h->blockSize)
        return nullptr;
    return h;
}

bool IsPlanar420(int format) {
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

// The pool's allocator stamps each new block with the layout passed as the pool's opaque. Blocks
// reused from the pool keep that stamp because the decoder writes only inside the plane regions.
AVBufferRef* AllocBlock(void* opaque, size_t size) {
    AVBufferRef* buffer = av_buffer_alloc(size);
    if (buffer)
        std::memcpy(buffer->data, opaque, sizeof(BlockHeader));
    return buffer;
}

// Runs when the pool is freed, after it has been uninitialised and all its blocks have come back.
// It releases the header that MakePool allocated.
void FreeLayout(void* opaque) {
    delete static_cast<BlockHeader*>(opaque);
}

bool CopyToBuffer(const uint8_t* block, const BlockHeader& h, uint8_t* buffer, size_t capacity) {
    // Refused before anything is copied; the three regions are written back to back, borders
    // included, with no gaps.
    if (LayoutBytes(h) > capacity)
        return false;
    const uint8_t* base = AlignedBase(block);
    for (int p = 0; p < 3; ++p) {
        std::memcpy(buffer, base + h.regionOffset[p], RegionBytes(h, p));
        buffer += RegionBytes(h, p);
    }
    return true;
}

bool CopyFromBuffer(uint8_t* block, const BlockHeader& h, const uint8_t* buffer, size_t capacity) {
    if (LayoutBytes(h) > capacity)
        return false;
    uint8_t* base = AlignedBase(block);
    for (int p = 0; p < 3; ++p) {
        std::memcpy(base + h.regionOffset[p], buffer, RegionBytes(h, p));
        buffer += RegionBytes(h, p);
    }
    return true;
}

} // namespace

NuvRefLayer::~NuvRefLayer() {
    // Drops the layer's own reference first. Blocks still held elsewhere keep the uninitialised
    // pool alive until they return.
    av_buffer_unref(&newest);
    av_buffer_pool_uninit(&pool);
}

bool NuvRefLayer::Attach(AVCodecContext* context) {
    auto* layer = new (std::nothrow) NuvRefLayer;
    if (!layer)
        return false;
    context->opaque = layer;
    // FreeContext and the copy calls check get_buffer2 before they treat opaque as a layer, so the
    // two fields must be set together.
    context->get_buffer2 = &NuvRefLayer::GetBuffer;
    return true;
}

void NuvRefLayer::FreeContext(AVCodecContext** context) {
    if (!*context)
        return;
    auto* layer =
        (*context)->get_buffer2 == &NuvRefLayer::GetBuffer ? static_cast<NuvRefLayer*>((*context)->opaque) : nullptr;
    avcodec_free_context(context);
    delete layer;
}

size_t NuvRefLayer::BufferSize(int width, int height) {
    // Rounded up to whole macroblock pairs, the largest coded size a picture of this size has.
    const int codedWidth = static_cast<int>(AlignUp(width > 0 ? width : 0, 16));
    // Rounding to 32 rows makes 1080 give 1088, while a width of 1920 stays 1920.
    const int codedHeight = static_cast<int>(AlignUp(height > 0 ? height : 0, 32));
    return LayoutBytes(MakeLayout(codedWidth, codedHeight));
}

bool NuvRefLayer::MakePool(int codedWidth, int codedHeight) {
    // Blocks of the old pool that are still in use stay valid; they return to that pool, which
    // frees itself once all of them are back.
    av_buffer_pool_uninit(&pool);
    poolWidth = poolHeight = 0;
    auto* layout = new (std::nothrow) BlockHeader(MakeLayout(codedWidth, codedHeight));
    if (!layout)
        return false;
    // The pool owns the layout only when it is created, hence the delete on failure.
    pool = av_buffer_pool_init2(layout->blockSize, layout, &AllocBlock, &FreeLayout);
    if (!pool) {
        delete layout;
        return false;
    }
    poolWidth = codedWidth;
    poolHeight = codedHeight;
    return true;
}

int NuvRefLayer::GetBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
    // Other formats get default buffers; their frames fail HeaderOf, so every copy refuses them.
    if (!IsPlanar420(frame->format))
        return avcodec_default_get_buffer2(context, frame, flags);
    auto* layer = static_cast<NuvRefLayer*>(context->opaque);
    // Inside get_buffer2 the frame carries the coded size (1088 rows for 1080p), which is what the decoder writes
    // and what a reference copy has to cover.
    if (!layer->pool || layer->poolWidth != frame->width || layer->poolHeight != frame->height)
        if (!layer->MakePool(frame->width, frame->height))
            return AVERROR(ENOMEM);
    AVBufferRef* block = av_buffer_pool_get(layer->pool);
    if (!block)
        return AVERROR(ENOMEM);
    const auto& h = *reinterpret_cast<const BlockHeader*>(block->data);
    uint8_t* base = AlignedBase(block->data);
    for (int p = 0; p < 3; ++p) {
        // Skips the border rows and the border samples of the plane's region, which lands on a
        // 64-byte boundary.
        frame->data[p] = base + h.regionOffset[p] + static_cast<size_t>(Border(p)) * h.stride[p] + Border(p);
        frame->linesize[p] = h.stride[p];
    }
    // The frame owns the block through buf[0], and the block goes back to the pool when the last
    // reference is dropped.
    frame->buf[0] = block;
    frame->extended_data = frame->data;
    if (flags & AV_GET_BUFFER_FLAG_REF) {
        // The last picture allocated for a reference frame is the first entry of the short-term list.
        av_buffer_unref(&layer->newest);
        // The layer's own reference keeps this block out of the pool even after the decoder
        // releases it.
        layer->newest = av_buffer_ref(block);
    }
    return 0;
}

bool NuvRefLayer::CopyOut(const AVFrame* picture, void* buffer, size_t capacity) {
    if (!picture || !buffer || !IsPlanar420(picture->format))
        return false;
    const BlockHeader* h = HeaderOf(picture->buf[0]);
    // Uses the layout recorded in the picture's own block, which can differ from the pool's
    // current size after a resize.
    return h && CopyToBuffer(picture->buf[0]->data, *h, static_cast<uint8_t*>(buffer), capacity);
}

bool NuvRefLayer::CopyIn(AVCodecContext* context, const void* buffer, size_t capacity) {
    if (!context || !buffer || context->get_buffer2 != &NuvRefLayer::GetBuffer)
        return false;
    const auto* layer = static_cast<const NuvRefLayer*>(context->opaque);
    // Null until a reference frame has been allocated, so the copy fails until then.
    const BlockHeader* h = HeaderOf(layer->newest);
    return h && CopyFromBuffer(layer->newest->data, *h, static_cast<const uint8_t*>(buffer), capacity);
}

bool NuvRefLayer::CopyNewestOut(AVCodecContext* context, void* buffer, size_t capacity) {
    if (!context || !buffer || context->get_buffer2 != &NuvRefLayer::GetBuffer)
        return false;
    const auto* layer = static_cast<const NuvRefLayer*>(context->opaque);
    const BlockHeader* h = HeaderOf(layer->newest);
    return h && CopyToBuffer(layer->newest->data, *h, static_cast<uint8_t*>(buffer), capacity);
}

AVBufferRef* NuvRefLayer::HoldPicture(const AVFrame* picture) {
    if (!picture || !IsPlanar420(picture->format) || !HeaderOf(picture->buf[0]))
        return nullptr;
    return av_buffer_ref(picture->buf[0]);
}

bool NuvRefLayer::RestoreHeld(AVCodecContext* context, const AVBufferRef* held) {
    if (!context || context->get_buffer2 != &NuvRefLayer::GetBuffer)
        return false;
    const auto* layer = static_cast<const NuvRefLayer*>(context->opaque);
    const BlockHeader* to = HeaderOf(layer->newest);
    const BlockHeader* from = HeaderOf(held);
    if (!to || !from)
        return false;
    // The held picture is the newest reference itself, so nothing needs copying.
    if (layer->newest->data == held->data)
        return true;
    // Whole headers must match, strides, rows, offsets and block size alike, so the region copies
    // line up byte for byte.
    if (std::memcmp(to, from, sizeof(BlockHeader)) != 0)
        return false;
    uint8_t* toBase = AlignedBase(layer->newest->data);
    const uint8_t* fromBase = AlignedBase(held->data);
    for (int p = 0; p < 3; ++p)
        std::memcpy(toBase + to->regionOffset[p], fromBase + from->regionOffset[p], RegionBytes(*to, p));
    return true;
}

extern "C" void nuv_h264_set_ref(AVCodecContext* context, int width, int height, const void* buffer) {
    // The capacity is a reference buffer for width x height, so a picture coded larger than that
    // is refused and nothing is copied.
    NuvRefLayer::CopyIn(context, buffer, NuvRefLayer::BufferSize(width, height));
}

extern "C" void nuv_h264_get_ref(AVCodecContext* context, int width, int height, void* buffer) {
    NuvRefLayer::CopyNewestOut(context, buffer, NuvRefLayer::BufferSize(width, height));
}
