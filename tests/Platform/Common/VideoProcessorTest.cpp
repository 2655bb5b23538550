#include "Platform/Common/VideoProcessor.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

using Vesk::VideoProcessor;
using Bytes = std::vector<unsigned char>;

namespace {

constexpr unsigned int I420 = VideoProcessor::FormatI420;
constexpr unsigned int Yv12 = VideoProcessor::FormatYv12;
constexpr unsigned int Yuyv = VideoProcessor::FormatYuyv;
constexpr unsigned int Rgb24 = VideoProcessor::FormatRgb24;
constexpr unsigned int Rgb32 = VideoProcessor::FormatRgb32;

// A 4:2:0 picture with one luma value and one value per chroma plane (first plane, second plane).
Bytes Planar(int w, int h, unsigned char y, unsigned char first, unsigned char second) {
    Bytes picture(static_cast<std::size_t>(w * h), y);
    picture.insert(picture.end(), static_cast<std::size_t>((w / 2) * (h / 2)), first);
    picture.insert(picture.end(), static_cast<std::size_t>((w / 2) * (h / 2)), second);
    return picture;
}

Bytes Repeat(const Bytes& pixel, int count) {
    Bytes out;
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

TEST(VideoProcessorTest, YuvToRgbGivesKnownColours) {
    struct Case {
        unsigned char y, u, v;
        Bytes bgr;
    } cases[] = {
        {16, 128, 128, {0, 0, 0}}, {235, 128, 128, {254, 254, 254}}, {81, 90, 240, {0, 0, 254}}, // red
    };
    for (const Case& c : cases) {
        Bytes rgb(12, 0x55);
        ASSERT_EQ(VideoProcessor::Convert(Planar(2, 2, c.y, c.v, c.u).data(), Yv12, {2, 2}, rgb.data(), Rgb24), 1);
        EXPECT_EQ(rgb, Repeat(c.bgr, 4)) << int(c.y);
        ASSERT_EQ(VideoProcessor::Convert(Planar(2, 2, c.y, c.u, c.v).data(), I420, {2, 2}, rgb.data(), Rgb24), 1);
        EXPECT_EQ(rgb, Repeat(c.bgr, 4)) << int(c.y);

        // Through YUYV the colour is the same.
        Bytes yuyv(8);
        ASSERT_EQ(VideoProcessor::Convert(Planar(2, 2, c.y, c.u, c.v).data(), I420, {2, 2}, yuyv.data(), Yuyv), 1);
        EXPECT_EQ(yuyv, (Bytes{c.y, c.u, c.y, c.v, c.y, c.u, c.y, c.v}));
        ASSERT_EQ(VideoProcessor::Convert(yuyv.data(), Yuyv, {2, 2}, rgb.data(), Rgb24), 1);
        EXPECT_EQ(rgb, Repeat(c.bgr, 4)) << int(c.y);
    }
}

TEST(VideoProcessorTest, ChromaAndRowsGoWhereTheLayoutsSay) {
    // 2x4 I420: luma rows 10, 20, 30, 40; chroma rows (U 1, 2), (V 3, 4).
    const Bytes i420{10, 11, 20, 21, 30, 31, 40, 41, 1, 2, 3, 4};
    Bytes yuyv(16);
    ASSERT_EQ(VideoProcessor::ConvertI420ToYuyv(i420.data(), yuyv.data(), 2, 4), 1);
    EXPECT_EQ(yuyv, (Bytes{10, 1, 11, 3, 20, 1, 21, 3, 30, 2, 31, 4, 40, 2, 41, 4}));

    // Back to YV12: chroma from the second row of each pair, V plane first.
    yuyv[1] = 99; // first row of the pair: not used
    Bytes yv12(12);
    ASSERT_EQ(VideoProcessor::ConvertYuyvToYv12(yuyv.data(), yv12.data(), 2, 4), 1);
    EXPECT_EQ(yv12, (Bytes{10, 11, 20, 21, 30, 31, 40, 41, 3, 4, 1, 2}));

    // Flipped, the rows come out bottom-up.
    const Bytes grey{16, 16, 235, 235, 16, 16, 16, 16, 128, 128, 128, 128};
    Bytes rgb(24);
    ASSERT_EQ(VideoProcessor::ConvertI420ToRgb24(grey.data(), rgb.data(), 2, 4, 1), 1);
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[1 * 6], 0);
    EXPECT_EQ(rgb[2 * 6], 254); // source row 1 is destination row 2
    EXPECT_EQ(rgb[2 * 6 + 5], 254);
    ASSERT_EQ(VideoProcessor::ConvertYv12ToRgb24(grey.data(), rgb.data(), 2, 4, 0), 1);
    EXPECT_EQ(rgb[1 * 6], 254);
}

TEST(VideoProcessorTest, RgbToYuvGivesKnownValues) {
    const Bytes blueAndBlack{255, 0, 0, 0, 0, 0};
    Bytes yuyv(4);
    ASSERT_EQ(VideoProcessor::ConvertRgb24ToYuyv(blueAndBlack.data(), yuyv.data(), 2, 1), 1);
    // Chroma from the average of the pair: B 127.
    EXPECT_EQ(yuyv, (Bytes{40, 183, 16, 118}));

    // RGB32 rows with a stride: the fourth byte and the padding are not read as colour.
    const Bytes padded{255, 0, 0, 77, 255, 0, 0, 77, 9, 9, 0, 0, 0, 77, 0, 0, 0, 77, 9, 9};
    Bytes out(12, 0xee);
    ASSERT_EQ(VideoProcessor::ConvertRgb32ToYuyv(padded.data(), out.data(), 2, 2, 10, 6), 1);
    EXPECT_EQ(out, (Bytes{40, 239, 40, 109, 0xee, 0xee, 16, 128, 16, 128, 0xee, 0xee}));
    EXPECT_EQ(VideoProcessor::ConvertRgb32ToYuyv(padded.data(), out.data(), 2, 2, 7, -1), 0);
}

TEST(VideoProcessorTest, RgbToYv12FillsTheTopLeftOfALargerPicture) {
    // 2x2 blue into a 4x4 YV12 picture.
    const Bytes blue = Repeat({255, 0, 0}, 4);
    Bytes yv12(16 + 4 + 4, 0xee);
    const Vesk::tagSIZE size{4, 4};
    ASSERT_EQ(VideoProcessor::ConvertRgb24ToYv12(blue.data(), yv12.data(), 2, 2, nullptr, &size, -1, 4), 1);
    const Bytes expected{40,   40,   0xee, 0xee, 40,  40,   0xee, 0xee, 0xee, 0xee, 0xee, 0xee,
                         0xee, 0xee, 0xee, 0xee, 109, 0xee, 0xee, 0xee, 239,  0xee, 0xee, 0xee};
    EXPECT_EQ(yv12, expected);

    // The same from RGB32, packed.
    Bytes fromRgb32(6, 0);
    const Bytes blue32 = Repeat({255, 0, 0, 1}, 4);
    ASSERT_EQ(VideoProcessor::Convert(blue32.data(), Rgb32, {2, 2}, fromRgb32.data(), Yv12), 1);
    EXPECT_EQ(fromRgb32, (Bytes{40, 40, 40, 40, 109, 239}));

    // A source larger than the destination would be written past it.
    const Vesk::tagSIZE small{2, 2};
    EXPECT_EQ(VideoProcessor::ConvertRgb24ToYv12(blue.data(), yv12.data(), 2, 2, nullptr, &small, -1, 1), 0);
    EXPECT_EQ(VideoProcessor::ConvertRgb24ToYv12(blue.data(), yv12.data(), 2, 2, nullptr, &size, 5, 4), 0);
}

TEST(VideoProcessorTest, ConvertOnlyBetweenListedFormats) {
    const Bytes src(64, 128);
    Bytes dst(64);
    const struct {
        unsigned int from, to;
        int expected;
    } cases[] = {
        {I420, Yv12, 0},   {Yv12, I420, 0},     {I420, I420, 0},  {Rgb24, Rgb24, 0}, {Yuyv, I420, 0},
        {I420, Rgb32, 0},  {0x100005, Yuyv, 0}, {I420, Rgb24, 1}, {Yuyv, Yv12, 1},   {Rgb24, Rgb32, 1},
        {Rgb32, Rgb24, 1}, {Rgb32, Yuyv, 1},    {Rgb24, Yuyv, 1}, {Rgb24, Yv12, 1},  {Yv12, Yuyv, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VideoProcessor::Convert(src.data(), c.from, {2, 2}, dst.data(), c.to), c.expected)
            << std::hex << c.from << " to " << c.to;
    EXPECT_EQ(VideoProcessor::Convert(nullptr, I420, {2, 2}, dst.data(), Rgb24), 0);
    EXPECT_EQ(VideoProcessor::Convert(src.data(), I420, {-2, 2}, dst.data(), Rgb24), 0);
    EXPECT_EQ(VideoProcessor::Scale(src.data(), I420, {2, 2}, dst.data(), {4, 4}), 0);
}

TEST(VideoProcessorTest, Rgb32AndRgb24TradeTheFourthByte) {
    const Bytes rgb24{1, 2, 3, 4, 5, 6};
    Bytes rgb32(8, 0xaa);
    ASSERT_EQ(VideoProcessor::ConvertRgb24ToRgb32(rgb24.data(), rgb32.data(), 2, 1), 1);
    EXPECT_EQ(rgb32, (Bytes{1, 2, 3, 0xaa, 4, 5, 6, 0xaa}));
    Bytes back(6);
    ASSERT_EQ(VideoProcessor::ConvertRgb32ToRgb24(rgb32.data(), back.data(), 2, 1), 1);
    EXPECT_EQ(back, rgb24);
}

TEST(VideoProcessorTest, LineDoublingWritesEveryRowTwice) {
    const Bytes yuyv{1, 2, 3, 4, 5, 6, 7, 8};
    Bytes doubled(16);
    ASSERT_EQ(VideoProcessor::ScaleUpHD1ToD1(yuyv.data(), Yuyv, {2, 2}, doubled.data()), 1);
    EXPECT_EQ(doubled, (Bytes{1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8}));

    // 4x2 I420: luma rows doubled, then each chroma plane's rows.
    const Bytes i420{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 20, 21};
    Bytes planar(24);
    ASSERT_EQ(VideoProcessor::ScaleUpHD1ToD1(i420.data(), I420, {4, 2}, planar.data()), 1);
    EXPECT_EQ(planar, (Bytes{1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 10, 11, 10, 11, 20, 21, 20, 21}));

    EXPECT_EQ(VideoProcessor::ScaleUpHD1ToD1(yuyv.data(), Yuyv, {0, 2}, doubled.data()), 0);
    EXPECT_EQ(VideoProcessor::ScaleUpHD1ToD1(yuyv.data(), 0x300000, {2, 2}, doubled.data()), 0);
}

TEST(VideoProcessorTest, RgbRowOperationsOnPaddedRows) {
    // 1 pixel wide: rows of 4 bytes, one of them padding; three rows.
    const Bytes picture{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    Bytes data = picture;
    ASSERT_EQ(VideoProcessor::FlipImage(data.data(), Rgb24, 1, 3), 1);
    EXPECT_EQ(data, (Bytes{7, 8, 9, 0, 4, 5, 6, 0, 1, 2, 3, 0})); // the middle row stays

    data = picture;
    ASSERT_EQ(VideoProcessor::RgbToBgr(data.data(), Rgb24, 1, 3), 1);
    EXPECT_EQ(data, (Bytes{3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0}));

    // 3 pixels wide: rows of 12 bytes (9 used, 3 padding).
    Bytes wide{1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 0};
    ASSERT_EQ(VideoProcessor::FlopImage(wide.data(), Rgb24, 3, 1), 1);
    EXPECT_EQ(wide, (Bytes{3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0}));

    data = picture;
    EXPECT_EQ(VideoProcessor::RgbToBgr(data.data(), Rgb32, 1, 3), 0);
    EXPECT_EQ(VideoProcessor::FlipImage(data.data(), Rgb32, 1, 3), 0);
    EXPECT_EQ(data, picture);
}

TEST(VideoProcessorTest, BrightnessAndContrastLevels) {
    const Bytes bytes{0, 64, 100, 128, 129, 192, 250, 255};
    struct Case {
        int level;
        Bytes brightness;
        Bytes contrast;
    } cases[] = {
        {128, {1, 65, 101, 129, 130, 193, 251, 255}, {0, 64, 100, 128, 129, 192, 250, 255}},
        {255, {255, 255, 255, 255, 255, 255, 255, 255}, {0, 0, 45, 128, 130, 255, 255, 255}},
        {0, {0, 0, 0, 0, 0, 0, 0, 0}, {255, 191, 155, 128, 128, 128, 128, 128}},
    };
    for (const Case& c : cases) {
        // 2 pixels by 1 row: 8 bytes with the padding.
        Bytes out(8);
        ASSERT_EQ(VideoProcessor::AdjBrightness(bytes.data(), out.data(), 2, 1, c.level), 1);
        EXPECT_EQ(out, c.brightness) << c.level;
        ASSERT_EQ(VideoProcessor::AdjContrast(bytes.data(), out.data(), 2, 1, c.level), 1);
        EXPECT_EQ(out, c.contrast) << c.level;
        Bytes inPlace = bytes;
        VideoProcessor::AdjContrast(inPlace.data(), 2, 1, c.level);
        EXPECT_EQ(inPlace, c.contrast);
    }
}

TEST(VideoProcessorTest, FiltersWriteOnlyInnerPixels) {
    // 3x3 RGB24: the middle pixel 90 (smoothing) or 100 (sharpening) in every byte, the others 0 or 50.
    Bytes picture(27, 0);
    for (int c = 0; c < 3; ++c)
        picture[12 + c] = 90;
    Bytes out(27, 0xee);
    ASSERT_EQ(VideoProcessor::AdjSmoothing(picture.data(), out.data(), 3, 3, 5), 1);
    Bytes expected(27, 0xee);
    expected[12] = expected[13] = expected[14] = 10;
    EXPECT_EQ(out, expected);

    Bytes flat(27, 50);
    for (int c = 0; c < 3; ++c)
        flat[12 + c] = 100;
    ASSERT_EQ(VideoProcessor::AdjSharpness(flat.data(), out.data(), 3, 3, 2), 1);
    EXPECT_EQ(out[12], 255); // 5*100 - 4*50, the kernel sums to 1: not divided
    ASSERT_EQ(VideoProcessor::AdjSharpness(flat.data(), out.data(), 3, 3, 0), 1);
    EXPECT_EQ(out[13], 166); // (7*100 - 4*50) / 3
    ASSERT_EQ(VideoProcessor::AdjSmoothing(flat.data(), out.data(), 3, 3, 2), 1);
    EXPECT_EQ(out[14], 60); // (100 + 4*50) / 5

    EXPECT_EQ(VideoProcessor::AdjSharpness(flat.data(), out.data(), 3, 3, 6), 0);
    EXPECT_EQ(VideoProcessor::AdjSmoothing(flat.data(), out.data(), 3, 3, -1), 0);
    const int kernel[9] = {};
    EXPECT_EQ(VideoProcessor::Filtering(flat.data(), out.data(), 3, 3, kernel, -1, 3), 0);
    Bytes untouched(18, 0xee);
    EXPECT_EQ(VideoProcessor::Filtering(flat.data(), untouched.data(), 3, 2, kernel, 3, 3), 1);
    EXPECT_EQ(untouched, Bytes(18, 0xee));
}

// Each picture in a buffer of exactly its layout's size, so that the sanitizer sees any read or write beyond it.
TEST(VideoProcessorTest, OddSizesStayInsideThePlanes) {
    const struct { int w, h; } sizes[] = {{1, 1}, {3, 3}, {5, 2}, {2, 5}, {7, 1}};
    for (const auto& size : sizes) {
        const int w = size.w;
        const int h = size.h;
        const std::size_t area = static_cast<std::size_t>(w * h);
        const Bytes planar(area + 2 * static_cast<std::size_t>((w / 2) * (h / 2)), 128);
        const Bytes yuyv(area * 2, 128);
        const Bytes rgb24(area * 3, 128);
        const Bytes rgb32(area * 4, 128);
        Bytes out(area * 4 * 2);
        // The conversions pair pixels and rows: odd sizes are refused.
        EXPECT_EQ(VideoProcessor::Convert(planar.data(), I420, {w, h}, out.data(), Rgb24), 0);
        EXPECT_EQ(VideoProcessor::Convert(planar.data(), Yv12, {w, h}, out.data(), Yuyv), 0);
        EXPECT_EQ(VideoProcessor::Convert(yuyv.data(), Yuyv, {w, h}, out.data(), Yv12), 0);
        EXPECT_EQ(VideoProcessor::Convert(rgb24.data(), Rgb24, {w, h}, out.data(), Yv12), 0);
        EXPECT_EQ(VideoProcessor::ScaleUpHD1ToD1(planar.data(), I420, {w, h}, out.data()), 0);

        // Routines without pairs work on any size.
        Bytes padded(((static_cast<std::size_t>(w) * 3 + 3) & ~std::size_t{3}) * static_cast<std::size_t>(h), 7);
        EXPECT_EQ(VideoProcessor::FlipImage(padded.data(), Rgb24, w, h), 1);
        EXPECT_EQ(VideoProcessor::FlopImage(padded.data(), Rgb24, w, h), 1);
        EXPECT_EQ(VideoProcessor::RgbToBgr(padded.data(), Rgb24, w, h), 1);
        EXPECT_EQ(VideoProcessor::AdjBrightness(padded.data(), w, h, 200), 1);
        EXPECT_EQ(VideoProcessor::AdjContrast(padded.data(), w, h, 20), 1);
        Bytes filtered(rgb24.size());
        EXPECT_EQ(VideoProcessor::AdjSmoothing(rgb24.data(), filtered.data(), w, h, 4), 1);
        Bytes rgb24Out(rgb24.size());
        EXPECT_EQ(VideoProcessor::Convert(rgb32.data(), Rgb32, {w, h}, rgb24Out.data(), Rgb24), 1);
        Bytes doubled(rgb24.size() * 2);
        EXPECT_EQ(VideoProcessor::ScaleUpHD1ToD1(rgb24.data(), Rgb24, {w, h}, doubled.data()), 1);
        EXPECT_EQ(doubled, Repeat(Bytes(1, 128), static_cast<int>(doubled.size())));
    }
}

TEST(VideoProcessorTest, EvenSizesStayInsideExactBuffers) {
    const int w = 6;
    const int h = 4;
    const std::size_t area = w * h;
    const Bytes planar(area * 3 / 2, 100);
    const Bytes yuyv(area * 2, 100);
    const Bytes rgb24(area * 3, 100);
    const Bytes rgb32(area * 4, 100);
    Bytes toPlanar(area * 3 / 2), toYuyv(area * 2), toRgb24(area * 3), toRgb32(area * 4), doubled(area * 3);
    EXPECT_EQ(VideoProcessor::Convert(planar.data(), I420, {w, h}, toRgb24.data(), Rgb24), 1);
    EXPECT_EQ(VideoProcessor::Convert(planar.data(), Yv12, {w, h}, toYuyv.data(), Yuyv), 1);
    EXPECT_EQ(VideoProcessor::Convert(yuyv.data(), Yuyv, {w, h}, toPlanar.data(), Yv12), 1);
    EXPECT_EQ(VideoProcessor::Convert(yuyv.data(), Yuyv, {w, h}, toRgb24.data(), Rgb24), 1);
    EXPECT_EQ(VideoProcessor::Convert(rgb24.data(), Rgb24, {w, h}, toPlanar.data(), Yv12), 1);
    EXPECT_EQ(VideoProcessor::Convert(rgb24.data(), Rgb24, {w, h}, toYuyv.data(), Yuyv), 1);
    EXPECT_EQ(VideoProcessor::Convert(rgb24.data(), Rgb24, {w, h}, toRgb32.data(), Rgb32), 1);
    EXPECT_EQ(VideoProcessor::Convert(rgb32.data(), Rgb32, {w, h}, toPlanar.data(), Yv12), 1);
    EXPECT_EQ(VideoProcessor::Convert(rgb32.data(), Rgb32, {w, h}, toYuyv.data(), Yuyv), 1);
    EXPECT_EQ(VideoProcessor::ScaleUpHD1ToD1(planar.data(), Yv12, {w, h}, doubled.data()), 1);
    Bytes composite(area * 3 / 2);
    EXPECT_EQ(VideoProcessor::CompositeYv12(planar.data(), planar.data() + area, planar.data() + area + area / 4,
                                            composite.data(), w, h),
              1);
    EXPECT_EQ(composite, planar);
}

TEST(VideoProcessorTest, AdjustmentRanges) {
    const struct {
        unsigned short code;
        int result, min, max, def;
    } cases[] = {
        {1, 1, 0, 255, 128}, {2, 1, 0, 255, 128}, {3, 1, 0, 255, 128}, {5, 1, 0, 5, 0},
        {7, 1, 0, 5, 0},     {4, 0, -1, -1, -1},  {0, 0, -1, -1, -1},  {6, 0, -1, -1, -1},
    };
    for (const auto& c : cases) {
        int min = -1, max = -1, def = -1;
        EXPECT_EQ(VideoProcessor::GetVideoAdjValueRange(c.code, min, max, def), c.result) << c.code;
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(def, c.def);
    }
}

} // namespace
