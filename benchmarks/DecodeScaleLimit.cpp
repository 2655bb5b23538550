/*
 * Measures the least CPU that decoding and scaling a set of streams costs. Measure makes one H.264
 * clip and starts one thread per stream, each running Stream until a shared deadline. Each thread
 * adds its own thread-CPU seconds for decoding and for scaling into its own Cores slot, so the
 * slots need no lock. After every thread has joined, Measure sums the slots and divides the CPU
 * seconds by the wall-clock seconds to give cores.
 */
#include "DecodeScaleLimit.h"

#include "tests/Media/H264Clip.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {

// The simulated recorder's clip.
constexpr int kClipFrames = 30;
constexpr int kClipGop = 10;

// CPU time of the calling thread alone, so time spent in sleep_until or waiting for a processor is
// not counted.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// One stream: decodes the clip over and over at its rate and scales every picture, noting the CPU of each step.
void Stream(const std::vector<VeskTest::H264Clip::Frame>& clip, int rate, int scaledWidth, int scaledHeight,
            std::chrono::steady_clock::time_point end, DecodeScaleLimit::Cores& cores) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // As the decoder wrapper opens its contexts.
    context->thread_count = 1;
    context->thread_type = 0;
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> target(static_cast<size_t>(scaledWidth) * scaledHeight * 4);
    const auto start = std::chrono::steady_clock::now();
    // Integer microseconds: at rate 30, 1000000 / 30 gives 33333 µs. rate must be positive.
    const auto period = std::chrono::microseconds(1000000 / rate);
    for (long k = 0;; ++k) {
        // Each picture is due at a fixed offset from start, so a late picture does not push later
        // ones back; sleep_until returns at once when the thread is behind.
        const auto due = start + period * k;
        if (due >= end)
            break;
        std::this_thread::sleep_until(due);
        // Loops the clip: with 30 frames, k = 31 decodes frame 1.
        const auto& bytes = clip[static_cast<size_t>(k) % clip.size()].bytes;
        double before = ThreadSeconds();
        packet->data = const_cast<uint8_t*>(bytes.data());
        packet->size = static_cast<int>(bytes.size());
        avcodec_send_packet(context, packet);
        // One receive per packet. When no picture comes out, the decode time still counts but
        // nothing is scaled.
        const bool got = avcodec_receive_frame(context, frame) >= 0;
        double after = ThreadSeconds();
        cores.decode += after - before;
        if (!got)
            continue;
        before = after;
        // Reuses the scaler while the source size and format stay the same, so its setup is paid
        // once per stream.
        scaler =
            sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                 scaledWidth, scaledHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        uint8_t* const planes[1] = {target.data()};
        const int strides[1] = {scaledWidth * 4};
        // A single packed BGRA plane of 4 bytes a pixel, matching `target`'s size.
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        cores.scale += ThreadSeconds() - before;
        ++cores.pictures;
        av_frame_unref(frame);
    }
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}

} // namespace

DecodeScaleLimit::Cores DecodeScaleLimit::Measure(int width, int height, int streams, int rate, int scaledWidth,
                                                  int scaledHeight, int seconds) {
    const auto clip = VeskTest::H264Clip::Make(width, height, kClipFrames, kClipGop);
    std::vector<Cores> perStream(static_cast<size_t>(streams));
    std::vector<std::thread> threads;
    const auto begun = std::chrono::steady_clock::now();
    const auto end = begun + std::chrono::seconds(seconds);
    for (int i = 0; i < streams; ++i)
        threads.emplace_back(Stream, std::cref(clip), rate, scaledWidth, scaledHeight, end, std::ref(perStream[i]));
    for (auto& thread : threads)
        thread.join();
    // Taken after the joins, so it includes thread start-up and runs slightly past `seconds`.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    Cores total;
    for (const Cores& stream : perStream) {
        total.decode += stream.decode;
        total.scale += stream.scale;
        total.pictures += stream.pictures;
    }
    total.seconds = elapsed;
    // CPU seconds become cores: 12 s of decoding over a 15 s run gives 0.8.
    total.decode /= elapsed;
    total.scale /= elapsed;
    return total;
}
