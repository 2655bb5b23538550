#pragma once

#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/RtspInfo.h"

#include <cstdint>

namespace Vesk {

// The request a stream service plays now. Times are in the units of the request (seconds since 1970); for a
// backward playback start is the later time and end the earlier one.
struct DvrStreamState {
    // Set while the stream is being stopped: the receive thread then does not play again after a break.
    uint32_t stopFlag = 0;
    uint8_t streamType = 0; // 1 live, 2 search playback, 3 backup
    uint32_t audioFlag = 0; // 1 when audio channels are asked for
    uint32_t videoMask = 0; // bit i: channel i
    uint32_t audioMask = 0;
    int64_t start = 0;
    int64_t end = 0;
    uint8_t direction = 0; // 1 forward, 2 backward
    RtspInfo info;         // the connection data of the last play
};

} // namespace Vesk
