/*
 * Gathers the whole family behind one header: the adjustment, status and PTZ headers it includes,
 * plus the name, type and state queries defined here. Queries naming all inputs or a set of them
 * are instances of ComMsgAllOrIds. Replies mapping input Guids to one value are instances of
 * ComMsgIdValueReply, and the PTZ reply is header only.
 */
#pragma once

// The audio/video channel family: queries of video and audio inputs, PTZ control and the adjustments.

#include "Frameworks/Common/ComMsg/Bodies/MsgBodyAllOrIds.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgAvAdj.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgGetVideoInStatusReply.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgSetPtzControl.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgAllOrIds.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdrOnly.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgIdValueReply.h"

#include <map>
#include <string>

namespace Vesk {

// Each request id pairs with a reply id that differs only in the top byte, as 0x10030004 and
// 0x20030004. The pairs missing here, such as the status reply 0x20030007 and the adjustment ids,
// are in the included headers.
inline constexpr unsigned int MsgIdGetVideoInName = 0x10030004;
inline constexpr unsigned int MsgIdGetVideoInNameReply = 0x20030004;
inline constexpr unsigned int MsgIdGetVideoInType = 0x10030005;
inline constexpr unsigned int MsgIdGetVideoInTypeReply = 0x20030005;
inline constexpr unsigned int MsgIdGetVideoInState = 0x10030006;
inline constexpr unsigned int MsgIdGetVideoInStateReply = 0x20030006;
inline constexpr unsigned int MsgIdGetVideoInStatus = 0x10030007;
inline constexpr unsigned int MsgIdSetPtzControlReply = 0x20030008;
inline constexpr unsigned int MsgIdGetAudioInName = 0x1003000B;
inline constexpr unsigned int MsgIdGetAudioInNameReply = 0x2003000B;

// Element and attribute names of the family's bodies.
namespace AvXml {
// Several strings equal AvAdjXml names, such as VideoIn. Name, Type and State are passed to the
// reply templates as the value name of each item.
inline constexpr char GetVideoInName[] = "GetVideoInName";
inline constexpr char GetVideoInNameReply[] = "GetVideoInNameReply";
inline constexpr char GetVideoInType[] = "GetVideoInType";
inline constexpr char GetVideoInTypeReply[] = "GetVideoInTypeReply";
inline constexpr char GetVideoInState[] = "GetVideoInState";
inline constexpr char GetVideoInStateReply[] = "GetVideoInStateReply";
inline constexpr char GetVideoInStatus[] = "GetVideoInStatus";
inline constexpr char GetAudioInName[] = "GetAudioInName";
inline constexpr char GetAudioInNameReply[] = "GetAudioInNameReply";
inline constexpr char AllVideoIns[] = "AllVideoIns";
inline constexpr char VideoIn[] = "VideoIn";
inline constexpr char AllAudioIns[] = "AllAudioIns";
inline constexpr char AudioIn[] = "AudioIn";
inline constexpr char Name[] = "Name";
inline constexpr char Type[] = "Type";
inline constexpr char State[] = "State";
} // namespace AvXml

// Empty subclasses give each request its own body type over the all-or-ids content.
struct MsgBodyGetVideoInName : MsgBodyAllOrIds {};
struct MsgBodyGetVideoInType : MsgBodyAllOrIds {};
struct MsgBodyGetVideoInState : MsgBodyAllOrIds {};
struct MsgBodyGetVideoInStatus : MsgBodyAllOrIds {};
struct MsgBodyGetAudioInName : MsgBodyAllOrIds {};

// Reply maps hold one value per input Guid, so a repeated Id leaves a single entry.
struct MsgBodyGetVideoInNameReply {
    std::map<Guid, std::string> Names;
};
struct MsgBodyGetVideoInTypeReply {
    std::map<Guid, unsigned int> Types;
};
struct MsgBodyGetVideoInStateReply {
    std::map<Guid, unsigned int> States;
};
struct MsgBodyGetAudioInNameReply {
    std::map<Guid, std::string> Names;
};
struct MsgBodySetPtzControlReply {};

// Arguments in order are the body, id and request element, then the all-inputs and per-input
// element names; the audio query passes the audio pair.
class ComMsgGetVideoInName : public ComMsgAllOrIds<MsgBodyGetVideoInName, MsgIdGetVideoInName, AvXml::GetVideoInName,
                                                   AvXml::AllVideoIns, AvXml::VideoIn> {};
class ComMsgGetVideoInType : public ComMsgAllOrIds<MsgBodyGetVideoInType, MsgIdGetVideoInType, AvXml::GetVideoInType,
                                                   AvXml::AllVideoIns, AvXml::VideoIn> {};
class ComMsgGetVideoInState : public ComMsgAllOrIds<MsgBodyGetVideoInState, MsgIdGetVideoInState,
                                                    AvXml::GetVideoInState, AvXml::AllVideoIns, AvXml::VideoIn> {};
class ComMsgGetVideoInStatus : public ComMsgAllOrIds<MsgBodyGetVideoInStatus, MsgIdGetVideoInStatus,
                                                     AvXml::GetVideoInStatus, AvXml::AllVideoIns, AvXml::VideoIn> {};
class ComMsgGetAudioInName : public ComMsgAllOrIds<MsgBodyGetAudioInName, MsgIdGetAudioInName, AvXml::GetAudioInName,
                                                   AvXml::AllAudioIns, AvXml::AudioIn> {};

// Besides body, id and reply element, each reply names its item element, the name for the value on
// that item, and the member pointer to the map it works on.
class ComMsgGetVideoInNameReply
    : public ComMsgIdValueReply<MsgBodyGetVideoInNameReply, MsgIdGetVideoInNameReply, AvXml::GetVideoInNameReply,
                                AvXml::VideoIn, AvXml::Name, &MsgBodyGetVideoInNameReply::Names> {};
class ComMsgGetVideoInTypeReply
    : public ComMsgIdValueReply<MsgBodyGetVideoInTypeReply, MsgIdGetVideoInTypeReply, AvXml::GetVideoInTypeReply,
                                AvXml::VideoIn, AvXml::Type, &MsgBodyGetVideoInTypeReply::Types> {};
class ComMsgGetVideoInStateReply
    : public ComMsgIdValueReply<MsgBodyGetVideoInStateReply, MsgIdGetVideoInStateReply, AvXml::GetVideoInStateReply,
                                AvXml::VideoIn, AvXml::State, &MsgBodyGetVideoInStateReply::States> {};
class ComMsgGetAudioInNameReply
    : public ComMsgIdValueReply<MsgBodyGetAudioInNameReply, MsgIdGetAudioInNameReply, AvXml::GetAudioInNameReply,
                                AvXml::AudioIn, AvXml::Name, &MsgBodyGetAudioInNameReply::Names> {};

// The outcome of a PTZ request travels in the header's Result.
class ComMsgSetPtzControlReply : public ComMsgHdrOnly<MsgBodySetPtzControlReply, MsgIdSetPtzControlReply> {};

} // namespace Vesk
