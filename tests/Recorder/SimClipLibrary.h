#pragma once

#include "tests/Media/H264Clip.h"

#include <memory>
#include <vector>

namespace VeskSim {

// The H.264 clips the simulated recorder streams, encoded once per process and shape. Any thread may ask; the first
// ask of a shape encodes it on the asking thread.
class SimClipLibrary {
public:
    using Clip = std::vector<VeskTest::H264Clip::Frame>;

    // A clip of `frames` access units with a key picture every `gop`; throws what the encoder throws.
    static std::shared_ptr<const Clip> Get(int width, int height, int frames, int gop);
};

} // namespace VeskSim
