#pragma once

#include <cstdint>
#include <string>

namespace Vesk {

// A recorder's time line: count record-kind characters per channel, channel after channel.
struct DvrTimeline {
    int32_t count = 0;
    std::string slots;
};

} // namespace Vesk
