#pragma once

namespace Vesk {

// A picture size in pixels.
struct VideoRes {
    int Width = 0;
    int Height = 0;

    bool operator==(const VideoRes& other) const { return Width == other.Width && Height == other.Height; }
    bool operator!=(const VideoRes& other) const { return !(*this == other); }
};

} // namespace Vesk
