// sim-recorder: a simulated recorder on 127.0.0.1 with a demo state, for trying the program without a recorder.
// Usage: sim-recorder PORT [USER [PASSWORD]]: HTTP on PORT, RTSP on PORT + 1. Runs until SIGINT or SIGTERM.

#include "tests/Recorder/SimRecorder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

namespace {

constexpr int kDaySeconds = 86400;
constexpr int kSlotSeconds = 600;
constexpr int kSlots = kDaySeconds / kSlotSeconds;
constexpr int kDemoZone = 13; // GMT without daylight time: the recorder's midnight is UTC midnight
constexpr int kDemoChannels = 4;
constexpr std::chrono::milliseconds kSignalPoll{100};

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

VeskSim::SimRecorderState DemoState(std::int64_t now) {
    VeskSim::SimRecorderState state;
    state.timeZone = kDemoZone;
    state.dst = 0;
    state.channelCount = kDemoChannels;
    state.cameras.clear();
    const char* titles[kDemoChannels] = {"FRONT DOOR", "PARKING", "LOBBY", "BACK YARD"};
    for (int i = 0; i < kDemoChannels; ++i) {
        VeskSim::SimRecorderState::Camera camera;
        camera.title = titles[i];
        camera.audio = i == 0 ? 1 : 0;
        camera.ptz = i == 1;
        state.cameras.push_back(camera);
    }
    std::int64_t today = now - now % kDaySeconds;
    for (int channel = 0; channel < kDemoChannels; ++channel) {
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
    return state;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s PORT [USER [PASSWORD]]\n", argv[0]);
        return 2;
    }
    char* end = nullptr;
    long port = std::strtol(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0' || port < 1 || port > 65534) {
        std::fprintf(stderr, "%s: not a port: %s\n", argv[0], argv[1]);
        return 2;
    }

    // The handler may run on any thread (the sanitizers start threads of their own), so it only sets a flag.
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    VeskSim::SimRecorderState state = DemoState(static_cast<std::int64_t>(std::time(nullptr)));
    if (argc > 2)
        state.user = argv[2];
    if (argc > 3)
        state.password = argv[3];
    // The client learns the RTSP port from the network settings.
    state.network.rtspport = std::to_string(port + 1);
    VeskSim::SimRecorder recorder(state);
    if (!recorder.Start(static_cast<std::uint16_t>(port), static_cast<std::uint16_t>(port + 1))) {
        std::fprintf(stderr, "%s: cannot listen on 127.0.0.1:%ld and %ld\n", argv[0], port, port + 1);
        return 1;
    }
    std::printf("sim-recorder: HTTP on 127.0.0.1:%u, RTSP on 127.0.0.1:%u, user %s\n", recorder.HttpPort(),
                recorder.RtspPort(), state.user.c_str());
    std::fflush(stdout);

    while (!stopRequested)
        std::this_thread::sleep_for(kSignalPoll);
    recorder.Stop();
    return 0;
}
