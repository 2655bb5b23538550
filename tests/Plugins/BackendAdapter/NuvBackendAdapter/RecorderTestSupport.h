#pragma once

// What the tests of the device client, of the adapter and of the plug-in end to end share: the simulated recorder's
// address and logins, the result codes they expect, request texts, the clip a frame carried and a thread count.

#include "Frameworks/Common/EngineTime.h"
#include "tests/Recorder/SimClipLibrary.h"
#include "tests/Recorder/SimRecorderState.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <dirent.h>
#include <mutex>
#include <string>

namespace DeviceTest {

using Clock = std::chrono::steady_clock;

constexpr const char* kHost = "127.0.0.1";
constexpr const char* kUser = "admin";
constexpr const char* kPassword = "1234";
constexpr const char* kBasicAdmin1234 = "YWRtaW46MTIzNA=="; // "admin:1234"

// Result codes of the device client.
constexpr std::uint32_t kOk = 0;
constexpr std::uint32_t kInvalidArgument = 104;
constexpr std::uint32_t kFailed = 105;
constexpr std::uint32_t kIncompleteAnswer = 106;
constexpr std::uint32_t kRefused = 136;
constexpr std::uint32_t kNotAuthorised = 1203;

// Generous bounds of the client's limits (3.02 s per receive, 3.5 s per connect) on a loaded machine.
constexpr std::chrono::seconds kReceiveLimitBound{6};
constexpr std::chrono::seconds kConnectLimitBound{7};
constexpr std::chrono::milliseconds kReceiveLimitFloor{2900};

constexpr std::int64_t kNow = 1394182800; // 2014-03-07 09:00:00 UTC

inline std::string CgiPost(const std::string& payload, const std::string& basic = kBasicAdmin1234) {
    return "POST /cgi-bin/vandel_fcgi.fcgi HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-type: application/x-www-form-urlencoded\r\nCache-Control: no-cache\r\nContent-Length: " +
           std::to_string(payload.size()) + "\r\nAuthorization: Basic " + basic + "\r\n\r\n" + payload;
}

inline std::string Get(const std::string& target, const std::string& basic = kBasicAdmin1234) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic " + basic + "\r\n\r\n";
}

inline std::string CgiGet(const std::string& query) {
    return Get("/cgi-bin/vandel_fcgi.fcgi?" + query);
}

// Waits on changed, with lock held, until nothing happened for quiet since the call or since last, which the notifier
// sets under the lock; false when things kept happening until timeout.
inline bool WaitForQuiet(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                         const Clock::time_point& last, std::chrono::milliseconds quiet,
                         std::chrono::milliseconds timeout) {
    const auto called = Clock::now();
    const auto deadline = called + timeout;
    for (;;) {
        const auto calm = std::max(called, last) + quiet;
        const auto now = Clock::now();
        if (now >= calm)
            return true;
        if (now >= deadline)
            return false;
        changed.wait_until(lock, std::min(calm, deadline));
    }
}

inline double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

constexpr long long kEngineEpochOffsetMs = Vesk::Ms1601To1970;

inline std::size_t ThreadCount() {
    std::size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) {
            if (entry->d_name[0] != '.')
                ++count;
        }
        closedir(tasks);
    }
    return count;
}

// The H.264 access unit that a sent frame carried.
inline std::string ClipBytes(const VeskSim::SimRecorderState& state, int picture) {
    const auto& rtsp = state.rtsp;
    auto clip = VeskSim::SimClipLibrary::Get(rtsp.width, rtsp.height, rtsp.clipFrames, rtsp.gop);
    const auto& bytes = (*clip)[static_cast<std::size_t>(picture)].bytes;
    return std::string(bytes.begin(), bytes.end());
}

} // namespace DeviceTest
