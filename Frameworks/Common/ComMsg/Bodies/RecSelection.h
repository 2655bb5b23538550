#pragma once

#include "Bases/Guid.h"

#include <set>

namespace Vesk {

// The groups of fields that many recording and storage bodies share, always in this order in a body.

// The inputs (channels) a request is about: all of them, or the listed ones.
struct RecAvSelection {
    // Nonzero asks for all inputs; Avs is not looked at then.
    int AllAvs = 0;
    std::set<Guid> Avs;
};

// The recording servers a request is about: all of them, or the listed ones.
struct RecServerSelection {
    int AllRecServers = 0;
    std::set<Guid> RecServers;
};

// A time range; each body says what its times count.
struct RecTimeRange {
    long long StartTime = 0;
    long long EndTime = 0;
};

// Stands for no recording server in the server lists.
inline constexpr Guid InvalidServerId = GuidNone;

} // namespace Vesk
