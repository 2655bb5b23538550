#pragma once

#include <string>

namespace Vesk {

// One device found on the network; the texts are carried as written (Uuid is never parsed). A plain value; one
// thread at a time.
struct DiscoveredDevice {
    unsigned int Type = 0;
    std::string Address;
    std::string Name;
    std::string Uuid;
};

} // namespace Vesk
