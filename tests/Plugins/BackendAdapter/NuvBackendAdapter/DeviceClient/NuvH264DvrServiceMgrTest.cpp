/*
 * Tests NuvH264DvrServiceMgr against the simulated recorder of StreamFixture. It checks three
 * things: the results the manager returns, the RTSP requests the sim logs, and the frames and
 * notices the collector observer receives. Each test makes a fresh manager with the collector as
 * its stream observer and the sim's digest turned off, so an exchange is OPTIONS, DESCRIBE,
 * GET_PARAMETER, SETUP and PLAY. The tests cover how live channel masks are merged and removed per
 * key, and when a call reaches the recorder rather than only changing state. They also cover path
 * changes that play again, starts that fail or find no recorder, pause and resume, and the audio
 * path.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrServiceMgr.h"

#include "StreamTestSupport.h"

#include <memory>

using namespace StreamTest;
using namespace Vesk;
using VeskSim::SimRecorderState;
using VeskSim::SimRtspFault;
using VeskSim::SimRtspFaultMode;

namespace {

// One key per kind of play used here: live, search and backup; MediaKey{4, 0} further down shows
// that another first field is refused.
constexpr MediaKey kLive{1, 0};
constexpr MediaKey kSearch{2, 1};
constexpr MediaKey kBackup{3, 2};
// The search range runs from an hour to ten minutes before the fixture's clock.
constexpr long long kStart = DeviceTest::kNow - 3600;
constexpr long long kEnd = DeviceTest::kNow - 600;

class ServiceMgrTest : public StreamFixture {
protected:
    void SetUp() override {
        StreamFixture::SetUp();
        // With digest off, each exchange is five requests with a single DESCRIBE; the request
        // counts below rely on that.
        sim.Update([](SimRecorderState& state) { state.rtsp.digest = false; });
        manager = std::make_unique<NuvH264DvrServiceMgr>();
        // The observer must be set before any play; WithoutObserverNoServiceIsMade shows what
        // happens without it.
        manager->SetRtspStreamObserver(&collector);
    }

    void Release() override { manager.reset(); }

    // Live play with request id 0 and no time range; the mode picks the stream index,
    // DvrStreamModeSecond giving Stream_index=2 and DvrStreamModeFirst giving 1.
    Result Live(long videoMask, long audioMask = 0, DvrStreamMode mode = DvrStreamModeSecond) {
        return manager->PlayStream(kLive, 0, store, info, videoMask, audioMask, mode, 0, 0, 1, 1, 0);
    }

    // Search plays video only over kStart..kEnd with mode none; requestId defaults to 7.
    Result Search(long videoMask, unsigned long long requestId = 7) {
        return manager->PlayStream(kSearch, requestId, store, info, videoMask, 0, DvrStreamModeNone, kStart, kEnd, 1, 1,
                                   0);
    }

    // The video mask that the last PLAY asked for, once count PLAYs have come.
    std::string LastPlayedMask(std::size_t count, const char* key = "Live_video_channel_mask") {
        // Polls every 10 ms until count PLAYs are logged or kFrameWait runs out; a short count
        // fails the EXPECT and prints the logged requests.
        auto deadline = Clock::now() + kFrameWait;
        while (Methods("PLAY").size() < count && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        auto plays = Methods("PLAY");
        EXPECT_EQ(count, plays.size()) << Requests(sim.RtspRequests());
        // An empty string comes back when no PLAY came, so a caller's comparison fails instead of
        // reading past the log.
        return plays.empty() ? std::string() : plays.back().Param(key);
    }

    std::unique_ptr<NuvH264DvrServiceMgr> manager;
};

// Live masks for one key are merged: the second play sends 0x0F | 0xF0 = 0xFF, and each stop sends
// what is left until nothing is.
TEST_F(ServiceMgrTest, LiveChannelsAreAddedAndRemovedOnTheirKey) {
    ASSERT_EQ(0u, Live(0x0F));
    EXPECT_EQ("0x0000000F", LastPlayedMask(1));
    auto service = manager->GetStreamService(kLive);
    ASSERT_NE(nullptr, service);

    // Channels 4-7 join 0-3 on a new connection of the same service.
    ASSERT_EQ(0u, Live(0xF0));
    EXPECT_EQ("0x000000FF", LastPlayedMask(2));
    // The merged mask goes out on connection 2, a new exchange, while the service object stays the
    // same.
    EXPECT_EQ(2, Methods("PLAY").back().connection);
    EXPECT_EQ(service, manager->GetStreamService(kLive));
    // The manager keeps the merged mask in its live state.
    EXPECT_EQ(0xFFu, manager->GetLiveState().videoMask);

    // Stopping 0-3 answers 0; the service plays 4-7 again and stays.
    EXPECT_EQ(0u, manager->StopStream(kLive, 0x0F, 0));
    EXPECT_EQ("0x000000F0", LastPlayedMask(3));
    EXPECT_EQ(service, manager->GetStreamService(kLive));
    // Channels 4-7 have no cameras in the store: their frames name no source.
    EXPECT_TRUE(collector.WaitForFrame([](const ReceivedFrame& frame) { return frame.header.SourceId.None(); },
                                       collector.Count()));

    // Stopping 4-7 deletes it.
    EXPECT_EQ(0u, manager->StopStream(kLive, 0xF0, 0));
    EXPECT_EQ(nullptr, manager->GetStreamService(kLive));
    EXPECT_FALSE(service->IsRunningStreamThread());
    EXPECT_EQ(0u, manager->GetLiveState().videoMask);
}

TEST_F(ServiceMgrTest, StopThatLeavesOnlyAudioDeletesTheStream) {
    // Video channels 0 and 1 with audio channels 0 and 1.
    ASSERT_EQ(0u, Live(0x03, 0x03));
    EXPECT_EQ("0x00000003", LastPlayedMask(1));
    // The stop clears both video bits and audio bit 0, leaving only audio bit 0x02, which does not
    // keep the stream.
    EXPECT_EQ(0u, manager->StopStream(kLive, 0x03, 0x01));
    EXPECT_EQ(nullptr, manager->GetStreamService(kLive));
    // The stream ended there: its connection closed and no other was opened to play the audio alone.
    EXPECT_TRUE(sim.WaitForRtspConnectionsClosed(kFrameWait));
    EXPECT_EQ(1u, Methods("PLAY").size());
}

TEST_F(ServiceMgrTest, RepeatedPlaysAndEmptyMasksSendNothing) {
    // An empty video mask answers 0 yet makes no service.
    EXPECT_EQ(0u, Live(0));
    EXPECT_EQ(nullptr, manager->GetStreamService(kLive));
    ASSERT_EQ(0u, Live(0x3));
    LastPlayedMask(1);
    // Request count once the first exchange has played; every call after this must leave it
    // unchanged.
    const std::size_t requests = sim.RtspRequests().size();
    EXPECT_EQ(0u, Live(0x3)) << "the same key, masks, flag and index play already";
    EXPECT_EQ(0u, manager->StopStream(kLive, 0, 0));
    EXPECT_EQ(0u, manager->SetLiveStreamingPath(kLive, DvrStreamModeSecond)) << "the index in use";
    // A play again would have had its OPTIONS answered, so logged, before the call returned.
    EXPECT_EQ(requests, sim.RtspRequests().size());
    EXPECT_NE(nullptr, manager->GetStreamService(kLive));
}

TEST_F(ServiceMgrTest, PathChangePlaysTheStreamAgainWithTheNewIndex) {
    // Mode Second asks for Stream_index=2 and mode First for 1; the change sends a second PLAY on
    // the same key.
    ASSERT_EQ(0u, Live(0x1));
    LastPlayedMask(1);
    EXPECT_EQ("2", Methods("PLAY").back().Param("Stream_index"));
    EXPECT_EQ(0u, manager->SetLiveStreamingPath(kLive, DvrStreamModeFirst));
    LastPlayedMask(2);
    EXPECT_EQ("1", Methods("PLAY").back().Param("Stream_index"));
    // 105 comes back where no service matches: an unknown live index, and the search key before
    // any search plays.
    EXPECT_EQ(105u, manager->SetLiveStreamingPath(MediaKey{1, 9}, DvrStreamModeFirst));
    EXPECT_EQ(105u, manager->SetPlayStreamingPath(kSearch, DvrStreamModeFirst, 0));
    EXPECT_EQ(105u, manager->SetLiveStreamingPath(kSearch, DvrStreamModeFirst)) << "no service for the key";

    ASSERT_EQ(0u, Search(0x1));
    // Stream type 52 marks a search frame, so the search is playing before its path is changed.
    ASSERT_TRUE(collector.WaitForFrame([](const ReceivedFrame& frame) { return frame.streamType == 52; }));
    EXPECT_EQ(105u, manager->GetStreamService(kSearch)->SetLiveStreamingPath(DvrStreamModeFirst)) << "not live";
    // The path change sends the fourth PLAY: two for live, two for the search, on the playback
    // mask field.
    EXPECT_EQ(0u, manager->SetPlayStreamingPath(kSearch, DvrStreamModeSecond, 0));
    const std::string mask = LastPlayedMask(4, "Pb_video_channel_mask");
    EXPECT_EQ("0x00000001", mask);
    const auto play = Methods("PLAY").back();
    EXPECT_EQ("2", play.Param("Stream_index"));
    // Forward playback goes on from the last frame it handed up.
    EXPECT_LE(std::stoll(play.Param("Pb_start_time")), kStart + 2);
    EXPECT_EQ(std::to_string(kEnd), play.Param("Pb_end_time"));
}

// Unlike live, a backup play on the same key replaces the mask: the second request asks for 0x2
// alone, not 0x3.
TEST_F(ServiceMgrTest, BackupReplacesItsChannels) {
    ASSERT_EQ(0u, manager->PlayStream(kBackup, 11, store, info, 0x1, 0, DvrStreamModeNone, kStart, kEnd, 1, 1, 0));
    ASSERT_EQ(0u, manager->PlayStream(kBackup, 12, store, info, 0x2, 0, DvrStreamModeNone, kStart, kEnd, 1, 1, 0));
    EXPECT_EQ("0x00000002", LastPlayedMask(2, "Pb_video_channel_mask"));
    // The backup plays with Stream_index=1 although its mode is none.
    EXPECT_EQ("1", Methods("PLAY").back().Param("Stream_index"));
}

TEST_F(ServiceMgrTest, FailedFirstPlayLeavesNoService) {
    SimRtspFault fault;
    fault.mode = SimRtspFaultMode::NotPlay;
    sim.SetRtspFault(fault);
    // The NotPlay fault makes the start answer kNotPlaying, and the manager keeps no service for
    // the key.
    EXPECT_EQ(kNotPlaying, Live(0x1));
    EXPECT_EQ(nullptr, manager->GetStreamService(kLive));
    // The next request starts over and plays.
    EXPECT_EQ(0u, Live(0x1));
    EXPECT_NE(nullptr, manager->GetStreamService(kLive));
    // A key whose first field is 4 answers 105 and gets no service, even with a valid mask.
    EXPECT_EQ(105u, manager->PlayStream(MediaKey{4, 0}, 0, store, info, 1, 0, DvrStreamModeNone, 0, 0, 1, 1, 0));
    EXPECT_EQ(nullptr, manager->GetStreamService(MediaKey{4, 0}));
}

// Refusals answered at DESCRIBE reach the observer's not-started list once each. A CSeq mismatch
// at OPTIONS fails the play without a notice. No case leaves a service.
TEST_F(ServiceMgrTest, StartThatTheRecorderRefusesIsReportedAsAStreamThatDidNotStart) {
    struct Case {
        const char* name;
        SimRtspFaultMode mode;
        const char* method;
        bool refused;
    };
    for (const Case& c : {Case{"505", SimRtspFaultMode::NotPlay, "DESCRIBE", true},
                          Case{"506", SimRtspFaultMode::MaximumClient, "DESCRIBE", true},
                          Case{"an answer that does not fit", SimRtspFaultMode::WrongCSeq, "OPTIONS", false}}) {
        SCOPED_TRACE(c.name);
        SimRtspFault fault;
        fault.mode = c.mode;
        fault.method = c.method;
        sim.SetRtspFault(fault);
        // NotStarted accumulates across cases, so each case counts from its own start.
        const std::size_t before = collector.NotStarted().size();
        EXPECT_EQ(kNotPlaying, Live(0x1));
        EXPECT_EQ(nullptr, manager->GetStreamService(kLive));
        const auto notStarted = collector.NotStarted();
        ASSERT_EQ(before + (c.refused ? 1 : 0), notStarted.size());
        if (c.refused) {
            EXPECT_EQ(kNotPlaying, notStarted.back());
        }
    }
    // Whatever the stream: the observer tells live view from playback itself.
    SimRtspFault refused;
    refused.mode = SimRtspFaultMode::MaximumClient;
    sim.SetRtspFault(refused);
    EXPECT_EQ(kNotPlaying, Search(0x1));
    // Two refusals from the loop plus this search make three; no frame was handed up at all.
    EXPECT_EQ(3u, collector.NotStarted().size());
    EXPECT_EQ(0u, collector.Count());
}

TEST_F(ServiceMgrTest, LiveStartThatFindsNoRecorderAnsweringPlaysOnceOneAnswers) {
    // The ports are kept so that sim.Start brings the recorder back where the manager's info
    // points.
    const std::uint16_t httpPort = sim.HttpPort();
    const std::uint16_t rtspPort = sim.RtspPort();
    struct Case {
        const char* name;
        bool stall;      // else the recorder ends and comes back
        bool pathChange; // the stream plays first, and its stream index changes while no recorder answers
    };
    for (const Case& c : {Case{"start, stalled longer than the exchange waits", true, false},
                          Case{"start, ended", false, false}, Case{"index change, stalled", true, true}}) {
        SCOPED_TRACE(c.name);
        if (c.pathChange) {
            ASSERT_EQ(0u, Live(0x1));
            ASSERT_TRUE(collector.WaitForFrames(collector.Count() + 3));
        }
        if (c.stall)
            sim.SetStalled(true);
        else
            sim.Stop();
        const std::size_t before = collector.Count();
        const Result asked = c.pathChange ? manager->SetLiveStreamingPath(kLive, DvrStreamModeFirst) : Live(0x1);
        // The call answers 0 and keeps the service although nothing answers, and no not-started
        // notice goes out.
        EXPECT_EQ(0u, asked);
        ASSERT_NE(nullptr, manager->GetStreamService(kLive));
        EXPECT_TRUE(collector.NotStarted().empty());
        if (c.stall) {
            sim.SetStalled(false);
        } else {
            ASSERT_TRUE(sim.Start(httpPort, rtspPort));
        }
        // Five new frames within kSilenceWait show the stream played once the recorder answered.
        EXPECT_TRUE(collector.WaitForFrames(before + 5, kSilenceWait)) << Requests(sim.RtspRequests());
        EXPECT_EQ("0x00000001", Methods("PLAY").back().Param("Live_video_channel_mask"));
        // After the change to First the PLAY carries index 1; a plain start carries 2.
        EXPECT_EQ(c.pathChange ? "1" : "2", Methods("PLAY").back().Param("Stream_index"));
        // All-ones masks remove every channel, so the service goes and its connections close
        // before the next case.
        EXPECT_EQ(0u, manager->StopStream(kLive, 0xFFFF, 0xFFFF));
        EXPECT_EQ(nullptr, manager->GetStreamService(kLive));
        ASSERT_TRUE(sim.WaitForRtspConnectionsClosed(kFrameWait));
    }
}

TEST_F(ServiceMgrTest, PauseAndResumeTouchOnlyTheFlag) {
    // Pause and resume on a key without a stream answer 0.
    EXPECT_EQ(0u, manager->PauseStream(kLive)) << "no stream";
    EXPECT_EQ(0u, manager->ResumeStream(kLive));
    ASSERT_EQ(0u, Live(0x1));
    ASSERT_TRUE(collector.WaitForFrames(3));
    const std::size_t requests = sim.RtspRequests().size();
    EXPECT_EQ(0u, manager->PauseStream(kLive));
    EXPECT_TRUE(manager->GetStreamService(kLive)->IsPauseStream());
    const std::size_t atPause = collector.Count();
    // At most the frame being read when the flag was set; then none, on a connection that stays open.
    ASSERT_TRUE(collector.WaitForQuiet()) << "frames kept coming while paused";
    EXPECT_LE(collector.Count(), atPause + 1);
    EXPECT_EQ(1u, sim.OpenRtspConnections());
    const std::size_t paused = collector.Count();
    EXPECT_EQ(0u, manager->ResumeStream(kLive));
    EXPECT_FALSE(manager->GetStreamService(kLive)->IsPauseStream());
    EXPECT_TRUE(collector.WaitForFrames(paused + 3));
    EXPECT_EQ(requests, sim.RtspRequests().size()) << "nothing is asked of the recorder";
}

TEST_F(ServiceMgrTest, StreamThatPlaysOnWithItsRemainingChannelsStillPlaysAgainAfterABreak) {
    ASSERT_EQ(0u, Live(0x3));
    // Frames have come: the first stream has taken its faults (none), the next one gets this.
    ASSERT_TRUE(collector.WaitForFrames(1));
    SimRtspFault fault;
    fault.mode = SimRtspFaultMode::CloseMidFrame;
    fault.atFrame = 4;
    sim.SetRtspFault(fault);
    // Removing a channel marks the stream as being stopped; once it plays on, a break plays it again.
    ASSERT_EQ(0u, manager->StopStream(kLive, 0x1, 0));
    // The stop sends PLAY 2 with mask 0x2. The fault cuts that stream at its fourth frame, and
    // PLAY 3 with the same mask shows the break was played again rather than taken as the stop.
    EXPECT_EQ("0x00000002", LastPlayedMask(2));
    EXPECT_EQ("0x00000002", LastPlayedMask(3));
    // The stop flag set for the channel removal is clear once the stream plays on.
    EXPECT_EQ(0u, manager->GetLiveState().stopFlag);
    const std::size_t before = collector.Count();
    EXPECT_TRUE(collector.WaitForFrames(before + 3));
}

TEST_F(ServiceMgrTest, WithoutObserverNoServiceIsMade) {
    NuvH264DvrServiceMgr bare;
    // Without an observer nothing is created: CreateService and PlayStream answer 122 and no
    // request reaches the sim.
    EXPECT_EQ(122u, bare.CreateService(kLive, info, store));
    EXPECT_EQ(122u, bare.PlayStream(kLive, 0, store, info, 1, 0, DvrStreamModeSecond, 0, 0, 1, 1, 0));
    EXPECT_EQ(nullptr, bare.GetStreamService(kLive));
    // StartAudioStream answers 105 when no live service exists.
    EXPECT_EQ(105u, bare.StartAudioStream(0));
    EXPECT_TRUE(sim.RtspRequests().empty());
    // The server check needs no observer and finds the sim listening.
    EXPECT_TRUE(bare.IsAvailableRtspServer(info));
}

TEST_F(ServiceMgrTest, AudioGoesOutOnTheLiveConnection) {
    // With a live stream playing, audio can be started, pushed and stopped on index 0.
    ASSERT_EQ(0u, Live(0x1));
    EXPECT_EQ(0u, manager->StartAudioStream(0));
    // The frame is a zeroed Stream header followed by PayloadLength bytes, 4 here.
    std::vector<unsigned char> frame(sizeof(Stream) + 4, 0);
    reinterpret_cast<Stream*>(frame.data())->PayloadLength = 4;
    EXPECT_EQ(0u, manager->PushAudioStream(reinterpret_cast<Stream*>(frame.data()), 0));
    EXPECT_EQ(0u, manager->StopAudioStream(0));
    // A null frame answers 104.
    EXPECT_EQ(104u, manager->PushAudioStream(nullptr, 0));
}

} // namespace
