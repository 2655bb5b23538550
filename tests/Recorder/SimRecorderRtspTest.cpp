// The simulated recorder's RTSP side, spoken to by a raw client: the answers the device client parses by line
// position, Digest as the recorder checks it, and the interleaved stream of device frames.

#include "tests/Recorder/SimClipLibrary.h"
#include "tests/Recorder/SimRecorder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libavutil/md5.h>
}

using namespace VeskSim;

namespace {

// The fixed recorder clock used by every test; live frame times are expected to count from it.
constexpr std::int64_t kNow = 1394182800; // 2014-03-07 09:00:00 UTC

// Lower-case hex MD5, the form the Digest response compares. Each digest byte gives two
// characters, so the result is 32 characters.
std::string Md5Hex(const std::string& text) {
    unsigned char digest[16];
    av_md5_sum(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

// Lines count from 1, and each loop step moves past one CRLF. The last line needs no CRLF because
// substr then takes the rest. Example: for "A\r\nB\r\n\r\n", n = 2 gives "B".
std::string Line(const std::string& answer, int n) {
    std::size_t pos = 0;
    for (int i = 1; i < n; ++i)
        pos = answer.find("\r\n", pos) + 2;
    return answer.substr(pos, answer.find("\r\n", pos) - pos);
}

// A client that reads exactly what it asks for.
class RtspClient {
public:
    // A failed connect is kept in connected instead of being thrown, so a test can assert it. The
    // 10-second receive timeout makes every Read fail instead of hanging when the recorder goes
    // silent.
    explicit RtspClient(std::uint16_t port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval limit{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~RtspClient() { close(fd); }

    bool Connected() const { return connected; }
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE in the
    // test process. A partial send counts as failure.
    bool Send(const std::string& data) {
        return send(fd, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
    }
    // Loops because recv may return fewer bytes than asked for. It returns false on end of stream,
    // on an error or on the receive timeout; out still has length bytes then, only the first got
    // of them received.
    bool Read(std::string& out, std::size_t length) {
        out.resize(length);
        std::size_t got = 0;
        while (got < length) {
            ssize_t n = recv(fd, &out[got], length - got, 0);
            if (n <= 0)
                return false;
            got += static_cast<std::size_t>(n);
        }
        return true;
    }
    // One answer up to its empty line, and its body when it announces one on the fifth line.
    std::string Exchange(const std::string& request, std::string* body = nullptr) {
        EXPECT_TRUE(Send(request));
        std::string head;
        std::string byte;
        // Reads one byte at a time so that no byte of a following body or interleaved packet is
        // taken into the head. The loop ends at the empty line.
        while (head.size() < 4 || head.compare(head.size() - 4, 4, "\r\n\r\n") != 0) {
            // On a failed read the partial head is returned, so the caller's line checks fail
            // rather than this helper.
            if (!Read(byte, 1))
                return head;
            head += byte;
        }
        // The length is taken from the fifth line by position, as the device client parses it.
        // substr(16) skips the 16 characters of "Content-Length: ". The body is read only when the
        // caller passes somewhere to put it.
        if (body && head.find("Content-Length: ") != std::string::npos)
            Read(*body, std::stoul(Line(head, 5).substr(16)));
        return head;
    }
    // The next interleaved packet: channel, RTP header and payload.
    bool Packet(int& channel, std::string& rtp, std::string& payload) {
        // An interleaved packet is '$', a channel byte and a 16-bit big-endian length, followed by
        // that many bytes. Example: prefix bytes 24 00 05 78 give channel 0 and length 0x0578 =
        // 1400.
        std::string prefix;
        if (!Read(prefix, 4) || prefix[0] != '$')
            return false;
        channel = static_cast<unsigned char>(prefix[1]);
        std::size_t length = static_cast<unsigned char>(prefix[2]) << 8 | static_cast<unsigned char>(prefix[3]);
        std::string all;
        if (!Read(all, length))
            return false;
        // The first 12 bytes are taken as a fixed-size RTP header. A packet of 12 bytes or fewer
        // leaves payload empty.
        rtp = all.substr(0, std::min<std::size_t>(12, length));
        payload = length > 12 ? all.substr(12) : std::string();
        return true;
    }
    // The next frame on channel 0: its 24-byte header and its bytes, gathered up to the marker bit.
    bool Frame(std::string& header, std::string& bytes) {
        // Concatenates the payloads of channel 0 until a packet has the marker bit set, which is
        // the top bit of RTP byte 1. Packets on any other channel are skipped.
        std::string all;
        for (;;) {
            int channel = 0;
            std::string rtp;
            std::string payload;
            if (!Packet(channel, rtp, payload))
                return false;
            if (channel != 0)
                continue;
            all += payload;
            if (static_cast<unsigned char>(rtp[1]) & 0x80)
                break;
        }
        // The reassembled frame starts with the 24-byte device header. header is filled even on a
        // short frame, and the size check reports it.
        header = all.substr(0, 24);
        bytes = all.substr(24);
        return header.size() == 24;
    }

private:
    int fd = -1;
    bool connected = false;
};

// Reads four bytes little-endian starting at at. The loop runs from the highest byte down, so each
// shift moves the earlier bytes up. Example: 01 02 03 04 gives 0x04030201.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Each test gets a fresh simulator with a fixed clock. Zone 9 and daylight time 1 are what
// GET_PARAMETER is expected to echo.
class SimRecorderRtspTest : public ::testing::Test {
protected:
    void SetUp() override {
        SimRecorderState state;
        state.currentTime = kNow;
        state.timeZone = 9;
        state.dst = 1;
        // Unpaced, frames go out as fast as the socket takes them, so playback tests finish
        // quickly whatever speed they ask for.
        state.rtsp.paced = false;
        sim.SetState(state);
        ASSERT_TRUE(sim.Start());
    }

    // Builds the Digest header as MD5(MD5(user:realm:password):nonce:MD5(method:uri)), with no
    // qop. Realm and nonce are read from the simulator's current state, so the header follows any
    // change to them. The user is fixed at "admin", the state's default.
    std::string Authorization(const std::string& method, const std::string& uri, const std::string& password = "1234") {
        const auto state = sim.State();
        std::string response = Md5Hex(Md5Hex("admin:" + state.rtsp.realm + ":" + password) + ":" + state.rtsp.nonce +
                                      ":" + Md5Hex(method + ":" + uri));
        return "Authorization: Digest username=\"admin\", realm=\"" + state.rtsp.realm + "\", nonce=\"" +
               state.rtsp.nonce + "\", uri=\"" + uri + "\", response=\"" + response + "\"\r\n";
    }

    // Runs the exchange up to the SETUP on client; the PLAY is the caller's.
    void SetUpSession(RtspClient& client, const std::string& path) {
        // The OPTIONS line has two spaces before the version and "CSeq:" with no space, and still
        // has to be answered with 200.
        const std::string uri = "rtsp://127.0.0.1" + path;
        ASSERT_EQ("RTSP/1.0 200 OK", Line(client.Exchange("OPTIONS " + uri + "  RTSP/1.0\r\nCSeq:10\r\n\r\n"), 1));
        std::string sdp;
        // DESCRIBE carries credentials at once and skips the 401 round. Its SDP body is read, so
        // the next answer starts at a clean point on the socket.
        ASSERT_EQ("RTSP/1.0 200 OK", Line(client.Exchange("DESCRIBE " + uri + " RTSP/1.0\r\nCSeq: 11\r\n" +
                                                              Authorization("DESCRIBE", uri) + "\r\n",
                                                          &sdp),
                                          1));
        // The SETUP URI names the track, but its Digest is computed over the URI without it.
        ASSERT_EQ("RTSP/1.0 200 OK", Line(client.Exchange("SETUP " + uri +
                                                          "/trackID=0 RTSP/1.0\r\nCSeq: 12\r\n"
                                                          "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n" +
                                                          Authorization("SETUP", uri) + "\r\n"),
                                          1));
    }

    // Plays a recording with the PLAY query's times, direction and speed (its text from "Pb_start_time" to
    // "Pb_speed"); the seconds of every frame up to the end frame, whose header is left in end.
    std::vector<std::uint32_t> PlaySeconds(const std::string& query, std::string& end) {
        // The PLAY answer is not checked here. Frames are read until one whose byte 8 is 8, the
        // end frame. If the stream breaks first, end holds whatever partial header was read, which
        // is why callers assert its size is 24.
        RtspClient client(sim.RtspPort());
        std::vector<std::uint32_t> seconds;
        // EXPECT rather than ASSERT is used, because an ASSERT cannot return from a function that
        // returns a value.
        EXPECT_NO_FATAL_FAILURE(SetUpSession(client, "/playback"));
        client.Exchange("PLAY rtsp://127.0.0.1/playback?Pb_video_channel_mask=0x00000001"
                        "&Pb_audio_channel_mask=0x00000000&" +
                        query +
                        "&Stream_index=0&Pb_is_start_end=0&Iframe_only=0/ RTSP/1.0\r\nCSeq: 13\r\n"
                        "Session: 5A1E0C01\r\nRange: npt=0.000-\r\n\r\n");
        std::string bytes;
        // Bytes 12 to 15 of each frame header hold its UTC seconds.
        while (client.Frame(end, bytes) && end[8] != 8)
            seconds.push_back(Le32(end, 12));
        return seconds;
    }

    SimRecorder sim;
};

TEST_F(SimRecorderRtspTest, ExchangeAnswersByLineAndChecksDigest) {
    RtspClient client(sim.RtspPort());
    ASSERT_TRUE(client.Connected());
    const std::string uri = "rtsp://127.0.0.1/live";

    // The trailing space after the User-Agent value must not disturb the answer. CSeq "10", given
    // without a space, comes back as "CSeq: 10".
    std::string options = client.Exchange("OPTIONS " + uri + "  RTSP/1.0\r\nCSeq:10\r\nUser-Agent: x \r\n\r\n");
    EXPECT_EQ("RTSP/1.0 200 OK", Line(options, 1));
    EXPECT_EQ("CSeq: 10", Line(options, 2));

    // Without credentials, DESCRIBE is challenged, and the challenge sits on the third line.
    std::string challenge = client.Exchange("DESCRIBE " + uri + " RTSP/1.0\r\nCSeq: 11\r\n\r\n");
    EXPECT_EQ("RTSP/1.0 401 Unauthorized", Line(challenge, 1));
    EXPECT_EQ("WWW-Authenticate: Digest realm=\"Velmora Sim\", nonce=\"6b2f7e1c9d3a4f50\"", Line(challenge, 3));
    // A response computed from the wrong password is refused with the same 401.
    EXPECT_EQ("RTSP/1.0 401 Unauthorized", Line(client.Exchange("DESCRIBE " + uri + " RTSP/1.0\r\nCSeq: 12\r\n" +
                                                                Authorization("DESCRIBE", uri, "wrong") + "\r\n"),
                                                1));

    std::string sdp;
    std::string describe = client.Exchange(
        "DESCRIBE " + uri + " RTSP/1.0\r\nCSeq: 13\r\n" + Authorization("DESCRIBE", uri) + "\r\n", &sdp);
    EXPECT_EQ("RTSP/1.0 200 OK", Line(describe, 1));
    // The fifth line's length has to match the body that was actually read.
    EXPECT_EQ("Content-Length: " + std::to_string(sdp.size()), Line(describe, 5));
    EXPECT_EQ("a=control:trackID=0", Line(sdp, 10));

    // The parameters are asked for with empty values. The answer fills them from the state set in
    // SetUp.
    std::string parameters =
        client.Exchange("GET_PARAMETER " + uri + " RTSP/1.0\r\nCSeq: 14\r\ntime_zone: \r\ndst_onoff: \r\n\r\n");
    EXPECT_EQ("time_zone: 9", Line(parameters, 3));
    EXPECT_EQ("dst_onoff: 1", Line(parameters, 4));

    // SETUP's credentials name the URI without the track.
    std::string setup = client.Exchange("SETUP " + uri +
                                        "/trackID=0 RTSP/1.0\r\nCSeq: 15\r\n"
                                        "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n" +
                                        Authorization("SETUP", uri) + "\r\n");
    EXPECT_EQ("RTSP/1.0 200 OK", Line(setup, 1));
    EXPECT_EQ("Session: 5A1E0C01", Line(setup, 4));

    // The log holds every request in arrival order, including both refused DESCRIBEs, which makes
    // six.
    auto requests = sim.RtspRequests();
    ASSERT_EQ(6u, requests.size());
    EXPECT_EQ(10, requests[0].cseq);
    EXPECT_EQ("SETUP", requests[5].method);
}

// Mask 0x5 sets bits 0 and 2, so channels 0 and 2 each carry every picture in turn. The 24 frames
// are therefore 12 pictures. Byte 8 is 1 on every tenth picture, matching the state's gop of 10.
// Byte 20 is the picture's position in its gop. Byte 10 is the state's resolution code.
TEST_F(SimRecorderRtspTest, LivePlayStreamsTheClipInMarkedPackets) {
    RtspClient client(sim.RtspPort());
    ASSERT_NO_FATAL_FAILURE(SetUpSession(client, "/live"));
    std::string play = client.Exchange("PLAY rtsp://127.0.0.1/live?Live_video_channel_mask=0x00000005"
                                       "&Live_audio_channel_mask=0x00000000&Iframe_only=0&Stream_index=2/ RTSP/1.0\r\n"
                                       "CSeq: 13\r\nSession: 5A1E0C01\r\nRange: npt=0.000-\r\n\r\n");
    ASSERT_EQ("RTSP/1.0 200 OK", Line(play, 1));

    const auto clip = SimClipLibrary::Get(352, 240, 30, 10);
    for (int i = 0; i < 24; ++i) {
        std::string header;
        std::string bytes;
        ASSERT_TRUE(client.Frame(header, bytes)) << i;
        const int picture = i / 2;
        EXPECT_EQ(i % 2 == 0 ? 0 : 2, header[0]) << "channels 0 and 2 take turns";
        EXPECT_EQ(6, header[1]);
        EXPECT_EQ(bytes.size(), Le32(header, 4));
        EXPECT_EQ(picture % 10 == 0 ? 1 : 0, header[8]);
        EXPECT_EQ(0x01, header[10]);
        EXPECT_EQ(picture % 10, header[20]);
        const auto& expected = (*clip)[static_cast<std::size_t>(picture)].bytes;
        EXPECT_EQ(std::string(expected.begin(), expected.end()), bytes) << i;
        // Byte 9 holds the milliseconds in 5 ms units. Example: picture 1 is 1000 / 30 = 33 ms
        // past kNow. 33 / 5 * 5 = 30, so byte 9 is 6.
        const std::uint32_t ms = (header[9] & 0xFF) * 5;
        EXPECT_EQ((kNow * 1000 + picture * 1000 / 30) / 1000, Le32(header, 12));
        EXPECT_EQ((kNow * 1000 + picture * 1000 / 30) % 1000 / 5 * 5, ms);
    }
    // The count is at least 24, not exactly 24, because the unpaced recorder may already have sent
    // frames beyond those read.
    EXPECT_GE(sim.SentFrameCount(), 24u);
    // The query value is logged as the raw text the client sent.
    EXPECT_EQ("0x00000005", sim.RtspRequests().back().Param("Live_video_channel_mask"));
}

// Two seconds at 30 frames a second give 60 frames. Forward, the frames cover seconds 1000 and
// 1001, and the end frame carries the end time 1002. Backward, they run from 1001 down to 1000,
// and the end frame carries the start time 1000. The end frame's length field at bytes 4 to 7 is
// 0.
TEST_F(SimRecorderRtspTest, PlaybackRunsFromStartToEndThenSendsTheEndFrame) {
    struct Case {
        const char* direction;
        std::uint32_t firstSeconds;
        std::uint32_t lastSeconds;
        std::uint32_t endSeconds;
    };
    for (const Case& c : {Case{"Forward", 1000, 1001, 1002}, Case{"Backward", 1001, 1000, 1000}}) {
        SCOPED_TRACE(c.direction);
        std::string header;
        const std::vector<std::uint32_t> seconds = PlaySeconds(
            std::string("Pb_start_time=1000&Pb_end_time=1002&Pb_direction=") + c.direction + "&Pb_speed=4", header);
        ASSERT_EQ(24u, header.size());
        EXPECT_EQ(8, header[8]) << "the end frame comes last";
        EXPECT_EQ(0u, Le32(header, 4));
        EXPECT_EQ(c.endSeconds, Le32(header, 12));
        ASSERT_EQ(60u, seconds.size()) << "two seconds at 30 frames a second";
        EXPECT_EQ(c.firstSeconds, seconds.front());
        EXPECT_EQ(c.lastSeconds, seconds.back());
    }
}

// The recordings span 999 to 1002. Forward from 1001 with end 0 stops at 1002: 30 frames, all in
// second 1001. Backward with start 0 stops at 999: seconds 1000 and 999. Forward from 997 begins
// at 999 and stops at 1001: seconds 999 and 1000.
TEST_F(SimRecorderRtspTest, PlaybackWithoutFarBoundRunsToTheEndOfTheRecordings) {
    struct Case {
        const char* query;
        std::size_t frames;
        std::uint32_t firstSeconds;
        std::uint32_t lastSeconds;
        std::uint32_t endSeconds;
    };
    // Update changes only the two fields, under the store's lock, and keeps the rest of the state
    // set in SetUp.
    sim.Update([](SimRecorderState& state) {
        state.rtsp.recordedFrom = 999;
        state.rtsp.recordedUntil = 1002;
    });
    // From 1001 on: forward with end time 0 to the recordings' end, backward with start time 0 to their start;
    // forward from before their start, from their start.
    for (const Case& c : {Case{"Pb_start_time=1001&Pb_end_time=0&Pb_direction=Forward", 30, 1001, 1001, 1002},
                          Case{"Pb_start_time=0&Pb_end_time=1001&Pb_direction=Backward", 60, 1000, 999, 999},
                          Case{"Pb_start_time=997&Pb_end_time=1001&Pb_direction=Forward", 60, 999, 1000, 1001}}) {
        SCOPED_TRACE(c.query);
        std::string header;
        const std::vector<std::uint32_t> seconds = PlaySeconds(std::string(c.query) + "&Pb_speed=64", header);
        ASSERT_EQ(24u, header.size());
        EXPECT_EQ(8, header[8]) << "the end frame comes last";
        EXPECT_EQ(c.endSeconds, Le32(header, 12));
        ASSERT_EQ(c.frames, seconds.size());
        EXPECT_EQ(c.firstSeconds, seconds.front());
        EXPECT_EQ(c.lastSeconds, seconds.back());
    }
}

// Leaving the inner scope closes both sockets, and both connection threads must then end: one idle
// after OPTIONS, one blocked writing to a client that reads nothing. The 20-second allowance
// covers that.
TEST_F(SimRecorderRtspTest, ConnectionsCountAsOpenUntilTheirClientCloses) {
    {
        RtspClient idle(sim.RtspPort());
        EXPECT_EQ("RTSP/1.0 200 OK",
                  Line(idle.Exchange("OPTIONS rtsp://127.0.0.1/live  RTSP/1.0\r\nCSeq:10\r\n\r\n"), 1));
        // A client that reads nothing of its stream: the recorder is left blocked in a write.
        RtspClient streaming(sim.RtspPort());
        ASSERT_NO_FATAL_FAILURE(SetUpSession(streaming, "/live"));
        streaming.Exchange("PLAY rtsp://127.0.0.1/live?Live_video_channel_mask=0x00000001"
                           "&Live_audio_channel_mask=0x00000000&Iframe_only=0&Stream_index=2/ RTSP/1.0\r\n"
                           "CSeq: 13\r\nSession: 5A1E0C01\r\nRange: npt=0.000-\r\n\r\n");
        // Waiting for a sent frame makes sure the streaming connection is past PLAY before the
        // open connections are counted.
        ASSERT_TRUE(sim.WaitForSentFrames(1, std::chrono::seconds(10)));
        EXPECT_EQ(2u, sim.OpenRtspConnections());
        // A zero timeout checks the current count without waiting.
        EXPECT_FALSE(sim.WaitForRtspConnectionsClosed(std::chrono::milliseconds(0)));
    }
    EXPECT_TRUE(sim.WaitForRtspConnectionsClosed(std::chrono::seconds(20)));
    EXPECT_EQ(0u, sim.OpenRtspConnections());
}

// Each fault replaces any earlier one before the client connects. The first DESCRIBE gets the
// refusal status, and a second DESCRIBE on the same connection gets the normal challenge because
// the fault has been used up.
TEST_F(SimRecorderRtspTest, AnswerFaultsSendTheRecorderRefusals) {
    struct Case {
        SimRtspFaultMode mode;
        const char* status;
    };
    for (const Case& c : {Case{SimRtspFaultMode::NotPlay, "RTSP/1.0 505 Not Play"},
                          Case{SimRtspFaultMode::MaximumClient, "RTSP/1.0 506 Maximum client"}}) {
        SimRtspFault fault;
        fault.mode = c.mode;
        sim.SetRtspFault(fault);
        RtspClient client(sim.RtspPort());
        EXPECT_EQ(c.status, Line(client.Exchange("DESCRIBE rtsp://127.0.0.1/live RTSP/1.0\r\nCSeq: 11\r\n\r\n"), 1));
        // Used up: the next DESCRIBE gets the ordinary challenge.
        EXPECT_EQ("RTSP/1.0 401 Unauthorized",
                  Line(client.Exchange("DESCRIBE rtsp://127.0.0.1/live RTSP/1.0\r\nCSeq: 12\r\n\r\n"), 1));
    }
}

} // namespace
