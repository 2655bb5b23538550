/*
 * Serves the recorder's RTSP side on one connection. It reads requests ended by an empty line and
 * answers OPTIONS, DESCRIBE (with an optional Digest check), GET_PARAMETER, SETUP and PLAY. After
 * an accepted PLAY, it streams clip pictures as interleaved RTP packets, each frame led by a
 * 24-byte device header. ServeRequests keeps the authorised and setUp flags across the requests of
 * a connection, so DESCRIBE must come before SETUP and SETUP before PLAY. Each request works on a
 * snapshot of the store's state and takes at most one fault for its method; that fault can change
 * the answer or the stream that follows.
 */
#include "tests/Recorder/SimRecorderRtsp.h"

#include "tests/Recorder/SimClipLibrary.h"
#include "tests/Recorder/SimSentFrame.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/md5.h>
}

namespace VeskSim {

namespace {

using Clock = SimConnection::Clock;

constexpr std::chrono::seconds kRequestTimeout{20};
constexpr std::chrono::seconds kWriteTimeout{60};
// How long a connection waits for its client to close after the stream ended or fell silent.
constexpr std::chrono::seconds kLingerTimeout{60};
// A head that grows past this size without its empty line ends the connection.
constexpr std::size_t kMaxHeadBytes = 16 * 1024;

constexpr const char* kLivePath = "/live";
constexpr const char* kPlaybackPath = "/playback";
constexpr std::size_t kFrameHeaderBytes = 24;
constexpr std::size_t kRtpHeaderBytes = 12;
// The interleaved length field is 16 bits and counts the RTP header too, so a payload holds at
// most 65535 - 12 = 65523 bytes.
constexpr std::size_t kMaxPacketPayload = 0xFFFF - kRtpHeaderBytes;
constexpr unsigned char kCodecH264 = 6;
constexpr int kTypePicture = 0;
constexpr int kTypeKey = 1;
constexpr int kTypeEnd = 8;
constexpr int kChannels = 16;
// The frame header carries the time within the second in 5 ms steps; for example, 730 ms becomes
// tick 146.
constexpr int kTickMs = 5;
constexpr int kMaxSpeed = 64;
constexpr unsigned char kPayloadType = 96;
constexpr std::uint32_t kSsrc = 0x56534D31;
// RTP timestamps run at 90 kHz, so a time in milliseconds is multiplied by 90.
constexpr int kRtpClock = 90000;

// Lowercase hex of the MD5 digest, always 32 characters, which is the form the Digest computation
// compares.
std::string Md5Hex(const std::string& text) {
    unsigned char digest[16];
    av_md5_sum(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : digest) {
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

// The whole text must be a non-negative number in the given base: "12x", "-1" and "" fail. On
// failure, value is left untouched.
bool ParseUnsigned(const std::string& text, std::int64_t& value, int base) {
    if (text.empty())
        return false;
    char* end = nullptr;
    long long number = std::strtoll(text.c_str(), &end, base);
    if (*end != '\0' || number < 0)
        return false;
    value = number;
    return true;
}

// The device frame header as it travels: little-endian numbers.
void WriteFrameHeader(unsigned char* out, int channel, std::uint32_t size, int type, int ticks, int resolution, int fps,
                      std::uint32_t seconds, int gop) {
    // Zeroed first, so bytes 2-3, 16-19 and 21-23, which are not written below, stay 0.
    std::fill(out, out + kFrameHeaderBytes, 0);
    out[0] = static_cast<unsigned char>(channel);
    out[1] = kCodecH264;
    for (int i = 0; i < 4; ++i) {
        out[4 + i] = static_cast<unsigned char>(size >> (8 * i));
        out[12 + i] = static_cast<unsigned char>(seconds >> (8 * i));
    }
    out[8] = static_cast<unsigned char>(type);
    out[9] = static_cast<unsigned char>(ticks);
    out[10] = static_cast<unsigned char>(resolution);
    out[11] = static_cast<unsigned char>(fps);
    out[20] = static_cast<unsigned char>(gop);
}

// One interleaved packet on channel 0: '$', channel, length, the RTP header, the payload.
void AppendPacket(std::string& out, const unsigned char* payload, std::size_t length, bool marker,
                  std::uint16_t& sequence, std::uint32_t timestamp) {
    // The length field counts the RTP header plus the payload, big-endian; a 1000-byte payload
    // gives 1012, sent as 0x03 0xF4.
    std::size_t total = length + kRtpHeaderBytes;
    out += '$';
    out += '\0';
    out += static_cast<char>(total >> 8);
    out += static_cast<char>(total & 0xFF);
    // The first byte 0x80 is RTP version 2 with no padding, extension or CSRC. The marker bit is
    // the top bit of the second byte, ORed with payload type 96.
    unsigned char rtp[kRtpHeaderBytes] = {0x80,
                                          static_cast<unsigned char>((marker ? 0x80 : 0) | kPayloadType),
                                          static_cast<unsigned char>(sequence >> 8),
                                          static_cast<unsigned char>(sequence & 0xFF),
                                          static_cast<unsigned char>(timestamp >> 24),
                                          static_cast<unsigned char>(timestamp >> 16),
                                          static_cast<unsigned char>(timestamp >> 8),
                                          static_cast<unsigned char>(timestamp),
                                          static_cast<unsigned char>(kSsrc >> 24),
                                          static_cast<unsigned char>(kSsrc >> 16),
                                          static_cast<unsigned char>(kSsrc >> 8),
                                          static_cast<unsigned char>(kSsrc)};
    // The sequence advances once per packet and wraps after 65535 because it is 16 bits.
    ++sequence;
    out.append(reinterpret_cast<const char*>(rtp), sizeof rtp);
    out.append(reinterpret_cast<const char*>(payload), length);
}

// A frame cut into packets of at most maxPayload bytes, the marker bit on the last.
std::string Packetize(const std::vector<unsigned char>& bytes, std::size_t maxPayload, std::uint16_t& sequence,
                      std::uint32_t timestamp) {
    std::string out;
    std::size_t offset = 0;
    // A do-while, so an empty frame still yields one packet carrying the marker. For example, 3000
    // bytes with maxPayload 1400 become 1400, 1400 and 200 bytes, with the marker on the third.
    do {
        std::size_t chunk = std::min(maxPayload, bytes.size() - offset);
        AppendPacket(out, bytes.data() + offset, chunk, offset + chunk == bytes.size(), sequence, timestamp);
        offset += chunk;
    } while (offset < bytes.size());
    return out;
}

// Status line, CSeq, extra headers (each already ending in CRLF), the empty line, then the body.
std::string Answer(const std::string& status, int cseq, const std::string& headers = {}, const std::string& body = {}) {
    return "RTSP/1.0 " + status + "\r\nCSeq: " + std::to_string(cseq) + "\r\n" + headers + "\r\n" + body;
}

// The query value of a PLAY that the client writes as "0x%08X".
bool ParseMask(const std::string& text, std::uint32_t& mask) {
    // Exactly "0x" plus eight hex digits; for example, "0x00000005" selects channels 0 and 2.
    std::int64_t value = 0;
    if (text.size() != 10 || text.compare(0, 2, "0x") != 0 || !ParseUnsigned(text.substr(2), value, 16))
        return false;
    mask = static_cast<std::uint32_t>(value);
    return true;
}

} // namespace

SimRecorderRtsp::SimRecorderRtsp(SimRecorderStore& store) : store(store) {}

// Bytes read past the end of one request stay in pending for the next call, so pipelined requests
// are kept. The 20 s deadline covers the whole request, not each read.
bool SimRecorderRtsp::ReadRequest(SimConnection& connection, std::string& pending, SimRtspRequest& request) {
    const auto deadline = Clock::now() + kRequestTimeout;
    for (;;) {
        std::size_t end = pending.find("\r\n\r\n");
        if (end != std::string::npos) {
            request.raw = pending.substr(0, end + 4);
            pending.erase(0, end + 4);
            return true;
        }
        if (pending.size() > kMaxHeadBytes)
            return false;
        if (connection.Read(pending, deadline) != SimConnection::ReadResult::Data)
            return false;
    }
}

// The query is cut first. For SETUP a trailing "/" plus the track name is removed, so the setup
// URI maps back to the URI given at DESCRIBE. A URI that is only the suffix is kept as it is.
std::string SimRecorderRtsp::BaseUri(const SimRtspRequest& request, const SimRecorderState& state) {
    std::string uri = request.uri.substr(0, request.uri.find('?'));
    const std::string suffix = "/" + state.rtsp.track;
    if (request.method == "SETUP" && uri.size() > suffix.size() &&
        uri.compare(uri.size() - suffix.size(), suffix.size(), suffix) == 0)
        uri.erase(uri.size() - suffix.size());
    return uri;
}

// The header must be exactly name="value" pairs joined by ", "; any other shape rejects it. Then
// the username, realm, nonce and uri must match, and the response must equal MD5(HA1:nonce:HA2).
bool SimRecorderRtsp::DigestValid(const SimRtspRequest& request, const SimRecorderState& state,
                                  const std::string& uri) {
    const std::string* header = request.Header("Authorization");
    const std::string scheme = "Digest ";
    if (!header || header->compare(0, scheme.size(), scheme) != 0)
        return false;
    // name="value" pairs separated by ", "
    std::map<std::string, std::string> values;
    std::size_t pos = scheme.size();
    while (pos < header->size()) {
        std::size_t equals = header->find("=\"", pos);
        if (equals == std::string::npos)
            return false;
        std::size_t close = header->find('"', equals + 2);
        if (close == std::string::npos)
            return false;
        values[header->substr(pos, equals - pos)] = header->substr(equals + 2, close - equals - 2);
        pos = close + 1;
        if (header->compare(pos, 2, ", ") == 0)
            pos += 2;
        else if (pos != header->size())
            return false;
    }
    // operator[] inserts an empty string for a missing name, so a missing field compares as empty.
    if (values["username"] != state.user || values["realm"] != state.rtsp.realm ||
        values["nonce"] != state.rtsp.nonce || values["uri"] != uri)
        return false;
    std::string ha1 = Md5Hex(state.user + ":" + state.rtsp.realm + ":" + state.password);
    std::string ha2 = Md5Hex(request.method + ":" + uri);
    return values["response"] == Md5Hex(ha1 + ":" + state.rtsp.nonce + ":" + ha2);
}

// Any padding goes after the a=control line, so that line stays tenth.
std::string SimRecorderRtsp::Sdp(const SimRecorderState& state, const SimRtspFault& fault) {
    // The client takes the control name from the tenth line.
    std::string sdp = "v=0\r\n"
                      "o=- 0 0 IN IP4 127.0.0.1\r\n"
                      "s=" +
                      state.system.sysname +
                      "\r\n"
                      "c=IN IP4 0.0.0.0\r\n"
                      "t=0 0\r\n"
                      "a=range:npt=0-\r\n"
                      "m=video 0 RTP/AVP 96\r\n"
                      "a=rtpmap:96 H264/90000\r\n"
                      "a=fmtp:96 packetization-mode=1\r\n"
                      "a=control:" +
                      state.rtsp.track + "\r\n";
    if (fault.mode == SimRtspFaultMode::OversizedSdp) {
        // Each padding line adds at most 60 'p's plus 14 bytes of prefix and CRLF. The result
        // reaches at least sdpBytes and overshoots it by at most 14 bytes.
        while (sdp.size() < fault.sdpBytes)
            sdp += "a=x-padding:" + std::string(std::min<std::size_t>(60, fault.sdpBytes - sdp.size()), 'p') + "\r\n";
    }
    return sdp;
}

// A URI containing "/live?" is live and needs only the mask. Playback needs the mask, start, end,
// speed and a direction of Forward or Backward. On failure, play may be partly filled.
bool SimRecorderRtsp::ParsePlay(const SimRtspRequest& request, PlayRequest& play) {
    std::int64_t value = 0;
    play.live = request.uri.find(std::string(kLivePath) + "?") != std::string::npos;
    play.iframeOnly = request.Param("Iframe_only") == "1";
    if (play.live)
        return ParseMask(request.Param("Live_video_channel_mask"), play.videoMask);
    if (!ParseMask(request.Param("Pb_video_channel_mask"), play.videoMask) ||
        !ParseUnsigned(request.Param("Pb_start_time"), play.start, 10) ||
        !ParseUnsigned(request.Param("Pb_end_time"), play.end, 10) ||
        !ParseUnsigned(request.Param("Pb_speed"), value, 10))
        return false;
    // The speed is clamped, so 0 becomes 1 and 100 becomes 64.
    play.speed = static_cast<int>(std::clamp<std::int64_t>(value, 1, kMaxSpeed));
    const std::string direction = request.Param("Pb_direction");
    if (direction != "Forward" && direction != "Backward")
        return false;
    play.backward = direction == "Backward";
    return true;
}

std::string SimRecorderRtsp::Respond(const SimRtspRequest& request, const SimRecorderState& state,
                                     const SimRtspFault& fault, bool& authorised, bool& setUp, bool& streaming,
                                     std::string& sdpBody) {
    // The WrongCSeq fault echoes the client's CSeq plus one in every answer to this request.
    const int cseq = request.cseq + (fault.mode == SimRtspFaultMode::WrongCSeq ? 1 : 0);
    const std::string base = BaseUri(request, state);
    const std::string path = base.substr(std::min(base.size(), base.find('/', base.find("//") + 2)));
    // A negative CSeq is answered with 400 and CSeq 0, before any method is looked at.
    if (request.cseq < 0)
        return Answer("400 Bad Request", 0);
    // OPTIONS is answered for any URI, because it comes before the path check.
    if (request.method == "OPTIONS")
        return Answer("200 OK", cseq, "Public: OPTIONS, DESCRIBE, SETUP, PLAY, GET_PARAMETER\r\n");
    if (path != kLivePath && path != kPlaybackPath)
        return Answer("404 Not Found", cseq);

    if (request.method == "DESCRIBE") {
        // These DESCRIBE faults win over authentication and never set authorised.
        if (fault.mode == SimRtspFaultMode::NotPlay)
            return "RTSP/1.0 505 Not Play\r\nCSeq: " + std::to_string(cseq) + "\r\n\r\n";
        if (fault.mode == SimRtspFaultMode::MaximumClient)
            return "RTSP/1.0 506 Maximum client\r\nCSeq: " + std::to_string(cseq) + "\r\n\r\n";
        // The Digest is checked against the base URI, not the raw request URI.
        if (state.rtsp.digest && !DigestValid(request, state, base))
            return Answer("401 Unauthorized", cseq,
                          "WWW-Authenticate: Digest realm=\"" + state.rtsp.realm + "\", nonce=\"" + state.rtsp.nonce +
                              "\"\r\n");
        // Setting authorised lets a later SETUP on this connection through.
        authorised = true;
        sdpBody = Sdp(state, fault);
        // The client reads the body length from the fifth line.
        return Answer("200 OK", cseq,
                      "Content-Base: " + base + "/\r\nContent-Type: application/sdp\r\nContent-Length: " +
                          std::to_string(sdpBody.size()) + "\r\n");
    }
    // GET_PARAMETER needs no earlier DESCRIBE or SETUP.
    if (request.method == "GET_PARAMETER")
        return Answer("200 OK", cseq,
                      "time_zone: " + std::to_string(state.timeZone) + "\r\ndst_onoff: " + std::to_string(state.dst) +
                          "\r\n");
    if (request.method == "SETUP") {
        const std::string* transport = request.Header("Transport");
        // SETUP needs an earlier successful DESCRIBE, and its URI must be exactly the base plus
        // "/" plus the track name, so a query string makes it fail.
        if (!authorised || request.uri != base + "/" + state.rtsp.track)
            return Answer("404 Not Found", cseq);
        // Unlike the one for DESCRIBE, this 401 carries no WWW-Authenticate header.
        if (state.rtsp.digest && !DigestValid(request, state, base))
            return Answer("401 Unauthorized", cseq);
        // Only interleaved TCP transport is offered.
        if (!transport || transport->find("RTP/AVP/TCP") == std::string::npos)
            return Answer("461 Unsupported Transport", cseq);
        setUp = true;
        // The client reads the session from the fourth line.
        return Answer("200 OK", cseq,
                      "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\nSession: " + state.rtsp.session + "\r\n");
    }
    if (request.method == "PLAY") {
        const std::string* session = request.Header("Session");
        PlayRequest play;
        // PLAY needs an earlier SETUP on this connection and a Session header equal to the state's
        // session.
        if (!setUp || !session || *session != state.rtsp.session)
            return Answer("454 Session Not Found", cseq);
        if (!ParsePlay(request, play))
            return Answer("400 Bad Request", cseq);
        // streaming makes ServeRequests hand the connection to Stream once this 200 has been
        // written.
        streaming = true;
        return Answer("200 OK", cseq, "Session: " + state.rtsp.session + "\r\nRange: npt=0.000-\r\n");
    }
    return Answer("405 Method Not Allowed", cseq);
}

void SimRecorderRtsp::Serve(SimConnection& connection) {
    // The connection count is taken before serving, and the Ended destructor gives it back on
    // every return path and on exceptions.
    const int id = store.NextRtspConnection();
    // Open until serving ends, however it ends.
    struct Ended {
        SimRecorderStore& store;
        ~Ended() { store.EndRtspConnection(); }
    } ended{store};
    ServeRequests(connection, id);
}

void SimRecorderRtsp::ServeRequests(SimConnection& connection, int id) {
    std::string pending;
    bool authorised = false;
    bool setUp = false;
    for (;;) {
        SimRtspRequest request;
        // A stall is waited out after the request arrives and before it is answered.
        if (!ReadRequest(connection, pending, request) || !store.WaitWhileStalled(connection))
            return;
        request.connection = id;
        // An unparsable request is still logged, then answered with a bare 400 without CSeq, and
        // the connection ends.
        if (!request.Parse()) {
            store.LogRtspRequest(request);
            connection.Write("RTSP/1.0 400 Bad Request\r\n\r\n", Clock::now() + kWriteTimeout);
            return;
        }
        store.LogRtspRequest(request);
        // A copy of the state, so the whole request and any stream it starts see one consistent
        // state.
        const SimRecorderState state = store.State();
        const SimRtspFault fault = store.TakeRtspFault(request.method);
        // Silence sends no answer and only waits for the client to hang up.
        if (fault.mode == SimRtspFaultMode::Silence) {
            connection.WaitForPeerClose(Clock::now() + kLingerTimeout);
            return;
        }
        bool streaming = false;
        std::string sdp;
        std::string answer = Respond(request, state, fault, authorised, setUp, streaming, sdp);
        const auto deadline = Clock::now() + kWriteTimeout;
        // SplitSdp applies only when Respond produced an SDP body, that is, on a successful
        // DESCRIBE.
        if (fault.mode == SimRtspFaultMode::SplitSdp && !sdp.empty()) {
            // The head, then the body in pieces that the client must put together.
            answer += sdp;
            std::size_t pieces = static_cast<std::size_t>(std::max(1, fault.pieces));
            // For example, a 500-byte SDP in 3 pieces gives a step of 166, so writes of 166, 166,
            // 166 and 2 bytes follow, each after the fault's pause.
            std::size_t step = std::max<std::size_t>(1, sdp.size() / pieces);
            std::size_t offset = answer.size() - sdp.size();
            if (!connection.Write(answer.substr(0, offset), deadline))
                return;
            while (offset < answer.size()) {
                if (!connection.Pause(fault.pause) ||
                    !connection.Write(answer.substr(offset, std::min(step, answer.size() - offset)), deadline))
                    return;
                offset += step;
            }
        } else if (!connection.Write(answer + sdp, deadline)) {
            return;
        }
        // After a stream the connection ends; no further requests are read.
        if (streaming) {
            Stream(connection, id, request, state, fault);
            return;
        }
    }
}

void SimRecorderRtsp::Stream(SimConnection& connection, int id, const SimRtspRequest& request,
                             const SimRecorderState& state, const SimRtspFault& fault) {
    PlayRequest play;
    // Respond already accepted this PLAY, so parsing it again cannot fail here.
    ParsePlay(request, play);
    const auto& rtsp = state.rtsp;
    std::shared_ptr<const SimClipLibrary::Clip> clip;
    // If the clip cannot be loaded, or it is empty, the connection ends without an end frame.
    try {
        clip = SimClipLibrary::Get(rtsp.width, rtsp.height, rtsp.clipFrames, rtsp.gop);
    } catch (const std::exception&) {
        return;
    }
    if (clip->empty())
        return;
    std::vector<int> channels;
    // Only mask bits 0-15 select channels; higher bits are ignored.
    for (int channel = 0; channel < kChannels; ++channel) {
        if (play.videoMask & (1u << channel))
            channels.push_back(channel);
    }
    // Packet payloads are kept between the frame header size and the 16-bit limit.
    const std::size_t maxPayload = std::clamp<std::size_t>(rtsp.maxPayload, kFrameHeaderBytes, kMaxPacketPayload);
    const int fps = std::max(1, rtsp.fps);
    // The time between steps; for example, fps 25 at speed 4 gives 1000000 / 25 / 4 = 10000 µs.
    const auto interval = std::chrono::microseconds(1000000 / fps / std::max(1, play.speed));
    // Each write gets a fresh 60 s deadline.
    const auto deadline = [] { return Clock::now() + kWriteTimeout; };
    std::uint16_t sequence = 0;

    // A control packet on the second channel, which the client drops.
    const std::string control = std::string("$\x01\x00\x08", 4) + std::string("\x80\xC8\x00\x01", 4) + "SIM1";
    if (!connection.Write(control, deadline()))
        return;

    // Forward from the start time to the end time, backward from the end time to the start time; a time of 0 on the
    // far side sets no bound there. Either way the stream stops where the recordings stop.
    std::int64_t originMs = play.live ? state.Now() * 1000 : (play.backward ? play.end : play.start) * 1000;
    // Forward from before the recordings' start, the first picture is their first.
    if (!play.live && !play.backward && rtsp.recordedFrom != 0)
        originMs = std::max(originMs, rtsp.recordedFrom * 1000);
    // Backward, the stream stops below lowestMs; forward, it stops at beyondMs. The recordings'
    // span narrows both bounds.
    std::int64_t lowestMs = play.backward ? play.start * 1000 : 0;
    std::int64_t beyondMs =
        !play.backward && play.end != 0 ? play.end * 1000 : std::numeric_limits<std::int64_t>::max();
    if (rtsp.recordedFrom != 0)
        lowestMs = std::max(lowestMs, rtsp.recordedFrom * 1000);
    if (rtsp.recordedUntil != 0)
        beyondMs = std::min(beyondMs, rtsp.recordedUntil * 1000);
    // The pacing reference: step n is due at begun + interval * n.
    auto begun = Clock::now();
    std::int64_t liveShiftMs = 0;
    int frameIndex = 0;
    for (std::int64_t step = 0;; ++step) {
        // A stall holds the stream where it is; live pictures then go on at the time the recorder continued.
        Clock::duration stalled{};
        if (!store.WaitWhileStalled(connection, &stalled))
            return;
        // Moving the reference by the stall keeps pacing from sending a burst to catch up.
        begun += stalled;
        if (play.live)
            liveShiftMs += std::chrono::duration_cast<std::chrono::milliseconds>(stalled).count();
        // Backward, the pictures of a step come from the time span before it.
        const std::int64_t timeMs =
            play.backward ? originMs - (step + 1) * 1000 / fps : originMs + liveShiftMs + step * 1000 / fps;
        // A live stream has no bound and ends only when the client goes or a fault fires.
        if (!play.live && (play.backward ? timeMs < lowestMs : timeMs >= beyondMs))
            break;
        // Stop when the client has gone.
        std::string incoming;
        // A read with a deadline of now checks without waiting. Other results, such as data, go
        // on, and the bytes read are dropped.
        auto peer = connection.Read(incoming, Clock::now());
        if (peer == SimConnection::ReadResult::Closed || peer == SimConnection::ReadResult::Failed ||
            peer == SimConnection::ReadResult::Stopped)
            return;

        // Pictures cycle through the clip by step. For example, with 50 pictures and gop 25, step
        // 60 gives picture 10 and GOP position 10.
        const auto& picture = (*clip)[static_cast<std::size_t>(step) % clip->size()];
        const int gop = static_cast<int>(static_cast<std::size_t>(step) % clip->size() %
                                         static_cast<std::size_t>(std::max(1, rtsp.gop)));
        // Skipped pictures still advance time but skip the pacing pause and do not count toward
        // frameIndex.
        if (play.iframeOnly && !picture.key)
            continue;
        for (int channel : channels) {
            // frameIndex counts frames written across all channels, so fault.atFrame counts one
            // frame per channel per step.
            const bool faulted = frameIndex == fault.atFrame;
            if (faulted && fault.mode == SimRtspFaultMode::StreamSilence) {
                connection.WaitForPeerClose(Clock::now() + kLingerTimeout);
                return;
            }
            if (faulted && fault.mode == SimRtspFaultMode::CloseAfter)
                return;
            SimSentFrame sent;
            sent.connection = id;
            sent.channel = channel;
            sent.type = picture.key ? kTypeKey : kTypePicture;
            sent.carried = static_cast<std::uint32_t>(picture.bytes.size());
            sent.size = sent.carried;
            // From atFrame on, for fault.frames frames (or all, if negative), the header states
            // carried + sizeLie bytes, floored at 0, while the payload keeps its real length.
            const bool lying = fault.mode == SimRtspFaultMode::LyingSize && frameIndex >= fault.atFrame &&
                               (fault.frames < 0 || frameIndex - fault.atFrame < fault.frames);
            if (lying)
                sent.size =
                    static_cast<std::uint32_t>(std::max<long>(0, static_cast<long>(sent.carried) + fault.sizeLie));
            // For example, timeMs 1700123456789 gives seconds 1700123456 and ticks 789 / 5 = 157.
            sent.seconds = static_cast<std::uint32_t>(timeMs / 1000);
            sent.ticks = static_cast<int>(timeMs % 1000 / kTickMs);
            sent.gop = gop;
            sent.picture = static_cast<int>(static_cast<std::size_t>(step) % clip->size());

            std::vector<unsigned char> bytes(kFrameHeaderBytes + picture.bytes.size());
            WriteFrameHeader(bytes.data(), channel, sent.size, sent.type, sent.ticks, rtsp.resolution, fps,
                             sent.seconds, gop);
            std::copy(picture.bytes.begin(), picture.bytes.end(), bytes.begin() + kFrameHeaderBytes);
            // Milliseconds times 90, truncated to 32 bits.
            const auto timestamp = static_cast<std::uint32_t>(timeMs * (kRtpClock / 1000));
            std::string packets;
            // These extra packets go before the real frame's packets, which still follow.
            if (faulted && fault.mode == SimRtspFaultMode::ShortPackets) {
                // Shorter than the RTP header, then shorter than the RTP and frame headers together.
                packets += std::string("$\x00\x00\x05", 4) + "short";
                const unsigned char partial[8] = {0, kCodecH264, 0, 0, 1, 0, 0, 0};
                AppendPacket(packets, partial, sizeof partial, true, sequence, timestamp);
            }
            packets += Packetize(bytes, maxPayload, sequence, timestamp);
            // The frame is logged as incomplete, half its packet bytes are written, and the
            // connection ends.
            if (faulted && fault.mode == SimRtspFaultMode::CloseMidFrame) {
                sent.complete = false;
                store.LogSentFrame(sent, rtsp.logFrames);
                connection.Write(packets.substr(0, packets.size() / 2), deadline());
                return;
            }
            // Logged before it leaves, so that a client never has a frame the log does not.
            store.LogSentFrame(sent, rtsp.logFrames);
            if (!connection.Write(packets, deadline()))
                return;
            ++frameIndex;
        }
        // Only a paced stream sleeps until the next step is due.
        if (rtsp.paced && !connection.Pause(std::chrono::duration_cast<std::chrono::milliseconds>(
                              begun + interval * (step + 1) - Clock::now())))
            return;
    }

    // CloseAtEnd ends the connection without the end frame.
    if (fault.mode == SimRtspFaultMode::CloseAtEnd)
        return;
    // The end of the recorded stream: the header alone, on the first channel asked for.
    SimSentFrame end;
    end.connection = id;
    end.channel = channels.empty() ? 0 : channels.front();
    end.type = kTypeEnd;
    // The end frame carries the bound that was reached: lowestMs backward, beyondMs forward.
    end.seconds = static_cast<std::uint32_t>((play.backward ? lowestMs : beyondMs) / 1000);
    std::vector<unsigned char> header(kFrameHeaderBytes);
    WriteFrameHeader(header.data(), end.channel, 0, kTypeEnd, 0, rtsp.resolution, fps, end.seconds, 0);
    store.LogSentFrame(end, rtsp.logFrames);
    // The end frame uses RTP timestamp 0.
    if (!connection.Write(Packetize(header, maxPayload, sequence, 0), deadline()))
        return;
    // The end frame is followed by a wait for the client to close, bounded by the linger timeout.
    connection.WaitForPeerClose(Clock::now() + kLingerTimeout);
}

} // namespace VeskSim
