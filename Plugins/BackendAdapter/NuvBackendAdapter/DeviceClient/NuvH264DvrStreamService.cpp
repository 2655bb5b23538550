#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrStreamService.h"

#include "Bases/CryptoHashMd5.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrDataHelper.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrHttpParser.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace Vesk {

namespace {

using namespace ResultCode;

constexpr int32_t kFirstCSeq = 10;
constexpr std::size_t kRequestBytes = 512;
constexpr std::size_t kAnswerBytes = 51200;
// Answers are parsed from their first 2,047 bytes.
constexpr std::size_t kParseBytes = 2048;
constexpr std::size_t kSdpBytes = 1024;
// A Content-Length above this is not an SDP this client can use: the answer is refused instead of read.
constexpr long kMaxSdpLength = 51200;
constexpr std::size_t kMaxTextChars = 63;
constexpr std::size_t kMaxDigestChars = 64;
constexpr int kMaxAnswers = 6;
constexpr int kSdpTrackLine = 10;
constexpr std::size_t kDigestHexChars = 32;

constexpr timeval kIoLimit{10, 500000};
constexpr std::chrono::milliseconds kConnectLimit{3500};
constexpr std::chrono::milliseconds kPlayPause{10};
constexpr uint32_t kPauseStepMs = 50;

constexpr std::size_t kPrefixBytes = 4;
constexpr unsigned char kInterleaved = '$';

constexpr unsigned long kMaxSpeed = 64;

constexpr uint8_t kForward = 1;
constexpr uint8_t kBackward = 2;

constexpr const char* kLivePath = "/live";
constexpr const char* kPlaybackPath = "/playback";
constexpr const char* kForwardText = "Forward";
constexpr const char* kBackwardText = "Backward";
constexpr const char* kStatusOk = "RTSP/1.0 200 OK";
// Some recorders drop the protocol name from the status line.
constexpr const char* kStatusOkShort = "/1.0 200 OK";
constexpr const char* kStatusUnauthorized = "RTSP/1.0 401 Unauthorized";
constexpr const char* kStatusNotPlay = "RTSP/1.0 505 Not Play";
constexpr const char* kStatusMaximumClient = "RTSP/1.0 506 Maximum client";
constexpr int kBadAnswer = -1;
constexpr int kNotPlay = -2;
constexpr int kMaximumClient = -3;

// Outgoing audio on interleaved channel 1.
constexpr unsigned char kAudioStart[] = {'$', 1, 0x00, 0x04, 0x0F, 0x0E, 0x00, 0x00};
constexpr unsigned char kAudioStop[] = {'$', 1, 0x00, 0x04, 0x0E, 0x0F, 0x00, 0x00};
constexpr std::size_t kAudioHeadBytes = 8;
constexpr std::size_t kMaxAudioPayload = 0xFFFF - 4;

// Texts that go into a request line or a quoted header value: a quote, a blank or a line end would change the
// request.
bool IsRequestSafe(const std::string& text, bool allowBlank) {
    return std::none_of(text.begin(), text.end(), [allowBlank](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || c == '"' || (c == ' ' && !allowBlank);
    });
}

// Line n (from 1) of text, lines split at CR and LF with empty lines not counted.
bool NthLine(std::string_view text, int n, std::string_view& line) {
    std::size_t pos = 0;
    int count = 0;
    while (pos < text.size()) {
        std::size_t stop = text.find_first_of("\r\n", pos);
        if (stop == std::string_view::npos)
            stop = text.size();
        if (stop > pos && ++count == n) {
            line = text.substr(pos, stop - pos);
            return true;
        }
        pos = stop + 1;
    }
    return false;
}

// Word n (from 1) of a line, words split at blanks.
bool NthWord(std::string_view line, int n, std::string_view& word) {
    std::size_t pos = 0;
    int count = 0;
    while (pos < line.size()) {
        std::size_t stop = line.find(' ', pos);
        if (stop == std::string_view::npos)
            stop = line.size();
        if (stop > pos && ++count == n) {
            word = line.substr(pos, stop - pos);
            return true;
        }
        pos = stop + 1;
    }
    return false;
}

// The leading decimal number of text (an optional sign, then at least one digit).
bool LeadingNumber(std::string_view text, long& value) {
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
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && number < kLimit; ++pos)
        number = number * 10 + (text[pos] - '0');
    value = negative ? -number : number;
    return true;
}

std::string MaskText(unsigned int mask) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", mask);
    return text;
}

} // namespace

NuvH264DvrStreamService::NuvH264DvrStreamService(const NuvH264ResourceProperties& properties)
    : store(&properties), converter(properties) {
    receiveThread.SetThreadHandler(this);
}

NuvH264DvrStreamService::~NuvH264DvrStreamService() {
    StopStream();
}

bool NuvH264DvrStreamService::OnThreadHandlerPreStart(Thread& /*thread*/) {
    return true;
}

int NuvH264DvrStreamService::OnThreadHandlerEntry(Thread& thread) {
    if (&thread == &receiveThread)
        OnRtspStreamThread();
    return 0;
}

void NuvH264DvrStreamService::SetRtspInfo(RtspInfo info) {
    connectionData = std::move(info);
}

void NuvH264DvrStreamService::SetRtpType(eRTP_TYPE type) {
    transport = type;
}

void NuvH264DvrStreamService::SetTimezone(DvrTimeZone /*zone*/) {}

void NuvH264DvrStreamService::SetObserver(NuvH264DvrStreamServiceObserver* newObserver) {
    observer = newObserver;
}

DvrStreamState NuvH264DvrStreamService::GetVideoStates() const {
    CsLocker locker(lock);
    return state;
}

void NuvH264DvrStreamService::SetStopFlag(uint32_t flag) {
    CsLocker locker(lock);
    state.stopFlag = flag;
}

void NuvH264DvrStreamService::SetRecordTimes(long long start, long long end) {
    CsLocker locker(lock);
    state.start = start;
    state.end = end;
}

void NuvH264DvrStreamService::SetRecordMasks(unsigned int videoMask, unsigned int audioMask) {
    CsLocker locker(lock);
    state.videoMask = videoMask;
    state.audioMask = audioMask;
}

bool NuvH264DvrStreamService::StopRequested() const {
    return stopRequested.load();
}

DvrFrameConverter::StreamTraits NuvH264DvrStreamService::FrameTraits() const {
    DvrFrameConverter::StreamTraits traits;
    traits.model = connectionData.model;
    traits.route = streamTypeByte;
    traits.direction = direction;
    traits.index = key.index;
    traits.speed = speed;
    traits.requestId = requestId;
    CsLocker locker(lock);
    traits.endTime = state.end;
    return traits;
}

// ---- Control exchange ----

Result NuvH264DvrStreamService::PlayStream(const RtspInfo& info, unsigned int videoMask, unsigned int audioMask,
                                           long long first, long long second, unsigned char playDirection,
                                           unsigned long playSpeed, unsigned char type) {
    if (type == MediaKeyLive) {
        if (videoMask == 0)
            return InvalidArgument;
        urlPath = kLivePath;
    } else {
        if ((first | second) < 0)
            return InvalidArgument;
        speed = playSpeed == 0 ? 1 : std::min(playSpeed, kMaxSpeed);
        urlPath = kPlaybackPath;
    }
    // Host and user name go into request lines and quoted Digest values unchanged.
    if (!IsRequestSafe(connectionData.host, false) || !IsRequestSafe(connectionData.user, true))
        return InvalidArgument;
    rtspState = DvrRtspSendOptions;
    transport = RTP_TYPE_RTSP_TCP;

    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (!DvrTcpSocket::ParsePort(info.rtspPort, address.sin_port) || !ResolveIpv4Host(info.host, address.sin_addr))
        return NotConnected;
    {
        // A stop that comes meanwhile either finds this socket to shut down or is seen here.
        CsLocker locker(lock);
        if (StopRequested() || !socket.Open())
            return NotConnected;
    }
    if (!socket.Connect(address, kConnectLimit, &stopRequested) || !socket.SetIoLimits(kIoLimit, kIoLimit)) {
        Disconnect();
        return NotConnected;
    }

    authorised = 0;
    cseq = kFirstCSeq;
    {
        CsLocker locker(lock);
        state.streamType = type;
        state.audioFlag = audioMask != 0 ? 1 : 0;
        state.info = connectionData;
        state.videoMask = videoMask;
        state.audioMask = audioMask;
        state.start = playDirection == kBackward ? second : first;
        state.end = playDirection == kBackward ? first : second;
        state.direction = playDirection;
    }
    playStart = static_cast<uint32_t>(first);
    playEnd = static_cast<uint32_t>(second);

    if (!RtspMakeSendMsg(info))
        return Failed;
    return RtspMediaControl() > 0 ? Ok : NotPlaying;
}

bool NuvH264DvrStreamService::Send(const char* format, ...) {
    char request[kRequestBytes];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(request, sizeof request, format, arguments);
    va_end(arguments);
    // A request that does not fit its buffer would go out cut short.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof request)
        return false;
    return RtspSessionSend(request);
}

std::string NuvH264DvrStreamService::CredentialsLine(const char* /*method*/) {
    char response[kDigestHexChars + 1];
    CreateResponse(connectionData, response);
    return "Authorization: Digest username=\"" + connectionData.user + "\", realm=\"" + realm + "\", nonce=\"" + nonce +
           "\", uri=\"" + requestUri + "\", response=\"" + response + "\"\r\n";
}

bool NuvH264DvrStreamService::RtspMakeSendMsg(const RtspInfo& /*info*/) {
    const char* host = connectionData.host.c_str();
    const char* path = urlPath.c_str();
    DvrRtspState next = rtspState;
    bool sent = true;
    switch (rtspState) {
    case DvrRtspSendOptions:
        requestUri = "rtsp://" + connectionData.host + urlPath;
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
        sent = Send("DESCRIBE rtsp://%s%s RTSP/1.0\r\nCSeq: %d\r\nAccept: application/sdp\r\n%s"
                    "User-Agent: NUV Security \r\n\r\n",
                    host, path, cseq, CredentialsLine("DESCRIBE").c_str());
        next = DvrRtspWaitDescribe;
        break;
    case DvrRtspSendGetParameter:
        sent = Send("GET_PARAMETER rtsp://%s%s RTSP/1.0\r\nCSeq: %d\r\ntime_zone: \r\ndst_onoff: \r\n"
                    "User-Agent: NUV Security \r\n\r\n",
                    host, path, cseq);
        next = DvrRtspWaitGetParameter;
        break;
    case DvrRtspSendSetup:
        // Only the interleaved TCP transport is ever selected.
        sent = Send("SETUP rtsp://%s%s/%s RTSP/1.0\r\nCSeq: %d\r\nTransport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n"
                    "%sUser-Agent: NUV Security \r\n\r\n",
                    host, path, track.c_str(), cseq, authorised ? CredentialsLine("SETUP").c_str() : "");
        next = DvrRtspWaitSetup;
        break;
    case DvrRtspSendPlay:
        if (urlPath == kLivePath)
            sent = Send("PLAY rtsp://%s%s?Live_video_channel_mask=%s&Live_audio_channel_mask=%s&Iframe_only=%d"
                        "&Stream_index=%d/ RTSP/1.0\r\nCSeq: %d\r\nSession: %s\r\nRange: npt=0.000-\r\n"
                        "User-Agent: NUV Security \r\n\r\n",
                        host, path, videoMaskText.c_str(), audioMaskText.c_str(), iframeOnly,
                        static_cast<int>(streamIndex), cseq, sessionId.c_str());
        else
            sent = Send("PLAY rtsp://%s%s?Pb_video_channel_mask=%s&Pb_audio_channel_mask=%s&Pb_start_time=%u"
                        "&Pb_end_time=%u&Pb_direction=%s&Pb_speed=%d&Stream_index=%d&Pb_is_start_end=%d"
                        "&Iframe_only=%d/ RTSP/1.0\r\nCSeq: %d\r\nSession: %s\r\nRange: npt=0.000-\r\n"
                        "User-Agent: NUV Security \r\n\r\n",
                        host, path, videoMaskText.c_str(), audioMaskText.c_str(), playStart, playEnd,
                        directionText.c_str(), static_cast<int>(speed), static_cast<int>(streamIndex), startEndFlag,
                        iframeOnly, cseq, sessionId.c_str());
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
        return true; // waiting for an answer: nothing to send
    }
    if (!sent)
        return false;
    rtspState = next;
    if (rtspState == DvrRtspPlaying)
        StartStreamThread(0);
    return true;
}

int NuvH264DvrStreamService::RtspMediaControl() {
    std::vector<char> answer(kAnswerBytes);
    int answers = 0;
    for (;;) {
        if (SessionMsgRecv(answer.data(), kAnswerBytes) < 0)
            return 0;
        ++answers;
        int parsed = ParsingMsg(answer.data());
        if (parsed == kMaximumClient) {
            if (observer)
                observer->OnClientFull(streamTypeByte, key.index, requestId);
            return kMaximumClient;
        }
        if (parsed < 1)
            return parsed;
        if (!RtspMakeSendMsg(connectionData))
            return 0;
        if (answers == kMaxAnswers)
            return kBadAnswer;
        if (rtspState == DvrRtspPlaying)
            return parsed;
    }
}

int NuvH264DvrStreamService::SessionMsgRecv(char* buffer, unsigned long size) {
    if (!buffer || size < kPrefixBytes + 1 || !socket.SetReceiveLimit(kIoLimit))
        return -1;
    unsigned long length = 0;
    // One byte at a time: the connection carries nothing of the next answer or of the stream beyond this one.
    while (length + 1 < size) {
        if (socket.Receive(buffer + length, 1) <= 0)
            return -1;
        ++length;
        if (length >= kPrefixBytes && std::memcmp(buffer + length - kPrefixBytes, "\r\n\r\n", kPrefixBytes) == 0) {
            buffer[length] = '\0';
            return static_cast<int>(length);
        }
    }
    return -1;
}

bool NuvH264DvrStreamService::RtspSessionSend(const char* text) {
    return text && socket.SendAll(text, std::strlen(text));
}

int NuvH264DvrStreamService::ParsingMsg(char* answer) {
    switch (rtspState) {
    case DvrRtspWaitOptions:
    case DvrRtspWaitDescribe:
    case DvrRtspWaitGetParameter:
    case DvrRtspWaitSetup:
        return ParsingData(rtspState, answer);
    case DvrRtspPlaying:
    case DvrRtspWaitPause:
        // Nothing is compared in these answers.
        ++cseq;
        return std::max(1, static_cast<int>(std::strlen(answer)));
    default:
        return 1;
    }
}

int NuvH264DvrStreamService::ParsingData(DvrRtspState kind, char* answer) {
    if (!answer)
        return kBadAnswer;
    // A working copy of at most the answer's first 2,047 bytes.
    char copy[kParseBytes];
    std::size_t length = strnlen(answer, kParseBytes - 1);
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
        return NthLine(text, 2, line) && NthWord(line, 2, word) && LeadingNumber(word, number) && number == cseq;
    };
    if (!NthLine(text, 1, status))
        return kBadAnswer;

    switch (kind) {
    case DvrRtspWaitOptions:
        if (!accepted() || !matchingCSeq())
            return kBadAnswer;
        rtspState = DvrRtspSendDescribe;
        ++cseq;
        return result;
    case DvrRtspWaitDescribe:
        if (status == kStatusUnauthorized) {
            authorised = 1;
            if (!matchingCSeq() || !NthLine(text, 3, line))
                return kBadAnswer;
            // realm between the first two quotes, nonce between the third and the fourth
            std::size_t q1 = line.find('"');
            std::size_t q2 = q1 == std::string_view::npos ? q1 : line.find('"', q1 + 1);
            std::size_t q3 = q2 == std::string_view::npos ? q2 : line.find('"', q2 + 1);
            std::size_t q4 = q3 == std::string_view::npos ? q3 : line.find('"', q3 + 1);
            if (q4 == std::string_view::npos)
                return kBadAnswer;
            realm = std::string(line.substr(q1 + 1, std::min(q2 - q1 - 1, kMaxDigestChars)));
            nonce = std::string(line.substr(q3 + 1, std::min(q4 - q3 - 1, kMaxDigestChars)));
            rtspState = DvrRtspSendDescribeAuth;
            ++cseq;
            return result;
        }
        if (accepted()) {
            if (!matchingCSeq() || !ParseDescribe(copy))
                return kBadAnswer;
            rtspState = DvrRtspSendGetParameter;
            ++cseq;
            return result;
        }
        if (status == kStatusNotPlay)
            return kNotPlay;
        if (status == kStatusMaximumClient)
            return kMaximumClient;
        return kBadAnswer;
    case DvrRtspWaitGetParameter: {
        // Neither status nor CSeq is compared; the values are kept and not used.
        std::string_view zoneLine;
        std::string_view dstLine;
        if (!NthLine(text, 3, zoneLine) || !NthLine(text, 4, dstLine))
            return kBadAnswer;
        std::size_t zoneColon = zoneLine.find(':');
        std::size_t dstColon = dstLine.find(':');
        if (zoneColon == std::string_view::npos || dstColon == std::string_view::npos)
            return kBadAnswer;
        long zone = 0;
        long dst = 0;
        LeadingNumber(zoneLine.substr(zoneColon + 1), zone);
        LeadingNumber(dstLine.substr(dstColon + 1), dst);
        recorderTimeZone = static_cast<uint16_t>(zone);
        recorderDst = static_cast<uint16_t>(dst);
        rtspState = DvrRtspSendSetup;
        ++cseq;
        return result;
    }
    case DvrRtspWaitSetup:
        if (!accepted() || !matchingCSeq() || !NthLine(text, 4, line) || !NthWord(line, 2, word))
            return kBadAnswer;
        sessionId = std::string(word.substr(0, kMaxTextChars));
        rtspState = DvrRtspSendPlay;
        ++cseq;
        std::this_thread::sleep_for(kPlayPause);
        return result;
    default:
        return 1;
    }
}

bool NuvH264DvrStreamService::ParseDescribe(const char* copy) {
    std::string_view line;
    std::string_view word;
    long length = 0;
    if (!NthLine(copy, 5, line) || !NthWord(line, 2, word) || !LeadingNumber(word, length) || length < 0 ||
        length > kMaxSdpLength)
        return false;
    sdpLength = length;
    char body[kSdpBytes];
    if (!ReceiveSdp(length, body, sizeof body))
        return false;
    // The control name sits on the body's tenth line, between its first and second colon.
    if (!NthLine(body, kSdpTrackLine, line))
        return false;
    std::size_t first = line.find(':');
    if (first == std::string_view::npos)
        return false;
    std::string_view rest = line.substr(first + 1);
    std::string candidate(rest.substr(0, std::min(rest.find(':'), kMaxTextChars)));
    if (candidate.empty() || !IsRequestSafe(candidate, false))
        return false;
    track = candidate;
    return true;
}

bool NuvH264DvrStreamService::ReceiveSdp(long length, char* body, std::size_t bodySize) {
    std::size_t kept = 0;
    std::size_t left = static_cast<std::size_t>(length);
    char discard[kSdpBytes];
    while (left > 0) {
        // What fits before the terminator is kept; the rest of a longer body is read and dropped.
        bool keep = kept + 1 < bodySize;
        char* into = keep ? body + kept : discard;
        std::size_t room = keep ? bodySize - 1 - kept : sizeof discard;
        ssize_t n = socket.Receive(into, std::min(left, room));
        if (n <= 0)
            return false;
        if (keep)
            kept += static_cast<std::size_t>(n);
        left -= static_cast<std::size_t>(n);
    }
    body[kept] = '\0';
    return true;
}

void NuvH264DvrStreamService::CreateResponse(const RtspInfo& info, char* response) {
    const char* method = rtspState == DvrRtspSendSetup ? "SETUP" : "DESCRIBE";
    char ha1[kDigestHexChars + 1];
    char ha2[kDigestHexChars + 1];
    const char* first[] = {info.user.c_str(), realm.c_str(), info.password.c_str()};
    md5_hash(first, 3, ha1);
    const char* second[] = {method, requestUri.c_str()};
    md5_hash(second, 2, ha2);
    const char* last[] = {ha1, nonce.c_str(), ha2};
    md5_hash(last, 3, response);
}

void NuvH264DvrStreamService::md5_hash(const char* const* parts, int count, char* out) {
    CryptoHashMd5::MD5Context context;
    CryptoHashMd5::MD5Init(&context);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            CryptoHashMd5::MD5Update(&context, reinterpret_cast<const unsigned char*>(":"), 1);
        CryptoHashMd5::MD5Update(&context, reinterpret_cast<const unsigned char*>(parts[i]), std::strlen(parts[i]));
    }
    CryptoHashMd5::MD5Digest_struct digest;
    CryptoHashMd5::MD5Final(&digest, &context);
    std::string hex = CryptoHashMd5::MD5DigestToBase16(digest);
    std::memcpy(out, hex.c_str(), kDigestHexChars + 1);
}

void NuvH264DvrStreamService::Disconnect() {
    CsLocker locker(lock);
    socket.Close();
}

bool NuvH264DvrStreamService::IsAvailableRtspServer(const RtspInfo& info) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (!DvrTcpSocket::ParsePort(info.rtspPort, address.sin_port) || !ResolveIpv4Host(info.host, address.sin_addr))
        return false;
    DvrTcpSocket probe;
    return probe.Open() && probe.Connect(address, kConnectLimit);
}

// ---- Reception ----

int NuvH264DvrStreamService::StartStreamThread(int suspended) {
    if (receiveThread.IsThreadRunning())
        return 1;
    return receiveThread.StartThread(suspended);
}

bool NuvH264DvrStreamService::IsRunningStreamThread() const {
    return receiveThread.IsThreadRunning();
}

void NuvH264DvrStreamService::StopThread() {
    if (!receiveThread.IsThreadRunning())
        return;
    stopRequested = true;
    {
        // Wakes the thread from a receive on the stream or inside a play again.
        CsLocker locker(lock);
        socket.Shutdown();
    }
    // Waited for without a limit and never cancelled: the thread may be inside the observer's frame callback, which
    // must return by itself. Every other wait of the thread ends at the shutdown or the stop request.
    receiveThread.StopThread(VeskSemaphore::Infinite, 0);
    stopRequested = false;
}

void NuvH264DvrStreamService::OnRtspStreamThread() {
    if (!assembler.Allocate()) {
        assembler.Release();
        return;
    }
    for (;;) {
        converter.ResetGopNum();
        if (receiveThread.IsStopThread(0))
            break;
        assembler.Attach(&socket);
        CycleEnd end = ReceiveCycle();
        if (end != CycleEnd::Break || !PlayAgain())
            break;
    }
    assembler.Release();
}

NuvH264DvrStreamService::CycleEnd NuvH264DvrStreamService::ReceiveCycle() {
    auto broken = [this] { return StopRequested() ? CycleEnd::Stop : CycleEnd::Break; };
    // The request does not change while the thread runs: every play operation stops it first.
    const DvrFrameConverter::StreamTraits traits = FrameTraits();
    for (;;) {
        if (pauseFlag.load() != 0) {
            // Paused: nothing is read until the flag is cleared.
            while (pauseFlag.load() != 0) {
                if (receiveThread.IsStopThread(kPauseStepMs))
                    return CycleEnd::Stop;
            }
        } else {
            switch (assembler.Next()) {
            case DvrFrameAssembler::Step::Packet:
                break;
            case DvrFrameAssembler::Step::Frame:
                if (DeliverFrame(traits) != FrameEnd::Next)
                    return CycleEnd::Break;
                break;
            case DvrFrameAssembler::Step::Answer:
                if (!ReceiveAnswer())
                    return CycleEnd::Fatal;
                break;
            case DvrFrameAssembler::Step::Closed:
                return broken();
            case DvrFrameAssembler::Step::Invalid:
                return CycleEnd::Break;
            }
        }
        if (receiveThread.IsStopThread(0))
            return CycleEnd::Stop;
    }
}

bool NuvH264DvrStreamService::ReceiveAnswer() {
    char copy[kParseBytes];
    if (!assembler.ReadAnswer(copy, sizeof copy))
        return false;
    ParsingMsg(copy);
    return true;
}

NuvH264DvrStreamService::FrameEnd NuvH264DvrStreamService::DeliverFrame(const DvrFrameConverter::StreamTraits& traits) {
    const DvrVFrameInfo& info = assembler.Info();
    std::unique_ptr<unsigned char[]> bytes;
    switch (converter.Make(info, assembler.Bytes(), assembler.Collected(), traits, bytes)) {
    case DvrFrameConverter::Outcome::Made:
        break;
    case DvrFrameConverter::Outcome::Rejected:
        if (info.type == DvrFrameOverwrite && observer)
            observer->OnOverwrite(streamTypeByte, key.index, requestId);
        return FrameEnd::Next;
    case DvrFrameConverter::Outcome::Dropped:
        return FrameEnd::Next;
    case DvrFrameConverter::Outcome::Oversized:
        return FrameEnd::Oversized;
    }
    auto* frame = reinterpret_cast<Stream*>(bytes.get());
    lastFrameTime = info.type == DvrFrameEnd ? frame->Time : static_cast<long long>(info.seconds);
    // The frame belongs to the observer from here on; without one it is freed.
    if (observer)
        observer->OnStream(reinterpret_cast<Stream*>(bytes.release()), streamTypeByte, Ok);
    return info.type == DvrFrameEnd ? FrameEnd::EndOfStream : FrameEnd::Next;
}

bool NuvH264DvrStreamService::PlayAgain() {
    const DvrStreamState record = GetVideoStates();
    bool playing = false;
    if (record.stopFlag == 0 && !StopRequested()) {
        if (record.streamType == MediaKeySearch) {
            Disconnect();
            if (record.direction == kForward && lastFrameTime < record.end)
                playing = PlayStream(record.info, record.videoMask, record.audioMask, lastFrameTime, record.end,
                                     record.direction, speed, MediaKeySearch) == Ok;
            else if (record.direction == kBackward && record.end < lastFrameTime)
                playing = PlayStream(record.info, record.videoMask, record.audioMask, record.end, lastFrameTime,
                                     record.direction, speed, MediaKeySearch) == Ok;
        } else if (record.streamType == MediaKeyLive) {
            Disconnect();
            playing = PlayStream(record.info, record.videoMask, record.audioMask, record.start, record.end,
                                 record.direction, 1, MediaKeyLive) == Ok;
        }
    }
    if (!playing && record.streamType == MediaKeyBackup)
        Disconnect();
    return playing;
}

int NuvH264DvrStreamService::VideoStreamRecv(char* buffer, int size) {
    if (size <= 0)
        return 0;
    return assembler.Read(buffer, static_cast<std::size_t>(size)) ? size : -1;
}

int NuvH264DvrStreamService::AudioStreamRecv(char* /*buffer*/, int /*size*/) {
    return -1;
}

bool NuvH264DvrStreamService::VerifyVFrameInfo(const DvrVFrameInfo& info) {
    return DvrFrameAssembler::Acceptable(info);
}

void NuvH264DvrStreamService::ResetGopNum() {
    converter.ResetGopNum();
}

bool NuvH264DvrStreamService::CheckGopNum(const DvrVFrameInfo& info) {
    return converter.CheckGopNum(info, connectionData.model);
}

bool NuvH264DvrStreamService::ConvertNuvH264DvrToVeskStream(const DvrVFrameInfo& info, Stream* stream) {
    return converter.Convert(info, FrameTraits(), stream);
}

bool NuvH264DvrStreamService::IsPauseStream() const {
    return pauseFlag.load() != 0;
}

int NuvH264DvrStreamService::PauseStream() {
    pauseFlag = 1;
    return 1;
}

int NuvH264DvrStreamService::ResumeStream() {
    pauseFlag = 0;
    return 1;
}

bool NuvH264DvrStreamService::SendAudio(const unsigned char* bytes, std::size_t length) {
    CsLocker locker(lock);
    return socket.Valid() && socket.SendAll(reinterpret_cast<const char*>(bytes), length);
}

Result NuvH264DvrStreamService::StartAudioOutStream(MediaKey /*key*/, unsigned int /*channel*/) {
    if (transport != RTP_TYPE_RTSP_TCP)
        return Failed;
    return SendAudio(kAudioStart, sizeof kAudioStart) ? Ok : Failed;
}

Result NuvH264DvrStreamService::StopAudioOutStream(MediaKey /*key*/, unsigned int /*channel*/) {
    if (transport != RTP_TYPE_RTSP_TCP)
        return Failed;
    return SendAudio(kAudioStop, sizeof kAudioStop) ? Ok : Failed;
}

Result NuvH264DvrStreamService::PushAudioOutStream(MediaKey /*key*/, const Stream* frame, unsigned int /*channel*/) {
    // The packet length field holds the payload and four bytes in sixteen bits.
    if (!frame || frame->PayloadLength > kMaxAudioPayload)
        return InvalidArgument;
    if (transport != RTP_TYPE_RTSP_TCP)
        return Failed;
    const std::size_t n = frame->PayloadLength;
    if (!audioOut.SetMaxSize(static_cast<unsigned long>(n + kAudioHeadBytes), 0))
        return CannotCreate;
    unsigned char* out = audioOut.GetBuffer();
    out[0] = kInterleaved;
    out[1] = 1;
    out[2] = static_cast<unsigned char>((n + 4) >> 8);
    out[3] = static_cast<unsigned char>(n + 4);
    out[4] = 0x0F;
    out[5] = 0x0F;
    out[6] = static_cast<unsigned char>(n >> 8);
    out[7] = static_cast<unsigned char>(n);
    std::memcpy(out + kAudioHeadBytes, frame->GetPayload(), n);
    return SendAudio(out, n + kAudioHeadBytes) ? Ok : Failed;
}

// ---- What plays ----

Result NuvH264DvrStreamService::PlayLiveStream(MediaKey newKey, unsigned int videoMask, unsigned int audioMask,
                                               int newIframeOnly, DvrStreamMode mode) {
    DvrStreamState record = GetVideoStates();
    if (newKey == key && videoMask == record.videoMask && audioMask == record.audioMask && mode == streamIndex &&
        newIframeOnly == iframeOnly && direction == kForward)
        return Ok;
    if (newKey.type != MediaKeyLive)
        return Failed;
    StopStream();
    streamIndex = mode;
    key = newKey;
    direction = kForward;
    requestId = 0;
    iframeOnly = newIframeOnly;
    streamTypeByte = MediaRouteLive;
    // Channels join those that play already.
    const unsigned int video = videoMask | record.videoMask;
    const unsigned int audio = audioMask | record.audioMask;
    videoMaskText = MaskText(video);
    audioMaskText = MaskText(audio);
    return PlayStream(connectionData, video, audio, 0, 0, kForward, 1, MediaKeyLive);
}

Result NuvH264DvrStreamService::PlaySearchStream(MediaKey newKey, unsigned int videoMask, unsigned int audioMask,
                                                 long long start, long long end, unsigned char newDirection,
                                                 unsigned long newSpeed, int newIframeOnly,
                                                 unsigned long long newRequestId, DvrStreamMode mode) {
    DvrStreamState record = GetVideoStates();
    if (newKey == key && videoMask == record.videoMask && audioMask == record.audioMask && mode == streamIndex &&
        newIframeOnly == iframeOnly && newDirection == direction && newRequestId == requestId &&
        start == record.start && end == record.end)
        return Ok;
    if (newKey.type != MediaKeySearch)
        return Failed;
    StopStream();
    streamTypeByte = MediaRoutePlayback;
    key = newKey;
    direction = newDirection;
    requestId = newRequestId;
    iframeOnly = newIframeOnly;
    streamIndex = mode;
    unsigned int currentAudio = record.audioMask;
    long long recordStart = 0;
    if (record.videoMask != 0 || record.audioMask != 0) {
        // Added channels join at the position the stream has reached.
        recordStart = lastFrameTime;
    } else {
        recordStart = start;
        lastFrameTime = start;
        currentAudio = 0;
    }
    SetRecordTimes(recordStart, end);
    const unsigned int video = videoMask | record.videoMask;
    const unsigned int audio = audioMask | currentAudio;
    videoMaskText = MaskText(video);
    audioMaskText = MaskText(audio);
    if (direction == kBackward) {
        directionText = kBackwardText;
        return PlayStream(connectionData, video, audio, end, recordStart, kBackward, newSpeed, MediaKeySearch);
    }
    directionText = kForwardText;
    return PlayStream(connectionData, video, audio, recordStart, end, direction, newSpeed, MediaKeySearch);
}

Result NuvH264DvrStreamService::PlayBackupStream(MediaKey newKey, unsigned int videoMask, unsigned int audioMask,
                                                 long long start, long long end, unsigned long newSpeed,
                                                 unsigned long long newRequestId) {
    DvrStreamState record = GetVideoStates();
    if (newKey == key && videoMask == record.videoMask && audioMask == record.audioMask && newRequestId == requestId &&
        start == record.start && end == record.end)
        return Ok;
    if (newKey.type != MediaKeyBackup)
        return Failed;
    StopStream();
    streamTypeByte = MediaRouteBackup;
    key = newKey;
    direction = kForward;
    requestId = newRequestId;
    iframeOnly = 0;
    streamIndex = DvrStreamModeFirst;
    // A backup replaces its channels.
    SetRecordMasks(videoMask, audioMask);
    SetRecordTimes(start, end);
    videoMaskText = MaskText(videoMask);
    audioMaskText = MaskText(audioMask);
    directionText = kForwardText;
    return PlayStream(connectionData, videoMask, audioMask, start, end, kForward, newSpeed, MediaKeyBackup);
}

Result NuvH264DvrStreamService::StopStream(MediaKey stopKey, unsigned int videoMask, unsigned int audioMask) {
    if (videoMask == 0 && audioMask == 0)
        return Ok;
    StopStream();
    const DvrStreamState record = GetVideoStates();
    const unsigned int remainingVideo = record.videoMask & ~videoMask;
    const unsigned int remainingAudio = record.audioMask & ~audioMask;
    SetRecordMasks(0, 0);
    // Audio channels alone do not keep a stream.
    if (remainingVideo == 0)
        return Ok;
    Result result = Ok;
    if (stopKey.type == MediaKeySearch)
        result = PlaySearchStream(stopKey, remainingVideo, remainingAudio, lastFrameTime, record.end, direction, speed,
                                  iframeOnly, requestId, streamIndex);
    else if (stopKey.type == MediaKeyLive)
        result = PlayLiveStream(stopKey, remainingVideo, remainingAudio, iframeOnly, streamIndex);
    else
        return Ok;
    return result == Ok ? RemainingChannels : result;
}

void NuvH264DvrStreamService::StopStream() {
    StopThread();
    Disconnect();
    // The thread is gone: whatever plays next is a new request, and may play again after a break.
    SetStopFlag(0);
}

Result NuvH264DvrStreamService::SetLiveStreamingPath(DvrStreamMode mode) {
    if (key.type != MediaKeyLive)
        return Failed;
    if (mode == streamIndex)
        return Ok;
    StopStream();
    streamIndex = mode;
    const DvrStreamState record = GetVideoStates();
    return PlayStream(connectionData, record.videoMask, record.audioMask, 0, 0, kForward, 1, MediaKeyLive);
}

Result NuvH264DvrStreamService::SetPlayStreamingPath(DvrStreamMode mode, long long time) {
    if (key.type != MediaKeySearch)
        return Failed;
    if (mode == streamIndex)
        return Ok;
    pauseFlag = 0;
    StopStream();
    streamIndex = mode;
    if (time == 0)
        time = lastFrameTime;
    const DvrStreamState record = GetVideoStates();
    if (direction == kBackward) {
        directionText = kBackwardText;
        if (time < record.end || time > record.start)
            time = lastFrameTime;
        return PlayStream(connectionData, record.videoMask, record.audioMask, record.end, time, kBackward, speed,
                          MediaKeySearch);
    }
    directionText = kForwardText;
    return PlayStream(connectionData, record.videoMask, record.audioMask, lastFrameTime, record.end, direction, speed,
                      MediaKeySearch);
}

} // namespace Vesk
