#pragma once

#include "Platform/Common/TagSize.h"
#include "Platform/Common/VideoRes.h"

#include <list>

namespace Vesk {

// Picture routines on caller-owned buffers: conversions between planar and packed YUV and RGB, line doubling, row and
// byte order of RGB pictures, brightness, contrast, sharpening and smoothing. Stateless; any thread. Each returns 1
// for success and 0 for a null picture, a negative size, a size its layout cannot hold or an unsupported format.
class VideoProcessor {
public:
    // Media format codes.
    static constexpr unsigned int FormatI420 = 0x100002;
    static constexpr unsigned int FormatYv12 = 0x100003;
    static constexpr unsigned int FormatYuyv = 0x100004;
    static constexpr unsigned int FormatPacked16A = 0x100005;
    static constexpr unsigned int FormatPacked16B = 0x200002;
    static constexpr unsigned int FormatPacked16C = 0x200003;
    static constexpr unsigned int FormatRgb24 = 0x200004; // B, G, R
    static constexpr unsigned int FormatRgb32 = 0x200005; // B, G, R and a fourth byte

    // Video adjustment codes of GetVideoAdjValueRange.
    static constexpr unsigned short AdjBrightnessCode = 1;
    static constexpr unsigned short AdjContrastCode = 2;
    static constexpr unsigned short AdjSaturationCode = 3;
    static constexpr unsigned short AdjSharpnessCode = 5;
    static constexpr unsigned short AdjSmoothingCode = 7;

    VideoProcessor() = delete;

    // The conversions take even widths and heights; pictures are packed and top-down unless said otherwise.
    static int ConvertI420ToYuyv(const unsigned char* src, unsigned char* dst, int w, int h);
    static int ConvertYv12ToYuyv(const unsigned char* src, unsigned char* dst, int w, int h);
    // With flip non-zero the rows are written bottom-up.
    static int ConvertI420ToRgb24(const unsigned char* src, unsigned char* dst, int w, int h, int flip);
    static int ConvertYv12ToRgb24(const unsigned char* src, unsigned char* dst, int w, int h, int flip);
    // Chroma from the second row of each row pair.
    static int ConvertYuyvToYv12(const unsigned char* src, unsigned char* dst, int w, int h);
    // Always top-down: flip is not used.
    static int ConvertYuyvToRgb24(const unsigned char* src, unsigned char* dst, int w, int h, int flip);
    static int ConvertRgb24ToYuyv(const unsigned char* src, unsigned char* dst, int w, int h);
    // Strides in bytes, -1 for packed rows.
    static int ConvertRgb32ToYuyv(const unsigned char* src, unsigned char* dst, int w, int h, int srcStride,
                                  int dstStride);
    // The destination picture is dstWidth (-1: w) wide and dstSize->cy (null: h) high and the source fills its top
    // left; srcSize is not used; srcStride -1 for packed rows. 0 when the source does not fit.
    static int ConvertRgb24ToYv12(const unsigned char* src, unsigned char* dst, int w, int h, const tagSIZE* srcSize,
                                  const tagSIZE* dstSize, int srcStride, int dstWidth);
    static int ConvertRgb32ToYv12(const unsigned char* src, unsigned char* dst, int w, int h, const tagSIZE* srcSize,
                                  const tagSIZE* dstSize, int srcStride, int dstWidth);
    // The fourth byte of each destination pixel is left as it was.
    static int ConvertRgb24ToRgb32(const unsigned char* src, unsigned char* dst, int w, int h);
    static int ConvertRgb32ToRgb24(const unsigned char* src, unsigned char* dst, int w, int h);
    // The conversion between the two formats, if there is one (not a format to itself).
    static int Convert(const unsigned char* src, unsigned int srcFormat, const VideoRes& res, unsigned char* dst,
                       unsigned int dstFormat);
    // Not supported: 0.
    static int Scale(const unsigned char* src, unsigned int srcFormat, const VideoRes& srcRes, unsigned char* dst,
                     const VideoRes& dstRes);
    // Writes every row twice: the picture w wide and 2h high in the same format.
    static int ScaleUpHD1ToD1(const unsigned char* src, unsigned int format, const VideoRes& res, unsigned char* dst);

    // RGB24 pictures in place, rows padded to a multiple of 4 bytes.
    static int RgbToBgr(unsigned char* data, unsigned int format, int w, int h);
    // Upside down.
    static int FlipImage(unsigned char* data, unsigned int format, int w, int h);
    // Mirrored left to right.
    static int FlopImage(unsigned char* data, unsigned int format, int w, int h);

    // The three planes one after the other: w*h bytes, then (w*h)/4 and (w*h)/4.
    static int CompositeYv12(const unsigned char* y, const unsigned char* second, const unsigned char* third,
                             unsigned char* out, int w, int h);

    // Over the bytes of an RGB24 picture with rows padded to a multiple of 4 bytes; level 0-255, 128 adds 1.
    static int AdjBrightness(const unsigned char* src, unsigned char* dst, int w, int h, int level);
    static int AdjBrightness(unsigned char* data, int w, int h, int level);
    static int AdjContrast(const unsigned char* src, unsigned char* dst, int w, int h, int level);
    static int AdjContrast(unsigned char* data, int w, int h, int level);
    // Level 0-5, RGB24 rows of 3*w bytes; the outer rows and columns of dst are not written.
    static int AdjSharpness(const unsigned char* src, unsigned char* dst, int w, int h, int level);
    static int AdjSmoothing(const unsigned char* src, unsigned char* dst, int w, int h, int level);
    // 3x3 convolution of an RGB24 picture (rows of 3*w bytes), divided by the kernel's sum unless that is 0 or 1.
    // kw and kh must not be negative and are otherwise not used. Pictures under 3 rows or columns are left alone.
    static int Filtering(const unsigned char* src, unsigned char* dst, int w, int h, const int* kernel, int kw, int kh);

    // 1 with the range of a known adjustment code; 0, outputs untouched, otherwise.
    static int GetVideoAdjValueRange(unsigned short code, int& min, int& max, int& def);
    // No codecs are installed: the list is left as it is.
    static void GetInstalledCodecList(std::list<unsigned int>& codecs);
};

} // namespace Vesk
