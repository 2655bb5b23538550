/*
 * Declares the message ids, XML names and bodies of the adjustment messages, with the ReadBodyXml
 * and WriteBodyXml overloads that ComMsgAvAdj.cpp defines for the bodies carrying records. Get
 * requests reuse the all-or-ids body and message templates. Replies and Set requests are
 * ComMsgXmlCatalog instances over a body type, and the Set replies carry nothing but a header.
 * Each Set body holds either one setting for all inputs or per-input settings, chosen by its All
 * field.
 */
#pragma once

// The adjustment messages of the audio/video channel family: picture adjustments of video inputs (travelling as
// names through VideoAdjCmdConvertor) and volumes of audio inputs and outputs. Lists of records by pointer belong to
// the message.

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Bodies/MsgBodyAllOrIds.h"
#include "Frameworks/Common/ComMsg/Bodies/MsgBodyVideoAdj.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgAllOrIds.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdrOnly.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlCatalog.h"
#include "Frameworks/Common/OwnedRecords.h"

#include <list>
#include <map>

namespace Vesk {

// Requests have 0x1003 in the high half and their replies 0x2003 with the same low half, as with
// 0x10030009 and 0x20030009.
inline constexpr unsigned int MsgIdGetVideoInAdj = 0x10030009;
inline constexpr unsigned int MsgIdGetVideoInAdjReply = 0x20030009;
inline constexpr unsigned int MsgIdSetVideoInAdj = 0x1003000A;
inline constexpr unsigned int MsgIdSetVideoInAdjReply = 0x2003000A;
inline constexpr unsigned int MsgIdGetAudioInAdj = 0x1003000C;
inline constexpr unsigned int MsgIdGetAudioInAdjReply = 0x2003000C;
inline constexpr unsigned int MsgIdSetAudioInAdj = 0x1003000D;
inline constexpr unsigned int MsgIdSetAudioInAdjReply = 0x2003000D;
inline constexpr unsigned int MsgIdGetAudioOutAdj = 0x1003000E;
inline constexpr unsigned int MsgIdGetAudioOutAdjReply = 0x2003000E;
inline constexpr unsigned int MsgIdSetAudioOutAdj = 0x1003000F;
inline constexpr unsigned int MsgIdSetAudioOutAdjReply = 0x2003000F;

namespace AvAdjXml {
// Element names of the bodies; the All and per-input names serve both the Get requests and the
// group and item elements of the replies and Set bodies.
inline constexpr char GetVideoInAdj[] = "GetVideoInAdj";
inline constexpr char GetVideoInAdjReply[] = "GetVideoInAdjReply";
inline constexpr char SetVideoInAdj[] = "SetVideoInAdj";
inline constexpr char GetAudioInAdj[] = "GetAudioInAdj";
inline constexpr char GetAudioInAdjReply[] = "GetAudioInAdjReply";
inline constexpr char SetAudioInAdj[] = "SetAudioInAdj";
inline constexpr char GetAudioOutAdj[] = "GetAudioOutAdj";
inline constexpr char GetAudioOutAdjReply[] = "GetAudioOutAdjReply";
inline constexpr char SetAudioOutAdj[] = "SetAudioOutAdj";
inline constexpr char AllVideoIns[] = "AllVideoIns";
inline constexpr char VideoIn[] = "VideoIn";
inline constexpr char AllAudioIns[] = "AllAudioIns";
inline constexpr char AudioIn[] = "AudioIn";
inline constexpr char AllAudioOuts[] = "AllAudioOuts";
inline constexpr char AudioOut[] = "AudioOut";
} // namespace AvAdjXml

// Distinct empty subclasses give each Get request its own body type over the shared all-or-ids
// content.
struct MsgBodyGetVideoInAdj : MsgBodyAllOrIds {};
struct MsgBodyGetAudioInAdj : MsgBodyAllOrIds {};
struct MsgBodyGetAudioOutAdj : MsgBodyAllOrIds {};

struct MsgBodyGetVideoInAdjReply {
    // One record per VideoIn group that had a usable Id, in the order read.
    OwnedRecords<std::list<MsgBodyVideoInAdj*>> VideoInAdjs;
};

struct MsgBodySetVideoInAdj {
    // Nonzero: AllAdjs applies to every input and VideoInAdjs is not written.
    int All = 0;
    // Filled only from an AllVideoIns group and written only when All is nonzero.
    OwnedRecords<std::list<MsgBodyVideoAdj*>> AllAdjs;
    OwnedRecords<std::list<MsgBodyVideoInAdj*>> VideoInAdjs;
};

struct MsgBodyVolumesReply {
    // One volume per input Guid; a repeated Id keeps the last volume read, and entries are written
    // in key order.
    std::map<Guid, int> Volumes;
};
struct MsgBodyGetAudioInAdjReply : MsgBodyVolumesReply {};
struct MsgBodyGetAudioOutAdjReply : MsgBodyVolumesReply {};

// Shared by the audio input and output Set bodies; the helpers in ComMsgAvAdj.cpp take the group
// and item names as arguments, so one layout serves both.
struct MsgBodySetVolumes {
    // Nonzero: Volume applies to every input and Volumes is not written.
    int All = 0;
    // Read from an int attribute and written back narrowed to int, so only values that fit in int
    // survive a round trip.
    unsigned long long Volume = 0;
    std::map<Guid, int> Volumes;
};
struct MsgBodySetAudioInAdj : MsgBodySetVolumes {};
struct MsgBodySetAudioOutAdj : MsgBodySetVolumes {};

struct MsgBodySetVideoInAdjReply {};
struct MsgBodySetAudioInAdjReply {};
struct MsgBodySetAudioOutAdjReply {};

// Each Read walks the children of root into body; each Write emits only the body's children, so
// the caller handles the enclosing element.
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetVideoInAdjReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetVideoInAdjReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodySetVideoInAdj& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodySetVideoInAdj& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetAudioInAdjReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetAudioInAdjReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetAudioOutAdjReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetAudioOutAdjReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodySetAudioInAdj& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodySetAudioInAdj& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodySetAudioOutAdj& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodySetAudioOutAdj& body);

// Each passes its body, id, request element name, and the All and per-input element names of its
// kind of input.
class ComMsgGetVideoInAdj : public ComMsgAllOrIds<MsgBodyGetVideoInAdj, MsgIdGetVideoInAdj, AvAdjXml::GetVideoInAdj,
                                                  AvAdjXml::AllVideoIns, AvAdjXml::VideoIn> {};
class ComMsgGetAudioInAdj : public ComMsgAllOrIds<MsgBodyGetAudioInAdj, MsgIdGetAudioInAdj, AvAdjXml::GetAudioInAdj,
                                                  AvAdjXml::AllAudioIns, AvAdjXml::AudioIn> {};
class ComMsgGetAudioOutAdj : public ComMsgAllOrIds<MsgBodyGetAudioOutAdj, MsgIdGetAudioOutAdj, AvAdjXml::GetAudioOutAdj,
                                                   AvAdjXml::AllAudioOuts, AvAdjXml::AudioOut> {};

using ComMsgGetVideoInAdjReply =
    ComMsgXmlCatalog<MsgIdGetVideoInAdjReply, MsgBodyGetVideoInAdjReply, AvAdjXml::GetVideoInAdjReply>;
using ComMsgGetAudioInAdjReply =
    ComMsgXmlCatalog<MsgIdGetAudioInAdjReply, MsgBodyGetAudioInAdjReply, AvAdjXml::GetAudioInAdjReply>;
using ComMsgGetAudioOutAdjReply =
    ComMsgXmlCatalog<MsgIdGetAudioOutAdjReply, MsgBodyGetAudioOutAdjReply, AvAdjXml::GetAudioOutAdjReply>;
using ComMsgSetAudioInAdj = ComMsgXmlCatalog<MsgIdSetAudioInAdj, MsgBodySetAudioInAdj, AvAdjXml::SetAudioInAdj>;
using ComMsgSetAudioOutAdj = ComMsgXmlCatalog<MsgIdSetAudioOutAdj, MsgBodySetAudioOutAdj, AvAdjXml::SetAudioOutAdj>;

// The set request also reads and writes one group of adjustment items on its own.
class ComMsgSetVideoInAdj : public ComMsgXmlCatalog<MsgIdSetVideoInAdj, MsgBodySetVideoInAdj, AvAdjXml::SetVideoInAdj> {
public:
    // Appends the named VideoAdj children of group to list; items without a known name are dropped.
    void ReadVideoAdj(VeskXmlReader& reader, XmlReader::Element* group, std::list<MsgBodyVideoAdj*>& list);
    // One VideoAdj per entry with a known name.
    void WriteVideoAdj(VeskXmlWriter& writer, const std::list<MsgBodyVideoAdj*>& list) const;
};

// Outcomes travel in the header's Result.
class ComMsgSetVideoInAdjReply : public ComMsgHdrOnly<MsgBodySetVideoInAdjReply, MsgIdSetVideoInAdjReply> {};
class ComMsgSetAudioInAdjReply : public ComMsgHdrOnly<MsgBodySetAudioInAdjReply, MsgIdSetAudioInAdjReply> {};
class ComMsgSetAudioOutAdjReply : public ComMsgHdrOnly<MsgBodySetAudioOutAdjReply, MsgIdSetAudioOutAdjReply> {};

} // namespace Vesk
