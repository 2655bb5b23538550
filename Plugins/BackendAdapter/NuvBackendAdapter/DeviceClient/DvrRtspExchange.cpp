/*
 * Runs the RTSP control exchange with the recorder one request and one answer at a time.
 * SendRequest formats the request of the current send state and moves to its wait state;
 * ParseAnswer checks the answer by line and word position, keeps what it carries and moves to the
 * next send state. The order is OPTIONS, DESCRIBE (repeated with Digest credentials after a 401),
 * GET_PARAMETER, SETUP and PLAY, with PAUSE and TEARDOWN later. Each answer that moves the state
 * raises the CSeq by one, as does each answer in the playing and pause states. ReceiveAnswer reads
 * answer heads off the socket, and the SDP body of the DESCRIBE answer is read during its parse.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrRtspExchange.h"

#include "Bases/CryptoHashMd5.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

namespace Vesk {

namespace {

// Begin restarts every session at this CSeq, so OPTIONS goes out with 10 and DESCRIBE with 11; a
// Digest round shifts every later request by one.
constexpr int32_t kFirstCSeq = 10;
// Each formatted request must fit 512 bytes with its terminator, or Send refuses it.
constexpr std::size_t kRequestBytes = 512;
// Room for the kept part of the SDP body and for each discarded read; 1,023 bytes of body are
// kept.
constexpr std::size_t kSdpBytes = 1024;
// A Content-Length above this is not an SDP this client can use: the answer is refused instead of read.
constexpr long kMaxSdpLength = 51200;
// Session id and track name are cut to 63 characters.
constexpr std::size_t kMaxTextChars = 63;
// Realm and nonce are each cut to 64 characters.
constexpr std::size_t kMaxDigestChars = 64;
constexpr int kSdpTrackLine = 10;
constexpr std::size_t kDigestHexChars = 32;
constexpr std::size_t kBlankLineBytes = 4;
// The pause after a SETUP answer is taken, before PLAY can follow.
constexpr std::chrono::milliseconds kPlayPause{10};

constexpr const char* kLivePath = "/live";
constexpr const char* kPlaybackPath = "/playback";
// Status lines are compared whole, so any extra text after "OK" fails the match.
constexpr const char* kStatusOk = "RTSP/1.0 200 OK";
// Some recorders drop the protocol name from the status line.
constexpr const char* kStatusOkShort = "/1.0 200 OK";
constexpr const char* kStatusUnauthorized = "RTSP/1.0 401 Unauthorized";
constexpr const char* kStatusNotPlay = "RTSP/1.0 505 Not Play";
constexpr const char* kStatusMaximumClient = "RTSP/1.0 506 Maximum client";

// Texts that go into a request line or a quoted header value: a quote, a blank or a line end would change the
// request.
bool IsRequestSafe(const std::string& text, bool allowBlank) {
    // An empty text passes; bytes below 0x20, DEL and the quote are always refused, and a blank
    // only when allowBlank is false.
    return std::none_of(text.begin(), text.end(), [allowBlank](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || c == '"' || (c == ' ' && !allowBlank);
    });
}

// Part n (from 1) of text, parts split at any of the separators with empty parts not counted.
bool NthPart(std::string_view text, int n, const char* separators, std::string_view& part) {
    std::size_t pos = 0;
    int count = 0;
    while (pos < text.size()) {
        std::size_t stop = text.find_first_of(separators, pos);
        if (stop == std::string_view::npos)
            stop = text.size();
        // stop equals pos where two separators touch, so a CRLF pair or a run of blanks never
        // counts as a part: in "A\r\n\r\nB" part 2 is "B".
        if (stop > pos && ++count == n) {
            part = text.substr(pos, stop - pos);
            return true;
        }
        pos = stop + 1;
    }
    return false;
}

// Line n (from 1) of text, lines split at CR and LF.
bool NthLine(std::string_view text, int n, std::string_view& line) {
    return NthPart(text, n, "\r\n", line);
}

// Word n (from 1) of a line, words split at blanks.
bool NthWord(std::string_view line, int n, std::string_view& word) {
    return NthPart(line, n, " ", word);
}

// The leading decimal number of text (an optional sign, then at least one digit).
bool LeadingNumber(std::string_view text, long& value) {
    // Only blanks are skipped before the sign; a tab or any other character first makes it fail.
    std::size_t pos = text.find_first_not_of(' ');
    if (pos == std::string_view::npos)
        return false;
    bool negative = text[pos] == '-';
    if (text[pos] == '-' || text[pos] == '+')
        ++pos;
    if (pos >= text.size() || text[pos] < '0' || text[pos] > '9')
        return false;
    long number = 0;
    constexpr long kLimit = 1000000000L;
    // Digits stop being taken once the value reaches 1,000,000,000, which bounds it: "12345678901"
    // gives 1234567890. Text after the digits is ignored, so "12abc" gives 12.
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && number < kLimit; ++pos)
        number = number * 10 + (text[pos] - '0');
    value = negative ? -number : number;
    return true;
}

} // namespace

DvrRtspExchange::DvrRtspExchange(DvrTcpSocket& connectionSocket, const RtspInfo& connectionData)
    : socket(&connectionSocket), connection(&connectionData) {}

bool DvrRtspExchange::CanCarry(const RtspInfo& info) {
    // The host goes into request lines, where a blank would split them; the user name only goes
    // into a quoted value, where a blank is harmless. The password never appears in request text,
    // only in the MD5 input.
    return IsRequestSafe(info.host, false) && IsRequestSafe(info.user, true);
}

// Realm, nonce, track and session id are not cleared here; they keep their old values until new
// answers replace them.
void DvrRtspExchange::Begin(bool live) {
    urlPath = live ? kLivePath : kPlaybackPath;
    state = DvrRtspSendOptions;
    authorised = 0;
    cseq = kFirstCSeq;
}

bool DvrRtspExchange::Send(const char* format, ...) {
    char request[kRequestBytes];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf returns the full length the request needs even when it truncates, which is what
    // the check below compares against the buffer.
    int length = std::vsnprintf(request, sizeof request, format, arguments);
    va_end(arguments);
    // A request that does not fit its buffer would go out cut short.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof request)
        return false;
    return SendText(request);
}

std::string DvrRtspExchange::CredentialsLine() const {
    char response[kDigestHexChars + 1];
    // CreateResponse picks the hashed method from the state, so this line must be built while the
    // state is still the send state of DESCRIBE or SETUP, before SendRequest advances it.
    CreateResponse(*connection, response);
    return "Authorization: Digest username=\"" + connection->user + "\", realm=\"" + realm + "\", nonce=\"" + nonce +
           "\", uri=\"" + requestUri + "\", response=\"" + response + "\"\r\n";
}

bool DvrRtspExchange::SendRequest(const PlayQuery& query) {
    const char* host = connection->host.c_str();
    const char* path = urlPath.c_str();
    DvrRtspState next = state;
    bool sent = true;
    switch (state) {
    case DvrRtspSendOptions:
        // requestUri is set only here, so the Digest responses of both DESCRIBE and SETUP hash
        // this base URI, without the track.
        requestUri = "rtsp://" + connection->host + urlPath;
        sent = Send("OPTIONS rtsp://%s%s  RTSP/1.0\r\nCSeq:%d\r\nUser-Agent: NUV Security \r\n\r\n", host, path, cseq);
        next = DvrRtspWaitOptions;
        break;
    case DvrRtspSendDescribe:
        sent = Send("DESCRIBE rtsp://%s%s RTSP/1.0\r\nCSeq: %d\r\nAccept: application/sdp\r\n"
                    "User-Agent: NUV Security \r\n\r\n",
                    host, path, cseq);
        next = DvrRtspWaitDescribe;
        break;
    case DvrRtspSendDescribeAuth:
        // CredentialsLine ends in its own CRLF, so it slots in as a whole header line before
        // User-Agent.
        sent = Send("DESCRIBE rtsp://%s%s RTSP/1.0\r\nCSeq: %d\r\nAccept: application/sdp\r\n%s"
                    "User-Agent: NUV Security \r\n\r\n",
                    host, path, cseq, CredentialsLine().c_str());
        next = DvrRtspWaitDescribe;
        break;
    case DvrRtspSendGetParameter:
        sent = Send("GET_PARAMETER rtsp://%s%s RTSP/1.0\r\nCSeq: %d\r\ntime_zone: \r\ndst_onoff: \r\n"
                    "User-Agent: NUV Security \r\n\r\n",
                    host, path, cseq);
        next = DvrRtspWaitGetParameter;
        break;
    // Credentials go with SETUP only when a 401 set authorised earlier in the session; the track
    // is the one taken from the SDP.
    case DvrRtspSendSetup:
        // Only the interleaved TCP transport is ever selected.
        sent = Send("SETUP rtsp://%s%s/%s RTSP/1.0\r\nCSeq: %d\r\nTransport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n"
                    "%sUser-Agent: NUV Security \r\n\r\n",
                    host, path, track.c_str(), cseq, authorised ? CredentialsLine().c_str() : "");
        next = DvrRtspWaitSetup;
        break;
    case DvrRtspSendPlay:
        // The path chosen in Begin selects the live or the playback query; the playback query adds
        // the times, direction, speed and start-end flag.
        if (urlPath == kLivePath)
            sent = Send("PLAY rtsp://%s%s?Live_video_channel_mask=%s&Live_audio_channel_mask=%s&Iframe_only=%d"
                        "&Stream_index=%d/ RTSP/1.0\r\nCSeq: %d\r\nSession: %s\r\nRange: npt=0.000-\r\n"
                        "User-Agent: NUV Security \r\n\r\n",
                        host, path, query.videoMaskText.c_str(), query.audioMaskText.c_str(), query.iframeOnly,
                        static_cast<int>(query.streamIndex), cseq, sessionId.c_str());
        else
            sent = Send("PLAY rtsp://%s%s?Pb_video_channel_mask=%s&Pb_audio_channel_mask=%s&Pb_start_time=%u"
                        "&Pb_end_time=%u&Pb_direction=%s&Pb_speed=%d&Stream_index=%d&Pb_is_start_end=%d"
                        "&Iframe_only=%d/ RTSP/1.0\r\nCSeq: %d\r\nSession: %s\r\nRange: npt=0.000-\r\n"
                        "User-Agent: NUV Security \r\n\r\n",
                        host, path, query.videoMaskText.c_str(), query.audioMaskText.c_str(), query.start, query.end,
                        query.directionText.c_str(), static_cast<int>(query.speed), static_cast<int>(query.streamIndex),
                        startEndFlag, query.iframeOnly, cseq, sessionId.c_str());
        // No wait state follows PLAY: its answer arrives among the stream's packets and is handled
        // by Parse in the Playing state.
        next = DvrRtspPlaying;
        break;
    case DvrRtspSendPause:
        sent = Send("PAUSE rtsp://%s%s RTSP/1.0\r\nCSeq: %d\r\nSession: %s\r\nUser-Agent: NUV Security \r\n\r\n", host,
                    path, cseq, sessionId.c_str());
        next = DvrRtspWaitPause;
        break;
    case DvrRtspSendTeardown:
        sent = Send("TEARDOWN rtsp://%s%s RTSP/1.0\r\nCSeq: %d\r\nSession: %s\r\nUser-Agent: NUV Security \r\n\r\n",
                    host, path, cseq, sessionId.c_str());
        next = DvrRtspTornDown;
        break;
    default:
        // Wait states and TornDown leave the state unchanged.
        return true; // waiting for an answer: nothing to send
    }
    // The state moves on only after a complete send, so a failed send leaves the same request to
    // be sent again.
    if (!sent)
        return false;
    state = next;
    return true;
}

int DvrRtspExchange::ReceiveAnswer(char* buffer, unsigned long size) {
    // The buffer needs room for the four-byte blank line plus a terminator. The receive limit set
    // here also bounds the ReceiveSdp reads that follow it.
    if (!buffer || size < kBlankLineBytes + 1 || !socket->SetReceiveLimit(IoLimit))
        return -1;
    unsigned long length = 0;
    // One byte at a time: the connection carries nothing of the next answer or of the stream beyond this one.
    while (length + 1 < size) {
        // A close by the recorder (0), an error or a timeout (negative) fails the whole answer.
        if (socket->Receive(buffer + length, 1) <= 0)
            return -1;
        ++length;
        if (length >= kBlankLineBytes &&
            std::memcmp(buffer + length - kBlankLineBytes, "\r\n\r\n", kBlankLineBytes) == 0) {
            buffer[length] = '\0';
            return static_cast<int>(length);
        }
    }
    // The buffer filled to size - 1 bytes without a blank line.
    return -1;
}

bool DvrRtspExchange::SendText(const char* text) {
    return text && socket->SendAll(text, std::strlen(text));
}

int DvrRtspExchange::Parse(char* answer) {
    switch (state) {
    case DvrRtspWaitOptions:
    case DvrRtspWaitDescribe:
    case DvrRtspWaitGetParameter:
    case DvrRtspWaitSetup:
        return ParseAnswer(state, answer);
    case DvrRtspPlaying:
    case DvrRtspWaitPause:
        // Nothing is compared in these answers.
        ++cseq;
        // The result stays positive even for an empty answer, so it never reads as a failure code;
        // the state does not change, so every later answer in these states is handled the same
        // way.
        return std::max(1, static_cast<int>(std::strlen(answer)));
    default:
        // Send states and TornDown expect no answer; 1 reports success.
        return 1;
    }
}

int DvrRtspExchange::ParseAnswer(DvrRtspState kind, char* answer) {
    if (!answer)
        return BadAnswer;
    // A working copy of at most the answer's first 2,047 bytes.
    char copy[ParsedAnswerBytes];
    // strnlen reads at most 2,047 bytes, so even an answer without a terminator is read only
    // within that range.
    std::size_t length = strnlen(answer, ParsedAnswerBytes - 1);
    std::memcpy(copy, answer, length);
    copy[length] = '\0';
    std::string_view text(copy, length);
    const int result = length > 0 ? static_cast<int>(length) : 1;

    std::string_view status;
    std::string_view line;
    std::string_view word;
    long number = 0;
    auto accepted = [&] { return status == kStatusOk || status == kStatusOkShort; };
    auto matchingCSeq = [&] {
        // The CSeq must be the second word of the second line, as in "CSeq: 11"; "CSeq:11" is a
        // single word and fails.
        return NthLine(text, 2, line) && NthWord(line, 2, word) && LeadingNumber(word, number) && number == cseq;
    };
    if (!NthLine(text, 1, status))
        return BadAnswer;

    switch (kind) {
    case DvrRtspWaitOptions:
        if (!accepted() || !matchingCSeq())
            return BadAnswer;
        state = DvrRtspSendDescribe;
        ++cseq;
        return result;
    case DvrRtspWaitDescribe:
        if (status == kStatusUnauthorized) {
            // Set before the checks below, so it stays set even when this answer then fails.
            authorised = 1;
            // The challenge is taken from the third line, whatever that header is named.
            if (!matchingCSeq() || !NthLine(text, 3, line))
                return BadAnswer;
            // realm between the first two quotes, nonce between the third and the fourth
            std::size_t q1 = line.find('"');
            std::size_t q2 = q1 == std::string_view::npos ? q1 : line.find('"', q1 + 1);
            std::size_t q3 = q2 == std::string_view::npos ? q2 : line.find('"', q2 + 1);
            std::size_t q4 = q3 == std::string_view::npos ? q3 : line.find('"', q3 + 1);
            // A missing quote makes every later position npos, so this one test covers all four.
            if (q4 == std::string_view::npos)
                return BadAnswer;
            // For a line Digest realm="Cam", nonce="ab12" the realm is Cam and the nonce ab12.
            realm = std::string(line.substr(q1 + 1, std::min(q2 - q1 - 1, kMaxDigestChars)));
            nonce = std::string(line.substr(q3 + 1, std::min(q4 - q3 - 1, kMaxDigestChars)));
            // The next DESCRIBE carries credentials; a second 401 in answer to it repeats this
            // round with the new nonce.
            state = DvrRtspSendDescribeAuth;
            ++cseq;
            return result;
        }
        if (accepted()) {
            // ParseDescribe reads the SDP body off the socket, so this parse also finishes
            // receiving the answer.
            if (!matchingCSeq() || !ParseDescribe(copy))
                return BadAnswer;
            state = DvrRtspSendGetParameter;
            ++cseq;
            return result;
        }
        // These results keep the state at WaitDescribe; the caller decides what follows.
        if (status == kStatusNotPlay)
            return NotPlay;
        if (status == kStatusMaximumClient)
            return MaximumClient;
        return BadAnswer;
    case DvrRtspWaitGetParameter: {
        // Neither status nor CSeq is compared; the values are kept and not used.
        std::string_view zoneLine;
        std::string_view dstLine;
        if (!NthLine(text, 3, zoneLine) || !NthLine(text, 4, dstLine))
            return BadAnswer;
        std::size_t zoneColon = zoneLine.find(':');
        std::size_t dstColon = dstLine.find(':');
        if (zoneColon == std::string_view::npos || dstColon == std::string_view::npos)
            return BadAnswer;
        long zone = 0;
        long dst = 0;
        // A missing number leaves 0. The values pass through uint16_t, so -5 becomes 65531.
        LeadingNumber(zoneLine.substr(zoneColon + 1), zone);
        LeadingNumber(dstLine.substr(dstColon + 1), dst);
        recorderTimeZone = static_cast<uint16_t>(zone);
        recorderDst = static_cast<uint16_t>(dst);
        state = DvrRtspSendSetup;
        ++cseq;
        return result;
    }
    case DvrRtspWaitSetup:
        // The session id is the second word of the fourth line: "Session: 1234;timeout=60" keeps
        // "1234;timeout=60" whole, cut to 63 characters.
        if (!accepted() || !matchingCSeq() || !NthLine(text, 4, line) || !NthWord(line, 2, word))
            return BadAnswer;
        sessionId = std::string(word.substr(0, kMaxTextChars));
        state = DvrRtspSendPlay;
        ++cseq;
        // The sleep runs in the parsing thread before it returns, after the state already allows
        // PLAY.
        std::this_thread::sleep_for(kPlayPause);
        return result;
    default:
        return 1;
    }
}

bool DvrRtspExchange::ParseDescribe(const char* copy) {
    std::string_view line;
    std::string_view word;
    long length = 0;
    // The Content-Length is taken as the second word of the fifth head line. A negative or
    // over-large value refuses the answer before any body byte is read.
    if (!NthLine(copy, 5, line) || !NthWord(line, 2, word) || !LeadingNumber(word, length) || length < 0 ||
        length > kMaxSdpLength)
        return false;
    sdpLength = length;
    char body[kSdpBytes];
    // Exactly length bytes are taken off the connection even when the body outgrows the buffer, so
    // the next answer starts at the right byte.
    if (!ReceiveSdp(length, body, sizeof body))
        return false;
    // The control name sits on the body's tenth line, between its first and second colon.
    if (!NthLine(body, kSdpTrackLine, line))
        return false;
    std::size_t first = line.find(':');
    if (first == std::string_view::npos)
        return false;
    std::string_view rest = line.substr(first + 1);
    // Without a second colon rest.find gives npos and the min takes up to 63 characters, so
    // "a=control:track1" gives "track1".
    std::string candidate(rest.substr(0, std::min(rest.find(':'), kMaxTextChars)));
    // The track goes into the SETUP request line, so it must be non-empty and free of blanks,
    // quotes and control bytes.
    if (candidate.empty() || !IsRequestSafe(candidate, false))
        return false;
    track = candidate;
    return true;
}

bool DvrRtspExchange::ReceiveSdp(long length, char* body, std::size_t bodySize) {
    std::size_t kept = 0;
    std::size_t left = static_cast<std::size_t>(length);
    char discard[kSdpBytes];
    while (left > 0) {
        // What fits before the terminator is kept; the rest of a longer body is read and dropped.
        bool keep = kept + 1 < bodySize;
        char* into = keep ? body + kept : discard;
        std::size_t room = keep ? bodySize - 1 - kept : sizeof discard;
        // No read asks for more than what is left of the body, so bytes past it stay on the
        // connection.
        ssize_t n = socket->Receive(into, std::min(left, room));
        if (n <= 0)
            return false;
        if (keep)
            kept += static_cast<std::size_t>(n);
        left -= static_cast<std::size_t>(n);
    }
    body[kept] = '\0';
    return true;
}

void DvrRtspExchange::CreateResponse(const RtspInfo& info, char* response) const {
    // Any state other than SendSetup hashes DESCRIBE.
    const char* method = state == DvrRtspSendSetup ? "SETUP" : "DESCRIBE";
    char ha1[kDigestHexChars + 1];
    char ha2[kDigestHexChars + 1];
    // HA1 is MD5(user:realm:password), HA2 is MD5(method:uri) and the response is
    // MD5(HA1:nonce:HA2), the Digest form without qop or cnonce.
    const char* first[] = {info.user.c_str(), realm.c_str(), info.password.c_str()};
    Md5Hash(first, 3, ha1);
    const char* second[] = {method, requestUri.c_str()};
    Md5Hash(second, 2, ha2);
    const char* last[] = {ha1, nonce.c_str(), ha2};
    Md5Hash(last, 3, response);
}

void DvrRtspExchange::Md5Hash(const char* const* parts, int count, char* out) {
    CryptoHashMd5::MD5Context context;
    CryptoHashMd5::MD5Init(&context);
    for (int i = 0; i < count; ++i) {
        // The colon goes only between parts, never before the first or after the last.
        if (i > 0)
            CryptoHashMd5::MD5Update(&context, reinterpret_cast<const unsigned char*>(":"), 1);
        CryptoHashMd5::MD5Update(&context, reinterpret_cast<const unsigned char*>(parts[i]), std::strlen(parts[i]));
    }
    CryptoHashMd5::MD5Digest_struct digest;
    CryptoHashMd5::MD5Final(&digest, &context);
    std::string hex = CryptoHashMd5::MD5DigestToBase16(digest);
    // Copies the 32 hex characters and the terminator, so out needs 33 bytes.
    std::memcpy(out, hex.c_str(), kDigestHexChars + 1);
}

} // namespace Vesk
