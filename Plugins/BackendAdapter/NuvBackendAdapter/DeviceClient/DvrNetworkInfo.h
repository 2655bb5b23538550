#pragma once

#include <cstdint>
#include <string>

namespace Vesk {

// A recorder's network settings; the texts are appended to, so callers pass them empty.
struct DvrNetworkInfo {
    int32_t dhcp = 0;      // 1 when the recorder's value is exactly "1"
    std::string ipAddress; // the host the call was made with
    std::string subnetmask;
    std::string gateway;
    std::string ddns1server;
    std::string ddns2server;
    std::string rtspport;       // decimal
    std::string netserviceport; // decimal
    std::string maxtx;
};

} // namespace Vesk
