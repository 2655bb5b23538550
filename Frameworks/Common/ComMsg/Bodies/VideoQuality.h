#pragma once

#include "Bases/Guid.h"

namespace Vesk {

// The coding of one video input's stream.
struct VideoQuality {
    // The video input.
    Guid Id = GuidNone;
    unsigned long Flags = 0;
    Guid CodecId = GuidNone;
    // Frames per second.
    double FrameRate = 0;
    unsigned short BitRateMode = 0;
    unsigned int BitRate = 0;
    int VideoResWidth = 0;
    int VideoResHeight = 0;
};

} // namespace Vesk
