#pragma once

#include "Bases/Guid.h"

#include <map>

namespace Vesk {

// Body of a control request for every input or output of a kind, or per listed one.
struct MsgBodyAllOrControls {
    // Non-zero: Control applies to every input or output, and Controls is not written.
    int All = 0;
    unsigned short Control = 0;
    std::map<Guid, unsigned short> Controls;
};

} // namespace Vesk
