/*
 * Names the recorder's PTZ command codes as a signed 32-bit enumeration: single-axis and diagonal
 * moves, zoom, iris and focus, a stop, and three preset operations.
 */
#pragma once

#include <cstdint>

namespace Vesk {

// The recorder's PTZ command codes, 0 to 17.
enum DvrPtzCmd : int32_t {
    DvrPtzPanLeft = 0,
    DvrPtzPanRight = 1,
    DvrPtzTiltUp = 2,
    DvrPtzTiltDown = 3,
    DvrPtzZoomIn = 4,
    DvrPtzZoomOut = 5,
    DvrPtzPanLeftTiltUp = 6,
    DvrPtzPanLeftTiltDown = 7,
    DvrPtzPanRightTiltUp = 8,
    DvrPtzPanRightTiltDown = 9,
    DvrPtzIrisOpen = 10,
    DvrPtzIrisClose = 11,
    DvrPtzFocusNear = 12,
    DvrPtzFocusFar = 13,
    DvrPtzStop = 14,
    DvrPtzPresetSet = 15,
    DvrPtzPresetClear = 16,
    DvrPtzPresetMove = 17,
};

} // namespace Vesk
