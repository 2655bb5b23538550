#pragma once

#include <cstdint>

namespace Vesk {

// A width and height, as the picture conversions take a destination size.
struct tagSIZE {
    std::int32_t cx;
    std::int32_t cy;
};

} // namespace Vesk
