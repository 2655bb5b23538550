#pragma once

#include "Bases/Bits.h"
#include "Frameworks/Common/ComMsg/Bodies/MotionWindow.h"

#include <list>

namespace Vesk {

// An area of a video input in which motion counts: a grid of blocks or a list of rectangles.
struct MotionZone {
    // Values of RegionType.
    static constexpr int RegionBlocks = 1;
    static constexpr int RegionWindows = 2;

    int RegionType = 0;
    // Blocks across one row of the grid.
    unsigned long HorzBlockCount = 0;
    // The rows of the grid, one bit per block.
    std::list<Bits> BlockList;
    std::list<MotionWindow> WindowList;
    unsigned long Sensitivity = 0;

    bool operator==(const MotionZone& other) const {
        return RegionType == other.RegionType && HorzBlockCount == other.HorzBlockCount &&
               BlockList == other.BlockList && WindowList == other.WindowList && Sensitivity == other.Sensitivity;
    }
    bool operator!=(const MotionZone& other) const { return !(*this == other); }
};

} // namespace Vesk
