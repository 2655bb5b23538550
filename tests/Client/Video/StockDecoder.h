#pragma once

#include "tests/Media/H264Clip.h"

#include <vector>

struct AVFrame;

// What stock libavcodec makes of a clip (its own buffers, one thread): one packed planar 4:2:0 picture per picture
// the decoder gives, luma then U then V. Pictures in another format are converted as the wrapper converts them.
class StockDecoder {
public:
    using Picture = std::vector<unsigned char>;
    static std::vector<Picture> Decode(const std::vector<VeskTest::H264Clip::Frame>& clip);
    // A decoded planar 4:2:0 picture, packed.
    static Picture Pack(const AVFrame* frame);
};
