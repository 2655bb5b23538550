#pragma once

#include "Bases/Guid.h"

#include <string>

namespace Vesk {

// One kind of device a back end can serve, described by the plug-in that serves it.
struct AvailableDevice {
    unsigned int Type = 0;
    Guid PluginId = GuidNone;
    std::string Vendor;
    std::string Model;
    unsigned int PluginVer = 0;
    std::string Name;
    std::string Desc;
    std::string License;
};

} // namespace Vesk
