#pragma once

// The system family's messages about the system's identity, its log and its clock (family 0x00B, codes 1 and 3 to
// 8). Bodies are public records of the messages; lists of records by pointer belong to the message.

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Bodies/MsgBodyLogMsg.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdrCatalog.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlCatalog.h"
#include "Frameworks/Common/OwnedRecords.h"

#include <list>
#include <string>

namespace Vesk {

inline constexpr unsigned int MsgIdGetSystemInfo = 0x100b0001;
inline constexpr unsigned int MsgIdGetSystemInfoReply = 0x200b0001;
inline constexpr unsigned int MsgIdGetLogField = 0x100b0003;
inline constexpr unsigned int MsgIdGetLogFieldReply = 0x200b0003;
inline constexpr unsigned int MsgIdGetLogMsg = 0x100b0004;
inline constexpr unsigned int MsgIdGetLogMsgReply = 0x200b0004;
inline constexpr unsigned int MsgIdSetLogMsg = 0x100b0005;
inline constexpr unsigned int MsgIdSetLogMsgReply = 0x200b0005;
inline constexpr unsigned int MsgIdSetReboot = 0x100b0006;
inline constexpr unsigned int MsgIdSetRebootReply = 0x200b0006;
inline constexpr unsigned int MsgIdSetSystemTime = 0x100b0007;
inline constexpr unsigned int MsgIdSetSystemTimeReply = 0x200b0007;
inline constexpr unsigned int MsgIdSetTimeServerSync = 0x100b0008;
inline constexpr unsigned int MsgIdSetTimeServerSyncReply = 0x200b0008;

inline constexpr char RootGetSystemInfoReply[] = "GetSystemInfoReply";
inline constexpr char RootGetLogFieldReply[] = "GetLogFieldReply";
inline constexpr char RootGetLogMsg[] = "GetLogMsg";
inline constexpr char RootGetLogMsgReply[] = "GetLogMsgReply";
inline constexpr char RootSetLogMsg[] = "SetLogMsg";
inline constexpr char RootSetSystemTime[] = "SetSystemTime";
inline constexpr char RootSetTimeServerSync[] = "SetTimeServerSync";

// One field of the log: its type and its name.
struct LogField {
    std::string Type;
    std::string Name;

    // Takes the attributes Type and Name of a Field element; a missing one keeps its value.
    void ReadXmlAttributes(XmlReader& reader, XmlReader::Element* element);
};

struct MsgBodyGetSystemInfo {};
struct MsgBodyGetSystemInfoReply {
    std::string Vendor;
    std::string ModelName;
    std::string SystemName;
    std::string SystemSpec;
};

struct MsgBodyGetLogField {};
struct MsgBodyGetLogFieldReply {
    OwnedRecords<std::list<LogField*>> Fields;
};

struct MsgBodyGetLogMsg {
    // The server whose log is searched.
    Guid ServerId = GuidNone;
    // Nonzero asks for the number of matching records only.
    int OnlyCount = 0;
    // Start and end (recorder-local), zone index, daylight flag, order, class filter, 100, mode and "end", comma
    // separated.
    std::string SearchQuery;
};

struct MsgBodyGetLogMsgReply {
    unsigned long Count = 0;
    OwnedRecords<std::list<MsgBodyLogMsg*>> LogMsgs;
    // The order and mode fields of the query answered; not carried in XML.
    int Order = 0;
    int Mode = 0;
};

struct MsgBodySetLogMsg {
    OwnedRecords<std::list<MsgBodyLogMsg*>> LogMsgs;
};
struct MsgBodySetLogMsgReply {};
struct MsgBodySetReboot {};
struct MsgBodySetRebootReply {};

struct MsgBodySetSystemTime {
    // Engine time: milliseconds since 1601-01-01 UTC.
    long long SystemTime = 0;
};
struct MsgBodySetSystemTimeReply {};

struct MsgBodySetTimeServerSync {
    std::string TimeServer;
};
struct MsgBodySetTimeServerSyncReply {};

void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetSystemInfoReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetSystemInfoReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetLogFieldReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetLogFieldReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetLogMsg& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetLogMsg& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetLogMsgReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetLogMsgReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodySetLogMsg& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodySetLogMsg& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodySetSystemTime& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodySetSystemTime& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodySetTimeServerSync& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodySetTimeServerSync& body);

using ComMsgGetSystemInfo = ComMsgHdrCatalog<MsgIdGetSystemInfo, MsgBodyGetSystemInfo>;
using ComMsgGetSystemInfoReply =
    ComMsgXmlCatalog<MsgIdGetSystemInfoReply, MsgBodyGetSystemInfoReply, RootGetSystemInfoReply>;
using ComMsgGetLogField = ComMsgHdrCatalog<MsgIdGetLogField, MsgBodyGetLogField>;
using ComMsgGetLogFieldReply = ComMsgXmlCatalog<MsgIdGetLogFieldReply, MsgBodyGetLogFieldReply, RootGetLogFieldReply>;
using ComMsgGetLogMsg = ComMsgXmlCatalog<MsgIdGetLogMsg, MsgBodyGetLogMsg, RootGetLogMsg>;
using ComMsgGetLogMsgReply = ComMsgXmlCatalog<MsgIdGetLogMsgReply, MsgBodyGetLogMsgReply, RootGetLogMsgReply>;
using ComMsgSetLogMsg = ComMsgXmlCatalog<MsgIdSetLogMsg, MsgBodySetLogMsg, RootSetLogMsg>;
using ComMsgSetLogMsgReply = ComMsgHdrCatalog<MsgIdSetLogMsgReply, MsgBodySetLogMsgReply>;
using ComMsgSetReboot = ComMsgHdrCatalog<MsgIdSetReboot, MsgBodySetReboot>;
using ComMsgSetRebootReply = ComMsgHdrCatalog<MsgIdSetRebootReply, MsgBodySetRebootReply>;
using ComMsgSetSystemTime = ComMsgXmlCatalog<MsgIdSetSystemTime, MsgBodySetSystemTime, RootSetSystemTime>;
using ComMsgSetSystemTimeReply = ComMsgHdrCatalog<MsgIdSetSystemTimeReply, MsgBodySetSystemTimeReply>;
using ComMsgSetTimeServerSync =
    ComMsgXmlCatalog<MsgIdSetTimeServerSync, MsgBodySetTimeServerSync, RootSetTimeServerSync>;
using ComMsgSetTimeServerSyncReply = ComMsgHdrCatalog<MsgIdSetTimeServerSyncReply, MsgBodySetTimeServerSyncReply>;

} // namespace Vesk
