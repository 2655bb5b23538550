#include "Client/Video/TessalEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstring>

namespace {

// Bits a second per picture sample: enough for camera pictures at the rates a backup writes, well within MPEG-2.
constexpr long long kBitsPerSample = 8;
// MPEG-2 cannot describe larger pictures.
constexpr int kLargestSide = 16383;
constexpr unsigned kProgramEndCode = 0x000001B9;
// The video buffer sizes, in bits, of MPEG-2's main profile at main and at high level.
constexpr long long kMainLevelBuffer = 1835008;
constexpr long long kHighLevelBuffer = 9781248;

} // namespace

void TessalEncoder::FormatCloser::operator()(AVFormatContext* format) const {
    if (!(format->oformat->flags & AVFMT_NOFILE))
        avio_closep(&format->pb);
    avformat_free_context(format);
}

void TessalEncoder::CodecCloser::operator()(AVCodecContext* codec) const {
    avcodec_free_context(&codec);
}

void TessalEncoder::FrameFreer::operator()(AVFrame* frame) const {
    av_frame_free(&frame);
}

void TessalEncoder::PacketFreer::operator()(AVPacket* packet) const {
    av_packet_free(&packet);
}

TessalEncoder::TessalEncoder() = default;

TessalEncoder::~TessalEncoder() {
    CloseFile();
}

bool TessalEncoder::CreateMpegFile(const char* path, int /*channel*/, int width, int height, int frameRate) {
    CloseFile();
    failed = false;
    nextPts = 0;
    if (open(path, width, height, frameRate))
        return true;
    outputPacket.reset();
    inputFrame.reset();
    codecContext.reset();
    formatContext.reset();
    return false;
}

bool TessalEncoder::open(const char* path, int width, int height, int frameRate) {
    if (!path || width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide || frameRate <= 0)
        return false;

    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mpeg", path) < 0 || !format)
        return false;
    formatContext.reset(format);

    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    if (!encoder)
        return false;
    codecContext.reset(avcodec_alloc_context3(encoder));
    if (!codecContext)
        return false;
    AVCodecContext& codec = *codecContext;
    codec.width = width;
    codec.height = height;
    codec.pix_fmt = AV_PIX_FMT_YUV420P;
    codec.time_base = AVRational{1, frameRate};
    codec.framerate = AVRational{frameRate, 1};
    // A key picture every second; no B pictures, so pictures leave the encoder in the order they came.
    codec.gop_size = frameRate;
    codec.max_b_frames = 0;
    codec.bit_rate = static_cast<long long>(width) * height * kBitsPerSample;
    // A declared buffer model, by which the muxer sizes its buffers: about a second of the rate, within MPEG-2's
    // main profile, and peaks of twice the rate.
    codec.rc_buffer_size = static_cast<int>(std::clamp<long long>(codec.bit_rate, kMainLevelBuffer, kHighLevelBuffer));
    codec.rc_max_rate = 2 * codec.bit_rate;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(&codec, encoder, nullptr) < 0)
        return false;

    AVStream* stream = avformat_new_stream(format, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, &codec) < 0)
        return false;
    stream->time_base = codec.time_base;
    // The muxer takes the buffer size from the stream.
    for (int i = 0; i < codec.nb_coded_side_data; ++i) {
        const AVPacketSideData& side = codec.coded_side_data[i];
        if (side.type != AV_PKT_DATA_CPB_PROPERTIES)
            continue;
        uint8_t* copy = av_stream_new_side_data(stream, side.type, side.size);
        if (!copy)
            return false;
        std::memcpy(copy, side.data, side.size);
    }

    inputFrame.reset(av_frame_alloc());
    outputPacket.reset(av_packet_alloc());
    if (!inputFrame || !outputPacket)
        return false;
    inputFrame->format = codec.pix_fmt;
    inputFrame->width = width;
    inputFrame->height = height;
    if (av_frame_get_buffer(inputFrame.get(), 0) < 0)
        return false;

    if (avio_open(&format->pb, path, AVIO_FLAG_WRITE) < 0)
        return false;
    return avformat_write_header(format, nullptr) >= 0;
}

void TessalEncoder::copyPicture(const unsigned char* picture) {
    const int width = codecContext->width;
    const int height = codecContext->height;
    for (int row = 0; row < height; ++row)
        std::memcpy(inputFrame->data[0] + static_cast<std::ptrdiff_t>(row) * inputFrame->linesize[0],
                    picture + static_cast<std::ptrdiff_t>(row) * width, width);
    // The chroma planes hold width / 2 x height / 2 samples; the encoder's have one more column and row for odd
    // sizes, which repeat the last ones.
    const int chromaWidth = width / 2;
    const int chromaHeight = height / 2;
    const int frameChromaWidth = (width + 1) / 2;
    const int frameChromaHeight = (height + 1) / 2;
    const unsigned char* source = picture + static_cast<std::ptrdiff_t>(width) * height;
    for (int plane = 1; plane <= 2; ++plane) {
        uint8_t* target = inputFrame->data[plane];
        const int stride = inputFrame->linesize[plane];
        for (int row = 0; row < frameChromaHeight; ++row) {
            uint8_t* line = target + static_cast<std::ptrdiff_t>(row) * stride;
            const int sourceRow = std::min(row, chromaHeight - 1);
            if (sourceRow < 0) {
                std::memset(line, 128, frameChromaWidth);
                continue;
            }
            if (chromaWidth > 0)
                std::memcpy(line, source + static_cast<std::ptrdiff_t>(sourceRow) * chromaWidth, chromaWidth);
            for (int column = chromaWidth; column < frameChromaWidth; ++column)
                line[column] = chromaWidth > 0 ? line[chromaWidth - 1] : 128;
        }
        source += static_cast<std::ptrdiff_t>(chromaWidth) * chromaHeight;
    }
}

bool TessalEncoder::PushVideoStream(const unsigned char* picture) {
    if (!formatContext || failed || !picture)
        return false;
    // The encoder may still hold the previous picture.
    if (av_frame_make_writable(inputFrame.get()) < 0) {
        failed = true;
        return false;
    }
    copyPicture(picture);
    inputFrame->pts = nextPts++;
    if (!encode(inputFrame.get()))
        failed = true;
    return !failed;
}

bool TessalEncoder::encode(const AVFrame* frame) {
    if (avcodec_send_frame(codecContext.get(), frame) < 0)
        return false;
    for (;;) {
        const int received = avcodec_receive_packet(codecContext.get(), outputPacket.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return true;
        if (received < 0)
            return false;
        av_packet_rescale_ts(outputPacket.get(), codecContext->time_base, formatContext->streams[0]->time_base);
        outputPacket->stream_index = 0;
        // Takes the packet's data, also when it fails.
        if (av_interleaved_write_frame(formatContext.get(), outputPacket.get()) < 0)
            return false;
    }
}

bool TessalEncoder::CloseFile() {
    if (!formatContext)
        return true;
    bool ok = !failed;
    if (!encode(nullptr))
        ok = false;
    if (av_write_trailer(formatContext.get()) < 0)
        ok = false;
    // The muxer leaves out the end code that ends a program stream; a file that has it was closed.
    avio_wb32(formatContext->pb, kProgramEndCode);
    if (avio_closep(&formatContext->pb) < 0)
        ok = false;
    outputPacket.reset();
    inputFrame.reset();
    codecContext.reset();
    formatContext.reset();
    failed = false;
    return ok;
}
