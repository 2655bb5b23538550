// The decoder wrapper, reference layer included, against a plain libavcodec decode loop of the same bytes, one
// decoding thread each. Compare the pairs of lines of one size: the wrapper aims at most 10 % above the plain loop.
#include "Client/Video/NuvDecode.h"

#include "tests/Media/H264Clip.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

using VeskTest::H264Clip;

namespace {

constexpr int kFrames = 50;
constexpr int kGop = 25;

const std::vector<H264Clip::Frame>& Clip(int width, int height) {
    nuv_decode_init(); // also quiets libav's logging, the encoder's included
    static std::map<std::pair<int, int>, std::vector<H264Clip::Frame>> clips;
    auto& clip = clips[{width, height}];
    if (clip.empty())
        clip = H264Clip::Make(width, height, kFrames, kGop);
    return clip;
}

// Packs a picture into the caller's buffer as the wrapper's interface does.
void CopyOut(const AVFrame* frame, unsigned char* out) {
    const int widths[3] = {frame->width, frame->width / 2, frame->width / 2};
    const int rows[3] = {frame->height, frame->height / 2, frame->height / 2};
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < rows[p]; ++r, out += widths[p])
            std::memcpy(out, frame->data[p] + static_cast<ptrdiff_t>(r) * frame->linesize[p], widths[p]);
}

// range(2) 1: the pictures are also copied into a caller's buffer, as the wrapper hands them out.
void PlainLoop(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const bool copy = state.range(2) != 0;
    std::vector<unsigned char> picture(static_cast<size_t>(width) * height * 4);
    const auto& clip = Clip(width, height);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->thread_count = 1;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t pictures = 0;
    for (auto _ : state) {
        for (const auto& f : clip) {
            packet->data = const_cast<uint8_t*>(f.bytes.data());
            packet->size = static_cast<int>(f.bytes.size());
            avcodec_send_packet(context, packet);
            while (avcodec_receive_frame(context, frame) >= 0) {
                if (copy)
                    CopyOut(frame, picture.data());
                ++pictures;
                av_frame_unref(frame);
            }
        }
    }
    state.counters["pictures/s"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

void Wrapper(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const int host = static_cast<int>(state.range(2));
    const auto& clip = Clip(width, height);
    nuv_decode_init();
    const int slot = nuv_decode_create();
    std::vector<unsigned char> picture(static_cast<size_t>(width) * height * 4);
    int64_t pictures = 0;
    for (auto _ : state) {
        for (const auto& f : clip) {
            stDecodeHeader header{};
            header.width = static_cast<uint16_t>(width);
            header.height = static_cast<uint16_t>(height);
            header.length = f.bytes.size();
            header.key_flag = f.key ? 1 : 0;
            header.host_type = static_cast<uint8_t>(host);
            if (nuv_decode_process(slot, &header, const_cast<unsigned char*>(f.bytes.data()), picture.data()) == 0)
                ++pictures;
        }
    }
    state.counters["pictures/s"] = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kIsRate);
    nuv_decode_delete(slot);
}

} // namespace

BENCHMARK(PlainLoop)
    ->Args({704, 480, 0})
    ->Args({704, 480, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Unit(benchmark::kMillisecond);
// Host type 3 decodes as it comes and saves the reference after every picture; host type 1 restores the key
// picture before every predicted frame (its pictures differ from the clip's, its work is what counts here).
BENCHMARK(Wrapper)->Args({704, 480, 3})->Args({704, 480, 1})->Args({1920, 1080, 3})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
