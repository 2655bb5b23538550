#pragma once

#include <cstdint>
#include <list>
#include <string>

namespace Vesk {

// A recorder's system record; the texts are appended to, so callers pass them empty.
struct DvrSystemInfo {
    std::string swver; // firmware version; its first three characters are the model number
    std::string hwver;
    std::list<int64_t> diskCapacities; // bytes, one per disk
    std::string ipaddr;
    std::string macaddr;
    std::string ddnsdomain;
    int32_t netclntport = 0;
    int32_t webservport = 0;
    std::string sysname;
    int32_t model = 0;
};

} // namespace Vesk
