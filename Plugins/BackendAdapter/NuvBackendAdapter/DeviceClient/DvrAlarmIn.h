#pragma once

#include <cstdint>
#include <string>

namespace Vesk {

// One alarm input of the recorder.
struct DvrAlarmIn {
    int32_t type = 0;      // 1 when the recorder's value is exactly "1"
    int32_t operation = 0; // 1 when the recorder's value is exactly "1"
    std::string description;
};

} // namespace Vesk
