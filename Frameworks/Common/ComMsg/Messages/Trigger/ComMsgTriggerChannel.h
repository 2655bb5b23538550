/*
 * Declares the trigger family's ids, root names, item names and body types, and binds them into
 * message types at the end. The flag request has a fixed body whose conversion lives in
 * ComMsgTriggerChannel.cpp. Each notification body is one of three class templates, chosen by what
 * changed and instantiated with the item element name and, for states, the value type. The
 * template ReadBodyXml and WriteBodyXml overloads pass the item name and the Name, Type or State
 * attribute name to ComMsgTriggerMapHelper, which converts the map.
 */
#pragma once

// The trigger family's flag request and the notifications of a changed name, type or state of a device or of one of
// its channels (family 0x00C). Each notification maps the identifiers of the resource tree to their new values.

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdrCatalog.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlCatalog.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgTriggerMapHelper.h"

#include <map>
#include <set>
#include <string>

namespace Vesk {

// Ids follow the system family's pattern: top hex digit 1 for the request, 2 for its reply and 3
// for notifications. The next three digits hold family 0x00c and the low four hold the code.
inline constexpr unsigned int MsgIdSetTriggerFlags = 0x100c0001;
inline constexpr unsigned int MsgIdSetTriggerFlagsReply = 0x200c0001;
// Notification codes are grouped by item: from 0x64 for the device, from 0xc8 for the video and
// audio channels, and from 0x12c for alarms. Within each item the name code comes first.
inline constexpr unsigned int MsgIdTriggerDeviceName = 0x300c0064;
inline constexpr unsigned int MsgIdTriggerDeviceType = 0x300c0065;
inline constexpr unsigned int MsgIdTriggerDeviceState = 0x300c0066;
inline constexpr unsigned int MsgIdTriggerVideoInName = 0x300c00c8;
inline constexpr unsigned int MsgIdTriggerVideoInType = 0x300c00c9;
inline constexpr unsigned int MsgIdTriggerVideoInState = 0x300c00ca;
inline constexpr unsigned int MsgIdTriggerVideoOutName = 0x300c00cb;
inline constexpr unsigned int MsgIdTriggerVideoOutType = 0x300c00cc;
inline constexpr unsigned int MsgIdTriggerVideoOutState = 0x300c00cd;
inline constexpr unsigned int MsgIdTriggerAudioInName = 0x300c00ce;
inline constexpr unsigned int MsgIdTriggerAudioInState = 0x300c00d0;
inline constexpr unsigned int MsgIdTriggerAudioOutName = 0x300c00d1;
inline constexpr unsigned int MsgIdTriggerAudioOutState = 0x300c00d3;
inline constexpr unsigned int MsgIdTriggerAlarmInName = 0x300c012c;
inline constexpr unsigned int MsgIdTriggerAlarmInState = 0x300c012d;
inline constexpr unsigned int MsgIdTriggerAlarmOutName = 0x300c012e;
inline constexpr unsigned int MsgIdTriggerAlarmOutState = 0x300c012f;

// Each root matches its message name and is passed with the id to ComMsgXmlCatalog below.
inline constexpr char RootSetTriggerFlags[] = "SetTriggerFlags";
inline constexpr char RootTriggerDeviceName[] = "TriggerDeviceName";
inline constexpr char RootTriggerDeviceType[] = "TriggerDeviceType";
inline constexpr char RootTriggerDeviceState[] = "TriggerDeviceState";
inline constexpr char RootTriggerVideoInName[] = "TriggerVideoInName";
inline constexpr char RootTriggerVideoInType[] = "TriggerVideoInType";
inline constexpr char RootTriggerVideoInState[] = "TriggerVideoInState";
inline constexpr char RootTriggerVideoOutName[] = "TriggerVideoOutName";
inline constexpr char RootTriggerVideoOutType[] = "TriggerVideoOutType";
inline constexpr char RootTriggerVideoOutState[] = "TriggerVideoOutState";
inline constexpr char RootTriggerAudioInName[] = "TriggerAudioInName";
inline constexpr char RootTriggerAudioInState[] = "TriggerAudioInState";
inline constexpr char RootTriggerAudioOutName[] = "TriggerAudioOutName";
inline constexpr char RootTriggerAudioOutState[] = "TriggerAudioOutState";
inline constexpr char RootTriggerAlarmInName[] = "TriggerAlarmInName";
inline constexpr char RootTriggerAlarmInState[] = "TriggerAlarmInState";
inline constexpr char RootTriggerAlarmOutName[] = "TriggerAlarmOutName";
inline constexpr char RootTriggerAlarmOutState[] = "TriggerAlarmOutState";

// The item elements: the kind of device or channel an entry names.
inline constexpr char TriggerItemDevice[] = "Device";
// These are arrays rather than pointers, so their addresses can serve as template arguments. Two
// arrays with the same text would still give two different body types.
inline constexpr char TriggerItemVideoIn[] = "VideoIn";
inline constexpr char TriggerItemVideoOut[] = "VideoOut";
inline constexpr char TriggerItemAudioIn[] = "AudioIn";
inline constexpr char TriggerItemAudioOut[] = "AudioOut";
inline constexpr char TriggerItemAlarmIn[] = "AlarmIn";
inline constexpr char TriggerItemAlarmOut[] = "AlarmOut";

// Converted in ComMsgTriggerChannel.cpp. When AllFlags is nonzero, the writer emits only the
// AllFlags element and no Flag elements.
struct MsgBodySetTriggerFlags {
    // How the flags are to be applied.
    unsigned char SetMode = 0;
    // Nonzero asks for every notification; Flags is then not looked at.
    int AllFlags = 0;
    // One number per wanted notification.
    std::set<unsigned long> Flags;
};
// Empty, and sent through ComMsgHdrCatalog.
struct MsgBodySetTriggerFlagsReply {};

// The three shapes of the notifications, by the item element of their entries.
template <const char* ItemName> struct MsgBodyTriggerNames { std::map<Guid, std::string> Names; };
// Maps each identifier to its type number, which is carried in the Type attribute.
template <const char* ItemName> struct MsgBodyTriggerTypes { std::map<Guid, unsigned int> Types; };
// The aliases below choose unsigned int as State for the device and video channels, and unsigned
// short for the audio and alarm channels.
template <const char* ItemName, class State> struct MsgBodyTriggerStates { std::map<Guid, State> States; };

// These attribute names are the same for every item kind; only the item element name tells the
// kinds apart.
inline constexpr const char* TriggerNameAttribute = "Name";
inline constexpr const char* TriggerTypeAttribute = "Type";
inline constexpr const char* TriggerStateAttribute = "State";

// Defined in ComMsgTriggerChannel.cpp, unlike the template overloads below.
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodySetTriggerFlags& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodySetTriggerFlags& body);

// Each template overload only forwards to ComMsgTriggerMapHelper with the item name fixed at
// compile time. Every alias below therefore gets its conversion without code of its own.
template <const char* ItemName>
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyTriggerNames<ItemName>& body) {
    ComMsgTriggerMapHelper::Read(reader, root, ItemName, TriggerNameAttribute, body.Names);
}
// Uses the same item and attribute names as the reader above, so the two sides agree.
template <const char* ItemName> void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerNames<ItemName>& body) {
    ComMsgTriggerMapHelper::Write(writer, ItemName, TriggerNameAttribute, body.Names);
}
// Same as the names reader, but with the Type attribute and an unsigned int map.
template <const char* ItemName>
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyTriggerTypes<ItemName>& body) {
    ComMsgTriggerMapHelper::Read(reader, root, ItemName, TriggerTypeAttribute, body.Types);
}
template <const char* ItemName> void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerTypes<ItemName>& body) {
    ComMsgTriggerMapHelper::Write(writer, ItemName, TriggerTypeAttribute, body.Types);
}
// The helper is called with a map whose value type is State, so audio and alarm states pass
// through as unsigned short.
template <const char* ItemName, class State>
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyTriggerStates<ItemName, State>& body) {
    ComMsgTriggerMapHelper::Read(reader, root, ItemName, TriggerStateAttribute, body.States);
}
template <const char* ItemName, class State>
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerStates<ItemName, State>& body) {
    ComMsgTriggerMapHelper::Write(writer, ItemName, TriggerStateAttribute, body.States);
}

using MsgBodyTriggerDeviceName = MsgBodyTriggerNames<TriggerItemDevice>;
using MsgBodyTriggerDeviceType = MsgBodyTriggerTypes<TriggerItemDevice>;
using MsgBodyTriggerDeviceState = MsgBodyTriggerStates<TriggerItemDevice, unsigned int>;
using MsgBodyTriggerVideoInName = MsgBodyTriggerNames<TriggerItemVideoIn>;
using MsgBodyTriggerVideoInType = MsgBodyTriggerTypes<TriggerItemVideoIn>;
using MsgBodyTriggerVideoInState = MsgBodyTriggerStates<TriggerItemVideoIn, unsigned int>;
using MsgBodyTriggerVideoOutName = MsgBodyTriggerNames<TriggerItemVideoOut>;
using MsgBodyTriggerVideoOutType = MsgBodyTriggerTypes<TriggerItemVideoOut>;
using MsgBodyTriggerVideoOutState = MsgBodyTriggerStates<TriggerItemVideoOut, unsigned int>;
using MsgBodyTriggerAudioInName = MsgBodyTriggerNames<TriggerItemAudioIn>;
using MsgBodyTriggerAudioInState = MsgBodyTriggerStates<TriggerItemAudioIn, unsigned short>;
using MsgBodyTriggerAudioOutName = MsgBodyTriggerNames<TriggerItemAudioOut>;
using MsgBodyTriggerAudioOutState = MsgBodyTriggerStates<TriggerItemAudioOut, unsigned short>;
using MsgBodyTriggerAlarmInName = MsgBodyTriggerNames<TriggerItemAlarmIn>;
using MsgBodyTriggerAlarmInState = MsgBodyTriggerStates<TriggerItemAlarmIn, unsigned short>;
using MsgBodyTriggerAlarmOutName = MsgBodyTriggerNames<TriggerItemAlarmOut>;
using MsgBodyTriggerAlarmOutState = MsgBodyTriggerStates<TriggerItemAlarmOut, unsigned short>;

using ComMsgSetTriggerFlags = ComMsgXmlCatalog<MsgIdSetTriggerFlags, MsgBodySetTriggerFlags, RootSetTriggerFlags>;
using ComMsgSetTriggerFlagsReply = ComMsgHdrCatalog<MsgIdSetTriggerFlagsReply, MsgBodySetTriggerFlagsReply>;
using ComMsgTriggerDeviceName =
    ComMsgXmlCatalog<MsgIdTriggerDeviceName, MsgBodyTriggerDeviceName, RootTriggerDeviceName>;
using ComMsgTriggerDeviceType =
    ComMsgXmlCatalog<MsgIdTriggerDeviceType, MsgBodyTriggerDeviceType, RootTriggerDeviceType>;
using ComMsgTriggerDeviceState =
    ComMsgXmlCatalog<MsgIdTriggerDeviceState, MsgBodyTriggerDeviceState, RootTriggerDeviceState>;
using ComMsgTriggerVideoInName =
    ComMsgXmlCatalog<MsgIdTriggerVideoInName, MsgBodyTriggerVideoInName, RootTriggerVideoInName>;
using ComMsgTriggerVideoInType =
    ComMsgXmlCatalog<MsgIdTriggerVideoInType, MsgBodyTriggerVideoInType, RootTriggerVideoInType>;
using ComMsgTriggerVideoInState =
    ComMsgXmlCatalog<MsgIdTriggerVideoInState, MsgBodyTriggerVideoInState, RootTriggerVideoInState>;
using ComMsgTriggerVideoOutName =
    ComMsgXmlCatalog<MsgIdTriggerVideoOutName, MsgBodyTriggerVideoOutName, RootTriggerVideoOutName>;
using ComMsgTriggerVideoOutType =
    ComMsgXmlCatalog<MsgIdTriggerVideoOutType, MsgBodyTriggerVideoOutType, RootTriggerVideoOutType>;
using ComMsgTriggerVideoOutState =
    ComMsgXmlCatalog<MsgIdTriggerVideoOutState, MsgBodyTriggerVideoOutState, RootTriggerVideoOutState>;
using ComMsgTriggerAudioInName =
    ComMsgXmlCatalog<MsgIdTriggerAudioInName, MsgBodyTriggerAudioInName, RootTriggerAudioInName>;
using ComMsgTriggerAudioInState =
    ComMsgXmlCatalog<MsgIdTriggerAudioInState, MsgBodyTriggerAudioInState, RootTriggerAudioInState>;
using ComMsgTriggerAudioOutName =
    ComMsgXmlCatalog<MsgIdTriggerAudioOutName, MsgBodyTriggerAudioOutName, RootTriggerAudioOutName>;
using ComMsgTriggerAudioOutState =
    ComMsgXmlCatalog<MsgIdTriggerAudioOutState, MsgBodyTriggerAudioOutState, RootTriggerAudioOutState>;
using ComMsgTriggerAlarmInName =
    ComMsgXmlCatalog<MsgIdTriggerAlarmInName, MsgBodyTriggerAlarmInName, RootTriggerAlarmInName>;
using ComMsgTriggerAlarmInState =
    ComMsgXmlCatalog<MsgIdTriggerAlarmInState, MsgBodyTriggerAlarmInState, RootTriggerAlarmInState>;
using ComMsgTriggerAlarmOutName =
    ComMsgXmlCatalog<MsgIdTriggerAlarmOutName, MsgBodyTriggerAlarmOutName, RootTriggerAlarmOutName>;
using ComMsgTriggerAlarmOutState =
    ComMsgXmlCatalog<MsgIdTriggerAlarmOutState, MsgBodyTriggerAlarmOutState, RootTriggerAlarmOutState>;

} // namespace Vesk
