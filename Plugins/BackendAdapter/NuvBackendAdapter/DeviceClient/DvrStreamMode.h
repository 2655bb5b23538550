#pragma once

#include <cstdint>

namespace Vesk {

// The recorder's stream index that a stream asks for ("Stream_index" of the PLAY query).
enum DvrStreamMode : int32_t {
    DvrStreamModeNone = 0,
    DvrStreamModeFirst = 1,
    DvrStreamModeSecond = 2,
};

} // namespace Vesk
