/*
 * Declares each trigger status message's identifier, the root element name of its XML body, its
 * body struct and a ReadBodyXml/WriteBodyXml pair, then binds them into catalog aliases. XML
 * bodies go through ComMsgXmlCatalog. The two resource messages use ComMsgHdrCatalog with empty
 * bodies and have neither a root name nor XML functions. List bodies own their records through
 * OwnedRecords and are filled by appending std::unique_ptr records.
 */
#pragma once

// The trigger family's notifications of changed configuration, storage, disks, recording, remote connections,
// resources, log and system state (family 0x00C). Lists of records by pointer belong to the message.

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Bodies/MsgBodyHddSmartInfo.h"
#include "Frameworks/Common/ComMsg/Bodies/MsgBodyLogMsg.h"
#include "Frameworks/Common/ComMsg/Bodies/MsgBodyStorageDrive.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdrCatalog.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlCatalog.h"
#include "Frameworks/Common/OwnedRecords.h"

#include <list>
#include <map>
#include <set>

namespace Vesk {

// Each identifier is used only as the first argument of its matching alias at the end.
inline constexpr unsigned int MsgIdTriggerCfg = 0x300c0190;
inline constexpr unsigned int MsgIdTriggerStorage = 0x300c01f5;
inline constexpr unsigned int MsgIdTriggerHddSmart = 0x300c01f6;
inline constexpr unsigned int MsgIdTriggerRecType = 0x300c0258;
inline constexpr unsigned int MsgIdTriggerRecState = 0x300c0259;
inline constexpr unsigned int MsgIdTriggerRecSize = 0x300c025a;
inline constexpr unsigned int MsgIdTriggerRecStorage = 0x300c025b;
inline constexpr unsigned int MsgIdTriggerRemoteCount = 0x300c02bc;
// These two have no root name below, because their catalog carries the header alone.
inline constexpr unsigned int MsgIdTriggerResource = 0x300c0320;
inline constexpr unsigned int MsgIdTriggerResourceDevice = 0x300c0321;
inline constexpr unsigned int MsgIdTriggerLogMsg = 0x300c032a;
inline constexpr unsigned int MsgIdTriggerSystemState = 0x300c032b;
// A bare header without a class of its own: a started stream reported a failure; its receiver acts on the
// identifier alone.
inline constexpr unsigned int MsgIdTriggerStreamFailure = 0x300c032c;

// Root element names, one for each XML body, passed as the last argument of the matching
// ComMsgXmlCatalog alias.
inline constexpr char RootTriggerCfg[] = "TriggerCfg";
inline constexpr char RootTriggerStorage[] = "TriggerStorage";
inline constexpr char RootTriggerHddSmart[] = "TriggerHddSmart";
inline constexpr char RootTriggerRecType[] = "TriggerRecType";
inline constexpr char RootTriggerRecState[] = "TriggerRecState";
inline constexpr char RootTriggerRecSize[] = "TriggerRecSize";
inline constexpr char RootTriggerRecStorage[] = "TriggerRecStorage";
inline constexpr char RootTriggerRemoteCount[] = "TriggerRemoteCount";
inline constexpr char RootTriggerLogMsg[] = "TriggerLogMsg";
inline constexpr char RootTriggerSystemState[] = "TriggerSystemState";

// Being a set, a category reported twice is kept once, and categories are written in ascending
// order.
struct MsgBodyTriggerCfg {
    // Categories of the configuration records that changed.
    std::set<unsigned long> Categories;
};

struct MsgBodyTriggerStorage {
    // Not carried in XML: each drive names its own server.
    Guid RecServerId = GuidNone;
    // The reader appends records as std::unique_ptr, and the writer visits them as const pointers
    // in list order.
    OwnedRecords<std::list<MsgBodyStorageDrive*>> Drives;
};

struct MsgBodyTriggerHddSmart {
    // Not carried in XML: each disk names its own server.
    Guid RecServerId = GuidNone;
    // Filled and written like Drives, with one record per disk element.
    OwnedRecords<std::list<MsgBodyHddSmartInfo*>> Hdds;
};

// Keyed by Guid, so each video input has at most one recording type.
struct MsgBodyTriggerRecType {
    // Video input to its recording type.
    std::map<Guid, unsigned int> RecTypes;
};

// Mode and State are read as int and narrowed, so a value outside 0 to 65535 wraps: 65537 becomes
// 1.
struct MsgBodyTriggerRecState {
    Guid RecServerId = GuidNone;
    unsigned short Mode = 0;
    unsigned short State = 0;
};

struct MsgBodyTriggerRecSize {
    Guid RecServerId = GuidNone;
    // Read through ToLongLong and written as long long, so the full 64-bit range passes in both
    // directions.
    long long NormalSize = 0;
    long long EventSize = 0;
};

// Holds only the recording server's id, the single attribute of its RecStorage element.
struct MsgBodyTriggerRecStorage {
    Guid RecServerId = GuidNone;
};

// Filled only when the root's first child is named RemoteCount, and read through ToULong.
struct MsgBodyTriggerRemoteCount {
    // Remote connections.
    unsigned long Count = 0;
};

// Empty bodies: these messages carry nothing beyond the header, through ComMsgHdrCatalog.
struct MsgBodyTriggerResource {};
struct MsgBodyTriggerResourceDevice {};

struct MsgBodyTriggerLogMsg {
    // In the order the entries arrived.
    OwnedRecords<std::list<MsgBodyLogMsg*>> LogMsgs;
};

// Filled from two sibling elements, Server and SystemState, which may arrive in either order.
struct MsgBodyTriggerSystemState {
    Guid ServerId = GuidNone;
    // Milliseconds since 1970 UTC, as its time text gives it.
    long long Time = 0;
    // Read as int and narrowed, so a value outside 0 to 255 wraps (257 becomes 1); written back
    // through int.
    unsigned char State = 0;
};

// One overload pair per XML body, chosen by the body type; the resource bodies and the stream
// failure have none.
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyTriggerCfg& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerCfg& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyTriggerStorage& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerStorage& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyTriggerHddSmart& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerHddSmart& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyTriggerRecType& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerRecType& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyTriggerRecState& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerRecState& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyTriggerRecSize& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerRecSize& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyTriggerRecStorage& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerRecStorage& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyTriggerRemoteCount& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerRemoteCount& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyTriggerLogMsg& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerLogMsg& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyTriggerSystemState& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerSystemState& body);

using ComMsgTriggerCfg = ComMsgXmlCatalog<MsgIdTriggerCfg, MsgBodyTriggerCfg, RootTriggerCfg>;
using ComMsgTriggerStorage = ComMsgXmlCatalog<MsgIdTriggerStorage, MsgBodyTriggerStorage, RootTriggerStorage>;
using ComMsgTriggerHddSmart = ComMsgXmlCatalog<MsgIdTriggerHddSmart, MsgBodyTriggerHddSmart, RootTriggerHddSmart>;
using ComMsgTriggerRecType = ComMsgXmlCatalog<MsgIdTriggerRecType, MsgBodyTriggerRecType, RootTriggerRecType>;
using ComMsgTriggerRecState = ComMsgXmlCatalog<MsgIdTriggerRecState, MsgBodyTriggerRecState, RootTriggerRecState>;
using ComMsgTriggerRecSize = ComMsgXmlCatalog<MsgIdTriggerRecSize, MsgBodyTriggerRecSize, RootTriggerRecSize>;
using ComMsgTriggerRecStorage =
    ComMsgXmlCatalog<MsgIdTriggerRecStorage, MsgBodyTriggerRecStorage, RootTriggerRecStorage>;
using ComMsgTriggerRemoteCount =
    ComMsgXmlCatalog<MsgIdTriggerRemoteCount, MsgBodyTriggerRemoteCount, RootTriggerRemoteCount>;
using ComMsgTriggerResource = ComMsgHdrCatalog<MsgIdTriggerResource, MsgBodyTriggerResource>;
using ComMsgTriggerResourceDevice = ComMsgHdrCatalog<MsgIdTriggerResourceDevice, MsgBodyTriggerResourceDevice>;
using ComMsgTriggerLogMsg = ComMsgXmlCatalog<MsgIdTriggerLogMsg, MsgBodyTriggerLogMsg, RootTriggerLogMsg>;
using ComMsgTriggerSystemState =
    ComMsgXmlCatalog<MsgIdTriggerSystemState, MsgBodyTriggerSystemState, RootTriggerSystemState>;

} // namespace Vesk
