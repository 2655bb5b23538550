#include "Platform/Common/VideoProcessor.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

namespace Vesk {

namespace {

constexpr int Rgb24Bytes = 3;
constexpr int Rgb32Bytes = 4;
constexpr int YuyvBytes = 2;
constexpr int Packed = -1;
constexpr int KernelSide = 3;
constexpr int KernelLevels = 6;

// Row by row, each padded to twelve ints.
constexpr int SharpeningKernels[KernelLevels][12] = {
    {0, -1, 0, -1, 7, -1, 0, -1, 0, 0, 0, 0},      {0, -1, 0, -1, 6, -1, 0, -1, 0, 0, 0, 0},
    {0, -1, 0, -1, 5, -1, 0, -1, 0, 0, 0, 0},      {-1, -1, -1, -1, 11, -1, -1, -1, -1, 0, 0, 0},
    {-1, -1, -1, -1, 10, -1, -1, -1, -1, 0, 0, 0}, {-1, -1, -1, -1, 9, -1, -1, -1, -1, 0, 0, 0},
};
constexpr int SmoothingKernels[KernelLevels][12] = {
    {0, 1, 0, 1, 3, 1, 0, 1, 0, 0, 0, 0}, {0, 1, 0, 1, 2, 1, 0, 1, 0, 0, 0, 0}, {0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0},
    {1, 1, 1, 1, 3, 1, 1, 1, 1, 0, 0, 0}, {1, 1, 1, 1, 2, 1, 1, 1, 1, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0},
};

// Truncated toward zero, then held to 0-255.
unsigned char Clamp(double value) {
    if (value <= 0)
        return 0;
    if (value >= 255)
        return 255;
    return static_cast<unsigned char>(value);
}

unsigned char Clamp(long long value) {
    return static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Writes B, G, R.
void YuvToBgr(int y, int u, int v, unsigned char* out) {
    const double luma = 1.164 * (y - 16);
    const int blue = u - 128;
    const int red = v - 128;
    out[0] = Clamp(luma + 2.018 * blue);
    out[1] = Clamp((luma - 0.813 * red) - 0.391 * blue);
    out[2] = Clamp(luma + 1.596 * red);
}

unsigned char LumaOf(const unsigned char* bgr) {
    return Clamp(0.098 * bgr[0] + (0.504 * bgr[1] + 0.257 * bgr[2]) + 16);
}

unsigned char BlueDifference(int b, int g, int r) {
    return Clamp(0.439 * b + (-0.291 * g + -0.148 * r) + 128);
}

unsigned char RedDifference(int b, int g, int r) {
    return Clamp(-0.071 * b + (-0.368 * g + 0.439 * r) + 128);
}

// The conversions pair pixels and rows: odd sizes would take chroma from beyond the planes.
bool IsEvenSize(int w, int h) {
    return w >= 0 && h >= 0 && w % 2 == 0 && h % 2 == 0;
}

std::size_t Area(int w, int h) {
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}

// RGB24 rows as the in-place routines lay them out: padded to a multiple of 4 bytes.
std::size_t PaddedRgb24Row(int w) {
    return (static_cast<std::size_t>(w) * Rgb24Bytes + 3) & ~static_cast<std::size_t>(3);
}

struct Planes {
    const unsigned char* y;
    const unsigned char* u;
    const unsigned char* v;
};

Planes PlanesOf(const unsigned char* src, int w, int h, bool vFirst) {
    const unsigned char* first = src + Area(w, h);
    const unsigned char* second = first + Area(w / 2, h / 2);
    return vFirst ? Planes{src, second, first} : Planes{src, first, second};
}

// The luma row and the chroma rows it shares with its pair.
Planes RowOf(const Planes& planes, int w, int row) {
    return {planes.y + Area(w, row), planes.u + Area(w / 2, row / 2), planes.v + Area(w / 2, row / 2)};
}

int PlanarToYuyv(const unsigned char* src, unsigned char* dst, int w, int h, bool vFirst) {
    if (!src || !dst || !IsEvenSize(w, h))
        return 0;
    const Planes planes = PlanesOf(src, w, h, vFirst);
    for (int row = 0; row < h; ++row) {
        const Planes line = RowOf(planes, w, row);
        unsigned char* out = dst + Area(w * YuyvBytes, row);
        for (int pair = 0; pair < w / 2; ++pair) {
            out[4 * pair] = line.y[2 * pair];
            out[4 * pair + 1] = line.u[pair];
            out[4 * pair + 2] = line.y[2 * pair + 1];
            out[4 * pair + 3] = line.v[pair];
        }
    }
    return 1;
}

int PlanarToRgb24(const unsigned char* src, unsigned char* dst, int w, int h, int flip, bool vFirst) {
    if (!src || !dst || !IsEvenSize(w, h))
        return 0;
    const Planes planes = PlanesOf(src, w, h, vFirst);
    for (int row = 0; row < h; ++row) {
        const Planes line = RowOf(planes, w, row);
        unsigned char* out = dst + Area(w * Rgb24Bytes, flip ? h - 1 - row : row);
        for (int x = 0; x < w; ++x)
            YuvToBgr(line.y[x], line.u[x / 2], line.v[x / 2], out + Rgb24Bytes * x);
    }
    return 1;
}

// RGB24 or RGB32 to YV12 with 2x2 chroma averages, into the top left of a larger destination picture.
int RgbToYv12(const unsigned char* src, unsigned char* dst, int w, int h, const tagSIZE* dstSize, int srcStride,
              int dstWidth, int pixelBytes) {
    if (!src || !dst || !IsEvenSize(w, h))
        return 0;
    const int width = dstWidth == Packed ? w : dstWidth;
    const int height = dstSize ? dstSize->cy : h;
    const int stride = srcStride == Packed ? w * pixelBytes : srcStride;
    // The source must fit inside the destination picture and its rows must not overlap.
    if (width < w || height < h || stride < w * pixelBytes)
        return 0;
    unsigned char* luma = dst;
    unsigned char* vPlane = dst + Area(width, height);
    unsigned char* uPlane = vPlane + Area(width / 2, height / 2);
    for (int row = 0; row < h; ++row) {
        const unsigned char* in = src + Area(stride, row);
        for (int x = 0; x < w; ++x)
            luma[Area(width, row) + x] = LumaOf(in + pixelBytes * x);
    }
    for (int row = 0; row < h / 2; ++row) {
        const unsigned char* top = src + Area(stride, 2 * row);
        const unsigned char* bottom = top + stride;
        for (int x = 0; x < w / 2; ++x) {
            int sum[3];
            for (int c = 0; c < 3; ++c) {
                const std::size_t left = static_cast<std::size_t>(2 * x) * pixelBytes + c;
                sum[c] = (top[left] + top[left + pixelBytes] + bottom[left] + bottom[left + pixelBytes]) >> 2;
            }
            const std::size_t at = Area(width / 2, row) + x;
            uPlane[at] = BlueDifference(sum[0], sum[1], sum[2]);
            vPlane[at] = RedDifference(sum[0], sum[1], sum[2]);
        }
    }
    return 1;
}

// Two BGR(x) pixels to one YUYV pair, chroma from their average.
void PairToYuyv(const unsigned char* first, const unsigned char* second, unsigned char* out) {
    const int b = (first[0] + second[0]) >> 1;
    const int g = (first[1] + second[1]) >> 1;
    const int r = (first[2] + second[2]) >> 1;
    out[0] = LumaOf(first);
    out[1] = BlueDifference(b, g, r);
    out[2] = LumaOf(second);
    out[3] = RedDifference(b, g, r);
}

int RgbToYuyv(const unsigned char* src, unsigned char* dst, int w, int h, int srcStride, int dstStride,
              int pixelBytes) {
    if (!src || !dst || !IsEvenSize(w, 0))
        return 0;
    if (h < 0)
        return 0;
    const int inStride = srcStride == Packed ? w * pixelBytes : srcStride;
    const int outStride = dstStride == Packed ? w * YuyvBytes : dstStride;
    if (inStride < w * pixelBytes || outStride < w * YuyvBytes)
        return 0;
    for (int row = 0; row < h; ++row) {
        const unsigned char* in = src + Area(inStride, row);
        unsigned char* out = dst + Area(outStride, row);
        for (int pair = 0; pair < w / 2; ++pair)
            PairToYuyv(in + 2 * pair * pixelBytes, in + (2 * pair + 1) * pixelBytes, out + 4 * pair);
    }
    return 1;
}

bool IsRgb24Picture(const unsigned char* data, unsigned int format, int w, int h) {
    return data && format == VideoProcessor::FormatRgb24 && w >= 0 && h >= 0;
}

int PackedPixelBytes(unsigned int format) {
    switch (format) {
    case VideoProcessor::FormatYuyv:
    case VideoProcessor::FormatPacked16A:
    case VideoProcessor::FormatPacked16B:
    case VideoProcessor::FormatPacked16C:
        return YuyvBytes;
    case VideoProcessor::FormatRgb24:
        return Rgb24Bytes;
    case VideoProcessor::FormatRgb32:
        return Rgb32Bytes;
    default:
        return 0;
    }
}

// Each row of rowBytes written twice.
void DoubleRows(const unsigned char* src, unsigned char* dst, std::size_t rowBytes, int rows) {
    for (int row = 0; row < rows; ++row) {
        const unsigned char* in = src + rowBytes * static_cast<std::size_t>(row);
        unsigned char* out = dst + rowBytes * 2 * static_cast<std::size_t>(row);
        std::memcpy(out, in, rowBytes);
        std::memcpy(out + rowBytes, in, rowBytes);
    }
}

} // namespace

int VideoProcessor::ConvertI420ToYuyv(const unsigned char* src, unsigned char* dst, int w, int h) {
    return PlanarToYuyv(src, dst, w, h, false);
}

int VideoProcessor::ConvertYv12ToYuyv(const unsigned char* src, unsigned char* dst, int w, int h) {
    return PlanarToYuyv(src, dst, w, h, true);
}

int VideoProcessor::ConvertI420ToRgb24(const unsigned char* src, unsigned char* dst, int w, int h, int flip) {
    return PlanarToRgb24(src, dst, w, h, flip, false);
}

int VideoProcessor::ConvertYv12ToRgb24(const unsigned char* src, unsigned char* dst, int w, int h, int flip) {
    return PlanarToRgb24(src, dst, w, h, flip, true);
}

int VideoProcessor::ConvertYuyvToYv12(const unsigned char* src, unsigned char* dst, int w, int h) {
    if (!src || !dst || !IsEvenSize(w, h))
        return 0;
    unsigned char* vPlane = dst + Area(w, h);
    unsigned char* uPlane = vPlane + Area(w / 2, h / 2);
    for (int row = 0; row < h; ++row) {
        const unsigned char* in = src + Area(w * YuyvBytes, row);
        for (int x = 0; x < w; ++x)
            dst[Area(w, row) + x] = in[YuyvBytes * x];
        if (row % 2 == 0)
            continue;
        for (int pair = 0; pair < w / 2; ++pair) {
            uPlane[Area(w / 2, row / 2) + pair] = in[4 * pair + 1];
            vPlane[Area(w / 2, row / 2) + pair] = in[4 * pair + 3];
        }
    }
    return 1;
}

int VideoProcessor::ConvertYuyvToRgb24(const unsigned char* src, unsigned char* dst, int w, int h, int /*flip*/) {
    if (!src || !dst || !IsEvenSize(w, 0) || h < 0)
        return 0;
    for (int row = 0; row < h; ++row) {
        const unsigned char* in = src + Area(w * YuyvBytes, row);
        unsigned char* out = dst + Area(w * Rgb24Bytes, row);
        for (int pair = 0; pair < w / 2; ++pair) {
            const unsigned char* yuyv = in + 4 * pair;
            YuvToBgr(yuyv[0], yuyv[1], yuyv[3], out + 6 * pair);
            YuvToBgr(yuyv[2], yuyv[1], yuyv[3], out + 6 * pair + Rgb24Bytes);
        }
    }
    return 1;
}

int VideoProcessor::ConvertRgb24ToYuyv(const unsigned char* src, unsigned char* dst, int w, int h) {
    return RgbToYuyv(src, dst, w, h, Packed, Packed, Rgb24Bytes);
}

int VideoProcessor::ConvertRgb32ToYuyv(const unsigned char* src, unsigned char* dst, int w, int h, int srcStride,
                                       int dstStride) {
    return RgbToYuyv(src, dst, w, h, srcStride, dstStride, Rgb32Bytes);
}

int VideoProcessor::ConvertRgb24ToYv12(const unsigned char* src, unsigned char* dst, int w, int h,
                                       const tagSIZE* /*srcSize*/, const tagSIZE* dstSize, int srcStride,
                                       int dstWidth) {
    return RgbToYv12(src, dst, w, h, dstSize, srcStride, dstWidth, Rgb24Bytes);
}

int VideoProcessor::ConvertRgb32ToYv12(const unsigned char* src, unsigned char* dst, int w, int h,
                                       const tagSIZE* /*srcSize*/, const tagSIZE* dstSize, int srcStride,
                                       int dstWidth) {
    return RgbToYv12(src, dst, w, h, dstSize, srcStride, dstWidth, Rgb32Bytes);
}

int VideoProcessor::ConvertRgb24ToRgb32(const unsigned char* src, unsigned char* dst, int w, int h) {
    if (!src || !dst || w < 0 || h < 0)
        return 0;
    const std::size_t pixels = Area(w, h);
    for (std::size_t i = 0; i < pixels; ++i)
        std::memcpy(dst + Rgb32Bytes * i, src + Rgb24Bytes * i, Rgb24Bytes);
    return 1;
}

int VideoProcessor::ConvertRgb32ToRgb24(const unsigned char* src, unsigned char* dst, int w, int h) {
    if (!src || !dst || w < 0 || h < 0)
        return 0;
    const std::size_t pixels = Area(w, h);
    for (std::size_t i = 0; i < pixels; ++i)
        std::memcpy(dst + Rgb24Bytes * i, src + Rgb32Bytes * i, Rgb24Bytes);
    return 1;
}

int VideoProcessor::Convert(const unsigned char* src, unsigned int srcFormat, const VideoRes& res, unsigned char* dst,
                            unsigned int dstFormat) {
    if (!src || !dst)
        return 0;
    const int w = res.Width;
    const int h = res.Height;
    switch (srcFormat) {
    case FormatI420:
        if (dstFormat == FormatRgb24)
            return ConvertI420ToRgb24(src, dst, w, h, 0);
        return dstFormat == FormatYuyv ? ConvertI420ToYuyv(src, dst, w, h) : 0;
    case FormatYv12:
        if (dstFormat == FormatRgb24)
            return ConvertYv12ToRgb24(src, dst, w, h, 0);
        return dstFormat == FormatYuyv ? ConvertYv12ToYuyv(src, dst, w, h) : 0;
    case FormatYuyv:
        if (dstFormat == FormatRgb24)
            return ConvertYuyvToRgb24(src, dst, w, h, 0);
        return dstFormat == FormatYv12 ? ConvertYuyvToYv12(src, dst, w, h) : 0;
    case FormatRgb24:
        if (dstFormat == FormatYuyv)
            return ConvertRgb24ToYuyv(src, dst, w, h);
        if (dstFormat == FormatYv12)
            return ConvertRgb24ToYv12(src, dst, w, h, nullptr, nullptr, Packed, Packed);
        return dstFormat == FormatRgb32 ? ConvertRgb24ToRgb32(src, dst, w, h) : 0;
    case FormatRgb32:
        if (dstFormat == FormatRgb24)
            return ConvertRgb32ToRgb24(src, dst, w, h);
        if (dstFormat == FormatYuyv)
            return ConvertRgb32ToYuyv(src, dst, w, h, Packed, Packed);
        return dstFormat == FormatYv12 ? ConvertRgb32ToYv12(src, dst, w, h, nullptr, nullptr, Packed, Packed) : 0;
    default:
        return 0;
    }
}

int VideoProcessor::Scale(const unsigned char*, unsigned int, const VideoRes&, unsigned char*, const VideoRes&) {
    return 0;
}

int VideoProcessor::ScaleUpHD1ToD1(const unsigned char* src, unsigned int format, const VideoRes& res,
                                   unsigned char* dst) {
    const int w = res.Width;
    const int h = res.Height;
    if (!src || !dst || w <= 0 || h < 0)
        return 0;
    if (const int pixelBytes = PackedPixelBytes(format)) {
        DoubleRows(src, dst, static_cast<std::size_t>(w) * pixelBytes, h);
        return 1;
    }
    if (format != FormatI420 && format != FormatYv12)
        return 0;
    // Odd sizes have no whole chroma samples for their last column or row.
    if (!IsEvenSize(w, h))
        return 0;
    const std::size_t chromaIn = Area(w / 2, h / 2);
    DoubleRows(src, dst, static_cast<std::size_t>(w), h);
    DoubleRows(src + Area(w, h), dst + 2 * Area(w, h), static_cast<std::size_t>(w / 2), h / 2);
    DoubleRows(src + Area(w, h) + chromaIn, dst + 2 * Area(w, h) + Area(w, h) / 2, static_cast<std::size_t>(w / 2),
               h / 2);
    return 1;
}

int VideoProcessor::RgbToBgr(unsigned char* data, unsigned int format, int w, int h) {
    if (!IsRgb24Picture(data, format, w, h))
        return 0;
    for (int row = 0; row < h; ++row) {
        unsigned char* pixel = data + PaddedRgb24Row(w) * static_cast<std::size_t>(row);
        for (int x = 0; x < w; ++x, pixel += Rgb24Bytes)
            std::swap(pixel[0], pixel[2]);
    }
    return 1;
}

int VideoProcessor::FlipImage(unsigned char* data, unsigned int format, int w, int h) {
    if (!IsRgb24Picture(data, format, w, h))
        return 0;
    const std::size_t rowBytes = PaddedRgb24Row(w);
    for (int row = 0; row < h / 2; ++row)
        std::swap_ranges(data + rowBytes * static_cast<std::size_t>(row),
                         data + rowBytes * static_cast<std::size_t>(row + 1),
                         data + rowBytes * static_cast<std::size_t>(h - 1 - row));
    return 1;
}

int VideoProcessor::FlopImage(unsigned char* data, unsigned int format, int w, int h) {
    if (!IsRgb24Picture(data, format, w, h))
        return 0;
    for (int row = 0; row < h; ++row) {
        unsigned char* line = data + PaddedRgb24Row(w) * static_cast<std::size_t>(row);
        for (int x = 0; x < w / 2; ++x)
            std::swap_ranges(line + Rgb24Bytes * x, line + Rgb24Bytes * (x + 1), line + Rgb24Bytes * (w - 1 - x));
    }
    return 1;
}

int VideoProcessor::CompositeYv12(const unsigned char* y, const unsigned char* second, const unsigned char* third,
                                  unsigned char* out, int w, int h) {
    if (!y || !second || !third || !out || w < 0 || h < 0)
        return 0;
    const std::size_t luma = Area(w, h);
    std::memcpy(out, y, luma);
    std::memcpy(out + luma, second, luma / 4);
    std::memcpy(out + luma + luma / 4, third, luma / 4);
    return 1;
}

int VideoProcessor::AdjBrightness(const unsigned char* src, unsigned char* dst, int w, int h, int level) {
    if (!src || !dst || w < 0 || h < 0)
        return 0;
    const std::size_t bytes = PaddedRgb24Row(w) * static_cast<std::size_t>(h);
    const long long shift = 2LL * level - 255;
    for (std::size_t i = 0; i < bytes; ++i)
        dst[i] = Clamp(src[i] + shift);
    return 1;
}

int VideoProcessor::AdjBrightness(unsigned char* data, int w, int h, int level) {
    return AdjBrightness(data, data, w, h, level);
}

int VideoProcessor::AdjContrast(const unsigned char* src, unsigned char* dst, int w, int h, int level) {
    if (!src || !dst || w < 0 || h < 0)
        return 0;
    const std::size_t bytes = PaddedRgb24Row(w) * static_cast<std::size_t>(h);
    const long long k = 2LL * level - 255;
    const bool lowering = 2LL * level <= 254;
    for (std::size_t i = 0; i < bytes; ++i) {
        const long long v = src[i];
        long long result;
        if (v <= 128) {
            result = v - (128 - v) * k / 128;
        } else {
            result = v + (v - 128) * k / 128;
            // Less contrast never takes a bright byte below the middle.
            if (lowering && result <= 127)
                result = 128;
        }
        dst[i] = Clamp(result);
    }
    return 1;
}

int VideoProcessor::AdjContrast(unsigned char* data, int w, int h, int level) {
    return AdjContrast(data, data, w, h, level);
}

int VideoProcessor::AdjSharpness(const unsigned char* src, unsigned char* dst, int w, int h, int level) {
    if (level < 0 || level >= KernelLevels)
        return 0;
    return Filtering(src, dst, w, h, SharpeningKernels[level], KernelSide, KernelSide);
}

int VideoProcessor::AdjSmoothing(const unsigned char* src, unsigned char* dst, int w, int h, int level) {
    if (level < 0 || level >= KernelLevels)
        return 0;
    return Filtering(src, dst, w, h, SmoothingKernels[level], KernelSide, KernelSide);
}

int VideoProcessor::Filtering(const unsigned char* src, unsigned char* dst, int w, int h, const int* kernel, int kw,
                              int kh) {
    if (!src || !dst || !kernel || w < 0 || h < 0 || kw < 0 || kh < 0)
        return 0;
    if (h < KernelSide || w < KernelSide)
        return 1;
    long long sum = 0;
    for (int i = 0; i < KernelSide * KernelSide; ++i)
        sum += kernel[i];
    const std::size_t rowBytes = static_cast<std::size_t>(w) * Rgb24Bytes;
    for (int row = 1; row < h - 1; ++row) {
        for (int x = 1; x < w - 1; ++x) {
            for (int c = 0; c < Rgb24Bytes; ++c) {
                long long s = 0;
                for (int ky = 0; ky < KernelSide; ++ky) {
                    const unsigned char* line = src + rowBytes * static_cast<std::size_t>(row + ky - 1);
                    for (int kx = 0; kx < KernelSide; ++kx)
                        s += static_cast<long long>(kernel[ky * KernelSide + kx]) *
                             line[static_cast<std::size_t>(x + kx - 1) * Rgb24Bytes + c];
                }
                if (sum != 0 && sum != 1)
                    s /= sum;
                dst[rowBytes * static_cast<std::size_t>(row) + static_cast<std::size_t>(x) * Rgb24Bytes + c] = Clamp(s);
            }
        }
    }
    return 1;
}

int VideoProcessor::GetVideoAdjValueRange(unsigned short code, int& min, int& max, int& def) {
    switch (code) {
    case AdjBrightnessCode:
    case AdjContrastCode:
    case AdjSaturationCode:
        min = 0;
        max = 255;
        def = 128;
        return 1;
    case AdjSharpnessCode:
    case AdjSmoothingCode:
        min = 0;
        max = KernelLevels - 1;
        def = 0;
        return 1;
    default:
        return 0;
    }
}

void VideoProcessor::GetInstalledCodecList(std::list<unsigned int>&) {}

} // namespace Vesk
