#pragma once

#include <chrono>
#include <cstdint>

namespace VeskSim {

// One frame the simulator sent after a PLAY, as its device frame header described it.
struct SimSentFrame {
    int connection = 0;
    int channel = 0;
    int type = 0;              // 0 picture, 1 key picture, 8 end of the recorded stream
    std::uint32_t size = 0;    // the size field
    std::uint32_t carried = 0; // the frame bytes its packets carried
    std::uint32_t seconds = 0; // since 1970
    int ticks = 0;             // 5 ms steps
    int gop = 0;
    int picture = -1;                             // the clip's access unit it carried; -1 for the end frame
    bool complete = true;                         // false when the connection was closed in the middle of it
    std::chrono::steady_clock::time_point logged; // just before it was sent
};

} // namespace VeskSim
