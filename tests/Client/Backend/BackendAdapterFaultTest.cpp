// Recorder faults through the adapter to the frame queues' sinks: silence, a close in the middle of a frame, a size
// field that lies, refusals (401, 505, 506), answers cut at the blank line and a stalled recorder, during live view
// and playback. Live view comes back when the recorder answers again, whatever was asked meanwhile; a playback goes
// on after the last picture or ends; a refused start ends the stream where the window sees it; and the adapter goes
// at once whatever the recorder does.

#include "tests/Client/Backend/AdapterTestSupport.h"

#include "Client/Video/FrameQueueThread.h"
#include "Client/Video/LiveMediaClient.h"
#include "Frameworks/Common/EngineTime.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace BackendTest {
namespace {

using namespace std::chrono_literals;
using VeskSim::SimRtspFault;
using VeskSim::SimRtspFaultMode;

constexpr int kForward = 1;
constexpr int kStreamPath = 1;
// A silent recorder is given up after 10.5 s; the rest of a recovery takes a few seconds more.
constexpr std::chrono::seconds kRecoveryWait{45};

SimRtspFault Fault(SimRtspFaultMode mode, int atFrame = 30) {
    SimRtspFault fault;
    fault.mode = mode;
    fault.atFrame = atFrame;
    return fault;
}

// Stream faults, with the refusal of the plays after the break where one is given.
struct StreamFault {
    const char* name;
    SimRtspFault fault;
    SimRtspFaultMode refusal = SimRtspFaultMode::None;
};

std::vector<StreamFault> StreamFaults() {
    SimRtspFault lying = Fault(SimRtspFaultMode::LyingSize);
    lying.frames = -1;
    return {
        {"silence", Fault(SimRtspFaultMode::StreamSilence)},
        {"close mid-frame", Fault(SimRtspFaultMode::CloseMidFrame)},
        {"every size field lies", lying},
        {"close, then 505", Fault(SimRtspFaultMode::CloseMidFrame), SimRtspFaultMode::NotPlay},
        {"close, then 506", Fault(SimRtspFaultMode::CloseMidFrame), SimRtspFaultMode::MaximumClient},
    };
}

class AdapterFaults : public AdapterFixture {
protected:
    static constexpr std::int64_t kRecordedFrom = kNow - 3600;

    void Adjust(VeskSim::SimRecorderState& state) override {
        state.rtsp.recordedFrom = kRecordedFrom;
        state.rtsp.recordedUntil = kNow;
        state.rtsp.digest = false;
    }

    void Inject(const StreamFault& c) {
        sim.SetRtspFault(c.fault);
        if (c.refusal != SimRtspFaultMode::None) {
            SimRtspFault refused = Fault(c.refusal);
            refused.skip = 1; // the plays after the break
            refused.count = 2;
            sim.AddRtspFault(refused);
        }
    }

    void StopAndWaitForTheRecorder() {
        Invoke("StopStreaming");
        // Queued after the stop on the adapter's thread: set once the stop has run.
        auto stopped = std::make_shared<std::atomic<bool>>(false);
        ASSERT_TRUE(QMetaObject::invokeMethod(
            adapter.get(), [stopped] { *stopped = true; }, Qt::QueuedConnection));
        ASSERT_TRUE(WaitUntil([&] { return stopped->load(); })) << "the stop never ran";
        ASSERT_TRUE(WaitUntil([&] { return sim.OpenRtspConnections() == 0; }));
        sim.ClearRtspFault();
        sim.ClearRtspRequests();
        // A picture a worker held when the stream stopped still reaches its sink, on a loaded machine maybe after
        // the recorder closed: the next case counts its own once both queues are empty and their workers idle.
        ASSERT_TRUE(WaitUntil([&] { return adapter->getLiveQueue()->idle() && adapter->getPlaybackQueue()->idle(); }))
            << adapter->getLiveQueue()->getQueueCount() << " live and " << adapter->getPlaybackQueue()->getQueueCount()
            << " playback frames left after the stop";
    }
};

TEST_F(AdapterFaults, LiveViewComesBackAfterEachStreamFault) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0x1));
    for (const StreamFault& c : StreamFaults()) {
        SCOPED_TRACE(c.name);
        Inject(c);
        liveSink.Clear();
        Invoke("PlayLive", Q_ARG(long, 0x1), Q_ARG(int, kStreamPath));
        // Thirty pictures before the fault; twice as many show that pictures came after it.
        EXPECT_TRUE(WaitUntil([&] { return liveSink.Pictures(0) >= 60; }, kRecoveryWait))
            << liveSink.Pictures(0) << " pictures";
        EXPECT_EQ(0, signalLog.stopStreams);
        ASSERT_NO_FATAL_FAILURE(StopAndWaitForTheRecorder());
    }
}

TEST_F(AdapterFaults, PlaybackGoesOnAfterItsLastPictureOrEnds) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0x1));
    std::vector<StreamFault> faults = StreamFaults();
    SimRtspFault closeAtEnd = Fault(SimRtspFaultMode::CloseAtEnd);
    closeAtEnd.count = -1;
    faults.push_back({"closed without the end frame", closeAtEnd});
    const long start = kNow - 600;
    for (const StreamFault& c : faults) {
        SCOPED_TRACE(c.name);
        Inject(c);
        playbackSink.Clear();
        const int stops = signalLog.stopStreams;
        Invoke("PlaySearchStream", Q_ARG(long, 0x1), Q_ARG(long, start), Q_ARG(long, start + 2), Q_ARG(int, kForward),
               Q_ARG(int, 1), Q_ARG(int, kStreamPath));
        ASSERT_TRUE(WaitUntil([&] { return signalLog.stopStreams > stops; }, kRecoveryWait)) << "no end";
        EXPECT_TRUE(WaitUntil([&] { return playbackSink.EndsOfStream() > 0; }));
        // Pictures in order, each once, within the span; a refused play after the break ends the playback early.
        long long previous = 0;
        std::size_t pictures = 0;
        for (const stFrameInfo& frame : playbackSink.Frames()) {
            if (frame.status != 2)
                continue;
            ++pictures;
            EXPECT_GT(frame.timeStamp, previous);
            EXPECT_GE(frame.timeStamp, start * 1000 + Vesk::Ms1601To1970);
            EXPECT_LT(frame.timeStamp, (start + 2) * 1000 + Vesk::Ms1601To1970);
            previous = frame.timeStamp;
        }
        EXPECT_GE(pictures, 20u);
        EXPECT_LE(RtspRequests("PLAY").size(), 2u);
        ASSERT_NO_FATAL_FAILURE(StopAndWaitForTheRecorder());
    }
}

TEST_F(AdapterFaults, RefusedStartEndsTheStreamAndTheNextStartPlays) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0x1));
    struct Case {
        const char* name;
        SimRtspFaultMode mode;
        bool wrongPassword;
    };
    for (const Case& c :
         {Case{"505", SimRtspFaultMode::NotPlay, false}, Case{"506", SimRtspFaultMode::MaximumClient, false},
          Case{"401", SimRtspFaultMode::None, true}}) {
        SCOPED_TRACE(c.name);
        if (c.mode != SimRtspFaultMode::None)
            sim.SetRtspFault(Fault(c.mode));
        if (c.wrongPassword)
            sim.Update([](VeskSim::SimRecorderState& state) {
                state.rtsp.digest = true;
                state.password = "changed";
            });
        liveSink.Clear();
        const int stops = signalLog.stopStreams;
        const std::size_t failures = signalLog.rtspConnected.size();
        const auto started = Clock::now();
        Invoke("PlayLive", Q_ARG(long, 0x1), Q_ARG(int, kStreamPath));
        ASSERT_TRUE(WaitUntil([&] { return signalLog.stopStreams > stops; })) << "the refusal went unseen";
        EXPECT_LT(Clock::now() - started, 15s);
        EXPECT_EQ(0u, liveSink.Pictures(0));
        // A stream the recorder refused (505, 506) reaches the window as a stream that failed to start; it came
        // before the end of the stream.
        if (c.mode != SimRtspFaultMode::None) {
            ASSERT_EQ(failures + 1, signalLog.rtspConnected.size());
            EXPECT_EQ(std::make_pair(kDeviceIdx, false), signalLog.rtspConnected.back());
        } else {
            EXPECT_EQ(failures, signalLog.rtspConnected.size());
        }

        sim.ClearRtspFault();
        sim.Update([](VeskSim::SimRecorderState& state) {
            state.rtsp.digest = false;
            state.password = DeviceTest::kPassword;
        });
        Invoke("PlayLive", Q_ARG(long, 0x1), Q_ARG(int, kStreamPath));
        EXPECT_TRUE(WaitUntil([&] { return liveSink.Pictures(0) >= 5; }, kStreamWait));
        ASSERT_NO_FATAL_FAILURE(StopAndWaitForTheRecorder());
    }
}

TEST_F(AdapterFaults, AnswersWhoseBodyComesApartStillConnect) {
    VeskSim::SimHttpFault split;
    split.mode = VeskSim::SimHttpFaultMode::SplitAtBlankLine;
    sim.SetHttpFault(split);
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_TRUE(adapter->isConnected());
}

TEST_F(AdapterFaults, AdapterGoesAtOnceWhateverTheRecorderDoes) {
    SimRtspFault refusedForever = Fault(SimRtspFaultMode::MaximumClient);
    refusedForever.skip = 1;
    refusedForever.count = -1;
    for (const StreamFault& c : {StreamFault{"silent stream", Fault(SimRtspFaultMode::StreamSilence, 10)},
                                 StreamFault{"refused again and again", Fault(SimRtspFaultMode::CloseMidFrame, 10)}}) {
        SCOPED_TRACE(c.name);
        sim.SetRtspFault(c.fault);
        if (c.fault.mode == SimRtspFaultMode::CloseMidFrame)
            sim.AddRtspFault(refusedForever);
        ASSERT_NO_FATAL_FAILURE(Connect());
        Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0x1));
        Invoke("PlayLive", Q_ARG(long, 0x1), Q_ARG(int, kStreamPath));
        ASSERT_TRUE(WaitUntil([&] { return sim.SentFrameCount() >= 10; }, kStreamWait));
        // Refused, the adapter's stream is between two plays when it goes.
        const std::size_t describes = c.fault.mode == SimRtspFaultMode::CloseMidFrame ? 3 : 1;
        ASSERT_TRUE(WaitUntil([&] { return RtspRequests("DESCRIBE").size() >= describes; }, kStreamWait));
        const auto started = Clock::now();
        adapter.reset();
        EXPECT_LT(Clock::now() - started, 8s) << "the adapter waited for the recorder";
        EXPECT_TRUE(sim.WaitForRtspConnectionsClosed(20s));
        // A fresh adapter for the next case; the fixture checks that no thread outlived the last one.
        sim.ClearRtspFault();
        sim.ClearRtspRequests();
        MakeAdapter();
    }
}

TEST_F(AdapterFaults, LiveViewComesBackWhenAStalledRecorderAnswersAgainWhateverWasAskedMeanwhile) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0x1));
    Invoke("PlayLive", Q_ARG(long, 0x1), Q_ARG(int, kStreamPath));
    ASSERT_TRUE(WaitUntil([&] { return liveSink.Pictures(0) >= 10; }, kStreamWait));

    // Stalled longer than a start waits for its answers: two layout changes meanwhile, as the live wall asks for
    // them, the second while the first still waits.
    sim.SetStalled(true);
    const auto stalled = Clock::now();
    Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0x3));
    Invoke("ReqStartStreaming", Q_ARG(long, 0x3), Q_ARG(int, kStreamPath));
    WaitUntil([] { return false; }, 2s);
    Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0x2));
    Invoke("ReqStartStreaming", Q_ARG(long, 0x2), Q_ARG(int, kStreamPath));
    WaitUntil([&] { return Clock::now() - stalled >= 16s; }, 20s);
    liveSink.Clear();
    sim.SetStalled(false);

    EXPECT_TRUE(WaitUntil([&] { return liveSink.Pictures(1) >= 10; }, kRecoveryWait))
        << liveSink.Pictures(1) << " pictures";
    ASSERT_FALSE(RtspRequests("PLAY").empty());
    EXPECT_EQ("0x00000002", RtspRequests("PLAY").back().Param("Live_video_channel_mask"));
    EXPECT_TRUE(signalLog.disconnects.empty());
}

} // namespace
} // namespace BackendTest
