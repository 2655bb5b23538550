/*
 * Opens a media file with libavformat, decodes its best video stream with libavcodec, and reports
 * the container and codec names, picture size, frame rate, picture count, length in seconds,
 * whether pictures are evenly spaced and, on request, every packed picture. Read fills the result
 * as far as it gets, and any failed opening step returns it before opened is set. A helper checks
 * the file's last four bytes for an end code first.
 */
#include "tests/Client/Video/MpegFileReader.h"

#include "tests/Client/Video/StockDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

bool EndsWithEndCode(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    // A file that can't be opened or is shorter than four bytes counts as having no end code.
    if (!file || file.tellg() < 4)
        return false;
    file.seekg(-4, std::ios::end);
    unsigned char tail[4] = {};
    file.read(reinterpret_cast<char*>(tail), 4);
    return tail[0] == 0 && tail[1] == 0 && tail[2] == 1 && tail[3] == 0xB9;
}

} // namespace

MpegFileReader MpegFileReader::Read(const std::string& path, bool keepPictures) {
    MpegFileReader result;
    result.endCode = EndsWithEndCode(path);
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return result;
    // From here every early return closes the input through this guard; the codec context gets its
    // own guard below.
    std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closeFormat(&format, avformat_close_input);
    if (avformat_find_stream_info(format, nullptr) < 0)
        return result;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return result;
    const AVStream* stream = format->streams[index];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return result;
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    std::unique_ptr<AVCodecContext*, void (*)(AVCodecContext**)> closeCodec(&codec, avcodec_free_context);
    if (avcodec_parameters_to_context(codec, stream->codecpar) < 0 || avcodec_open2(codec, decoder, nullptr) < 0)
        return result;
    result.opened = true;
    result.format = format->iformat->name;
    result.codec = decoder->name;
    result.width = stream->codecpar->width;
    result.height = stream->codecpar->height;
    result.rateNum = stream->r_frame_rate.num;
    result.rateDen = stream->r_frame_rate.den;

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // A program stream need not stamp every picture: an unstamped one follows the one before by a picture's length.
    const double tick = av_q2d(stream->time_base);
    // Seconds per picture, den over num; zero when the rate is unknown, so each unstamped picture
    // takes the previous one's time.
    const double length = result.rateNum > 0 ? static_cast<double>(result.rateDen) / result.rateNum : 0;
    int64_t first = AV_NOPTS_VALUE;
    double end = 0;
    auto drain = [&] {
        while (avcodec_receive_frame(codec, frame) >= 0) {
            const int64_t pts = frame->pts;
            if (first == AV_NOPTS_VALUE && pts != AV_NOPTS_VALUE)
                first = pts - static_cast<int64_t>(result.pictures * length / tick + 0.5);
            const double at = pts != AV_NOPTS_VALUE ? (pts - first) * tick : end;
            // One picture more than one and a half ticks from its index times the picture length
            // marks the whole stream uneven.
            if (first != AV_NOPTS_VALUE && std::abs(at - result.pictures * length) > 1.5 * tick)
                result.evenlySpaced = false;
            end = at + length;
            ++result.pictures;
            if (keepPictures)
                result.kept.push_back(StockDecoder::Pack(frame));
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(codec, packet) >= 0)
            drain();
        av_packet_unref(packet);
    }
    // An empty packet flushes the decoder, so the pictures it still holds are drained and counted
    // too.
    avcodec_send_packet(codec, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    if (first == AV_NOPTS_VALUE)
        result.evenlySpaced = false;
    // end is the last picture's time plus one picture length.
    result.seconds = end;
    return result;
}
