/*
 * Decodes an H.264 clip with stock libavcodec on a single thread and returns every picture the
 * decoder yields as one packed planar 4:2:0 buffer. Decode sends each access unit, drains every
 * frame that is ready, then flushes with a null packet and drains once more. A frame already in
 * YUV420P goes straight to Pack; any other format first passes through PackConverted, which scales
 * it to YUV420P with libswscale. Pack copies row by row and drops each plane's line padding.
 */
#include "StockDecoder.h"

#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

StockDecoder::Picture StockDecoder::Pack(const AVFrame* frame) {
    // Chroma sizes use integer halving, so for 353x241 the U and V planes are 176x120 and the
    // buffer holds 85073 + 2 * 21120 = 127313 bytes.
    const int w = frame->width, h = frame->height, cw = w / 2, ch = h / 2;
    StockDecoder::Picture picture(static_cast<size_t>(w) * h + 2 * static_cast<size_t>(cw) * ch);
    unsigned char* out = picture.data();
    const int widths[3] = {w, cw, cw}, rows[3] = {h, ch, ch};
    // Only widths[p] bytes of each row are copied, which skips the linesize padding. The output
    // advances by the packed width, so the planes sit back to back: luma, then U, then V.
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < rows[p]; ++r, out += widths[p])
            std::memcpy(out, frame->data[p] + static_cast<ptrdiff_t>(r) * frame->linesize[p], widths[p]);
    return picture;
}

namespace {

StockDecoder::Picture PackConverted(const AVFrame* frame) {
    SwsContext* sws =
        sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                       frame->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    AVFrame* converted = av_frame_alloc();
    converted->format = AV_PIX_FMT_YUV420P;
    converted->width = frame->width;
    converted->height = frame->height;
    if (!sws || av_frame_get_buffer(converted, 0) < 0)
        throw std::runtime_error("StockDecoder: no conversion");
    // The whole picture, rows 0 to height as one slice, is scaled into the freshly allocated
    // YUV420P frame, so Pack sees the layout it expects.
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, converted->data, converted->linesize);
    StockDecoder::Picture picture = StockDecoder::Pack(converted);
    av_frame_free(&converted);
    sws_freeContext(sws);
    return picture;
}

} // namespace

std::vector<StockDecoder::Picture> StockDecoder::Decode(const std::vector<VeskTest::H264Clip::Frame>& clip) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    if (avcodec_open2(context, codec, nullptr) < 0)
        throw std::runtime_error("StockDecoder: no decoder");
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<Picture> pictures;
    // Frames are received until the decoder refuses, either because it wants more input or because
    // it has reached the end after the flush. Each frame is unreferenced so the one AVFrame can be
    // reused.
    auto drain = [&] {
        while (avcodec_receive_frame(context, frame) >= 0) {
            pictures.push_back(frame->format == AV_PIX_FMT_YUV420P ? Pack(frame) : PackConverted(frame));
            av_frame_unref(frame);
        }
    };
    for (const auto& f : clip) {
        // A padded copy, as libavcodec asks of its input.
        if (av_new_packet(packet, static_cast<int>(f.bytes.size())) < 0)
            throw std::runtime_error("StockDecoder: out of memory");
        std::memcpy(packet->data, f.bytes.data(), f.bytes.size());
        avcodec_send_packet(context, packet);
        // The packet's buffer is released after sending, so the next av_new_packet can allocate a
        // fresh buffer for the next access unit.
        av_packet_unref(packet);
        drain();
    }
    // A null packet puts the decoder into draining mode, so pictures held back for reordering come
    // out in the final drain.
    avcodec_send_packet(context, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return pictures;
}
