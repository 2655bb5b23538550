/*
 * Declares the message ids, XML names, bodies and message classes for the serial-port query and
 * the alarm input/output name, status and control messages. Each class is a template
 * instantiation. Bodiless requests and replies use ComMsgHdrOnly. Name and status queries use
 * ComMsgAllOrIds, and control requests use ComMsgAllOrControls; both are given the body element,
 * an all-channels element and a per-channel element. Replies that pair a channel Guid with a name
 * or a state use ComMsgIdValueReply. The body struct supplies the data, the id constant the
 * message type, and the IoXml strings the names the template writes and matches on read.
 */
#pragma once

// The input/output family: serial ports, and names, states and control of alarm inputs and outputs.

#include "Frameworks/Common/ComMsg/Bodies/MsgBodyAllOrControls.h"
#include "Frameworks/Common/ComMsg/Bodies/MsgBodyAllOrIds.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgAllOrControls.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgAllOrIds.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdrOnly.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgIdValueReply.h"
#include "Frameworks/Common/ComMsg/Messages/Io/ComMsgGetComPortReply.h"

#include <map>
#include <string>

namespace Vesk {

// Each reply id shares its request's low bits and differs only in the leading hex digit, 1 for the
// request and 2 for the reply. For example, MsgIdGetAlarmInName 0x10040002 pairs with
// MsgIdGetAlarmInNameReply 0x20040002.
inline constexpr unsigned int MsgIdGetComPort = 0x10040001;
inline constexpr unsigned int MsgIdGetAlarmInName = 0x10040002;
inline constexpr unsigned int MsgIdGetAlarmInNameReply = 0x20040002;
inline constexpr unsigned int MsgIdGetAlarmOutName = 0x10040003;
inline constexpr unsigned int MsgIdGetAlarmOutNameReply = 0x20040003;
inline constexpr unsigned int MsgIdGetAlarmInStatus = 0x10040004;
inline constexpr unsigned int MsgIdGetAlarmInStatusReply = 0x20040004;
inline constexpr unsigned int MsgIdGetAlarmOutStatus = 0x10040005;
inline constexpr unsigned int MsgIdGetAlarmOutStatusReply = 0x20040005;
inline constexpr unsigned int MsgIdSetAlarmInControl = 0x10040006;
inline constexpr unsigned int MsgIdSetAlarmInControlReply = 0x20040006;
inline constexpr unsigned int MsgIdSetAlarmOutControl = 0x10040007;
inline constexpr unsigned int MsgIdSetAlarmOutControlReply = 0x20040007;

// Element and attribute names of the family's bodies.
namespace IoXml {
inline constexpr char GetAlarmInName[] = "GetAlarmInName";
inline constexpr char GetAlarmInNameReply[] = "GetAlarmInNameReply";
inline constexpr char GetAlarmOutName[] = "GetAlarmOutName";
inline constexpr char GetAlarmOutNameReply[] = "GetAlarmOutNameReply";
inline constexpr char GetAlarmInStatus[] = "GetAlarmInStatus";
inline constexpr char GetAlarmInStatusReply[] = "GetAlarmInStatusReply";
inline constexpr char GetAlarmOutStatus[] = "GetAlarmOutStatus";
inline constexpr char GetAlarmOutStatusReply[] = "GetAlarmOutStatusReply";
inline constexpr char SetAlarmInControl[] = "SetAlarmInControl";
inline constexpr char SetAlarmOutControl[] = "SetAlarmOutControl";
// AllAlarmIns/AlarmIn (and the Out pair below) are passed to the name, status and control messages
// of that direction alike, so renaming one changes the XML of all of them.
inline constexpr char AllAlarmIns[] = "AllAlarmIns";
inline constexpr char AlarmIn[] = "AlarmIn";
inline constexpr char AllAlarmOuts[] = "AllAlarmOuts";
inline constexpr char AlarmOut[] = "AlarmOut";
// Name is the value name of the name replies and State that of the status replies.
inline constexpr char Name[] = "Name";
inline constexpr char State[] = "State";
} // namespace IoXml

// Empty, so ComMsgGetComPort carries only a header.
struct MsgBodyGetComPort {};
struct MsgBodyGetAlarmInName : MsgBodyAllOrIds {};
struct MsgBodyGetAlarmOutName : MsgBodyAllOrIds {};
struct MsgBodyGetAlarmInStatus : MsgBodyAllOrIds {};
struct MsgBodyGetAlarmOutStatus : MsgBodyAllOrIds {};
// Keyed by channel Guid in a std::map, so each channel appears at most once and entries iterate in
// Guid order.
struct MsgBodyGetAlarmInNameReply {
    std::map<Guid, std::string> Names;
};
struct MsgBodyGetAlarmOutNameReply {
    std::map<Guid, std::string> Names;
};
// The state per channel is an unsigned short, keyed like the name replies.
struct MsgBodyGetAlarmInStatusReply {
    std::map<Guid, unsigned short> States;
};
struct MsgBodyGetAlarmOutStatusReply {
    std::map<Guid, unsigned short> States;
};
struct MsgBodySetAlarmInControl : MsgBodyAllOrControls {};
struct MsgBodySetAlarmOutControl : MsgBodyAllOrControls {};
struct MsgBodySetAlarmInControlReply {};
struct MsgBodySetAlarmOutControlReply {};

class ComMsgGetComPort : public ComMsgHdrOnly<MsgBodyGetComPort, MsgIdGetComPort> {};

class ComMsgGetAlarmInName : public ComMsgAllOrIds<MsgBodyGetAlarmInName, MsgIdGetAlarmInName, IoXml::GetAlarmInName,
                                                   IoXml::AllAlarmIns, IoXml::AlarmIn> {};
class ComMsgGetAlarmOutName : public ComMsgAllOrIds<MsgBodyGetAlarmOutName, MsgIdGetAlarmOutName,
                                                    IoXml::GetAlarmOutName, IoXml::AllAlarmOuts, IoXml::AlarmOut> {};
class ComMsgGetAlarmInStatus : public ComMsgAllOrIds<MsgBodyGetAlarmInStatus, MsgIdGetAlarmInStatus,
                                                     IoXml::GetAlarmInStatus, IoXml::AllAlarmIns, IoXml::AlarmIn> {};
class ComMsgGetAlarmOutStatus : public ComMsgAllOrIds<MsgBodyGetAlarmOutStatus, MsgIdGetAlarmOutStatus,
                                                      IoXml::GetAlarmOutStatus, IoXml::AllAlarmOuts, IoXml::AlarmOut> {
};

// The last template argument is the member map the reply reads and writes; AlarmIn and Name are
// the element and value names it is given for the map's entries.
class ComMsgGetAlarmInNameReply
    : public ComMsgIdValueReply<MsgBodyGetAlarmInNameReply, MsgIdGetAlarmInNameReply, IoXml::GetAlarmInNameReply,
                                IoXml::AlarmIn, IoXml::Name, &MsgBodyGetAlarmInNameReply::Names> {};
class ComMsgGetAlarmOutNameReply
    : public ComMsgIdValueReply<MsgBodyGetAlarmOutNameReply, MsgIdGetAlarmOutNameReply, IoXml::GetAlarmOutNameReply,
                                IoXml::AlarmOut, IoXml::Name, &MsgBodyGetAlarmOutNameReply::Names> {};
class ComMsgGetAlarmInStatusReply
    : public ComMsgIdValueReply<MsgBodyGetAlarmInStatusReply, MsgIdGetAlarmInStatusReply, IoXml::GetAlarmInStatusReply,
                                IoXml::AlarmIn, IoXml::State, &MsgBodyGetAlarmInStatusReply::States> {};
class ComMsgGetAlarmOutStatusReply
    : public ComMsgIdValueReply<MsgBodyGetAlarmOutStatusReply, MsgIdGetAlarmOutStatusReply,
                                IoXml::GetAlarmOutStatusReply, IoXml::AlarmOut, IoXml::State,
                                &MsgBodyGetAlarmOutStatusReply::States> {};

// The body's all-or-controls data is written under SetAlarmInControl, using the same all and
// per-channel names as the alarm-in queries.
class ComMsgSetAlarmInControl
    : public ComMsgAllOrControls<MsgBodySetAlarmInControl, MsgIdSetAlarmInControl, IoXml::SetAlarmInControl,
                                 IoXml::AllAlarmIns, IoXml::AlarmIn> {};
class ComMsgSetAlarmOutControl
    : public ComMsgAllOrControls<MsgBodySetAlarmOutControl, MsgIdSetAlarmOutControl, IoXml::SetAlarmOutControl,
                                 IoXml::AllAlarmOuts, IoXml::AlarmOut> {};

// The outcome of a control request travels in the header's Result.
class ComMsgSetAlarmInControlReply : public ComMsgHdrOnly<MsgBodySetAlarmInControlReply, MsgIdSetAlarmInControlReply> {
};
class ComMsgSetAlarmOutControlReply
    : public ComMsgHdrOnly<MsgBodySetAlarmOutControlReply, MsgIdSetAlarmOutControlReply> {};

} // namespace Vesk
