// Live and recorded video through the plug-in: real H.264 frames from the simulated recorder arrive as stream
// messages, and every stream ends with an end-of-stream frame.

#include "AdapterTestSupport.h"

#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStartStreaming.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStopStreaming.h"
#include "Frameworks/Common/ComMsg/Messages/Mgnt/ComMsgMgnt.h"

#include <climits>
#include <functional>
#include <map>
#include <set>
#include <type_traits>

namespace {

using namespace AdapterTest;

constexpr long kRangeStart = 1404694800; // 2014-07-07 01:00:00 UTC
// How many live frames the first test waits for before checking them.
constexpr std::size_t kLiveFrames = 20;

// One frame as it came, copied while the observer's lock is held.
struct Frame {
    // These keep their defaults when a message has no stream data; requestId -1 then matches no
    // request.
    unsigned char route = 0;
    std::uint32_t result = 0;
    std::uint32_t bodyLength = 0;
    Vesk::Stream header{};
    std::string payload;
    long long requestId = -1;
};

class StreamingEndToEnd : public AdapterFixture {
protected:
    // Copies every stream message from index from onward, so later checks can skip streams that
    // came earlier.
    std::vector<Frame> FramesFrom(std::size_t from) {
        std::vector<Frame> frames;
        observer.ReadStreams(
            [&](const Vesk::ComMsgStream& message) {
                Frame frame;
                frame.route = message.MediaRoute;
                frame.result = message.Result;
                frame.bodyLength = message.BodyLength;
                if (message.StreamData) {
                    frame.header = *message.StreamData;
                    frame.payload.assign(reinterpret_cast<const char*>(message.StreamData->GetPayload()),
                                         message.StreamData->PayloadLength);
                    // The request id comes from the trailer; it ties each frame to the session
                    // that asked for it.
                    frame.requestId = TrailerRequestId(*message.StreamData);
                }
                frames.push_back(frame);
            },
            from);
        return frames;
    }

    // Waits for the end of the stream whose trailer carries requestId.
    bool WaitForEnd(long long requestId, std::size_t from, std::chrono::milliseconds timeout = kStreamWait) {
        // Succeeds once an end frame whose trailer carries requestId is found at or after index
        // from, within timeout.
        return observer.WaitForStream(
            [&](const Vesk::ComMsgStream& message) {
                return message.StreamData && message.StreamData->State == Vesk::StreamStateEnd &&
                       TrailerRequestId(*message.StreamData) == requestId;
            },
            from, timeout);
    }

    // Sends a playback request of the client session on flow 0; the start and stop requests name the input.
    template <class Msg>
    void SendPlayback(unsigned long long session, const Vesk::Guid& input, const std::function<void(Msg&)>& more = {}) {
        Msg request;
        request.MediaRoute = Vesk::MediaRoutePlayback;
        request.FlowId = 0;
        request.ClientSessionId = session;
        // Only start and stop messages carry VideoStreams, so if constexpr keeps this assignment
        // out of the pause and resume versions.
        if constexpr (std::is_base_of_v<Vesk::MsgBodyStopStreaming, Msg> ||
                      std::is_base_of_v<Vesk::MsgBodyStartStreaming, Msg>)
            request.VideoStreams = {Vesk::StreamId{input, 0}};
        // more runs after the defaults and can override them; the tests pass generic lambdas,
        // which convert to std::function<void(Msg&)>.
        if (more)
            more(request);
        Send(request);
    }

    // The stream has ended: the recorder saw its connection close, the frames already on their way arrived, and no
    // other connection plays it again.
    void ExpectStreamsEnded(const char* after) {
        // Checked in this order: the connection closed, then no more frames, then no new
        // connection, so a stream that plays again after the close is caught too.
        ASSERT_TRUE(sim.WaitForRtspConnectionsClosed(kStreamWait)) << "the stream's connection stayed open " << after;
        EXPECT_TRUE(observer.WaitForStreamQuiet()) << "frames kept coming " << after;
        EXPECT_EQ(sim.OpenRtspConnections(), 0u) << "the stream played again " << after;
    }
};

TEST_F(StreamingEndToEnd, LiveVideoOfAChannelMaskArrivesAsH264Frames) {
    Vesk::ComMsgStartStreaming start;
    start.MediaRoute = Vesk::MediaRouteLive;
    start.FlowId = 0;
    // Channels 0 and 2 in one request; the recorder should be asked once with mask 0x00000005,
    // bits 0 and 2.
    start.VideoStreams = {Vesk::StreamId{videoIns[0], 0}, Vesk::StreamId{videoIns[2], 0}};
    Send(start);
    ASSERT_TRUE(observer.WaitForStreamCount(kLiveFrames)) << "frames: " << observer.StreamCount();

    // A copy of the state, used to rebuild each picture's bytes.
    const VeskSim::SimRecorderState state = sim.State();
    // The recorder's frames by channel and time.
    std::map<std::pair<int, long long>, int> sent;
    for (const VeskSim::SimSentFrame& frame : sim.SentFrames())
        sent[{frame.channel, EngineTime(frame.seconds, frame.ticks)}] = frame.picture;
    const std::map<Vesk::Guid, int> channelOf = {{videoIns[0], 0}, {videoIns[2], 2}};
    std::set<Vesk::Guid> sources;
    for (const Frame& frame : FramesFrom(0)) {
        EXPECT_EQ(frame.route, Vesk::MediaRouteLive);
        EXPECT_EQ(frame.result, kOk);
        EXPECT_EQ(frame.header.State, Vesk::StreamStateFrame);
        EXPECT_EQ(frame.header.MediaKind, Vesk::StreamMediaKindVideo);
        // 84 bytes of stream header, then payload and trailer; an end frame with no payload and a
        // 20-byte trailer comes to 104.
        EXPECT_EQ(frame.bodyLength, 84u + frame.header.PayloadLength + frame.header.TrailerLength);
        ASSERT_EQ(channelOf.count(frame.header.SourceId), 1u) << "a frame of a channel not asked for";
        sources.insert(frame.header.SourceId);
        const auto found = sent.find({channelOf.at(frame.header.SourceId), frame.header.Time});
        ASSERT_NE(found, sent.end()) << "no frame of the recorder at engine time " << frame.header.Time;
        // The payload must equal the recorder's picture byte for byte.
        EXPECT_EQ(frame.payload, ClipBytes(state, found->second));
        // The recorder's clock stands at kNow: live frames carry its time from there on.
        EXPECT_GE(frame.header.Time, kEngineEpochOffsetMs + kNow * 1000);
    }
    EXPECT_EQ(sources.size(), 2u);

    // Searches all RTSP requests: one PLAY must carry both the mask and stream index 2.
    const auto plays = sim.RtspRequests();
    bool liveMask = false;
    for (const auto& request : plays)
        liveMask = liveMask || (request.method == "PLAY" && request.Param("Live_video_channel_mask") == "0x00000005" &&
                                request.Param("Stream_index") == "2");
    EXPECT_TRUE(liveMask) << "channels 0 and 2 on the second stream index";

    Vesk::ComMsgStopStreaming stop;
    stop.MediaRoute = Vesk::MediaRouteLive;
    stop.FlowId = 0;
    stop.VideoStreams = start.VideoStreams;
    Send(stop);
    ExpectStreamsEnded("after the stop");
}

TEST_F(StreamingEndToEnd, DisconnectEndsTheLiveStreams) {
    Vesk::ComMsgStartStreaming start;
    start.MediaRoute = Vesk::MediaRouteLive;
    start.FlowId = 0;
    start.VideoStreams = {Vesk::StreamId{videoIns[0], 0}};
    Send(start);
    ASSERT_TRUE(observer.WaitForStreamCount(3)) << "frames: " << observer.StreamCount();

    // Disconnect returns 0, and the live stream must then end just as after a stop.
    ASSERT_EQ(adapter->Disconnect(), 0u);
    ExpectStreamsEnded("after the disconnect");
}

// direction 1 is forward and 2 backward, as the generated test names show.
struct PlaybackCase {
    unsigned long speed;
    unsigned char direction;
};

class PlaybackEndToEnd : public StreamingEndToEnd, public ::testing::WithParamInterface<PlaybackCase> {};

TEST_P(PlaybackEndToEnd, PlaysTheRangeToItsEnd) {
    const PlaybackCase c = GetParam();
    const bool backward = c.direction == Vesk::StreamDirectionBackward;
    // 700 + speed gives each speed its own request id, e.g. 716 for speed 16; it comes back in
    // each frame's trailer.
    const unsigned long long session = 700 + c.speed;
    SendPlayback<Vesk::ComMsgMgntRecStartStreaming>(session, videoIns[1], [&](auto& start) {
        // Backward play starts at the later time.
        start.StartTime = backward ? kRangeStart + 2 : kRangeStart;
        // The range always spans two seconds, given in the play direction.
        start.EndTime = backward ? kRangeStart : kRangeStart + 2;
        start.StreamDir = c.direction;
        start.Speed = static_cast<unsigned int>(c.speed);
    });
    // Waits from index 0 for this session's end frame.
    ASSERT_TRUE(WaitForEnd(static_cast<long long>(session), 0)) << "no end of stream";

    std::vector<Frame> frames = FramesFrom(0);
    // The last copied frame is taken as the end frame; the rest are pictures.
    const Frame end = frames.back();
    frames.pop_back();
    EXPECT_EQ(end.route, Vesk::MediaRoutePlayback);
    EXPECT_EQ(end.result, kOk);
    // Above speed 7 only key pictures come: one in ten of the recorder's 60.
    EXPECT_EQ(frames.size(), c.speed > 7 ? 6u : 60u);
    // previous starts at the far end so the first frame passes; each later time must move strictly
    // in the play direction and stay within the two seconds.
    long long previous = backward ? LLONG_MAX : LLONG_MIN;
    for (const Frame& frame : frames) {
        EXPECT_EQ(frame.route, Vesk::MediaRoutePlayback);
        EXPECT_EQ(frame.header.State, Vesk::StreamStateFrame);
        EXPECT_EQ(frame.header.SourceId, videoIns[1]);
        EXPECT_EQ(frame.requestId, static_cast<long long>(session));
        EXPECT_GE(frame.header.Time, kEngineEpochOffsetMs + kRangeStart * 1000LL);
        EXPECT_LT(frame.header.Time, kEngineEpochOffsetMs + (kRangeStart + 2) * 1000LL);
        EXPECT_TRUE(backward ? frame.header.Time < previous : frame.header.Time > previous);
        previous = frame.header.Time;
        EXPECT_GT(frame.payload.size(), 4u);
    }

    // One PLAY must carry the same speed and the direction spelled out.
    bool asked = false;
    for (const auto& request : sim.RtspRequests())
        asked = asked || (request.method == "PLAY" && request.Param("Pb_speed") == std::to_string(c.speed) &&
                          request.Param("Pb_direction") == (backward ? "Backward" : "Forward"));
    EXPECT_TRUE(asked);

    // Stops the session; no reply is checked.
    SendPlayback<Vesk::ComMsgMgntRecStopStreaming>(session, videoIns[1]);
}

// Three speeds in both directions; only speed 16 is above 7 and so gets key pictures only.
INSTANTIATE_TEST_SUITE_P(SpeedsAndDirections, PlaybackEndToEnd,
                         ::testing::Values(PlaybackCase{1, 1}, PlaybackCase{4, 1}, PlaybackCase{16, 1},
                                           PlaybackCase{1, 2}, PlaybackCase{4, 2}, PlaybackCase{16, 2}),
                         [](const ::testing::TestParamInfo<PlaybackCase>& info) {
                             // Builds test names such as ForwardSpeed4 or BackwardSpeed16.
                             return std::string(info.param.direction == 2 ? "Backward" : "Forward") + "Speed" +
                                    std::to_string(info.param.speed);
                         });

TEST_F(StreamingEndToEnd, PlaybackPausesAndResumesWithoutAskingTheRecorder) {
    // A four-second range, so frames remain to play after the pause.
    const unsigned long long session = 91;
    SendPlayback<Vesk::ComMsgMgntRecStartStreaming>(session, videoIns[0], [](auto& start) {
        start.StartTime = kRangeStart;
        start.EndTime = kRangeStart + 4;
        start.StreamDir = Vesk::StreamDirectionForward;
        start.Speed = 1;
    });
    // After 15 frames the pause arrives while the stream is still playing.
    ASSERT_TRUE(observer.WaitForStreamCount(15));

    SendPlayback<Vesk::ComMsgMgntRecPauseStreaming>(session, videoIns[0]);
    // Held, not ended: the frames stop, the stream's connection stays open and no end came.
    EXPECT_TRUE(observer.WaitForStreamQuiet()) << "frames kept coming while paused";
    // Frame count at the pause; the resumed frames and the end are counted from here.
    const std::size_t paused = observer.StreamCount();
    EXPECT_EQ(sim.OpenRtspConnections(), 1u);
    // A zero timeout: no end frame may be there yet.
    EXPECT_FALSE(WaitForEnd(static_cast<long long>(session), 0, std::chrono::milliseconds(0)));

    SendPlayback<Vesk::ComMsgMgntRecResumeStreaming>(session, videoIns[0]);
    ASSERT_TRUE(WaitForEnd(static_cast<long long>(session), paused)) << "no end of stream after the resume";
    // At least one picture besides the end frame arrived after the resume.
    EXPECT_GT(observer.StreamCount(), paused + 1);
    long long previous = LLONG_MIN;
    // Times across the pause and resume rise strictly, so no frame is played twice; end frames are
    // skipped.
    for (const Frame& frame : FramesFrom(0)) {
        if (frame.header.State != Vesk::StreamStateFrame)
            continue;
        EXPECT_GT(frame.header.Time, previous);
        previous = frame.header.Time;
    }
    // The pause stays in the plug-in: the recorder never gets an RTSP PAUSE.
    for (const auto& request : sim.RtspRequests())
        EXPECT_NE(request.method, "PAUSE");
    SendPlayback<Vesk::ComMsgMgntRecStopStreaming>(session, videoIns[0]);
}

TEST_F(StreamingEndToEnd, AStreamWithoutKnownStreamsEndsAtOnce) {
    // Nothing to play: one end-of-stream frame with result 0, carrying the client's request id.
    Vesk::ComMsgMgntRecStartStreaming empty;
    empty.MediaRoute = Vesk::MediaRoutePlayback;
    // FlowId 3 comes back as the end frame's StreamIndex.
    empty.FlowId = 3;
    empty.ClientSessionId = 42;
    // Sent with no VideoStreams at all.
    Send(empty);
    ASSERT_TRUE(WaitForEnd(42, 0));
    Frame end = FramesFrom(0).back();
    EXPECT_EQ(end.result, kOk);
    EXPECT_EQ(end.route, Vesk::MediaRoutePlayback);
    // An 84-byte header, no payload and a 20-byte trailer.
    EXPECT_EQ(end.bodyLength, 104u);
    EXPECT_EQ(end.header.HeaderLength, 84);
    EXPECT_EQ(end.header.MediaKind, Vesk::StreamMediaKindVideo);
    EXPECT_EQ(end.header.Direction, 1);
    EXPECT_EQ(end.header.CodecForm, 1);
    EXPECT_EQ(end.header.StreamIndex, 3);
    // The source is videoIns[0], although the request named no camera.
    EXPECT_EQ(end.header.SourceId, videoIns[0]);
    EXPECT_EQ(end.header.Time, 0);
    EXPECT_EQ(end.header.PayloadLength, 0u);
    EXPECT_EQ(end.header.TrailerLength, 20u);

    // Streams that name no camera of the recorder end at once too, saying why.
    Vesk::ComMsgMgntRecStartStreaming unknown;
    unknown.MediaRoute = Vesk::MediaRoutePlayback;
    unknown.FlowId = 3;
    unknown.ClientSessionId = 43;
    // A fresh id that belongs to no camera.
    unknown.VideoStreams = {Vesk::StreamId{NewId(), 0}};
    Send(unknown);
    ASSERT_TRUE(WaitForEnd(43, 0));
    // This end frame carries kInvalidArgument instead of kOk.
    EXPECT_EQ(FramesFrom(0).back().result, kInvalidArgument);

    // Pausing or resuming a live stream does nothing at all; the answer to a later request comes first.
    const std::size_t before = observer.StreamCount();
    // Resume sent on the live route.
    Vesk::ComMsgMgntRecResumeStreaming resume;
    resume.MediaRoute = Vesk::MediaRouteLive;
    resume.ClientSessionId = 44;
    Send(resume);
    Vesk::ComMsgGetVideoInName names;
    names.All = 1;
    // The names reply arrives while the resume has produced no stream message.
    Send(names);
    ASSERT_NE(observer.Take(Vesk::MsgIdGetVideoInNameReply), nullptr);
    EXPECT_EQ(observer.StreamCount(), before);
    // No RTSP request at all in this test: neither playback that ended at once nor the resume
    // reached the recorder.
    EXPECT_TRUE(sim.RtspRequests().empty());
}

} // namespace
