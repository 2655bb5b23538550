#pragma once

// The storage family (family 0x007): the drives of recording servers and the self-monitoring data of their disks.
// Lists of records by pointer belong to the message.

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Bodies/MsgBodyHddSmartInfo.h"
#include "Frameworks/Common/ComMsg/Bodies/MsgBodyStorageDrive.h"
#include "Frameworks/Common/ComMsg/Bodies/RecSelection.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlCatalog.h"
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecSearch.h"
#include "Frameworks/Common/OwnedRecords.h"

#include <list>
#include <map>

namespace Vesk {

inline constexpr unsigned int MsgIdGetStorage = 0x10070001;
inline constexpr unsigned int MsgIdGetStorageReply = 0x20070001;
inline constexpr unsigned int MsgIdGetHddSmartInfo = 0x10070002;
inline constexpr unsigned int MsgIdGetHddSmartInfoReply = 0x20070002;

// The storage request shares its root, and its form, with the recording family's volume request; the identifier
// tells the two apart.
inline constexpr char RootGetStorage[] = "GetRecStorage";
inline constexpr char RootGetStorageReply[] = "GetStorageReply";
inline constexpr char RootGetHddSmartInfo[] = "GetHddSmartInfo";
inline constexpr char RootGetHddSmartInfoReply[] = "GetHddSmartInfoReply";

// Read and written as the volume request is.
using MsgBodyGetStorage = RecServerSelection;

struct MsgBodyGetStorageReply {
    // In the order of the answer.
    OwnedRecords<std::list<MsgBodyStorageDrive*>> Drives;
};

struct MsgBodyGetHddSmartInfo {
    // Nonzero asks for all disks of all recording servers; Hdds is then not looked at.
    int AllRecServers = 0;
    // Recording server to the indexes of its disks.
    std::map<Guid, std::list<unsigned long>> Hdds;
};

struct MsgBodyGetHddSmartInfoReply {
    // Recording server to its disks, in the order of the answer.
    std::map<Guid, OwnedRecords<std::list<MsgBodyHddSmartInfo*>>> Hdds;
};

void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetStorageReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetStorageReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetHddSmartInfo& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetHddSmartInfo& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetHddSmartInfoReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetHddSmartInfoReply& body);

using ComMsgGetStorage = ComMsgXmlCatalog<MsgIdGetStorage, MsgBodyGetStorage, RootGetStorage>;
using ComMsgGetStorageReply = ComMsgXmlCatalog<MsgIdGetStorageReply, MsgBodyGetStorageReply, RootGetStorageReply>;
using ComMsgGetHddSmartInfo = ComMsgXmlCatalog<MsgIdGetHddSmartInfo, MsgBodyGetHddSmartInfo, RootGetHddSmartInfo>;
using ComMsgGetHddSmartInfoReply =
    ComMsgXmlCatalog<MsgIdGetHddSmartInfoReply, MsgBodyGetHddSmartInfoReply, RootGetHddSmartInfoReply>;

} // namespace Vesk
