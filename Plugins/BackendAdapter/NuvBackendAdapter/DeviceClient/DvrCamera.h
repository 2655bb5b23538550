#pragma once

#include <cstdint>
#include <string>

namespace Vesk {

// One camera of the recorder's camera list.
struct DvrCamera {
    std::string title;
    int32_t covert = 0;        // 1 when the recorder's value is exactly "1"
    int32_t audioChannel = -1; // counted from 0; -1 without audio
};

} // namespace Vesk
