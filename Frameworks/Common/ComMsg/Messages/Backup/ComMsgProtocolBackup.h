#pragma once

// The backup family (family 0x009): how much recorded data a backup of chosen sources over a time range would take,
// split into normal and event recordings.

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlCatalog.h"

#include <set>

namespace Vesk {

inline constexpr unsigned int MsgIdGetBackupDataSizeEstimation = 0x10090001;
inline constexpr unsigned int MsgIdGetBackupDataSizeEstimationReply = 0x20090001;

inline constexpr char RootGetBackupDataSizeEstimation[] = "GetBackupDataSizeEstimation";
inline constexpr char RootGetBackupDataSizeEstimationReply[] = "GetBackupDataSizeEstimationReply";

struct MsgBodyGetBackupDataSizeEstimation {
    // 1: every source, and Avs is not written.
    unsigned int AllAvs = 0;
    std::set<Guid> Avs;
    // Milliseconds since 1970 UTC.
    long long StartTime = 0;
    long long EndTime = 0;
    unsigned int RecType = 0;
    unsigned int BackupEstType = 0;
};

struct MsgBodyGetBackupDataSizeEstimationReply {
    long long NormalSize = 0;
    long long EventSize = 0;
};

void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetBackupDataSizeEstimation& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetBackupDataSizeEstimation& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetBackupDataSizeEstimationReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetBackupDataSizeEstimationReply& body);

using ComMsgGetBackupDataSizeEstimation =
    ComMsgXmlCatalog<MsgIdGetBackupDataSizeEstimation, MsgBodyGetBackupDataSizeEstimation,
                     RootGetBackupDataSizeEstimation>;
using ComMsgGetBackupDataSizeEstimationReply =
    ComMsgXmlCatalog<MsgIdGetBackupDataSizeEstimationReply, MsgBodyGetBackupDataSizeEstimationReply,
                     RootGetBackupDataSizeEstimationReply>;

} // namespace Vesk
