#pragma once

#include <cstdint>
#include <string>

namespace Vesk {

// The connection data of one recorder, copied into every device call and every stream service.
struct RtspInfo {
    int64_t connectFlags = 0; // set by Connect and carried unchanged
    int32_t connectMode = 0;  // 0 until Connect, then 2; carried unchanged
    std::string host;         // the recorder's host name or address
    std::string rtspPort;     // decimal, learnt from the network settings at Connect
    std::string webPort;      // decimal, the HTTP port given to Connect
    std::string user;
    std::string password;
    int32_t model = 0; // the recorder's model number, learnt from the system record at Connect
};

} // namespace Vesk
