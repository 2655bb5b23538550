#pragma once

#include <cstdint>

namespace Vesk {

// Where a stream service's RTSP exchange stands: the request to send next, or the answer awaited.
enum DvrRtspState : int32_t {
    DvrRtspSendOptions = 0,
    DvrRtspWaitOptions = 1,
    DvrRtspSendDescribe = 2,
    DvrRtspWaitDescribe = 3,
    DvrRtspSendDescribeAuth = 4,
    DvrRtspSendGetParameter = 5,
    DvrRtspWaitGetParameter = 6,
    DvrRtspSendSetup = 7,
    DvrRtspWaitSetup = 8,
    DvrRtspSendPlay = 9,
    DvrRtspPlaying = 10, // the PLAY answer arrives in the receive thread
    DvrRtspSendPause = 11,
    DvrRtspWaitPause = 12,
    DvrRtspSendTeardown = 13,
    DvrRtspTornDown = 14,
};

} // namespace Vesk
