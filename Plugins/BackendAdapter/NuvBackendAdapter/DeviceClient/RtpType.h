#pragma once

#include <cstdint>

namespace Vesk {

// How a stream's RTP packets travel.
enum eRTP_TYPE : int32_t {
    RTP_TYPE_UDP_UNICAST = 0,
    RTP_TYPE_RTSP_TCP = 1, // inside the RTSP TCP connection
    RTP_TYPE_MULTICAST = 2,
};

} // namespace Vesk
