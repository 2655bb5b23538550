#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Bodies/VideoInCapability.h"

#include <list>

namespace Vesk {

// The capability tree of one device: its video codecs, its motion detection and its audio codecs.
struct DeviceCapability {
    Guid Id = GuidNone;
    int Result = 0;
    // One per video codec, in arrival order.
    std::list<VideoInCapability> VideoInCapabilities;
    unsigned long long ZoneMaxCount = 0;
    int RegionType = 0;
    unsigned long long BlockHorzSplit = 0;
    unsigned long long BlockVertSplit = 0;
    unsigned long long SensitivityValueType = 0;
    std::list<unsigned long long> Sensitivities;
    unsigned long long SensitivityMinimum = 0;
    unsigned long long SensitivityMaximum = 0;
    std::list<Guid> AudioInCodecIds;
    std::list<Guid> AudioOutCodecIds;
};

} // namespace Vesk
