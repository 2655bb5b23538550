#pragma once

// The recording family's control messages (family 0x008, codes 0x0c to 0x11): emergency recording of inputs,
// scheduled and manual recording on recording servers, and the profile of the running manual recording.

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Bodies/RecProfile.h"
#include "Frameworks/Common/ComMsg/Bodies/RecSelection.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdrCatalog.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlCatalog.h"

#include <map>
#include <memory>

namespace Vesk {

inline constexpr unsigned int MsgIdSetEmgRec = 0x1008000c;
inline constexpr unsigned int MsgIdSetEmgRecReply = 0x2008000c;
inline constexpr unsigned int MsgIdStartScheduledRec = 0x1008000d;
inline constexpr unsigned int MsgIdStartScheduledRecReply = 0x2008000d;
inline constexpr unsigned int MsgIdStopScheduledRec = 0x1008000e;
inline constexpr unsigned int MsgIdStopScheduledRecReply = 0x2008000e;
inline constexpr unsigned int MsgIdStartManuallyRec = 0x1008000f;
inline constexpr unsigned int MsgIdStartManuallyRecReply = 0x2008000f;
inline constexpr unsigned int MsgIdStopManuallyRec = 0x10080010;
inline constexpr unsigned int MsgIdStopManuallyRecReply = 0x20080010;
inline constexpr unsigned int MsgIdGetManuallyRec = 0x10080011;
inline constexpr unsigned int MsgIdGetManuallyRecReply = 0x20080011;

inline constexpr char RootSetEmgRec[] = "SetEmgRec";
inline constexpr char RootStartScheduledRec[] = "StartScheduledRec";
inline constexpr char RootStopScheduledRec[] = "StopScheduledRec";
inline constexpr char RootStartManuallyRec[] = "StartManuallyRec";
inline constexpr char RootStopManuallyRec[] = "StopManuallyRec";
inline constexpr char RootGetManuallyRec[] = "GetManuallyRec";
inline constexpr char RootGetManuallyRecReply[] = "GetManuallyRecReply";

struct MsgBodySetEmgRec {
    // Nonzero applies Command to all inputs; Avs is then not looked at.
    int AllAvs = 0;
    unsigned short Command = 0;
    // Input to the command for that input.
    std::map<Guid, unsigned short> Avs;
};
struct MsgBodySetEmgRecReply {};

// A server selection whose items stand directly under the root, each naming its server in Id.
struct MsgBodyRecServerItems : RecServerSelection {};
struct MsgBodyStartScheduledRec : MsgBodyRecServerItems {};
struct MsgBodyStopScheduledRec : MsgBodyRecServerItems {};
struct MsgBodyStopManuallyRec : MsgBodyRecServerItems {};
struct MsgBodyGetManuallyRec : MsgBodyRecServerItems {};

// A recording profile owned by the message; null when none is given.
struct MsgBodyManuallyRecProfile {
    std::unique_ptr<RecProfile> Profile;
};
struct MsgBodyStartManuallyRec : MsgBodyManuallyRecProfile {};
struct MsgBodyGetManuallyRecReply : MsgBodyManuallyRecProfile {};
// The scheduled-recording replies share these empty records.
struct MsgBodyStartManuallyRecReply {};
struct MsgBodyStopManuallyRecReply {};

void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodySetEmgRec& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodySetEmgRec& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyRecServerItems& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyRecServerItems& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyManuallyRecProfile& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyManuallyRecProfile& body);

using ComMsgSetEmgRec = ComMsgXmlCatalog<MsgIdSetEmgRec, MsgBodySetEmgRec, RootSetEmgRec>;
using ComMsgSetEmgRecReply = ComMsgHdrCatalog<MsgIdSetEmgRecReply, MsgBodySetEmgRecReply>;
using ComMsgStartScheduledRec =
    ComMsgXmlCatalog<MsgIdStartScheduledRec, MsgBodyStartScheduledRec, RootStartScheduledRec>;
using ComMsgStartScheduledRecReply = ComMsgHdrCatalog<MsgIdStartScheduledRecReply, MsgBodyStartManuallyRecReply>;
using ComMsgStopScheduledRec = ComMsgXmlCatalog<MsgIdStopScheduledRec, MsgBodyStopScheduledRec, RootStopScheduledRec>;
using ComMsgStopScheduledRecReply = ComMsgHdrCatalog<MsgIdStopScheduledRecReply, MsgBodyStopManuallyRecReply>;
using ComMsgStartManuallyRec = ComMsgXmlCatalog<MsgIdStartManuallyRec, MsgBodyStartManuallyRec, RootStartManuallyRec>;
using ComMsgStartManuallyRecReply = ComMsgHdrCatalog<MsgIdStartManuallyRecReply, MsgBodyStartManuallyRecReply>;
using ComMsgStopManuallyRec = ComMsgXmlCatalog<MsgIdStopManuallyRec, MsgBodyStopManuallyRec, RootStopManuallyRec>;
using ComMsgStopManuallyRecReply = ComMsgHdrCatalog<MsgIdStopManuallyRecReply, MsgBodyStopManuallyRecReply>;
using ComMsgGetManuallyRec = ComMsgXmlCatalog<MsgIdGetManuallyRec, MsgBodyGetManuallyRec, RootGetManuallyRec>;
using ComMsgGetManuallyRecReply =
    ComMsgXmlCatalog<MsgIdGetManuallyRecReply, MsgBodyGetManuallyRecReply, RootGetManuallyRecReply>;

} // namespace Vesk
