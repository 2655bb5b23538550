#pragma once

// Stream services against the simulated recorder: an observer that keeps copies of what it is handed, a store of the
// recorder's cameras and the connection data of its RTSP side.

#include "DeviceTestSupport.h"

#include "Frameworks/Common/ComMsg/Stream/Stream.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrStreamServiceObserver.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264ResourceProperties.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/RtspInfo.h"
#include "tests/Recorder/SimClipLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace StreamTest {

using DeviceTest::ClipBytes;
using DeviceTest::Clock;
using DeviceTest::kEngineEpochOffsetMs;
using DeviceTest::ThreadCount;

constexpr std::uint32_t kNotConnected = 1003;
constexpr std::uint32_t kNotPlaying = 1209;
constexpr std::uint32_t kRemainingChannels = 142;
constexpr std::chrono::seconds kFrameWait{20};
// The client gives up on a silent connection after 10.5 s.
constexpr std::chrono::seconds kSilenceWait{25};
// How long no frame may come for a stream to count as held: many frame intervals of a paced stream.
constexpr std::chrono::seconds kQuiet{1};

// What an observer was handed, copied before the frame was freed.
struct ReceivedFrame {
    Vesk::Stream header;
    std::string payload;
    std::string trailer;
    unsigned char streamType = 0;
    std::uint32_t result = 0;
};

class FrameCollector : public Vesk::NuvH264DvrStreamServiceObserver {
public:
    struct Notice {
        std::string what;
        unsigned char streamType;
        unsigned char index;
        unsigned long long requestId;
    };

    void OnStartedStream(Vesk::Result result) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            notStarted.push_back(result);
        }
        changed.notify_all();
    }

    void OnStream(Vesk::Stream* frame, unsigned char streamType, Vesk::Result result) override {
        ReceivedFrame copy;
        std::memcpy(&copy.header, frame, sizeof copy.header);
        const char* bytes = reinterpret_cast<const char*>(frame);
        copy.payload.assign(bytes + sizeof(Vesk::Stream), frame->PayloadLength);
        copy.trailer.assign(bytes + sizeof(Vesk::Stream) + frame->PayloadLength, frame->TrailerLength);
        copy.streamType = streamType;
        copy.result = result;
        delete[] reinterpret_cast<unsigned char*>(frame);
        {
            std::lock_guard<std::mutex> lock(mutex);
            frames.push_back(std::move(copy));
            lastFrame = Clock::now();
        }
        changed.notify_all();
    }

    void OnClientFull(unsigned char streamType, unsigned char index, unsigned long long requestId) override {
        Note(Notice{"client full", streamType, index, requestId});
    }

    void OnOverwrite(unsigned char streamType, unsigned char index, unsigned long long requestId) override {
        Note(Notice{"overwrite", streamType, index, requestId});
    }

    bool WaitForFrames(std::size_t count, std::chrono::milliseconds timeout = kFrameWait) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return frames.size() >= count; });
    }

    // Waits for a frame that passes test, looking at those that came since index from.
    template <class Test>
    bool WaitForFrame(Test test, std::size_t from = 0, std::chrono::milliseconds timeout = kFrameWait) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [&] {
            for (std::size_t i = from; i < frames.size(); ++i) {
                if (test(frames[i]))
                    return true;
            }
            return false;
        });
    }

    // Waits until no frame has come for quiet since the call or the last frame; false when frames kept coming until
    // timeout.
    bool WaitForQuiet(std::chrono::milliseconds quiet = kQuiet, std::chrono::milliseconds timeout = kFrameWait) {
        std::unique_lock<std::mutex> lock(mutex);
        return DeviceTest::WaitForQuiet(lock, changed, lastFrame, quiet, timeout);
    }

    std::vector<ReceivedFrame> Frames() {
        std::lock_guard<std::mutex> lock(mutex);
        return frames;
    }

    std::size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return frames.size();
    }

    std::vector<Notice> Notices() {
        std::lock_guard<std::mutex> lock(mutex);
        return notices;
    }

    // The results of the streams reported as not started.
    std::vector<Vesk::Result> NotStarted() {
        std::lock_guard<std::mutex> lock(mutex);
        return notStarted;
    }

private:
    void Note(Notice notice) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            notices.push_back(std::move(notice));
        }
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ReceivedFrame> frames;
    Clock::time_point lastFrame;
    std::vector<Notice> notices;
    std::vector<Vesk::Result> notStarted;
};

inline std::string Requests(const std::vector<VeskSim::SimRtspRequest>& requests) {
    std::string text;
    for (const auto& request : requests)
        text += "#" + std::to_string(request.connection) + " " + request.method + " " + request.uri + "\n";
    return text;
}

// A running simulated recorder whose cameras are in a store, and the connection data of its RTSP side. Checks that
// a test leaves no thread behind.
class StreamFixture : public ::testing::Test {
protected:
    void SetUp() override {
        threadsBefore = ThreadCount();
        VeskSim::SimRecorderState state;
        state.currentTime = DeviceTest::kNow;
        Adjust(state);
        sim.SetState(state);
        ASSERT_TRUE(sim.Start());
        info.host = DeviceTest::kHost;
        info.rtspPort = std::to_string(sim.RtspPort());
        info.webPort = std::to_string(sim.HttpPort());
        info.user = DeviceTest::kUser;
        info.password = DeviceTest::kPassword;
        info.model = 321;
        store.SetRtspInfo(info);
        ASSERT_EQ(1, store.Create(info.model));
    }

    void TearDown() override {
        Release();
        sim.Stop();
        // Threads that ended are gone from the list a moment later.
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (ThreadCount() > threadsBefore && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_LE(ThreadCount(), threadsBefore) << "a thread outlived the test";
    }

    // The simulator's state before it starts.
    virtual void Adjust(VeskSim::SimRecorderState&) {}
    // Ends the objects under test before the simulator stops.
    virtual void Release() {}

    std::vector<VeskSim::SimRtspRequest> Methods(const std::string& method) const {
        std::vector<VeskSim::SimRtspRequest> found;
        for (const auto& request : sim.RtspRequests()) {
            if (request.method == method)
                found.push_back(request);
        }
        return found;
    }

    std::size_t threadsBefore = 0;
    VeskSim::SimRecorder sim;
    Vesk::NuvH264ResourceProperties store;
    Vesk::RtspInfo info;
    FrameCollector collector;
};

} // namespace StreamTest
