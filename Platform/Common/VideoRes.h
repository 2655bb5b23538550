#pragma once

#include <cstdint>

namespace Vesk {

// A picture size in pixels.
struct VideoRes {
    std::int32_t Width;
    std::int32_t Height;
};

} // namespace Vesk
