#pragma once

#include <cstdint>
#include <string>

namespace Vesk {

// The recorder's live status. The numbers are zero-filled by the caller; the texts are appended to.
struct DvrLiveStatus {
    static constexpr int kMaxChannels = 16;
    // Bits of channelState.
    static constexpr uint32_t kAlarmOutActive = 1u << 0;
    static constexpr uint32_t kVideoLoss = 1u << 1;
    static constexpr uint32_t kMotion = 1u << 2;
    static constexpr uint32_t kAlarmInActive = 1u << 3;
    // Values of loginGroup.
    static constexpr uint32_t kAdministrator = 1;
    static constexpr uint32_t kManager = 2;
    static constexpr uint32_t kUser = 3;

    int32_t channelCount;
    uint32_t channelState[kMaxChannels];
    char recordingState[kMaxChannels];
    uint32_t loginGroup;
    std::string recordFps;
    std::string netClient;
    std::string diskUsed;
    std::string diskTotal;
    std::string diskFull;
    std::string diskSmart;
    std::string fsOnline;
    std::string dvrStatus;
    std::string sysdbCamTitle;
    std::string sysdbCovert;
    std::string sysdbPtz;
    std::string sysdbTformat;
};

} // namespace Vesk
