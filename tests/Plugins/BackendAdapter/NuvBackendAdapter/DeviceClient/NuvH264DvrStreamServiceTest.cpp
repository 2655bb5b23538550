/*
 * Tests NuvH264DvrStreamService directly against the simulated recorder. It covers the exact bytes
 * of each RTSP exchange with and without digest, the PLAY queries of live, search and backup, and
 * refusals and framing faults. It also covers breaks that play again with back-off, the end frame
 * of playback, and how stop, pause and cancel flags end waits. StreamServiceTest gives each
 * service the fixture's store, RTSP info and collector observer; ExpectHandedUpAsSent compares
 * handed-up frames with the sim's log of sent frames byte for byte. ConvertTest and the
 * DvrVFrameInfo test use no sim: they build frame headers in memory and check conversion and
 * header parsing.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrStreamService.h"

#include "StreamTestSupport.h"
#include "tests/Plugins/BackendAdapter/NuvBackendAdapter/LookupGate.h"

#include "Bases/CryptoHashMd5.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrCodecId.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace StreamTest;
using namespace Vesk;
using VeskSim::SimRecorderState;
using VeskSim::SimRtspFault;
using VeskSim::SimRtspFaultMode;
using VeskSim::SimSentFrame;

namespace {

constexpr MediaKey kLiveKey{1, 0};
// A playback range of two seconds, ten minutes before the fixture's clock; the playback tests
// count sixty pictures in it.
constexpr long long kRangeStart = DeviceTest::kNow - 600;
constexpr long long kRangeEnd = kRangeStart + 2;
// Every request ends with this header, trailing space included, and the blank line that closes the
// headers.
constexpr const char* kUserAgent = "User-Agent: NUV Security \r\n\r\n";
// A stop that woke no receive would wait out the 10.5 s receive limit; one that does ends well within this, also on a
// loaded machine.
constexpr std::chrono::seconds kWokenStopBound{6};

std::string Md5(const std::string& text) {
    return CryptoHashMd5::MD5String(text);
}

// The credentials line as the recorder expects it for admin / 1234.
std::string Digest(const std::string& method, const std::string& uri) {
    // A default state carries the realm and nonce the sim answers with unless a test changes them.
    const SimRecorderState state;
    // The response is MD5(MD5(user:realm:password):nonce:MD5(method:uri)), the digest form without
    // qop, for admin and 1234.
    std::string response =
        Md5(Md5("admin:" + state.rtsp.realm + ":1234") + ":" + state.rtsp.nonce + ":" + Md5(method + ":" + uri));
    return "Authorization: Digest username=\"admin\", realm=\"" + state.rtsp.realm + "\", nonce=\"" + state.rtsp.nonce +
           "\", uri=\"" + uri + "\", response=\"" + response + "\"\r\n";
}

// atFrame defaults to 5; tests that need another frame pass it.
SimRtspFault Fault(SimRtspFaultMode mode, int atFrame = 5) {
    SimRtspFault fault;
    fault.mode = mode;
    fault.atFrame = atFrame;
    return fault;
}

class StreamServiceTest : public StreamFixture {
protected:
    void SetUp() override {
        StreamFixture::SetUp();
        service = NewService();
    }

    void Release() override { service.reset(); }

    std::unique_ptr<NuvH264DvrStreamService> NewService() {
        // Each service is built on the fixture's store, so SourceId lookups in the checks find the
        // same inputs the service used.
        auto made = std::make_unique<NuvH264DvrStreamService>(store);
        made->SetRtspInfo(info);
        made->SetObserver(&collector);
        return made;
    }

    Result PlayLive(unsigned int videoMask = 1) {
        // Live play on kLiveKey with no audio, Iframe_only 0 and mode Second, which the PLAY
        // carries as Stream_index=2.
        return service->PlayLiveStream(kLiveKey, videoMask, 0, 0, DvrStreamModeSecond);
    }

    Result PlaySearch(unsigned char direction, unsigned long speed = 1, unsigned long long requestId = 0) {
        // Direction 2 plays backward, so start and end swap: the request runs from kRangeEnd down
        // to kRangeStart, and the end frame's time is then kRangeStart.
        const long long start = direction == 2 ? kRangeEnd : kRangeStart;
        const long long end = direction == 2 ? kRangeStart : kRangeEnd;
        return service->PlaySearchStream(MediaKey{2, 1}, 1, 0, start, end, direction, speed, 0, requestId,
                                         DvrStreamModeNone);
    }

    void Unpaced() {
        sim.Update([](SimRecorderState& state) { state.rtsp.paced = false; });
    }

    // The sent frames of one connection that arrived whole.
    std::vector<SimSentFrame> Sent(int connection) const {
        // Frames that a fault cut off are left out, as they are not expected to be handed up.
        std::vector<SimSentFrame> sent;
        for (const auto& frame : sim.SentFrames()) {
            if (frame.connection == connection && frame.complete)
                sent.push_back(frame);
        }
        return sent;
    }

    // Every frame handed up is a frame the recorder sent, in order, with all of its bytes.
    void ExpectHandedUpAsSent(const std::vector<ReceivedFrame>& received, const std::vector<SimSentFrame>& sent,
                              std::size_t skippedIndex = SIZE_MAX) {
        const SimRecorderState state = sim.State();
        // s walks the sent frames alongside r; skippedIndex names one sent frame that must not
        // appear, and SIZE_MAX skips none.
        std::size_t s = 0;
        for (std::size_t r = 0; r < received.size(); ++r, ++s) {
            if (s == skippedIndex)
                ++s;
            ASSERT_LT(s, sent.size());
            const ReceivedFrame& frame = received[r];
            const SimSentFrame& expected = sent[s];
            SCOPED_TRACE("frame " + std::to_string(r));
            // Never more than the size field claims, nor more than the packets carried.
            const std::uint32_t size = std::min(expected.size, expected.carried);
            // For example, a size field of 5000 over packets that carried 4000 bytes expects 4000
            // bytes: the picture's first 4000.
            EXPECT_EQ(size, frame.header.PayloadLength);
            EXPECT_EQ(ClipBytes(state, expected.picture).substr(0, size), frame.payload);
            EXPECT_EQ(store.GetVideoInIdByChannel(expected.channel), frame.header.SourceId);
            // Milliseconds: seconds × 1000, plus 5 ms per tick, plus the engine epoch offset.
            EXPECT_EQ(expected.seconds * 1000LL + expected.ticks * 5 + kEngineEpochOffsetMs, frame.header.Time);
            // Sent type 1 is handed up as a key frame; any other sent type is handed up as other.
            EXPECT_EQ(expected.type == 1 ? StreamFrameTypeKey : StreamFrameTypeOther, frame.header.FrameType);
        }
    }

    std::unique_ptr<NuvH264DvrStreamService> service;
};

// With digest on, the first DESCRIBE goes without credentials and is repeated with them, so six
// requests take CSeq 10 to 15. The expected strings are byte-exact, spacing included.
TEST_F(StreamServiceTest, ExchangeWithDigestSendsTheExactRequests) {
    ASSERT_EQ(0u, PlayLive());
    const std::string uri = "rtsp://127.0.0.1/live";
    const std::vector<std::string> expected = {
        "OPTIONS " + uri + "  RTSP/1.0\r\nCSeq:10\r\n" + kUserAgent,
        "DESCRIBE " + uri + " RTSP/1.0\r\nCSeq: 11\r\nAccept: application/sdp\r\n" + kUserAgent,
        "DESCRIBE " + uri + " RTSP/1.0\r\nCSeq: 12\r\nAccept: application/sdp\r\n" + Digest("DESCRIBE", uri) +
            kUserAgent,
        "GET_PARAMETER " + uri + " RTSP/1.0\r\nCSeq: 13\r\ntime_zone: \r\ndst_onoff: \r\n" + kUserAgent,
        // The credentials name the URI without the track.
        "SETUP " + uri + "/trackID=0 RTSP/1.0\r\nCSeq: 14\r\nTransport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n" +
            Digest("SETUP", uri) + kUserAgent,
        "PLAY " + uri +
            "?Live_video_channel_mask=0x00000001&Live_audio_channel_mask=0x00000000&Iframe_only=0&Stream_index=2/ "
            "RTSP/1.0\r\nCSeq: 15\r\nSession: 5A1E0C01\r\nRange: npt=0.000-\r\n" +
            kUserAgent,
    };
    ASSERT_TRUE(sim.WaitForRtspRequests(expected.size(), kFrameWait));
    std::vector<std::string> raw;
    for (const auto& request : sim.RtspRequests())
        raw.push_back(request.raw);
    // The whole log must equal the expected list, so an extra, missing or reordered request fails
    // here.
    EXPECT_EQ(expected, raw);
    EXPECT_TRUE(collector.WaitForFrames(1));
    EXPECT_TRUE(service->IsRunningStreamThread());
}

TEST_F(StreamServiceTest, ExchangeWithoutDigestSendsNoCredentials) {
    sim.Update([](SimRecorderState& state) { state.rtsp.digest = false; });
    ASSERT_EQ(0u, PlayLive());
    ASSERT_TRUE(sim.WaitForRtspRequests(5, kFrameWait));
    const auto requests = sim.RtspRequests();
    const std::vector<std::string> methods = {"OPTIONS", "DESCRIBE", "GET_PARAMETER", "SETUP", "PLAY"};
    ASSERT_EQ(methods.size(), requests.size()) << Requests(requests);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(methods[i], requests[i].method);
        // Without digest there is one DESCRIBE, so the five requests take CSeq 10 to 14 in order.
        EXPECT_EQ(static_cast<int>(10 + i), requests[i].cseq);
        EXPECT_EQ(nullptr, requests[i].Header("Authorization"));
    }
    EXPECT_EQ("SETUP rtsp://127.0.0.1/live/trackID=0 RTSP/1.0\r\nCSeq: 13\r\n"
              "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\nUser-Agent: NUV Security \r\n\r\n",
              requests[3].raw);
    EXPECT_TRUE(collector.WaitForFrames(1));
}

TEST_F(StreamServiceTest, PlayRequestsCarryTheQueryOfTheStream) {
    sim.Update([](SimRecorderState& state) { state.rtsp.digest = false; });
    struct Case {
        const char* name;
        std::function<Result(NuvH264DvrStreamService&)> play;
        std::string uri;
    };
    // Both playback cases carry the range in this order within the query.
    const std::string range =
        "&Pb_start_time=" + std::to_string(kRangeStart) + "&Pb_end_time=" + std::to_string(kRangeEnd);
    // The cases trace how arguments become query fields: mode First gives Stream_index=1 and
    // Second gives 2, direction 1 and 2 give Forward and Backward, speed 100 is held to 64 and
    // speed 0 becomes 1, and the iframe argument becomes Iframe_only. The backup asks for
    // Stream_index=1, forward, whatever its last argument.
    const Case cases[] = {
        {"live",
         [](NuvH264DvrStreamService& s) {
             return s.PlayLiveStream(MediaKey{1, 2}, 0x5, 0x1, 1, DvrStreamModeSecond);
         },
         "rtsp://127.0.0.1/live?Live_video_channel_mask=0x00000005&Live_audio_channel_mask=0x00000001"
         "&Iframe_only=1&Stream_index=2/"},
        {"search forward",
         [](NuvH264DvrStreamService& s) {
             return s.PlaySearchStream(MediaKey{2, 3}, 0x3, 0, kRangeStart, kRangeEnd, 1, 2, 0, 77, DvrStreamModeFirst);
         },
         "rtsp://127.0.0.1/playback?Pb_video_channel_mask=0x00000003&Pb_audio_channel_mask=0x00000000" + range +
             "&Pb_direction=Forward&Pb_speed=2&Stream_index=1&Pb_is_start_end=0&Iframe_only=0/"},
        {"search backward, speed above the top",
         [](NuvH264DvrStreamService& s) {
             return s.PlaySearchStream(MediaKey{2, 3}, 0x1, 0, kRangeEnd, kRangeStart, 2, 100, 1, 77,
                                       DvrStreamModeSecond);
         },
         "rtsp://127.0.0.1/playback?Pb_video_channel_mask=0x00000001&Pb_audio_channel_mask=0x00000000" + range +
             "&Pb_direction=Backward&Pb_speed=64&Stream_index=2&Pb_is_start_end=0&Iframe_only=1/"},
        {"backup, speed 0",
         [](NuvH264DvrStreamService& s) {
             return s.PlayBackupStream(MediaKey{3, 0}, 0x8, 0, kRangeStart, kRangeEnd, 0, 5);
         },
         "rtsp://127.0.0.1/playback?Pb_video_channel_mask=0x00000008&Pb_audio_channel_mask=0x00000000" + range +
             "&Pb_direction=Forward&Pb_speed=1&Stream_index=1&Pb_is_start_end=0&Iframe_only=0/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ClearRtspRequests();
        // A new service per case, so each PLAY is the fifth request of a fresh digest-free
        // exchange, CSeq 14.
        auto played = NewService();
        ASSERT_EQ(0u, c.play(*played));
        ASSERT_TRUE(sim.WaitForRtspRequests(5, kFrameWait));
        const auto plays = Methods("PLAY");
        ASSERT_EQ(1u, plays.size());
        EXPECT_EQ("PLAY " + c.uri + " RTSP/1.0\r\nCSeq: 14\r\nSession: 5A1E0C01\r\nRange: npt=0.000-\r\n" + kUserAgent,
                  plays[0].raw);
    }
}

TEST_F(StreamServiceTest, RecorderRefusalsFailThePlay) {
    struct Case {
        SimRtspFaultMode mode;
        bool searching;
        std::size_t notices;
    };
    // Notices accumulate in the collector across cases: NotPlay adds none, and each MaximumClient
    // adds one "client full" notice.
    for (const Case& c : {Case{SimRtspFaultMode::NotPlay, false, 0}, Case{SimRtspFaultMode::MaximumClient, false, 1},
                          Case{SimRtspFaultMode::MaximumClient, true, 2}}) {
        sim.SetRtspFault(Fault(c.mode));
        auto played = NewService();
        Result result = c.searching ? played->PlaySearchStream(MediaKey{2, 4}, 1, 0, kRangeStart, kRangeEnd, 1, 1, 0,
                                                               99, DvrStreamModeNone)
                                    : played->PlayLiveStream(MediaKey{1, 6}, 1, 0, 0, DvrStreamModeSecond);
        EXPECT_EQ(kNotPlaying, result);
        EXPECT_FALSE(played->IsRunningStreamThread());
        ASSERT_EQ(c.notices, collector.Notices().size());
    }
    const auto notices = collector.Notices();
    EXPECT_EQ("client full", notices[0].what);
    // The notice carries the stream type (51 for this live play, 52 for the search), the key's
    // second field as index, and the request id given to the play.
    EXPECT_EQ(51, notices[0].streamType);
    EXPECT_EQ(6, notices[0].index);
    EXPECT_EQ(0u, notices[0].requestId);
    EXPECT_EQ(52, notices[1].streamType);
    EXPECT_EQ(4, notices[1].index);
    EXPECT_EQ(99u, notices[1].requestId);
    // No refused play handed up a frame.
    EXPECT_EQ(0u, collector.Count());
}

TEST_F(StreamServiceTest, AnswerWithAnotherCSeqFailsThePlay) {
    SimRtspFault fault = Fault(SimRtspFaultMode::WrongCSeq);
    fault.method = "OPTIONS";
    sim.SetRtspFault(fault);
    EXPECT_EQ(kNotPlaying, PlayLive());
    // The exchange ends at the first request whose answer does not match.
    EXPECT_EQ(1u, sim.RtspRequests().size());
}

TEST_F(StreamServiceTest, SdpInPiecesOrLongerThanItsBufferStillGivesTheTrack) {
    SimRtspFault split = Fault(SimRtspFaultMode::SplitSdp);
    split.pieces = 5;
    SimRtspFault oversized = Fault(SimRtspFaultMode::OversizedSdp);
    oversized.sdpBytes = 5000;
    // SDP split into five reads, or grown to 5000 bytes, must still yield trackID=0 for SETUP.
    for (const SimRtspFault& fault : {split, oversized}) {
        sim.SetRtspFault(fault);
        sim.ClearRtspRequests();
        auto played = NewService();
        ASSERT_EQ(0u, played->PlayLiveStream(kLiveKey, 1, 0, 0, DvrStreamModeSecond));
        ASSERT_TRUE(sim.WaitForRtspRequests(6, kFrameWait));
        const auto setups = Methods("SETUP");
        ASSERT_EQ(1u, setups.size());
        EXPECT_EQ("rtsp://127.0.0.1/live/trackID=0", setups[0].uri);
        // The body was read to its end: the next answer parsed from its first line on.
        EXPECT_EQ(1u, Methods("PLAY").size());
        EXPECT_TRUE(collector.WaitForFrames(collector.Count() + 1));
    }
}

TEST_F(StreamServiceTest, InvalidPlaysReachNoRecorder) {
    // No video on a live play, and a negative start time, are refused with 104 before any connect.
    EXPECT_EQ(104u, service->PlayStream(info, 0, 1, 0, 0, 1, 1, 1)) << "live without video";
    EXPECT_EQ(104u, service->PlayStream(info, 1, 0, -5, 10, 1, 1, 2)) << "negative time";
    // A user name holding a quote, CR or LF is refused; the name is written inside the quoted
    // Authorization header line.
    for (const char* user : {"ad\"min", "admin\r", "ad\nmin"}) {
        RtspInfo bad = info;
        bad.user = user;
        service->SetRtspInfo(bad);
        EXPECT_EQ(104u, service->PlayStream(bad, 1, 0, 0, 0, 1, 1, 1)) << user;
    }
    RtspInfo bad = info;
    bad.host = "127.0.0.1\r\nX-Injected: 1";
    service->SetRtspInfo(bad);
    // The host stored by SetRtspInfo is checked, so a CR LF in it fails the play although the info
    // passed in is valid.
    EXPECT_EQ(104u, service->PlayStream(info, 1, 0, 0, 0, 1, 1, 1));
    // None of the refused plays reached the sim.
    EXPECT_TRUE(sim.RtspRequests().empty());

    service->SetRtspInfo(info);
    RtspInfo closed = info;
    // Port 1 has no listener and "port" is not a number; both answer kNotConnected, apart from the
    // 104 of bad input.
    closed.rtspPort = "1";
    EXPECT_EQ(kNotConnected, service->PlayStream(closed, 1, 0, 0, 0, 1, 1, 1));
    closed.rtspPort = "port";
    EXPECT_EQ(kNotConnected, service->PlayStream(closed, 1, 0, 0, 0, 1, 1, 1));
    EXPECT_TRUE(service->IsAvailableRtspServer(info));
    EXPECT_FALSE(service->IsAvailableRtspServer(closed));
}

// Only a host that answers "nothing listens here" counts as a recorder that is gone; one that does not answer at
// all (a network gap) may come back, and a stop ends the wait for it at once.
TEST_F(StreamServiceTest, ProbeTellsARecorderThatRefusesFromOneBehindAGap) {
    using Reach = NuvH264DvrStreamService::Reach;
    // The probe sorts a host three ways: Taken while the sim listens, Unanswered when a gap
    // swallows the connect, Refused once the sim stops.
    EXPECT_EQ(Reach::Taken, NuvH264DvrStreamService::ProbeRtspServer(info));

    ASSERT_TRUE(sim.SetGap(true));
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_EQ(Reach::Unanswered, NuvH264DvrStreamService::ProbeRtspServer(info));
    // Given up at the connect limit, not refused at once.
    EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::seconds(3));
    EXPECT_FALSE(NuvH264DvrStreamService::IsAvailableRtspServer(info));

    // A flag raised after 200 ms ends a probe into the gap within a second instead of the 3 s
    // connect limit.
    std::atomic<bool> cancel{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    const auto cancelled = std::chrono::steady_clock::now();
    EXPECT_EQ(Reach::Unanswered, NuvH264DvrStreamService::ProbeRtspServer(info, &cancel));
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(1));
    stopper.join();

    ASSERT_TRUE(sim.SetGap(false));
    EXPECT_EQ(Reach::Taken, NuvH264DvrStreamService::ProbeRtspServer(info));
    sim.Stop();
    EXPECT_EQ(Reach::Refused, NuvH264DvrStreamService::ProbeRtspServer(info));
}

// The adapter's stop flag ends a play's and a probe's wait for a name server that does not answer, as it ends their
// connects: a play may begin after the adapter's stop looked at its streams, and nothing else would end it.
TEST_F(StreamServiceTest, TheAdaptersStopEndsTheNameLookupOfAPlayOrAProbe) {
    DeviceTest::LookupGate gate;
    RtspInfo byName = info;
    byName.host = DeviceTest::LookupGate::kName;
    std::atomic<bool> adapterStop{false};
    // The service is given the adapter's flag before playing, so both the play and the probe watch
    // the same flag.
    service->SetCancelFlag(&adapterStop);
    service->SetRtspInfo(byName);
    auto play = std::async(std::launch::async, [&] { return PlayLive(); });
    auto probe =
        std::async(std::launch::async, [&] { return NuvH264DvrStreamService::ProbeRtspServer(byName, &adapterStop); });
    ASSERT_TRUE(gate.WaitEntered(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // 200 ms after a lookup entered the gate, both calls still wait.
    EXPECT_EQ(std::future_status::timeout, play.wait_for(std::chrono::seconds(0)));
    EXPECT_EQ(std::future_status::timeout, probe.wait_for(std::chrono::seconds(0)));

    const auto stopped = Clock::now();
    // Raising the flag ends both waits within a second: the play with kNotConnected, the probe as
    // Unanswered, and no request was sent.
    adapterStop = true;
    EXPECT_EQ(kNotConnected, play.get());
    EXPECT_EQ(NuvH264DvrStreamService::Reach::Unanswered, probe.get());
    EXPECT_LT(Clock::now() - stopped, std::chrono::seconds(1));
    EXPECT_EQ(1, gate.Entered());
    EXPECT_TRUE(sim.RtspRequests().empty());
}

TEST_F(StreamServiceTest, FramesInOnePacketOrManyAreHandedUpWhole) {
    // A 1400-byte packet limit splits each picture over many packets; 60000 lets one packet carry
    // it.
    for (std::size_t maxPayload : {std::size_t{1400}, std::size_t{60000}}) {
        SCOPED_TRACE(maxPayload);
        sim.Update([maxPayload](SimRecorderState& state) { state.rtsp.maxPayload = maxPayload; });
        const std::size_t before = collector.Count();
        sim.ClearRtspRequests();
        auto played = NewService();
        ASSERT_EQ(0u, played->PlayLiveStream(MediaKey{1, 3}, 0x3, 0, 0, DvrStreamModeSecond));
        ASSERT_TRUE(collector.WaitForFrames(before + 24));
        played.reset();
        // The last logged request is this play's PLAY, so its connection is the one whose frames
        // are compared.
        const int connection = sim.RtspRequests().back().connection;
        auto received = collector.Frames();
        received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(before));
        ExpectHandedUpAsSent(received, Sent(connection));
        for (const ReceivedFrame& frame : received) {
            // The header values every live frame of this sim carries; StreamIndex 3 matches the
            // key's second field.
            const Stream& h = frame.header;
            EXPECT_EQ(51, frame.streamType);
            EXPECT_EQ(0u, frame.result);
            EXPECT_EQ(84, h.HeaderLength);
            EXPECT_EQ(StreamMediaKindVideo, h.MediaKind);
            EXPECT_EQ(StreamDirectionForward, h.Direction);
            EXPECT_EQ(StreamStateFrame, h.State);
            EXPECT_EQ(StreamCodecFormGuid, h.CodecForm);
            EXPECT_EQ(1, h.VideoStandard);
            EXPECT_EQ(352u, h.Width);
            EXPECT_EQ(240u, h.Height);
            EXPECT_EQ(0, h.PictureStructure);
            EXPECT_EQ(0, h.PictureFlags);
            EXPECT_EQ(CodecIdH264, h.VideoCodecId);
            EXPECT_EQ(3, h.StreamIndex);
            EXPECT_EQ(0, h.SourceFormatId);
            EXPECT_EQ(0u, h.TrailerLength);
            EXPECT_EQ(30, h.FrameRate);
        }
    }
}

TEST_F(StreamServiceTest, PlaybackEndsWithOneEndFrame) {
    // Each direction gets a new service. 61 frames are expected: sixty pictures over the two
    // seconds, then one end frame.
    Unpaced();
    struct Case {
        unsigned char direction;
        long long endTime;
    };
    for (const Case& c : {Case{1, kRangeEnd}, Case{2, kRangeStart}}) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        service = NewService();
        sim.ClearRtspRequests();
        const std::size_t before = collector.Count();
        ASSERT_EQ(0u, PlaySearch(c.direction, 1, 4242));
        ASSERT_TRUE(
            collector.WaitForFrame([](const ReceivedFrame& f) { return f.header.State == StreamStateEnd; }, before));
        auto frames = collector.Frames();
        frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(before));
        ASSERT_EQ(61u, frames.size()) << "two seconds of pictures and the end";
        // The end frame is left out of the byte comparison, as it carries no picture.
        ExpectHandedUpAsSent(std::vector<ReceivedFrame>(frames.begin(), frames.end() - 1),
                             Sent(sim.RtspRequests().back().connection));
        // Every frame of the playback carries the same 26-byte trailer: a 2-byte 1, a 4-byte 6, a
        // 2-byte 4, a 4-byte 14 and the 8-byte request id 4242 at offset 12, then six zero bytes,
        // all in host byte order as memcpy copies them.
        std::string trailer(26, '\0');
        const unsigned short one = 1, four = 4;
        const unsigned int six = 6, fourteen = 14;
        const unsigned long long id = 4242;
        std::memcpy(&trailer[0], &one, 2);
        std::memcpy(&trailer[2], &six, 4);
        std::memcpy(&trailer[6], &four, 2);
        std::memcpy(&trailer[8], &fourteen, 4);
        std::memcpy(&trailer[12], &id, 8);
        for (const auto& frame : frames) {
            EXPECT_EQ(52, frame.streamType);
            EXPECT_EQ(c.direction, frame.header.Direction);
            EXPECT_EQ(26u, frame.header.TrailerLength);
            EXPECT_EQ(trailer, frame.trailer);
        }
        const Stream& end = frames.back().header;
        EXPECT_EQ(StreamMediaKindVideo, end.MediaKind);
        EXPECT_EQ(StreamCodecFormNumbers, end.CodecForm);
        EXPECT_EQ(c.endTime, end.Time) << "the request's end time as it was asked";
        // The end frame names the video input of channel 0 and carries no payload.
        EXPECT_EQ(store.GetVideoInIdByChannel(0), end.SourceId);
        EXPECT_EQ(0u, end.PayloadLength);
        // The stream ends there: no play again.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(1u, Methods("PLAY").size());
        EXPECT_EQ(61u, collector.Count() - before);
    }
}

// At speed 8 only key pictures are handed up: six in the two seconds, then the end frame.
TEST_F(StreamServiceTest, HighSpeedHandsUpKeyFramesOnly) {
    Unpaced();
    ASSERT_EQ(0u, PlaySearch(1, 8));
    ASSERT_TRUE(collector.WaitForFrame([](const ReceivedFrame& f) { return f.header.State == StreamStateEnd; }));
    const auto frames = collector.Frames();
    ASSERT_EQ(7u, frames.size()) << "six key pictures in two seconds, and the end";
    for (std::size_t i = 0; i + 1 < frames.size(); ++i)
        EXPECT_EQ(StreamFrameTypeKey, frames[i].header.FrameType);
    // The speed reaches the recorder unchanged in the query.
    EXPECT_NE(std::string::npos, Methods("PLAY")[0].uri.find("&Pb_speed=8&"));
}

TEST_F(StreamServiceTest, LiveStreamPlaysAgainAfterABreak) {
    // The fault closes the first connection partway through its sixth frame, so five frames came
    // whole.
    sim.SetRtspFault(Fault(SimRtspFaultMode::CloseMidFrame, 5));
    ASSERT_EQ(0u, PlayLive());
    ASSERT_TRUE(collector.WaitForFrames(15));
    const auto requests = sim.RtspRequests();
    const auto options = Methods("OPTIONS");
    ASSERT_EQ(2u, options.size()) << Requests(requests);
    // A fresh exchange: a new connection, CSeq from 10 again.
    EXPECT_EQ(2, options[1].connection);
    EXPECT_EQ(10, options[1].cseq);
    // With digest on, the new exchange again runs CSeq 10 to 15, so its PLAY is 15, and it asks
    // for the same mask.
    EXPECT_EQ(15, Methods("PLAY")[1].cseq);
    EXPECT_NE(std::string::npos, Methods("PLAY")[1].uri.find("Live_video_channel_mask=0x00000001"));
    // Five frames came before the break; the one cut in half was not handed up.
    auto received = collector.Frames();
    auto sent = Sent(1);
    ASSERT_EQ(5u, sent.size());
    // Received frames must match connection 1's five whole frames followed by every whole frame of
    // connection 2.
    for (const auto& frame : Sent(2))
        sent.push_back(frame);
    ExpectHandedUpAsSent(received, sent);
}

TEST_F(StreamServiceTest, InjectedFramingFaultsCostOnlyTheirFrame) {
    // Three framing faults at the fifth frame: a size field claiming more than was sent, one
    // claiming 100 bytes less, and short packets.
    SimRtspFault longer = Fault(SimRtspFaultMode::LyingSize, 5);
    SimRtspFault shorter = Fault(SimRtspFaultMode::LyingSize, 5);
    shorter.sizeLie = -100;
    const SimRtspFault shortPackets = Fault(SimRtspFaultMode::ShortPackets, 5);
    struct Case {
        const char* name;
        SimRtspFault fault;
        std::size_t dropped;
    };
    // dropped is SIZE_MAX in each case, so no sent frame is skipped in the comparison: each frame,
    // the faulty one too, is expected as min(size, carried) bytes.
    for (const Case& c : {Case{"size claims more", longer, SIZE_MAX}, Case{"size claims less", shorter, SIZE_MAX},
                          Case{"short packets", shortPackets, SIZE_MAX}}) {
        SCOPED_TRACE(c.name);
        sim.SetRtspFault(c.fault);
        sim.ClearRtspRequests();
        const std::size_t before = collector.Count();
        auto played = NewService();
        ASSERT_EQ(0u, played->PlayLiveStream(kLiveKey, 1, 0, 0, DvrStreamModeSecond));
        ASSERT_TRUE(collector.WaitForFrames(before + 12));
        played.reset();
        auto received = collector.Frames();
        received.erase(received.begin(), received.begin() + static_cast<std::ptrdiff_t>(before));
        ExpectHandedUpAsSent(received, Sent(sim.RtspRequests().back().connection), c.dropped);
        // A single PLAY per case shows the stream read past the faulty frame without a new
        // exchange.
        EXPECT_EQ(1u, Methods("PLAY").size()) << "the stream went on without a break";
    }
}

TEST_F(StreamServiceTest, LiveVideoGoesOnWhenEverySizeFieldClaimsMoreThanItsPacketsCarry) {
    SimRtspFault lying = Fault(SimRtspFaultMode::LyingSize, 3);
    // frames = -1 keeps the lying size on frame after frame; thirty frames must still come on
    // connection 1, with no second PLAY.
    lying.frames = -1;
    sim.SetRtspFault(lying);
    ASSERT_EQ(0u, PlayLive());
    ASSERT_TRUE(collector.WaitForFrames(30)) << "live video froze at the first lying frame";
    service->StopStream();
    ExpectHandedUpAsSent(collector.Frames(), Sent(1));
    EXPECT_EQ(1u, Methods("PLAY").size());
}

TEST_F(StreamServiceTest, PlaybackBrokenOffResumesAfterTheLastFrameAndEnds) {
    Unpaced();
    struct Case {
        const char* name;
        SimRtspFault fault;
        unsigned char direction;
        std::size_t maxPlays;
    };
    // count = -1 closes every play at its end; the other fault cuts a frame at frame 25.
    SimRtspFault closeAtEnd = Fault(SimRtspFaultMode::CloseAtEnd);
    closeAtEnd.count = -1;
    SimRtspFault closeMidFrame = Fault(SimRtspFaultMode::CloseMidFrame, 25);
    for (const Case& c :
         {Case{"closed at the end, forward", closeAtEnd, 1, 2}, Case{"closed at the end, backward", closeAtEnd, 2, 2},
          Case{"closed mid-frame, forward", closeMidFrame, 1, 2},
          Case{"closed mid-frame, backward", closeMidFrame, 2, 2}}) {
        SCOPED_TRACE(c.name);
        sim.SetRtspFault(c.fault);
        service = NewService();
        sim.ClearRtspRequests();
        const std::size_t before = collector.Count();
        ASSERT_EQ(0u, PlaySearch(c.direction));
        ASSERT_TRUE(
            collector.WaitForFrame([](const ReceivedFrame& f) { return f.header.State == StreamStateEnd; }, before))
            << "the playback never ended";
        EXPECT_TRUE(collector.WaitForQuiet());
        auto frames = collector.Frames();
        frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(before));
        // Each picture once and one end frame: 61, with at most two PLAYs, so the second play
        // picked up after the last frame handed up.
        ASSERT_EQ(61u, frames.size()) << "two seconds of pictures, each once, and the end";
        // The loop stops before the end frame, whose time is the request's end time rather than a
        // picture time.
        for (std::size_t i = 1; i + 1 < frames.size(); ++i) {
            if (c.direction == 1)
                EXPECT_LT(frames[i - 1].header.Time, frames[i].header.Time) << i;
            else
                EXPECT_GT(frames[i - 1].header.Time, frames[i].header.Time) << i;
        }
        // Each picture is the one the recorder sent for its time on this play's connections.
        const SimRecorderState state = sim.State();
        std::set<int> connections;
        for (const auto& request : sim.RtspRequests())
            connections.insert(request.connection);
        for (const auto& sent : sim.SentFrames()) {
            // Cut frames, type 8 frames and frames of other connections are left out; each
            // remaining sent frame is matched to the handed-up frame with the same time.
            if (!sent.complete || sent.type == 8 || connections.count(sent.connection) == 0)
                continue;
            const long long time = sent.seconds * 1000LL + sent.ticks * 5 + kEngineEpochOffsetMs;
            for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
                if (frames[i].header.Time == time) {
                    EXPECT_TRUE(ClipBytes(state, sent.picture) == frames[i].payload) << i;
                }
            }
        }
        EXPECT_EQ(StreamStateEnd, frames.back().header.State);
        EXPECT_EQ(c.direction == 1 ? kRangeEnd : kRangeStart, frames.back().header.Time);
        EXPECT_LE(Methods("PLAY").size(), c.maxPlays);
    }
}

TEST_F(StreamServiceTest, LiveStreamRefusedAfterABreakPlaysWhenTheRecorderTakesItAgain) {
    sim.Update([](SimRecorderState& state) { state.rtsp.digest = false; });
    // The first exchange plays until the fault cuts it at frame 3. The two exchanges after the
    // break are refused before PLAY, and the fourth plays. That gives four DESCRIBEs and two
    // PLAYs: a refused live replay keeps trying.
    sim.SetRtspFault(Fault(SimRtspFaultMode::CloseMidFrame, 3));
    SimRtspFault refused = Fault(SimRtspFaultMode::MaximumClient);
    refused.skip = 1; // the first exchange goes through; the next two after the break are refused
    refused.count = 2;
    sim.AddRtspFault(refused);
    ASSERT_EQ(0u, PlayLive());
    ASSERT_TRUE(collector.WaitForFrames(10)) << "live video did not come back";
    EXPECT_EQ(4u, Methods("DESCRIBE").size());
    EXPECT_EQ(2u, Methods("PLAY").size());
    service->StopStream();
    EXPECT_FALSE(service->IsRunningStreamThread());
}

// For playback, a refused replay ends the stream: ten pictures, then an end frame carrying
// kNotPlaying at kRangeEnd, and no second PLAY.
TEST_F(StreamServiceTest, PlaybackRefusedAfterABreakEndsWithTheReason) {
    Unpaced();
    sim.Update([](SimRecorderState& state) { state.rtsp.digest = false; });
    sim.SetRtspFault(Fault(SimRtspFaultMode::CloseMidFrame, 10));
    SimRtspFault refused = Fault(SimRtspFaultMode::NotPlay);
    refused.skip = 1;
    refused.count = -1;
    sim.AddRtspFault(refused);
    ASSERT_EQ(0u, PlaySearch(1));
    ASSERT_TRUE(collector.WaitForFrame([](const ReceivedFrame& f) { return f.header.State == StreamStateEnd; }));
    const auto frames = collector.Frames();
    ASSERT_EQ(11u, frames.size()) << "ten pictures and the end";
    EXPECT_EQ(kNotPlaying, frames.back().result);
    EXPECT_EQ(kRangeEnd, frames.back().header.Time);
    EXPECT_EQ(1u, Methods("PLAY").size());
}

TEST_F(StreamServiceTest, SilentStreamPlaysAgainAfterTheReceiveLimit) {
    // After three frames the sim stops sending on the open connection.
    sim.SetRtspFault(Fault(SimRtspFaultMode::StreamSilence, 3));
    ASSERT_EQ(0u, PlayLive());
    ASSERT_TRUE(collector.WaitForFrames(3));
    const auto silent = Clock::now();
    ASSERT_TRUE(collector.WaitForFrames(6, kSilenceWait));
    // The next frames come only after the 10 s receive limit, through one new exchange (two
    // OPTIONS in all).
    EXPECT_GE(Clock::now() - silent, std::chrono::seconds(10));
    EXPECT_EQ(2u, Methods("OPTIONS").size());
}

TEST_F(StreamServiceTest, SilenceInTheExchangeFailsThePlayAfterTheLimit) {
    // An exchange whose GET_PARAMETER is never answered fails after the same limit, and before
    // kSilenceWait.
    SimRtspFault fault = Fault(SimRtspFaultMode::Silence);
    fault.method = "GET_PARAMETER";
    sim.SetRtspFault(fault);
    const auto started = Clock::now();
    EXPECT_EQ(kNotPlaying, PlayLive());
    EXPECT_GE(Clock::now() - started, std::chrono::seconds(10));
    EXPECT_LT(Clock::now() - started, kSilenceWait);
}

TEST_F(StreamServiceTest, StopEndsASilentStreamAtOnce) {
    sim.SetRtspFault(Fault(SimRtspFaultMode::StreamSilence, 3));
    ASSERT_EQ(0u, PlayLive());
    ASSERT_TRUE(collector.WaitForFrames(3));
    // The 300 ms lets the thread settle into its silent receive before the stop must wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto started = Clock::now();
    service->StopStream();
    EXPECT_LT(Clock::now() - started, kWokenStopBound);
    EXPECT_FALSE(service->IsRunningStreamThread());
}

TEST_F(StreamServiceTest, StopDuringAPlayAgainThatHangsEndsAtOnce) {
    sim.Update([](SimRecorderState& state) { state.rtsp.digest = false; });
    sim.SetRtspFault(Fault(SimRtspFaultMode::CloseMidFrame, 3));
    SimRtspFault hang = Fault(SimRtspFaultMode::Silence);
    hang.skip = 1; // the first exchange goes through; the one after the break hangs
    sim.AddRtspFault(hang);
    ASSERT_EQ(0u, PlayLive());
    ASSERT_TRUE(collector.WaitForFrames(3));
    // Seven requests: the first exchange's five and two of the hanging one, so the stop lands
    // inside the second exchange.
    ASSERT_TRUE(sim.WaitForRtspRequests(7, kFrameWait)) << Requests(sim.RtspRequests());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto started = Clock::now();
    service->StopStream();
    EXPECT_LT(Clock::now() - started, kWokenStopBound);
    EXPECT_FALSE(service->IsRunningStreamThread());
}

// How long the client waited before each play after the first: from the last frame the recorder sent on the
// connection before, to the PLAY that followed.
std::vector<std::chrono::milliseconds> PausesBeforePlays(const std::vector<VeskSim::SimRtspRequest>& plays,
                                                         const std::vector<SimSentFrame>& sent) {
    std::vector<std::chrono::milliseconds> pauses;
    // pauses[k] is the wait before plays[k + 1].
    for (std::size_t i = 1; i < plays.size(); ++i) {
        // The clock's epoch stays when no frame was logged on the previous connection, which gives
        // a very large pause.
        Clock::time_point lastFrame{};
        for (const SimSentFrame& frame : sent)
            if (frame.connection == plays[i - 1].connection)
                lastFrame = std::max(lastFrame, frame.logged);
        pauses.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(plays[i].logged - lastFrame));
    }
    return pauses;
}

TEST_F(StreamServiceTest, PlaysAfterBreaksInQuickSuccessionBackOff) {
    // A recorder that ends every stream a few frames after it began: live, and a playback long enough that every
    // play after a break brings new pictures.
    struct Case {
        const char* name;
        bool live;
        int framesPerPlay;
    };
    // Live breaks after three frames a play, playback after 45 frames within a 600-second range.
    for (const Case& c : {Case{"live", true, 3}, Case{"playback", false, 45}}) {
        SCOPED_TRACE(c.name);
        sim.ClearRtspRequests();
        SimRtspFault closing = Fault(SimRtspFaultMode::CloseAfter, c.framesPerPlay);
        closing.count = -1;
        sim.SetRtspFault(closing);
        auto played = NewService();
        ASSERT_EQ(0u, c.live ? played->PlayLiveStream(kLiveKey, 1, 0, 0, DvrStreamModeSecond)
                             : played->PlaySearchStream(MediaKey{2, 1}, 1, 0, kRangeStart, kRangeStart + 600, 1, 1, 0,
                                                        0, DvrStreamModeNone));
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        // Waits up to 60 s for four PLAYs, enough for three pauses.
        while (Methods("PLAY").size() < 4 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        played.reset();
        const auto pauses = PausesBeforePlays(Methods("PLAY"), sim.SentFrames());
        ASSERT_GE(pauses.size(), 3u) << Requests(sim.RtspRequests());
        // The first play after a break goes at once; the next ones wait 1 s, then 2 s (load only adds to a wait).
        EXPECT_GE(pauses[1], std::chrono::milliseconds(900));
        // The thresholds leave 10% below the 1 s and 2 s waits.
        EXPECT_GE(pauses[2], std::chrono::milliseconds(1800));
        ASSERT_TRUE(sim.WaitForRtspConnectionsClosed(kFrameWait));
    }
}

TEST_F(StreamServiceTest, BackOffStartsAgainOnceTheStreamPlayedSteadily) {
    // Four plays end after three frames each; the fifth plays for eleven seconds before it ends too.
    SimRtspFault quick = Fault(SimRtspFaultMode::CloseAfter, 3);
    quick.count = 4;
    // Eleven seconds of frames at the sim's default frame rate.
    SimRtspFault steady = Fault(SimRtspFaultMode::CloseAfter, 11 * SimRecorderState().rtsp.fps);
    sim.SetRtspFault(quick);
    sim.AddRtspFault(steady);
    ASSERT_EQ(0u, PlayLive());
    const auto deadline = Clock::now() + std::chrono::seconds(90);
    while (Methods("PLAY").size() < 6 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    service->StopStream();
    const auto pauses = PausesBeforePlays(Methods("PLAY"), sim.SentFrames());
    ASSERT_GE(pauses.size(), 5u) << Requests(sim.RtspRequests());
    // pauses[k] is the wait before play k + 1: at once, then 1 s, 2 s and 4 s, each checked with
    // 10% slack.
    EXPECT_GE(pauses[1], std::chrono::milliseconds(900));
    EXPECT_GE(pauses[2], std::chrono::milliseconds(1800));
    EXPECT_GE(pauses[3], std::chrono::milliseconds(3600));
    // After the steady play the next play goes at once again, where the back-off would wait 8 s.
    EXPECT_LT(pauses[4], std::chrono::milliseconds(4000));
}

// Holds the receive thread inside its first frame callback until the test lets it go, and tells whether the
// callback returned by itself.
class HoldingObserver : public NuvH264DvrStreamServiceObserver {
public:
    void OnStartedStream(Result) override {}

    // Frees each frame with delete[] on its bytes; only the first call holds, and later calls free
    // and return at once.
    void OnStream(Stream* frame, unsigned char, Result) override {
        if (entered++ > 0) {
            delete[] reinterpret_cast<unsigned char*>(frame);
            return;
        }
        // The hold ends on release or after kHoldCap.
        const auto cap = Clock::now() + kHoldCap;
        while (!released && Clock::now() < cap)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Not reached when the thread is cancelled meanwhile: the frame is lost with the unwinding.
        delete[] reinterpret_cast<unsigned char*>(frame);
        returned = true;
    }

    void OnClientFull(unsigned char, unsigned char, unsigned long long) override {}
    void OnOverwrite(unsigned char, unsigned char, unsigned long long) override {}

    // Bounds the hold when the test ends early.
    static constexpr std::chrono::seconds kHoldCap{60};

    // entered counts OnStream calls; returned is set only when the held call finished on its own.
    std::atomic<int> entered{0};
    std::atomic<bool> released{false};
    std::atomic<bool> returned{false};
};

class StopInCallbackTest : public StreamServiceTest {
protected:
    // Release comes first so a held callback returns and the reset can end the thread; the holder
    // is a member, so it outlives the service.
    void Release() override {
        // The observer outlives the service, whatever the test left held.
        holder.released = true;
        service.reset();
    }

    HoldingObserver holder;
};

TEST_F(StopInCallbackTest, StopWaitsForTheFrameCallbackAndNeverCancelsIt) {
    // Longer than the 15 s after which a stop once cancelled a thread that had not ended.
    constexpr std::chrono::seconds kHold{17};
    // The observer is swapped in before the play, so the first frame lands in the hold.
    service->SetObserver(&holder);
    ASSERT_EQ(0u, PlayLive());
    const auto entered = Clock::now() + kFrameWait;
    while (holder.entered == 0 && Clock::now() < entered)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(1, holder.entered.load());

    // The stop runs on its own thread so the test can see whether it ends while the callback
    // holds.
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        service->StopStream();
        stopped = true;
    });
    std::this_thread::sleep_for(kHold);
    const bool stoppedWhileHeld = stopped;
    holder.released = true;
    const auto deadline = Clock::now() + kFrameWait;
    while (!stopped && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool stoppedAfterRelease = stopped;
    stopper.join();

    EXPECT_FALSE(stoppedWhileHeld) << "the stop ended while the callback still ran";
    EXPECT_TRUE(stoppedAfterRelease) << "the stop did not end once the callback returned";
    EXPECT_TRUE(holder.returned) << "the callback did not return by itself";
    EXPECT_EQ(1, holder.entered.load()) << "a frame came after the stop";
    EXPECT_FALSE(service->IsRunningStreamThread());
    EXPECT_TRUE(sim.WaitForRtspConnectionsClosed(kFrameWait));
}

TEST_F(StreamServiceTest, PausedStreamIsNotReadUntilResumed) {
    ASSERT_EQ(0u, PlayLive());
    ASSERT_TRUE(collector.WaitForFrames(5));
    // PauseStream and ResumeStream answer 1 here, where the manager's versions answer 0.
    EXPECT_EQ(1, service->PauseStream());
    EXPECT_TRUE(service->IsPauseStream());
    const std::size_t atPause = collector.Count();
    // The packet being read when the flag was set may still complete a frame; after it nothing is read, while the
    // live stream would bring a frame every 33 ms.
    ASSERT_TRUE(collector.WaitForQuiet()) << "frames kept coming while paused";
    EXPECT_LE(collector.Count(), atPause + 1);
    EXPECT_EQ(1u, sim.OpenRtspConnections()) << "the stream's connection stays open while paused";
    const std::size_t paused = collector.Count();

    EXPECT_EQ(1, service->ResumeStream());
    EXPECT_FALSE(service->IsPauseStream());
    ASSERT_TRUE(collector.WaitForFrames(paused + 5));
    // Reading went on where it stopped: the same connection, every frame sent on it handed up in order.
    EXPECT_EQ(1u, Methods("OPTIONS").size());
    ExpectHandedUpAsSent(collector.Frames(), Sent(1));

    // A stop keeps the flag as it was.
    service->PauseStream();
    service->StopStream();
    EXPECT_TRUE(service->IsPauseStream());
    EXPECT_TRUE(sim.WaitForRtspConnectionsClosed(kFrameWait));
}

// ---- Frame conversion, on headers made here ----

class ConvertTest : public ::testing::Test {
protected:
    // Channels 0 to 16 each get a fresh video and audio input in the store, so a lookup by channel
    // finds one for each.
    void SetUp() override {
        for (int channel = 0; channel < 17; ++channel) {
            Guid video;
            video.Generate();
            NuvH264ResourceProperties::VideoInProperties record;
            record.channel = channel;
            store.SetVideoInProperties(video, record);
            Guid audio;
            audio.Generate();
            NuvH264ResourceProperties::AudioInProperties sound;
            sound.channel = channel;
            store.SetAudioInProperties(audio, sound);
        }
        // Model 321 by default; tests switch models to change the picture fields, the audio codec
        // and the GOP check.
        Model(321);
    }

    void Model(int model) {
        RtspInfo info;
        info.model = model;
        service.SetRtspInfo(info);
    }

    // A frame header with fixed fields: H.264, size 100, seconds 1000, ticks 7, frame rate 25.
    static DvrVFrameInfo Info(unsigned char type, unsigned char resolution = 0x01, unsigned char channel = 0) {
        DvrVFrameInfo info{};
        info.channel = channel;
        info.codec = DvrCodecH264;
        info.size = 100;
        info.type = type;
        info.ticks = 7;
        info.resolution = resolution;
        info.frameRate = 25;
        info.seconds = 1000;
        return info;
    }

    bool Convert(const DvrVFrameInfo& info, Stream& stream) {
        // The stream is reset before each conversion so no field from an earlier case carries
        // over.
        stream = Stream{};
        return service.ConvertNuvH264DvrToVeskStream(info, &stream);
    }

    NuvH264ResourceProperties store;
    NuvH264DvrStreamService service{store};
};

TEST_F(ConvertTest, ResolutionCodesSetThePictureFields) {
    struct Case {
        int model;
        unsigned char code;
        unsigned int width, height;
        unsigned char standard, structure, flags;
    };
    // Rows give model, code, then the expected width, height, standard, structure and flags. Code
    // 0x04 gives the same size on models 321 and 201 but other structure and flags, and 0x77 still
    // converts, with zeros.
    const Case cases[] = {
        {321, 0x04, 704, 480, 1, 1, 4},   {201, 0x04, 704, 480, 1, 2, 0},   {321, 0x14, 704, 576, 2, 1, 4},
        {321, 0x11, 352, 288, 2, 0, 0},   {321, 0x8D, 1920, 1080, 1, 0, 0}, {321, 0xC4, 960, 480, 1, 2, 0},
        {321, 0xE2, 3840, 2160, 1, 0, 0}, {321, 0x77, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        Model(c.model);
        Stream stream;
        ASSERT_TRUE(Convert(Info(DvrFrameVideoKey, c.code), stream));
        EXPECT_EQ(c.width, stream.Width);
        EXPECT_EQ(c.height, stream.Height);
        EXPECT_EQ(c.standard, stream.VideoStandard);
        EXPECT_EQ(c.structure, stream.PictureStructure);
        EXPECT_EQ(c.flags, stream.PictureFlags);
    }
}

TEST_F(ConvertTest, FrameKindsBecomeStreamFramesOrAreDropped) {
    Stream stream;
    ASSERT_TRUE(Convert(Info(DvrFrameVideo), stream));
    EXPECT_EQ(StreamFrameTypeOther, stream.FrameType);
    // 1000 s × 1000 + 7 ticks × 5 ms = 1000035 ms, plus the engine epoch offset.
    EXPECT_EQ(1000 * 1000 + 7 * 5 + kEngineEpochOffsetMs, stream.Time);
    EXPECT_EQ(100u, stream.PayloadLength);
    EXPECT_EQ(store.GetVideoInIdByChannel(0), stream.SourceId);
    // These frame types convert to nothing.
    for (unsigned char type : {3, 4, 5, 9, 14})
        EXPECT_FALSE(Convert(Info(type), stream)) << static_cast<int>(type);

    // Codec bytes: 6 H.264, 1 Imm5, anything else Imm5K.
    DvrVFrameInfo info = Info(DvrFrameVideoKey);
    info.codec = 1;
    ASSERT_TRUE(Convert(info, stream));
    EXPECT_EQ(CodecIdImm5, stream.VideoCodecId);
    info.codec = 9;
    ASSERT_TRUE(Convert(info, stream));
    EXPECT_EQ(CodecIdImm5K, stream.VideoCodecId);

    // Channel 16 passes but names no source.
    ASSERT_TRUE(Convert(Info(DvrFrameVideoKey, 0x01, 16), stream));
    // The store holds inputs for channel 16, yet the frame names none.
    EXPECT_TRUE(stream.SourceId.None());

    // Audio: the codec by the recorder's model; a stream that is not live names the video input.
    ASSERT_TRUE(Convert(Info(DvrFrameAudio, 0x01, 2), stream));
    EXPECT_EQ(StreamMediaKindAudio, stream.MediaKind);
    EXPECT_EQ(CodecIdG711, stream.GetAudioCodecId());
    EXPECT_EQ(store.GetVideoInIdByChannel(2), stream.SourceId);
    // Model 163 switches the audio codec to G.723.
    Model(163);
    ASSERT_TRUE(Convert(Info(DvrFrameAudio), stream));
    EXPECT_EQ(CodecIdG723, stream.GetAudioCodecId());

    // Kinds without a meaning here are handed up bare.
    ASSERT_TRUE(Convert(Info(2), stream));
    EXPECT_EQ(0, stream.MediaKind);
    EXPECT_TRUE(stream.SourceId.None());
    EXPECT_EQ(StreamStateFrame, stream.State);
}

TEST_F(ConvertTest, GopCheckDropsFramesAfterAGapUntilTheNextGroup) {
    // Each call converts one plain video frame with the given GOP number on a channel, channel 1
    // by default.
    auto gop = [this](unsigned char number, unsigned char channel = 1) {
        DvrVFrameInfo info = Info(DvrFrameVideo, 0x01, channel);
        info.gop = number;
        Stream stream;
        return Convert(info, stream);
    };
    // Models without the check pass everything.
    EXPECT_TRUE(gop(5));
    Model(191);
    service.ResetGopNum();
    EXPECT_FALSE(gop(1)) << "a stream starts with a group";
    EXPECT_TRUE(gop(0));
    EXPECT_TRUE(gop(1));
    // After 0 and 1, number 3 skips 2: 3 and 4 are dropped until a 0 starts the next group.
    EXPECT_FALSE(gop(3));
    EXPECT_FALSE(gop(4));
    EXPECT_TRUE(gop(0));
    EXPECT_TRUE(gop(1));
    EXPECT_TRUE(gop(0, 2)) << "each channel has its own count";
    EXPECT_FALSE(gop(0, 16)) << "no count for channel 16";
}

// Bytes traced: byte 0 is channel 3; bytes 4 to 6 (0x10 0x20 0x30), read low byte first, give size
// 0x302010; byte 8 is type 1, byte 9 ticks 9, byte 10 the resolution, byte 11 frame rate 25; bytes
// 12 to 15 give 0x12345678; byte 20 is gop 7.
TEST(DvrVFrameInfoTest, HeaderReadsLittleEndianFields) {
    const unsigned char bytes[24] = {3,    6,    0,    0,    0x10, 0x20, 0x30, 0x00, 1, 9, 0x8D, 25,
                                     0x78, 0x56, 0x34, 0x12, 0,    0,    0,    0,    7, 0, 0,    0};
    DvrVFrameInfo info = DvrVFrameInfo::FromBytes(bytes);
    EXPECT_EQ(3, info.channel);
    EXPECT_EQ(0x302010u, info.size);
    EXPECT_EQ(1, info.type);
    EXPECT_EQ(9, info.ticks);
    EXPECT_EQ(0x8D, info.resolution);
    EXPECT_EQ(25, info.frameRate);
    EXPECT_EQ(0x12345678u, info.seconds);
    EXPECT_EQ(7, info.gop);
}

} // namespace
