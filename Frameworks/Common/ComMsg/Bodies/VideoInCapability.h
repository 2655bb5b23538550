#pragma once

#include "Bases/Guid.h"
#include "Platform/Common/VideoRes.h"

#include <list>

namespace Vesk {

// Value types of a capability: the listed values are offered, or every value of the range.
inline constexpr unsigned long long CapabilityValueList = 1;
inline constexpr unsigned long long CapabilityValueRange = 2;

// What one video codec of a device offers. Each offer is a value type with a list and a range; picture sizes are
// carried as a list only (their range stays in memory).
struct VideoInCapability {
    Guid CodecId = GuidNone;
    unsigned long long VideoResValueType = 0;
    std::list<VideoRes> VideoResList;
    VideoRes VideoResMinimum;
    VideoRes VideoResMaximum;
    unsigned long long FrameRateValueType = 0;
    std::list<double> FrameRateList;
    double FrameRateMinimum = 0;
    double FrameRateMaximum = 0;
    unsigned long long BitRateModeValueType = 0;
    std::list<unsigned short> BitRateModeList;
    unsigned short BitRateModeMinimum = 0;
    unsigned short BitRateModeMaximum = 0;
    unsigned long long BitRateValueType = 0;
    std::list<unsigned int> BitRateList;
    unsigned int BitRateMinimum = 0;
    unsigned int BitRateMaximum = 0;
};

} // namespace Vesk
