/*
 * Checks that streaming start and stop requests and path requests, sent through the adapter, reach
 * its start, stop and path handlers with the expected values. Those values are the key type and
 * index, the request id, the stream set, the speed and the mode. Each test logs in through the
 * fixture and sends messages with SendPacket. It then waits on the recorded call lists, because
 * the send thread handles requests after SendPacket has returned. Path requests set a per-flow or
 * per-input mode that later starts read, so within a test the order of sends is part of what is
 * checked.
 */
#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapterTestSupport.h"

#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgSetLiveStreamingPath.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgSetSearchStreamingPath.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStartStreaming.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStopStreaming.h"
#include "Frameworks/Common/ComMsg/Messages/Mgnt/ComMsgMgnt.h"

#include <set>

using namespace AdapterTest;

namespace {

// The send thread's preparation of streaming and path requests, seen at the handlers.
class StreamDispatchTest : public AdapterFixture {
protected:
    // Every test needs a logged-in adapter, because AllVideo and Video read the video inputs from
    // the properties store. The live start test expects four of them.
    void SetUp() override {
        AdapterFixture::SetUp();
        ConnectAndLogIn();
    }

    // This is the stream set that a request with AllVideoStreams set is expected to expand to. It
    // is taken from the store with second argument 0.
    std::set<Vesk::StreamId> AllVideo() const {
        std::set<Vesk::StreamId> streams;
        adapter->properties.GetVideoInStreams(streams, 0);
        return streams;
    }
    // Sets only AvId, from the store's input for the channel. Other fields keep the values of a
    // default-constructed StreamId, so the handler's sets must hold those same values to compare
    // equal.
    Vesk::StreamId Video(int channel) const {
        Vesk::StreamId stream;
        stream.AvId = adapter->properties.GetVideoInIdByChannel(channel);
        return stream;
    }
};

} // namespace

// FlowId 0 becomes the key index and the request id is 0. AllVideoStreams gives the store's full
// video set with no audio. The speed of 8 reaches the handler as 1. No live path was set, so the
// mode is DvrStreamModeSecond.
TEST_F(StreamDispatchTest, LiveStartTakesTheKeyFromHeaderByteFourAndEveryStreamWhenAllAreAsked) {
    Vesk::ComMsgStartStreaming request;
    request.MediaRoute = Vesk::MediaRouteLive;
    request.FlowId = 0;
    request.AllVideoStreams = 1;
    request.Speed = 8; // not used for live streams
    request.StartTime = 11;
    request.EndTime = 22;
    request.StreamDir = 1;
    // SendPacket returns kOk once the request is handed over. The handler call is recorded later,
    // so WaitFor must succeed before Calls() is indexed.
    ASSERT_EQ(kOk, adapter->SendPacket(request));
    ASSERT_TRUE(adapter->startCalls.WaitFor(1));
    const StreamCall call = adapter->startCalls.Calls()[0];
    EXPECT_EQ(Vesk::MediaKeyLive, call.key.type);
    EXPECT_EQ(0, call.key.index);
    EXPECT_EQ(0u, call.requestId);
    EXPECT_EQ(AllVideo(), call.video);
    EXPECT_EQ(4u, call.video.size());
    EXPECT_TRUE(call.audio.empty());
    EXPECT_EQ(11, call.start);
    EXPECT_EQ(22, call.end);
    EXPECT_EQ(1, call.direction);
    EXPECT_EQ(1u, call.speed);
    EXPECT_EQ(Vesk::DvrStreamModeSecond, call.mode);
    EXPECT_EQ(0, call.iframeOnly);
}

// Sends the same management playback start twice, with a search path for flow 3 in between. The
// first start gets MediaKeySearch, index 3, request id 77 from ClientSessionId and speed 4, with
// mode None because no path existed yet. The second start sees mode First, which the path request
// set.
TEST_F(StreamDispatchTest, PlaybackStartUsesTheFlowsModeAndSpeedAndTheClientSession) {
    Vesk::ComMsgMgntRecStartStreaming start;
    start.MediaRoute = Vesk::MediaRoutePlayback;
    start.FlowId = 3;
    start.ClientSessionId = 77;
    start.Speed = 4;
    start.VideoStreams = {Video(2)};
    ASSERT_EQ(kOk, adapter->SendPacket(start));

    // The search path request changes the flow's mode for later starts.
    Vesk::ComMsgSetSearchStreamingPath path;
    path.FlowId = 3;
    path.Path = 0;
    path.LastPresentationTime = 12345;
    ASSERT_EQ(kOk, adapter->SendPacket(path));
    ASSERT_EQ(kOk, adapter->SendPacket(start));

    // The starts and the path call go to separate lists, so each list is waited on before it is
    // indexed.
    ASSERT_TRUE(adapter->startCalls.WaitFor(2));
    ASSERT_TRUE(adapter->playPathCalls.WaitFor(1));
    const auto calls = adapter->startCalls.Calls();
    EXPECT_EQ(Vesk::MediaKeySearch, calls[0].key.type);
    EXPECT_EQ(3, calls[0].key.index);
    EXPECT_EQ(77u, calls[0].requestId);
    EXPECT_EQ(4u, calls[0].speed);
    EXPECT_EQ(std::set<Vesk::StreamId>{Video(2)}, calls[0].video);
    EXPECT_EQ(Vesk::DvrStreamModeNone, calls[0].mode);
    EXPECT_EQ(Vesk::DvrStreamModeFirst, calls[1].mode);
    // Path 0 reaches the play-path handler as DvrStreamModeFirst, with the flow id as index and
    // LastPresentationTime as its time.
    const PathCall pathCall = adapter->playPathCalls.Calls()[0];
    EXPECT_EQ(Vesk::DvrStreamModeFirst, pathCall.mode);
    EXPECT_EQ(3, pathCall.index);
    EXPECT_EQ(12345, pathCall.time);
}

// One request object is sent twice, with only MediaRoute changed. MediaRouteBackup gives
// MediaKeyBackup with mode First, and route byte 1 gives key type 0 with mode None.
TEST_F(StreamDispatchTest, BackupAndUnknownRoutes) {
    Vesk::ComMsgStartStreaming request;
    request.VideoStreams = {Video(0)};
    request.MediaRoute = Vesk::MediaRouteBackup;
    ASSERT_EQ(kOk, adapter->SendPacket(request));
    request.MediaRoute = 1; // any other byte: type 0
    ASSERT_EQ(kOk, adapter->SendPacket(request));
    ASSERT_TRUE(adapter->startCalls.WaitFor(2));
    const auto calls = adapter->startCalls.Calls();
    EXPECT_EQ(Vesk::MediaKeyBackup, calls[0].key.type);
    EXPECT_EQ(Vesk::DvrStreamModeFirst, calls[0].mode);
    EXPECT_EQ(0, calls[1].key.type);
    EXPECT_EQ(Vesk::DvrStreamModeNone, calls[1].mode);
}

// A path naming a freshly generated id, which the store does not know, yields no live-path call. A
// path naming channel 1's input yields one, with mode First and index 0. The later live start on
// that input then sees mode First.
TEST_F(StreamDispatchTest, LivePathChangesTheLiveModeOnlyForKnownInputs) {
    Vesk::ComMsgSetLiveStreamingPath unknown;
    Vesk::StreamId stranger;
    stranger.AvId.Generate();
    unknown.VideoStreams = {stranger};
    unknown.Path = 0;
    ASSERT_EQ(kOk, adapter->SendPacket(unknown));

    Vesk::ComMsgSetLiveStreamingPath known;
    known.VideoStreams = {Video(1)};
    known.Path = 0;
    ASSERT_EQ(kOk, adapter->SendPacket(known));

    Vesk::ComMsgStartStreaming live;
    live.MediaRoute = Vesk::MediaRouteLive;
    live.VideoStreams = {Video(1)};
    ASSERT_EQ(kOk, adapter->SendPacket(live));

    // Only the start is waited for, so the path calls are expected to have been recorded before
    // it.
    ASSERT_TRUE(adapter->startCalls.WaitFor(1));
    const auto paths = adapter->livePathCalls.Calls();
    ASSERT_EQ(1u, paths.size());
    EXPECT_EQ(Vesk::DvrStreamModeFirst, paths[0].mode);
    EXPECT_EQ(0, paths[0].index);
    EXPECT_EQ(Vesk::DvrStreamModeFirst, adapter->startCalls.Calls()[0].mode);
}

// A live stop with AllVideoStreams expands to the store's full set with request id 0, as a live
// start does. A management playback stop uses MediaKeySearch, takes flow 2 as index and takes
// ClientSessionId 9 as request id.
TEST_F(StreamDispatchTest, StopsExpandTheirStreamsAndCarryTheirSession) {
    Vesk::ComMsgStopStreaming stop;
    stop.MediaRoute = Vesk::MediaRouteLive;
    stop.FlowId = 0;
    stop.AllVideoStreams = 1;
    ASSERT_EQ(kOk, adapter->SendPacket(stop));
    Vesk::ComMsgMgntRecStopStreaming mgntStop;
    mgntStop.MediaRoute = Vesk::MediaRoutePlayback;
    mgntStop.FlowId = 2;
    mgntStop.ClientSessionId = 9;
    mgntStop.VideoStreams = {Video(3)};
    ASSERT_EQ(kOk, adapter->SendPacket(mgntStop));
    ASSERT_TRUE(adapter->stopCalls.WaitFor(2));
    const auto calls = adapter->stopCalls.Calls();
    EXPECT_EQ(Vesk::MediaKeyLive, calls[0].key.type);
    EXPECT_EQ(AllVideo(), calls[0].video);
    EXPECT_EQ(0u, calls[0].requestId);
    EXPECT_EQ(Vesk::MediaKeySearch, calls[1].key.type);
    EXPECT_EQ(2, calls[1].key.index);
    EXPECT_EQ(9u, calls[1].requestId);
    EXPECT_EQ(std::set<Vesk::StreamId>{Video(3)}, calls[1].video);
}
