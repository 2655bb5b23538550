#pragma once

#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrRtspState.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrStreamMode.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrTcpSocket.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/RtspInfo.h"

#include <sys/time.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Vesk {

// The RTSP control exchange on one stream connection: the request of each session state with its CSeq and, once the
// recorder asked for them, Digest credentials; the recorder's answers parsed by line position, the SDP body read off
// the connection for its track, and the session data the answers carry.
// Threads: one at a time, the thread that plays the stream, then the stream's receive thread, which parses the
// answers that arrive among the packets and may play the stream again.
class DvrRtspExchange {
public:
    // The PLAY query of the stream to play, written by the stream's play operations.
    struct PlayQuery {
        std::string videoMaskText; // "0x%08X"
        std::string audioMaskText;
        std::string directionText; // "Forward" or "Backward"
        uint32_t start = 0;        // the playback times, low 32 bits
        uint32_t end = 0;
        unsigned long speed = 1;
        int32_t iframeOnly = 0;
        DvrStreamMode streamIndex = DvrStreamModeNone;
    };

    // Parse results other than an answer's length.
    static constexpr int BadAnswer = -1;
    static constexpr int NotPlay = -2;
    static constexpr int MaximumClient = -3;
    // Answers are parsed from their first 2,047 bytes.
    static constexpr std::size_t ParsedAnswerBytes = 2048;
    // Each send and receive on the connection gives up after this long without progress.
    static constexpr timeval IoLimit{10, 500000};

    // Requests go out on socket and answers come from it; connection gives host, user and password. Both belong to
    // the caller and outlive the exchange.
    DvrRtspExchange(DvrTcpSocket& socket, const RtspInfo& connection);
    DvrRtspExchange(const DvrRtspExchange&) = delete;
    DvrRtspExchange& operator=(const DvrRtspExchange&) = delete;

    // Whether host and user name go into request lines and quoted Digest values unchanged.
    static bool CanCarry(const RtspInfo& connection);
    // A new session for a live stream or a playback: OPTIONS next, CSeq 10, no credentials.
    void Begin(bool live);
    DvrRtspState State() const { return state; }

    // Builds and sends the request of the current state and advances the state; false when the send failed.
    bool SendRequest(const PlayQuery& query);
    // Parses one answer in the current state: its length on success, BadAnswer, NotPlay or MaximumClient, 1 in
    // states that expect no answer.
    int Parse(char* answer);
    int ParseAnswer(DvrRtspState kind, char* answer);
    // One answer up to and including its blank line, terminated; its length, or -1.
    int ReceiveAnswer(char* buffer, unsigned long size);
    bool SendText(const char* text);
    // The Digest response of the request being built (32 hexadecimal characters and a terminator).
    void CreateResponse(const RtspInfo& info, char* response) const;
    // MD5 of the parts joined by ":", as 32 lower-case hexadecimal characters and a terminator.
    static void Md5Hash(const char* const* parts, int count, char* out);

private:
    bool Send(const char* format, ...) __attribute__((format(printf, 2, 3)));
    std::string CredentialsLine() const;
    bool ParseDescribe(const char* copy);
    // The SDP body: exactly length bytes off the connection, the first ones kept in body (bodySize bytes with the
    // terminator), the rest dropped.
    bool ReceiveSdp(long length, char* body, std::size_t bodySize);

    DvrTcpSocket* socket;
    const RtspInfo* connection;
    DvrRtspState state = DvrRtspSendOptions;
    std::string urlPath;
    std::string requestUri;
    int32_t cseq = 0;
    // Set by a 401 answer: SETUP carries credentials as well.
    int32_t authorised = 0;
    std::string realm;
    std::string nonce;
    std::string track;
    std::string sessionId;
    int32_t startEndFlag = 0;
    long sdpLength = 0;
    // Kept from the GET_PARAMETER answer; nothing reads them.
    uint16_t recorderTimeZone = 0;
    uint16_t recorderDst = 0;
};

} // namespace Vesk
