// Live video and playback through the adapter to the frame queues' sinks: the display mask, play speeds up to 64 in
// both directions to the recorder's end of stream, and the recorder paused and resumed for the playback queue.

#include "tests/Client/Backend/AdapterTestSupport.h"

#include "Client/Video/FrameQueueThread.h"
#include "Frameworks/Common/ComMsg/Messages/MsgHdr.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Frameworks/Common/EngineTime.h"
#include "Frameworks/Common/VeskBackendAdapter.h"
#include "tests/Media/H264Clip.h"

#include <QObject>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace BackendTest {
namespace {

using namespace std::chrono_literals;

constexpr int kForward = 1;
constexpr int kBackward = 2;
constexpr int kModePlay = 1;
constexpr int kModeFast = 2;
constexpr int kModeStop = 3;
constexpr int kStreamPath = 1;

long long EngineMs(std::int64_t seconds) {
    return seconds * 1000 + Vesk::Ms1601To1970;
}

// A playback frame as the plug-in hands it up, a picture or, without one, the end of the stream, with the trailer
// that names the client session of its start.
Vesk::ComMsgStream* PlaybackFrame(const Vesk::Guid& source, const VeskTest::H264Clip::Frame* picture, long long time,
                                  unsigned long long session) {
    const std::size_t payload = picture ? picture->bytes.size() : 0;
    const std::size_t total = sizeof(Vesk::Stream) + payload + Vesk::StreamTrailerFlagAndRequestIdLength;
    auto* bytes = new unsigned char[total]();
    auto* record = reinterpret_cast<Vesk::Stream*>(bytes);
    record->HeaderLength = Vesk::StreamHeaderLength;
    record->MediaKind = Vesk::StreamMediaKindVideo;
    record->Direction = Vesk::StreamDirectionForward;
    record->State = picture ? Vesk::StreamStateFrame : Vesk::StreamStateEnd;
    record->CodecForm = Vesk::StreamCodecFormGuid;
    record->Width = 352;
    record->Height = 240;
    record->FrameType = picture ? Vesk::StreamFrameTypeKey : Vesk::StreamFrameTypeUnknown;
    record->SourceId = source;
    record->Time = time;
    record->PayloadLength = static_cast<unsigned int>(payload);
    record->TrailerLength = Vesk::StreamTrailerFlagAndRequestIdLength;
    record->FrameRate = 8;
    if (picture)
        std::memcpy(bytes + sizeof(Vesk::Stream), picture->bytes.data(), payload);
    Vesk::WriteStreamTrailer(bytes + sizeof(Vesk::Stream) + payload,
                             picture ? Vesk::StreamTrailerTagSearch : Vesk::StreamTrailerTagEnd, session);
    auto* message = new Vesk::ComMsgStream;
    message->MediaRoute = Vesk::MediaRoutePlayback;
    message->StreamData = record;
    message->BodyLength = static_cast<unsigned int>(total);
    return message;
}

class AdapterStreaming : public AdapterFixture {
protected:
    // Recordings of the hour before the recorder's time.
    static constexpr std::int64_t kRecordedFrom = kNow - 3600;

    void Adjust(VeskSim::SimRecorderState& state) override {
        state.rtsp.recordedFrom = kRecordedFrom;
        state.rtsp.recordedUntil = kNow;
    }

    void PlaySearch(long mask, long start, long end, int direction, int speed) {
        Invoke("PlaySearchStream", Q_ARG(long, mask), Q_ARG(long, start), Q_ARG(long, end), Q_ARG(int, direction),
               Q_ARG(int, speed), Q_ARG(int, kStreamPath));
    }

    // The speeds and directions of the playback PLAYs the recorder was sent, with their start and end times.
    std::vector<std::string> Plays() const {
        std::vector<std::string> plays;
        for (const auto& play : RtspRequests("PLAY"))
            if (play.uri.find("/playback") != std::string::npos)
                plays.push_back(play.Param("Pb_direction") + " x" + play.Param("Pb_speed") + " " +
                                play.Param("Pb_start_time") + "-" + play.Param("Pb_end_time"));
        return plays;
    }
};

TEST_F(AdapterStreaming, LiveFramesOfTheDisplayedChannelsReachTheLiveSink) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    // Four channels stream, two are displayed.
    Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0x3 | 0x10000));
    Invoke("PlayLive", Q_ARG(long, 0xF), Q_ARG(int, kStreamPath));
    ASSERT_TRUE(WaitUntil([&] { return liveSink.Pictures(0) >= 20 && liveSink.Pictures(1) >= 20; }, kStreamWait));
    ASSERT_TRUE(WaitUntil([&] { return sim.SentFrameCount() >= 4 * 20; }));

    const auto plays = RtspRequests("PLAY");
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ("0x0000000F", plays.back().Param("Live_video_channel_mask"));
    for (const stFrameInfo& frame : liveSink.Frames()) {
        ASSERT_TRUE(frame.channel == 0 || frame.channel == 1) << "channel " << frame.channel << " is not displayed";
        EXPECT_EQ(kDeviceIdx, frame.deviceIndex);
        EXPECT_EQ(2, frame.status);
        EXPECT_EQ(352, frame.width);
        EXPECT_EQ(240, frame.height);
        EXPECT_EQ(13, frame.timeZone);
        EXPECT_EQ(0, frame.dstFlag);
        EXPECT_GE(frame.timeStamp, EngineMs(kNow));
    }
    EXPECT_TRUE(playbackSink.Frames().empty());

    // A mask with bits above 15 asks for its low 16 bits; a stop ends the stream.
    Invoke("ReqStartStreaming", Q_ARG(long, 0x10002), Q_ARG(int, kStreamPath));
    ASSERT_TRUE(WaitUntil([&] { return RtspRequests("PLAY").size() == plays.size() + 1; }));
    EXPECT_EQ("0x00000002", RtspRequests("PLAY").back().Param("Live_video_channel_mask"));
    Invoke("StopStreaming");
    EXPECT_TRUE(WaitUntil([&] { return sim.OpenRtspConnections() == 0; }));
}

// A stopped playback's frames may still be on their way from the plug-in when the next playback starts: they are
// told apart by the client session each start names, dropped and counted, and the earlier one's end stops nothing.
TEST_F(AdapterStreaming, FramesAndEndsOfAnEarlierPlaybackAreDroppedAndCounted) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0x3));
    BackendAdapter::DeviceInfo info;
    adapter->getDeviceInfo(info);
    ASSERT_GE(info.videoIns.size(), 2u);
    const Vesk::Guid second = std::next(info.videoIns.begin())->Id;
    // Two playbacks of the first channel, the first stopped: sessions 31 and 32. The second runs for ten seconds.
    PlaySearch(0x1, kNow - 600, kNow - 540, kForward, 1);
    Invoke("StopStreaming");
    PlaySearch(0x1, kNow - 300, kNow - 290, kForward, 1);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto frames = playbackSink.Frames();
            return std::any_of(frames.begin(), frames.end(), [](const stFrameInfo& f) {
                return f.status == 2 && f.timeStamp >= EngineMs(kNow - 300);
            });
        },
        kStreamWait));
    const std::size_t ends = playbackSink.EndsOfStream();
    const unsigned long long stale = adapter->getStalePlaybackFrames();

    // Delivered as the plug-in's reply thread delivers: a picture of the second channel, which neither playback
    // asked for, from each session; only the running one's is queued.
    Vesk::VeskBackendAdapter sender;
    const VeskTest::H264Clip::Frame key = VeskTest::H264Clip::Make(352, 240, 1, 1).front();
    EXPECT_NE(0, adapter->OnBackendAdapterReplyMsg(sender, PlaybackFrame(second, &key, EngineMs(kNow - 295), 31)));
    EXPECT_NE(0, adapter->OnBackendAdapterReplyMsg(sender, PlaybackFrame(second, &key, EngineMs(kNow - 295), 32)));
    EXPECT_TRUE(WaitUntil([&] { return playbackSink.Pictures(1) >= 1; }));
    // The first one's end.
    EXPECT_NE(0, adapter->OnBackendAdapterReplyMsg(sender, PlaybackFrame(second, nullptr, 0, 31)));
    EXPECT_GE(adapter->getStalePlaybackFrames(), stale + 2);
    EXPECT_TRUE(adapter->isStreaming()) << "the earlier playback's end stopped the running one";
    WaitUntil([] { return false; }, 500ms);
    EXPECT_EQ(1u, playbackSink.Pictures(1));
    EXPECT_EQ(ends, playbackSink.EndsOfStream());
    EXPECT_EQ(0, signalLog.stopStreams);

    // The running one's own end stops it.
    EXPECT_TRUE(WaitUntil([&] { return signalLog.stopStreams == 1; }, kStreamWait));
    EXPECT_FALSE(adapter->isStreaming());
    EXPECT_EQ(ends + 1, playbackSink.EndsOfStream());
    EXPECT_TRUE(WaitUntil([&] { return sim.OpenRtspConnections() == 0; }));
}

// One playback to the recorder's end of stream: start at speed 1, fast presses, then the end.
struct PlaybackCase {
    const char* name;
    int direction;
    int fastPresses;
    int finalSpeed;
};

void PrintTo(const PlaybackCase& c, std::ostream* out) {
    *out << c.name;
}

class AdapterPlayback : public AdapterStreaming, public ::testing::WithParamInterface<PlaybackCase> {};

TEST_P(AdapterPlayback, RunsToTheEndOfStreamAtItsSpeed) {
    const PlaybackCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Connect());
    Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0x1));
    // Speeds up to 4 play a span of two seconds, which the recorder sends at its own pace; faster ones restart with
    // no end and run to the end of the recordings.
    const bool recorderSpeed = c.finalSpeed >= 8;
    const bool forward = c.direction == kForward;
    const long start = forward ? kNow - 30 : kRecordedFrom + 30;
    const long end = recorderSpeed ? 0 : (forward ? start + 2 : start - 2);
    PlaySearch(0x1, start, end, c.direction, 1);
    ASSERT_TRUE(WaitUntil([&] { return !Plays().empty(); }));
    for (int press = 0; press < c.fastPresses; ++press)
        adapter->ReqSearchPlay(c.direction, kModeFast, 0x1, kStreamPath, start);

    ASSERT_TRUE(WaitUntil([&] { return signalLog.stopStreams > 0; }, kStreamWait)) << "no end of stream";
    EXPECT_TRUE(WaitUntil([&] { return playbackSink.EndsOfStream() > 0; }));
    EXPECT_EQ(1, signalLog.stopStreams);

    // The recorder was asked at 1 and, from 8 on, at every doubled speed from the start time without an end; it
    // gets the earlier time first, so a backward play's start time comes second.
    auto play = [&](int speed, long from, long to) {
        return std::string(forward ? "Forward" : "Backward") + " x" + std::to_string(speed) + " " +
               std::to_string(forward ? from : to) + "-" + std::to_string(forward ? to : from);
    };
    std::vector<std::string> want{play(1, start, end)};
    for (int speed = 8; speed <= c.finalSpeed; speed *= 2)
        want.push_back(play(speed, start, 0));
    EXPECT_EQ(want, Plays());

    // Pictures in the direction of play, within the span played, none after the end of stream.
    const std::vector<stFrameInfo> frames = playbackSink.Frames();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(3, frames.back().status);
    std::size_t pictures = 0;
    long long previous = 0;
    const long long lowest = EngineMs(forward ? start : (recorderSpeed ? kRecordedFrom : end));
    const long long beyond = EngineMs(forward ? (recorderSpeed ? kNow : end) : start);
    for (const stFrameInfo& frame : frames) {
        if (frame.status != 2)
            continue;
        ++pictures;
        EXPECT_EQ(0, frame.channel);
        EXPECT_GE(frame.timeStamp, lowest);
        EXPECT_LT(frame.timeStamp, beyond);
        // A restart at a higher speed begins again at the start time.
        if (previous != 0 && !recorderSpeed) {
            EXPECT_TRUE(forward ? frame.timeStamp > previous : frame.timeStamp < previous);
        }
        previous = frame.timeStamp;
    }
    EXPECT_GT(pictures, 0u);

    // A further press at 64 changes nothing.
    if (c.finalSpeed == 64) {
        adapter->ReqSearchPlay(c.direction, kModeFast, 0x1, kStreamPath, start);
        EXPECT_EQ(want.size(), Plays().size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, AdapterPlayback,
    ::testing::Values(PlaybackCase{"Forward1", kForward, 0, 1}, PlaybackCase{"Forward4", kForward, 2, 4},
                      PlaybackCase{"Forward64", kForward, 6, 64}, PlaybackCase{"Backward1", kBackward, 0, 1},
                      PlaybackCase{"Backward4", kBackward, 2, 4}, PlaybackCase{"Backward64", kBackward, 6, 64}),
    [](const ::testing::TestParamInfo<PlaybackCase>& info) { return info.param.name; });

TEST_F(AdapterStreaming, PlayAfterFastAndDirectionChangeRestartAtSpeedOne) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0x1));
    const long start = kNow - 1800;
    PlaySearch(0x1, start, kNow - 1200, kForward, 1);
    ASSERT_TRUE(WaitUntil([&] { return playbackSink.Pictures(0) > 0; }, kStreamWait));

    // Play at 4 returns to 1 without asking the recorder; play at 16 restarts it at 1.
    adapter->ReqSearchPlay(kForward, kModeFast, 0x1, kStreamPath, start);
    adapter->ReqSearchPlay(kForward, kModeFast, 0x1, kStreamPath, start);
    adapter->ReqSearchPlay(kForward, kModePlay, 0x1, kStreamPath, start);
    EXPECT_EQ(1u, Plays().size());
    for (int press = 0; press < 4; ++press)
        adapter->ReqSearchPlay(kForward, kModeFast, 0x1, kStreamPath, start);
    adapter->ReqSearchPlay(kForward, kModePlay, 0x1, kStreamPath, start + 5);
    // Another direction restarts at 1 from the time given, without an end.
    adapter->ReqSearchPlay(kBackward, kModeFast, 0x1, kStreamPath, start + 9);
    const std::string s = std::to_string(start);
    const std::vector<std::string> want{"Forward x1 " + s + "-" + std::to_string(kNow - 1200), "Forward x8 " + s + "-0",
                                        "Forward x16 " + s + "-0", "Forward x1 " + std::to_string(start + 5) + "-0",
                                        "Backward x1 0-" + std::to_string(start + 9)};
    ASSERT_TRUE(WaitUntil([&] { return Plays().size() >= want.size(); }));
    EXPECT_EQ(want, Plays());

    // Stop ends the playback; the next fast press starts from speed 1 again.
    const std::size_t ends = playbackSink.EndsOfStream();
    adapter->ReqSearchPlay(kBackward, kModeStop, 0x1, kStreamPath, start);
    EXPECT_EQ(ends + 1, playbackSink.EndsOfStream());
    EXPECT_TRUE(WaitUntil([&] { return sim.OpenRtspConnections() == 0; }));
    EXPECT_EQ(0, signalLog.stopStreams);
}

// Receives the playback queue's flow-control signals on the test thread.
class FlowLog : public QObject {
public:
    explicit FlowLog(FrameQueueThread& queue) {
        connect(
            &queue, &FrameQueueThread::pauseStream, this, [this] { ++pauses; }, Qt::QueuedConnection);
        connect(
            &queue, &FrameQueueThread::resumeStream, this, [this] { ++resumes; }, Qt::QueuedConnection);
    }
    int pauses = 0;
    int resumes = 0;
};

class AdapterFlowControl : public AdapterStreaming {
protected:
    void Adjust(VeskSim::SimRecorderState& state) override {
        AdapterStreaming::Adjust(state);
        // The recorder sends as fast as the connection takes its frames, far faster than speed 1 plays them.
        state.rtsp.paced = false;
    }
};

TEST_F(AdapterFlowControl, RecorderIsPausedAboveTwoHundredFramesAndResumedWhenTheyPlayedOut) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    FlowLog flow(*adapter->getPlaybackQueue());
    Invoke("ReqSetVideoChannelMask", Q_ARG(long, 0x1));
    PlaySearch(0x1, kRecordedFrom, kNow, kForward, 1);

    // The hour holds 108,000 frames; the queue never holds more than a bounded backlog of them.
    int most = 0;
    auto watch = [&] {
        most = std::max(most, adapter->getPlaybackQueue()->getQueueCount());
        return false;
    };
    ASSERT_TRUE(WaitUntil([&] { return watch() || flow.pauses > 0; }, kStreamWait)) << "no pause";
    ASSERT_TRUE(WaitUntil([&] { return watch() || flow.resumes > 0; }, kStreamWait)) << "no resume";
    EXPECT_LT(sim.SentFrameCount(), 108000u) << "the recorder was not held back";
    // Resumed, the recorder's frames come again.
    const std::size_t pictures = playbackSink.Pictures(0);
    ASSERT_TRUE(WaitUntil([&] { return watch() || adapter->getPlaybackQueue()->getQueueCount() > 19; }, kStreamWait));
    // The queue fills faster than it plays at speed 1: its pictures follow.
    EXPECT_TRUE(WaitUntil([&] { return watch() || playbackSink.Pictures(0) > pictures; }, kStreamWait));
    // Unheld, the recorder would have sent the whole hour, and the queue would have taken most of it.
    EXPECT_LT(most, 20000) << "the recorder was not held back";

    Invoke("StopStreaming");
    EXPECT_TRUE(WaitUntil([&] { return sim.OpenRtspConnections() == 0; }));
}

} // namespace
} // namespace BackendTest
