/*
 * Declares the stream messages that name their stream by flow alone (resume, pause) and the
 * two-way audio start and stop requests with the start reply. It also includes the start, stop,
 * path-selection, stop-reply and stream-frame headers, so this one include brings in the whole
 * media family. Resume and pause instantiate ComMsgFlowIdRequest, which writes the body's FlowId
 * as a one-byte child. The two audio requests instantiate ComMsgTwoWayAudio, bound to each body's
 * three flag members and its AudioOuts set.
 */
#pragma once

// The media family: starting, stopping, pausing and resuming streams, choosing the recorder's stream, and two-way
// audio. Stream frames travel in ComMsgStream.

#include "Frameworks/Common/ComMsg/Messages/ComMsgHdrOnly.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgFlowIdRequest.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgSetLiveStreamingPath.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgSetSearchStreamingPath.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStartStreaming.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStop2wayAudioStreamingReply.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStopStreaming.h"
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgTwoWayAudio.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"

#include <set>

namespace Vesk {

inline constexpr unsigned int MsgIdResumeStreaming = 0x11000003;
inline constexpr unsigned int MsgIdPauseStreaming = 0x11000004;
// Start2wayAudioStreamingReply (0x210000c9) differs from its request only in the leading digit;
// the stop reply id 0x210000ca is declared with its own class.
inline constexpr unsigned int MsgIdStart2wayAudioStreaming = 0x110000c9;
inline constexpr unsigned int MsgIdStart2wayAudioStreamingReply = 0x210000c9;
inline constexpr unsigned int MsgIdStop2wayAudioStreaming = 0x110000ca;

namespace MediaXml {
inline constexpr char ResumeStreaming[] = "ResumeStreaming";
inline constexpr char PauseStreaming[] = "PauseStreaming";
inline constexpr char Start2wayAudioStreaming[] = "Start2wayAudioStreaming";
inline constexpr char StartTalk[] = "StartTalk";
inline constexpr char SendToServer[] = "SendToServer";
inline constexpr char SendToAllAudioOuts[] = "SendToAllAudioOuts";
inline constexpr char Stop2wayAudioStreaming[] = "Stop2wayAudioStreaming";
inline constexpr char StopTalk[] = "StopTalk";
inline constexpr char StopSendServer[] = "StopSendServer";
inline constexpr char StopSendAllAudioOuts[] = "StopSendAllAudioOuts";
} // namespace MediaXml

// Holds only the flow index. ComMsgFlowIdRequest reads this->FlowId, so any body used with it
// needs a member of exactly that name.
struct MsgBodyResumeStreaming {
    unsigned char FlowId = 0;
};
struct MsgBodyPauseStreaming {
    unsigned char FlowId = 0;
};
struct MsgBodyStart2wayAudioStreaming {
    // Each flag is treated as set or not set; ComMsgTwoWayAudio writes a flag as an empty element
    // only when it is non-zero.
    unsigned int StartTalk = 0;
    unsigned int SendToServer = 0;
    // Non-zero: every audio output, and AudioOuts is not written.
    unsigned int SendToAllAudioOuts = 0;
    // A std::set, so an output listed twice is sent once.
    std::set<Guid> AudioOuts;
};
struct MsgBodyStop2wayAudioStreaming {
    unsigned int StopTalk = 0;
    unsigned int StopSendServer = 0;
    // Non-zero: every audio output, and AudioOuts is not written.
    unsigned int StopSendAllAudioOuts = 0;
    std::set<Guid> AudioOuts;
};
struct MsgBodyStart2wayAudioStreamingReply {};

class ComMsgResumeStreaming
    : public ComMsgFlowIdRequest<MsgBodyResumeStreaming, MsgIdResumeStreaming, MediaXml::ResumeStreaming> {};
class ComMsgPauseStreaming
    : public ComMsgFlowIdRequest<MsgBodyPauseStreaming, MsgIdPauseStreaming, MediaXml::PauseStreaming> {};
// Each name/member pair binds one XML element to one flag. The pairs are written in the order
// Talk, Server, AllOuts, so swapping arguments changes the element order on the wire.
class ComMsgStart2wayAudioStreaming
    : public ComMsgTwoWayAudio<MsgBodyStart2wayAudioStreaming, MsgIdStart2wayAudioStreaming,
                               MediaXml::Start2wayAudioStreaming, MediaXml::StartTalk,
                               &MsgBodyStart2wayAudioStreaming::StartTalk, MediaXml::SendToServer,
                               &MsgBodyStart2wayAudioStreaming::SendToServer, MediaXml::SendToAllAudioOuts,
                               &MsgBodyStart2wayAudioStreaming::SendToAllAudioOuts> {};
// Same template as the start request with the Stop element names; its answer is
// ComMsgStop2wayAudioStreamingReply, which carries an End flag, unlike the header-only start
// reply.
class ComMsgStop2wayAudioStreaming
    : public ComMsgTwoWayAudio<MsgBodyStop2wayAudioStreaming, MsgIdStop2wayAudioStreaming,
                               MediaXml::Stop2wayAudioStreaming, MediaXml::StopTalk,
                               &MsgBodyStop2wayAudioStreaming::StopTalk, MediaXml::StopSendServer,
                               &MsgBodyStop2wayAudioStreaming::StopSendServer, MediaXml::StopSendAllAudioOuts,
                               &MsgBodyStop2wayAudioStreaming::StopSendAllAudioOuts> {};
// Carries no body; only the header travels.
class ComMsgStart2wayAudioStreamingReply
    : public ComMsgHdrOnly<MsgBodyStart2wayAudioStreamingReply, MsgIdStart2wayAudioStreamingReply> {};

} // namespace Vesk
