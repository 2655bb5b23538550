// sim-recorder: a simulated recorder on 127.0.0.1 with a demo state, for trying the program without a recorder.
// Usage: sim-recorder [--cameras N] [--size WxH] [--page-delay MS] PORT [USER [PASSWORD]]: HTTP on PORT, RTSP on
// PORT + 1 (PORT 0: two free ports, printed). N cameras (1-16, default 4) stream WxH pictures (352x240 by default,
// 704x480, 1280x720 or 1920x1080). With a page delay every HTTP answer takes MS milliseconds (0-15000), half before
// its head and half before its body, as from a slow recorder or over a slow link. Its log gains an entry every five
// seconds. Runs until SIGINT or SIGTERM.

#include "tests/Recorder/SimRecorder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kDaySeconds = 86400;
constexpr int kSlotSeconds = 600;
constexpr int kSlots = kDaySeconds / kSlotSeconds;
constexpr int kDemoZone = 13; // GMT without daylight time: the recorder's midnight is UTC midnight
constexpr int kDemoChannels = 4;
constexpr int kMaxCameras = 16;
constexpr long kMaxPageDelayMs = 15000;
constexpr std::chrono::milliseconds kSignalPoll{100};
// The recorder writes a log entry this often while it runs, so the DVR Log fills as one watches.
constexpr int kLogPaceSeconds = 5;

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) {
    stopRequested = 1;
}

// One day of record-kind digits: continuous recording with motion and alarm stretches, a gap on the third channel,
// nothing after the current slot of today.
std::string DemoDay(int channel, int slotsSoFar) {
    std::string digits(kSlots, '0');
    for (int slot = 0; slot < slotsSoFar && slot < kSlots; ++slot) {
        if (channel == 2 && slot >= 48 && slot < 60)
            continue;
        char kind = '1';
        if ((slot + channel * 7) % 18 < 3)
            kind = '3';
        else if (channel == 1 && slot % 36 == 10)
            kind = '2';
        digits[static_cast<std::size_t>(slot)] = kind;
    }
    return digits;
}

// The picture sizes offered, with the device header's resolution code of a full-frame picture of that size.
struct PictureSize {
    const char* text;
    int width;
    int height;
    int code;
};
constexpr PictureSize kSizes[] = {{"352x240", 352, 240, 0x01},
                                  {"704x480", 704, 480, 0x84},
                                  {"1280x720", 1280, 720, 0x8C},
                                  {"1920x1080", 1920, 1080, 0x8D}};

VeskSim::SimRecorderState DemoState(std::int64_t now, int cameras) {
    VeskSim::SimRecorderState state;
    state.timeZone = kDemoZone;
    state.dst = 0;
    state.channelCount = cameras;
    state.cameras.clear();
    const char* titles[kDemoChannels] = {"FRONT DOOR", "PARKING", "LOBBY", "BACK YARD"};
    for (int i = 0; i < cameras; ++i) {
        VeskSim::SimRecorderState::Camera camera;
        camera.title = i < kDemoChannels ? titles[i] : "CAM " + std::to_string(i + 1);
        camera.audio = i == 0 ? 1 : 0;
        camera.ptz = i == 1;
        state.cameras.push_back(camera);
    }
    std::int64_t today = now - now % kDaySeconds;
    for (int channel = 0; channel < cameras; ++channel) {
        state.timeline[channel][today - kDaySeconds] = DemoDay(channel, kSlots);
        state.timeline[channel][today] = DemoDay(channel, static_cast<int>((now - today) / kSlotSeconds) + 1);
    }
    struct Event {
        int minutesAgo, type, channel, subType;
        const char* text;
    };
    const Event events[] = {
        {55, 0, 0, 0, ""},           {50, 10, 0, 0, "admin"}, {42, 15, 1, 1, ""}, {41, 15, 1, 0, ""},
        {30, 14, 2, 1, ""},          {29, 14, 2, 0, ""},      {20, 17, 3, 0, ""}, {18, 16, 3, 0, ""},
        {10, 13, 0, 0, "CAM TITLE"}, {5, 23, 0, 2, ""},
    };
    for (const auto& event : events)
        state.eventLog.push_back(VeskSim::SimRecorderState::LogEntry{now - event.minutesAgo * 60, 0, event.type,
                                                                     event.channel, event.subType, event.text});
    state.pacedLog.pace = kLogPaceSeconds;
    state.pacedLog.next = now + kLogPaceSeconds;
    return state;
}

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s [--cameras N] [--size WxH] [--page-delay MS] PORT [USER [PASSWORD]]\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int cameras = kDemoChannels;
    const PictureSize* size = &kSizes[0];
    long pageDelayMs = 0;
    std::vector<const char*> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cameras") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long count = std::strtol(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0' || count < 1 || count > kMaxCameras) {
                std::fprintf(stderr, "%s: cameras must be 1-%d: %s\n", argv[0], kMaxCameras, argv[i]);
                return 2;
            }
            cameras = static_cast<int>(count);
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            const char* text = argv[++i];
            size = nullptr;
            for (const PictureSize& offered : kSizes)
                if (std::strcmp(offered.text, text) == 0)
                    size = &offered;
            if (!size) {
                std::fprintf(stderr, "%s: no such picture size: %s\n", argv[0], text);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--page-delay") == 0 && i + 1 < argc) {
            char* end = nullptr;
            pageDelayMs = std::strtol(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0' || pageDelayMs < 0 || pageDelayMs > kMaxPageDelayMs) {
                std::fprintf(stderr, "%s: page delay must be 0-%ld ms: %s\n", argv[0], kMaxPageDelayMs, argv[i]);
                return 2;
            }
        } else if (std::strncmp(argv[i], "--", 2) == 0) {
            return Usage(argv[0]);
        } else {
            args.push_back(argv[i]);
        }
    }
    if (args.empty() || args.size() > 3)
        return Usage(argv[0]);
    char* end = nullptr;
    long port = std::strtol(args[0], &end, 10);
    if (*args[0] == '\0' || *end != '\0' || port < 0 || port > 65534) {
        std::fprintf(stderr, "%s: not a port: %s\n", argv[0], args[0]);
        return 2;
    }

    // The handler may run on any thread (the sanitizers start threads of their own), so it only sets a flag.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    VeskSim::SimRecorderState state = DemoState(static_cast<std::int64_t>(std::time(nullptr)), cameras);
    if (args.size() > 1)
        state.user = args[1];
    if (args.size() > 2)
        state.password = args[2];
    state.rtsp.width = size->width;
    state.rtsp.height = size->height;
    state.rtsp.resolution = size->code;
    VeskSim::SimRecorder recorder(state);
    const auto rtspPort = static_cast<std::uint16_t>(port == 0 ? 0 : port + 1);
    if (!recorder.Start(static_cast<std::uint16_t>(port), rtspPort)) {
        std::fprintf(stderr, "%s: cannot listen on 127.0.0.1:%ld and %d\n", argv[0], port, rtspPort);
        return 1;
    }
    // The client learns the RTSP port from the network settings.
    recorder.Update(
        [&](VeskSim::SimRecorderState& started) { started.network.rtspport = std::to_string(recorder.RtspPort()); });
    if (pageDelayMs > 0)
        recorder.SetHttpFault(VeskSim::SlowAnswers(std::chrono::milliseconds(pageDelayMs)));
    std::printf("sim-recorder: HTTP on 127.0.0.1:%u, RTSP on 127.0.0.1:%u, user %s\n", recorder.HttpPort(),
                recorder.RtspPort(), state.user.c_str());
    std::fflush(stdout);

    while (!stopRequested)
        std::this_thread::sleep_for(kSignalPoll);
    recorder.Stop();
    return 0;
}
