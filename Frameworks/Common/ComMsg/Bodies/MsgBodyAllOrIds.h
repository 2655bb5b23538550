#pragma once

#include "Bases/Guid.h"

#include <set>

namespace Vesk {

// Body of a request for all inputs of a kind or for the listed ones.
struct MsgBodyAllOrIds {
    // 1: every input, and Ids is not written; 0: the inputs of Ids.
    int All = 0;
    std::set<Guid> Ids;
};

} // namespace Vesk
