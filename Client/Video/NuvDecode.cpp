#include "Client/Video/NuvDecode.h"

#include "Client/Video/NuvPacketBuffer.h"
#include "Client/Video/NuvParamSets.h"
#include "Client/Video/NuvRefLayer.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kSlotCount = 1024;
constexpr int kClassCount = NuvParamSets::kClassCount;
constexpr int kHostTypeCount = 5;
constexpr int kUnlinkedHostType = NuvParamSets::kUnlinkedHostType;
constexpr int kTaggedHostType = 4; // the family that sends bare NAL units
constexpr unsigned char kStartCode[4] = {0x00, 0x00, 0x00, 0x01};
// Far above any coded picture; keeps the escaped size and the packet length within int.
constexpr uint64_t kMaxPayload = 256u << 20;

struct BlockUnref {
    void operator()(AVBufferRef* block) const { av_buffer_unref(&block); }
};
using HeldBlock = std::unique_ptr<AVBufferRef, BlockUnref>;

// One slot's record. The saved reference picture is the decoded picture's own block, held (decoded pictures do not
// change afterwards); the buffer takes a copy only when the block cannot be held. Each slot decodes under its own
// lock with its own packet and conversion: the contexts share nothing, so slots decode at once.
struct stDecodeSlot {
    ~stDecodeSlot() { sws_freeContext(convert); }

    uint16_t width = 0;
    uint16_t height = 0;
    std::unique_ptr<unsigned char[]> ref_buf; // the saved reference picture, bordered layout
    uint8_t host_type = 0;
    uint8_t codec_type = 0;
    uint8_t initialised = 0;
    HeldBlock ref_block;    // when set, the saved reference picture instead of ref_buf
    uint8_t ref_copied = 0; // ref_buf holds a saved picture
    std::mutex decoding;    // held for the whole of every decode on the slot
    NuvPacketBuffer packet;
    SwsContext* convert = nullptr;
};

pthread_mutex_t g_cs = PTHREAD_MUTEX_INITIALIZER; // the slot table; taken before a slot's decode lock
bool g_use_codec_lib = false;
int g_nuv_num_object = 0;
unsigned char g_nuv_use_obj[kSlotCount];
std::unique_ptr<stDecodeSlot> g_nuv_obj[kSlotCount];
const AVCodec* g_rfh_pCodec[kSlotCount][kClassCount];
AVCodecContext* g_rfh_pCodecCtx[kSlotCount][kClassCount];
AVFrame* g_rfh_pFrame[kSlotCount][kClassCount];
int g_rfh_init_i_frame[kSlotCount][kClassCount];

class Locker {
public:
    explicit Locker(pthread_mutex_t& mutex) : locked(mutex) { pthread_mutex_lock(&locked); }
    ~Locker() { pthread_mutex_unlock(&locked); }
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;

private:
    pthread_mutex_t& locked;
};

void Diag(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void CloseClass(int slot, int cls) {
    NuvRefLayer::FreeContext(&g_rfh_pCodecCtx[slot][cls]);
    av_frame_free(&g_rfh_pFrame[slot][cls]);
    g_rfh_pCodec[slot][cls] = nullptr;
    g_rfh_init_i_frame[slot][cls] = 0;
}

bool AllocRefBuffer(stDecodeSlot& record) {
    // Written only when a picture cannot be held (out of memory): normally the held block is the reference.
    record.ref_buf.reset(new (std::nothrow) unsigned char[NuvRefLayer::BufferSize(record.width, record.height)]);
    return record.ref_buf != nullptr;
}

void SaveReference(stDecodeSlot& record, const AVFrame* frame) {
    record.ref_block.reset(NuvRefLayer::HoldPicture(frame));
    if (!record.ref_block)
        record.ref_copied =
            NuvRefLayer::CopyOut(frame, record.ref_buf.get(), NuvRefLayer::BufferSize(record.width, record.height));
}

void RestoreReference(AVCodecContext* context, const stDecodeSlot& record) {
    // Nothing saved yet (the key frame gave no picture): the decoder keeps what it has.
    if (record.ref_block)
        NuvRefLayer::RestoreHeld(context, record.ref_block.get());
    else if (record.ref_copied)
        nuv_h264_set_ref(context, record.width, record.height, record.ref_buf.get());
}

// The packet of a frame: the opening prefix (parameter sets), then the payload, behind a start code and escaped
// for the family that sends bare NAL units.
bool BuildPacket(NuvPacketBuffer& packet, int host, const NuvParamSets::Sets* sets, const unsigned char* payload,
                 size_t length) {
    const bool tagged = host == kTaggedHostType;
    size_t capacity = tagged ? sizeof kStartCode + NuvPacketBuffer::EscapedLength(length) : length;
    if (sets)
        capacity += sets->sps.length + sets->pps.length;
    if (!packet.Begin(capacity))
        return false;
    if (sets) {
        packet.Append(sets->sps.data, sets->sps.length);
        packet.Append(sets->pps.data, sets->pps.length);
    }
    if (tagged) {
        packet.Append(kStartCode, sizeof kStartCode);
        packet.AppendEscaped(payload, length);
    } else {
        packet.Append(payload, length);
    }
    return true;
}

// Opens the class's context for a key frame; 0, or the decode call's result on failure.
int OpenClass(int slot, int cls) {
    CloseClass(slot, cls);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!codec) {
        Diag("[sarn] codec not found 1");
        return -1;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    if (!frame) {
        Diag("[sarn] g_rfh_pFrame[h_codec_i] == NULL error");
        avcodec_free_context(&context);
        return -1;
    }
    if (context) {
        // One picture out per packet, decoded on the calling thread.
        context->thread_count = 1;
        context->thread_type = 0;
        context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    }
    if (!context || !NuvRefLayer::Attach(context) || avcodec_open2(context, codec, nullptr) < 0) {
        Diag("[sarn] could not open codec 2");
        NuvRefLayer::FreeContext(&context);
        av_frame_free(&frame);
        return -2;
    }
    g_rfh_pCodec[slot][cls] = codec;
    g_rfh_pCodecCtx[slot][cls] = context;
    g_rfh_pFrame[slot][cls] = frame;
    g_rfh_init_i_frame[slot][cls] = 1;
    return 0;
}

// Copies a picture of another format out through a planar 4:2:0 conversion; false when that cannot be made.
bool CopyConverted(SwsContext*& convert, AVFrame* frame, int width, int height, unsigned char* picture) {
    convert =
        sws_getCachedContext(convert, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                             frame->width, frame->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    AVFrame* converted = av_frame_alloc();
    bool ok = convert && converted;
    if (ok) {
        converted->format = AV_PIX_FMT_YUV420P;
        converted->width = frame->width;
        converted->height = frame->height;
        ok = av_frame_get_buffer(converted, 0) >= 0;
    }
    if (ok) {
        sws_scale(convert, frame->data, frame->linesize, 0, frame->height, converted->data, converted->linesize);
        SaveFrame_yuv420_to_file(converted, width, height, picture, nullptr, 0);
    }
    av_frame_free(&converted);
    return ok;
}

// Steps after the packet is built: restore the reference, decode, copy the picture out.
int DecodePacket(stDecodeSlot& record, int slot, int cls, const stDecodeHeader& header, unsigned char* picture) {
    AVCodecContext* context = g_rfh_pCodecCtx[slot][cls];
    AVFrame* frame = g_rfh_pFrame[slot][cls];
    if (!context || !frame)
        return -2;
    const int host = header.host_type;
    const bool key = header.key_flag == 1;
    if (!key && host != kUnlinkedHostType)
        RestoreReference(context, record);

    int result = record.packet.Send(context);
    if (result == AVERROR(EAGAIN)) {
        // A picture left over from an earlier packet: drop it and hand the packet over again.
        if (avcodec_receive_frame(context, frame) >= 0)
            av_frame_unref(frame);
        result = record.packet.Send(context);
    }
    if (result < 0) {
        Diag("[sarn] Error while decoding frame ");
        return -1;
    }
    result = avcodec_receive_frame(context, frame);
    if (result == AVERROR(EAGAIN))
        return host == kUnlinkedHostType ? 1 : -1;
    if (result < 0) {
        Diag("[sarn] Error while decoding frame ");
        return -1;
    }

    const bool save = key || host == 2 || host == kUnlinkedHostType;
    int status = 0;
    if (frame->format == AV_PIX_FMT_YUV420P) {
        SaveFrame_yuv420_to_file(frame, header.width, header.height, picture, nullptr, 0);
    } else if (!CopyConverted(record.convert, frame, header.width, header.height, picture)) {
        Diag("[sarn] (convert_avFrame==NULL)");
        status = -1;
    }
    // The reference comes from the decoder's own picture, also when the caller's copy was converted.
    if (status == 0 && save)
        SaveReference(record, frame);
    av_frame_unref(frame);
    return status;
}

void CopyPlane(const unsigned char* src, int srcStride, int srcWidth, int srcRows, unsigned char* dst, int width,
               int rows) {
    const int copyWidth = std::min(width, srcWidth), copyRows = std::min(rows, srcRows);
    if (copyWidth <= 0)
        return;
    for (int row = 0; row < copyRows; ++row)
        std::memcpy(dst + static_cast<size_t>(row) * width, src + static_cast<ptrdiff_t>(row) * srcStride, copyWidth);
}

} // namespace

extern "C" int nuv_decode_init(void) {
    Locker lock(g_cs);
    if (g_use_codec_lib)
        return 0;
    // The wrapper's own lines are the only diagnostics.
    av_log_set_level(AV_LOG_QUIET);
    g_use_codec_lib = true;
    return 0;
}

extern "C" int nuv_decode_create(void) {
    Locker lock(g_cs);
    const auto* free = std::find(g_nuv_use_obj, g_nuv_use_obj + kSlotCount, 0);
    if (free == g_nuv_use_obj + kSlotCount)
        return -1;
    auto record = std::unique_ptr<stDecodeSlot>(new (std::nothrow) stDecodeSlot);
    if (!record)
        return -1;
    const int slot = static_cast<int>(free - g_nuv_use_obj);
    g_nuv_use_obj[slot] = 1;
    ++g_nuv_num_object;
    g_nuv_obj[slot] = std::move(record);
    return slot;
}

extern "C" int nuv_decode_delete(int slot) {
    if (slot < 0 || slot >= kSlotCount)
        return -1;
    Locker lock(g_cs);
    if (g_nuv_num_object == 0)
        return -1;
    if (g_nuv_use_obj[slot]) {
        // Waits for a decode that may be running on the slot; with the table lock held no other one starts.
        g_nuv_obj[slot]->decoding.lock();
        g_nuv_obj[slot]->decoding.unlock();
        --g_nuv_num_object;
        g_nuv_use_obj[slot] = 0;
        g_nuv_obj[slot].reset();
    }
    for (int cls = 0; cls < kClassCount; ++cls)
        CloseClass(slot, cls);
    return 0;
}

extern "C" int nuv_decode_process(int slot, stDecodeHeader* header, unsigned char* payload, unsigned char* picture) {
    if (slot < 0 || slot >= kSlotCount || !header)
        return -1;
    stDecodeSlot* found = nullptr;
    {
        Locker table(g_cs);
        if (!g_nuv_use_obj[slot])
            return -1;
        found = g_nuv_obj[slot].get();
        // Taken under the table lock, so that a delete waits for this decode.
        found->decoding.lock();
    }
    std::lock_guard<std::mutex> decoding(found->decoding, std::adopt_lock);
    const int host = header->host_type;
    if (host >= kHostTypeCount)
        return -1;

    const int width = header->width, height = header->height;
    const int cls = NuvParamSets::SizeClass(width, height);
    if (cls == NuvParamSets::kOtherSizeClass && host != kUnlinkedHostType) {
        Diag("[sarn] [icodec_decode_ffmpeg] undefined size!!");
        return -1;
    }

    stDecodeSlot& record = *found;
    if (!record.initialised) {
        record.initialised = 1;
        record.width = header->width;
        record.height = header->height;
        record.host_type = header->host_type;
        record.codec_type = header->codec_type;
        if (!AllocRefBuffer(record)) {
            Diag("[nuv_decode_process] malloc ref_buf fail");
            return -1;
        }
    } else {
        if (record.width != header->width || record.height != header->height) {
            Diag("[nuv_decode_process] Does not match previous width,height");
            record.width = header->width;
            record.height = header->height;
            record.ref_buf.reset();
            record.ref_block.reset();
            record.ref_copied = 0;
            g_rfh_init_i_frame[slot][cls] = 0;
        }
        if (record.host_type != header->host_type || record.codec_type != header->codec_type) {
            Diag("[nuv_decode_process] Does not match previous host_type,codec_type");
            record.host_type = header->host_type;
            record.codec_type = header->codec_type;
        }
        if (!record.ref_buf && !AllocRefBuffer(record)) {
            Diag("[nuv_decode_process] refernce frame does not mallocated.");
            return -1;
        }
    }

    if (header->key_flag > 1) {
        Diag("[sarn] RFH Undefined data header. 3");
        return -1;
    }
    const uint64_t length = header->length;
    if ((!payload && length) || !picture || length > kMaxPayload) {
        Diag("[sarn] Error while decoding frame ");
        return -1;
    }

    NuvParamSets::Sets sets;
    const NuvParamSets::Sets* prefix = nullptr;
    if (header->key_flag == 1) {
        if (!g_rfh_init_i_frame[slot][cls]) {
            if (NuvParamSets::ForHost(host, cls, sets))
                prefix = &sets;
            int opened = OpenClass(slot, cls);
            if (opened != 0)
                return opened;
        }
    } else {
        if (!g_rfh_init_i_frame[slot][cls]) {
            Diag("[sarn] Does not process I frame");
            return -1;
        }
        if (!g_rfh_pCodecCtx[slot][cls]) {
            Diag("[sarn] Does not match previous Codec content. 1");
            return -1;
        }
        if (g_rfh_pCodecCtx[slot][cls]->codec_id != AV_CODEC_ID_H264) {
            Diag("[sarn] Does not match previous Codec content. 2");
            return -1;
        }
    }

    if (!BuildPacket(record.packet, host, prefix, payload, static_cast<size_t>(length)) ||
        record.packet.Length() == 0) {
        // An empty packet would put the decoder into draining.
        Diag("[sarn] Error while decoding frame ");
        return -1;
    }
    return DecodePacket(record, slot, cls, *header, picture);
}

extern "C" void SaveFrame_yuv420_to_file(AVFrame* frame, int width, int height, unsigned char* out, void* reference,
                                         int save_reference) {
    if (!frame || !out || width <= 0 || height <= 0)
        return;
    // A picture smaller than the header's size fills only its part of the output.
    CopyPlane(frame->data[0], frame->linesize[0], frame->width, frame->height, out, width, height);
    if (height >= 2) {
        const int cw = width / 2, ch = height / 2;
        const int fw = (frame->width + 1) / 2, fh = (frame->height + 1) / 2;
        unsigned char* u = out + static_cast<size_t>(width) * height;
        unsigned char* v = u + static_cast<size_t>(cw) * ch;
        CopyPlane(frame->data[1], frame->linesize[1], fw, fh, u, cw, ch);
        CopyPlane(frame->data[2], frame->linesize[2], fw, fh, v, cw, ch);
    }
    if (save_reference == 1 && reference)
        NuvRefLayer::CopyOut(frame, reference, NuvRefLayer::BufferSize(width, height));
}
