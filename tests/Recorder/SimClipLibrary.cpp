#include "tests/Recorder/SimClipLibrary.h"

extern "C" {
#include <libavutil/log.h>
}

#include <map>
#include <mutex>
#include <tuple>

namespace VeskSim {

std::shared_ptr<const SimClipLibrary::Clip> SimClipLibrary::Get(int width, int height, int frames, int gop) {
    static std::mutex mutex;
    static std::map<std::tuple<int, int, int, int>, std::shared_ptr<const Clip>> clips;
    std::lock_guard<std::mutex> lock(mutex);
    auto& clip = clips[std::make_tuple(width, height, frames, gop)];
    if (!clip) {
        // The encoder's report of every clip would bury the test output.
        av_log_set_level(AV_LOG_ERROR);
        clip = std::make_shared<const Clip>(VeskTest::H264Clip::Make(width, height, frames, gop));
    }
    return clip;
}

} // namespace VeskSim
