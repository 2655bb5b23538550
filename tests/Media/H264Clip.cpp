#include "tests/Media/H264Clip.h"

#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace VeskTest {
namespace {

struct Encoder {
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~Encoder() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
    }
};

void Fail(const std::string& what) {
    throw std::runtime_error("H264Clip: " + what);
}

void Drain(Encoder& encoder, std::vector<H264Clip::Frame>& out) {
    for (;;) {
        int ret = avcodec_receive_packet(encoder.context, encoder.packet);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return;
        if (ret < 0)
            Fail("encoding failed");
        H264Clip::Frame frame;
        frame.bytes.assign(encoder.packet->data, encoder.packet->data + encoder.packet->size);
        frame.key = (encoder.packet->flags & AV_PKT_FLAG_KEY) != 0;
        out.push_back(std::move(frame));
        av_packet_unref(encoder.packet);
    }
}

} // namespace

std::vector<unsigned char> H264Clip::Picture(int width, int height, int index, int xShift, int yShift) {
    const int cw = width >> xShift, ch = height >> yShift;
    std::vector<unsigned char> picture(static_cast<size_t>(width) * height + 2 * static_cast<size_t>(cw) * ch);
    unsigned char* y = picture.data();
    // A diagonal pattern that scrolls, with a bright square moving across it: motion the encoder has to predict.
    const int boxX = (index * 7) % (width > 32 ? width - 16 : 1);
    const int boxY = (index * 3) % (height > 32 ? height - 16 : 1);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            bool box = col >= boxX && col < boxX + 16 && row >= boxY && row < boxY + 16;
            y[row * width + col] = box ? 235 : static_cast<unsigned char>(16 + ((col + row + 2 * index) & 0x7f));
        }
    unsigned char* u = y + static_cast<size_t>(width) * height;
    unsigned char* v = u + static_cast<size_t>(cw) * ch;
    for (int row = 0; row < ch; ++row)
        for (int col = 0; col < cw; ++col) {
            u[row * cw + col] = static_cast<unsigned char>(64 + ((col + index) & 0x7f));
            v[row * cw + col] = static_cast<unsigned char>(64 + ((row + index) & 0x7f));
        }
    return picture;
}

std::vector<H264Clip::Frame> H264Clip::Make(int width, int height, int count, int gop, const std::string& profile) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        Fail("libavcodec has no libx264 encoder");
    if (width <= 0 || height <= 0 || count < 0 || gop <= 0)
        Fail("bad clip size");

    AVPixelFormat format = AV_PIX_FMT_YUV420P;
    int xShift = 1, yShift = 1;
    if (profile == "high422") {
        format = AV_PIX_FMT_YUV422P;
        yShift = 0;
    } else if (profile == "high444") {
        format = AV_PIX_FMT_YUV444P;
        xShift = yShift = 0;
    }

    Encoder encoder;
    encoder.context = avcodec_alloc_context3(codec);
    encoder.frame = av_frame_alloc();
    encoder.packet = av_packet_alloc();
    if (!encoder.context || !encoder.frame || !encoder.packet)
        Fail("out of memory");
    AVCodecContext* c = encoder.context;
    c->width = width;
    c->height = height;
    c->pix_fmt = format;
    c->time_base = AVRational{1, 25};
    c->framerate = AVRational{25, 1};
    c->gop_size = gop;
    c->keyint_min = gop;
    const bool bPictures = profile == "main" || profile == "high";
    c->max_b_frames = bPictures ? 2 : 0;
    c->thread_count = 1;
    c->bit_rate = 0;
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    if (!bPictures)
        av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    av_opt_set(c->priv_data, "profile", profile.c_str(), 0);
    const std::string params = "keyint=" + std::to_string(gop) + ":min-keyint=" + std::to_string(gop) +
                               ":scenecut=0:open-gop=0:b-adapt=0:crf=23:bframes=" + std::to_string(bPictures ? 2 : 0);
    av_opt_set(c->priv_data, "x264-params", params.c_str(), 0);
    if (avcodec_open2(c, codec, nullptr) < 0)
        Fail("the encoder did not open for profile " + profile);

    AVFrame* f = encoder.frame;
    f->format = format;
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f, 0) < 0)
        Fail("out of memory");

    std::vector<Frame> clip;
    clip.reserve(count);
    const int cw = width >> xShift, ch = height >> yShift;
    for (int i = 0; i < count; ++i) {
        if (av_frame_make_writable(f) < 0)
            Fail("out of memory");
        std::vector<unsigned char> picture = Picture(width, height, i, xShift, yShift);
        const unsigned char* src = picture.data();
        const int planeWidth[3] = {width, cw, cw}, planeHeight[3] = {height, ch, ch};
        for (int p = 0; p < 3; ++p)
            for (int row = 0; row < planeHeight[p]; ++row, src += planeWidth[p])
                std::copy(src, src + planeWidth[p], f->data[p] + static_cast<ptrdiff_t>(row) * f->linesize[p]);
        f->pts = i;
        f->pict_type = AV_PICTURE_TYPE_NONE;
        if (avcodec_send_frame(c, f) < 0)
            Fail("encoding failed");
        Drain(encoder, clip);
    }
    if (avcodec_send_frame(c, nullptr) < 0)
        Fail("encoding failed");
    Drain(encoder, clip);
    if (static_cast<int>(clip.size()) != count)
        Fail("the encoder did not give one access unit per picture");
    return clip;
}

} // namespace VeskTest
