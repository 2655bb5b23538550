/*
 * Declares the ids, root element names and body records of these messages, and binds them into
 * message types at the end. Requests without a body use ComMsgHdrCatalog, which takes only an id
 * and an empty body. The replies and the status requests use ComMsgXmlCatalog, which adds a root
 * element name; their body types each have a ReadBodyXml and WriteBodyXml overload declared here.
 * The three status requests share one body type and one overload pair, while each keeps its own id
 * and root name.
 */
#pragma once

// The system family's resource request, time-zone lists, back-end adapter list and status requests (family 0x00B,
// codes 2 and 10 to 15). Bodies are public records of the messages; records held by pointer belong to the message.

#include "Bases/Guid.h"
#include "Bases/TimeZone.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdrCatalog.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlCatalog.h"
#include "Frameworks/Common/OwnedRecords.h"
#include "Frameworks/Common/ResourceServer.h"

#include <list>
#include <map>
#include <string>

namespace Vesk {

// Each reply id equals its request id with the top hex digit 2 instead of 1. The next three hex
// digits hold the family and the low four hold the code, so GetResource is code 0x0002 and the
// status requests are 0x000d to 0x000f.
inline constexpr unsigned int MsgIdGetResource = 0x100b0002;
inline constexpr unsigned int MsgIdGetResourceReply = 0x200b0002;
inline constexpr unsigned int MsgIdGetTimeZoneList = 0x100b000a;
inline constexpr unsigned int MsgIdGetTimeZoneListReply = 0x200b000a;
inline constexpr unsigned int MsgIdGetTimeZoneDisplayList = 0x100b000b;
inline constexpr unsigned int MsgIdGetTimeZoneDisplayListReply = 0x200b000b;
inline constexpr unsigned int MsgIdGetAvailableBackendAdapter = 0x100b000c;
inline constexpr unsigned int MsgIdGetAvailableBackendAdapterReply = 0x200b000c;
inline constexpr unsigned int MsgIdGetCpuStatus = 0x100b000d;
inline constexpr unsigned int MsgIdGetCpuStatusReply = 0x200b000d;
inline constexpr unsigned int MsgIdGetMemStatus = 0x100b000e;
inline constexpr unsigned int MsgIdGetMemStatusReply = 0x200b000e;
inline constexpr unsigned int MsgIdGetNicStatus = 0x100b000f;
inline constexpr unsigned int MsgIdGetNicStatusReply = 0x200b000f;

// Only the status requests have request roots, since the other requests use ComMsgHdrCatalog,
// which takes no root name.
inline constexpr char RootGetResourceReply[] = "GetResourceReply";
inline constexpr char RootGetTimeZoneListReply[] = "GetTimeZoneListReply";
inline constexpr char RootGetTimeZoneDisplayListReply[] = "GetTimeZoneDisplayListReply";
inline constexpr char RootGetAvailableBackendAdapterReply[] = "GetAvailableBackendAdapterReply";
inline constexpr char RootGetCpuStatus[] = "GetCpuStatus";
inline constexpr char RootGetCpuStatusReply[] = "GetCpuStatusReply";
inline constexpr char RootGetMemStatus[] = "GetMemStatus";
inline constexpr char RootGetMemStatusReply[] = "GetMemStatusReply";
inline constexpr char RootGetNicStatus[] = "GetNicStatus";
inline constexpr char RootGetNicStatusReply[] = "GetNicStatusReply";

// Empty, and also used as the body of the available-adapter request.
struct MsgBodyGetResource {};
// The reader appends entries in document order and the writer emits them in list order.
struct MsgBodyGetResourceReply {
    // One entry per server; each entry owns its typed record.
    OwnedRecords<std::list<ResourceServer*>> Servers;
};

struct MsgBodyGetTimeZoneList {};
struct MsgBodyGetTimeZoneListReply {
    // Holds TimeZone pointers, and the writer dereferences each one.
    OwnedRecords<TimeZoneList> TimeZones;
};

struct MsgBodyGetTimeZoneDisplayList {};
struct MsgBodyGetTimeZoneDisplayListReply {
    // Holds TimeZoneDisplay pointers, each with three wide texts, two map coordinates and a nested
    // zone.
    OwnedRecords<TimeZoneDisplayList> TimeZoneDisplays;
};

// The identifier, version and texts that describe one back-end adapter plug-in.
struct AvailableBackendAdapter {
    // Also the key under which the reader files the adapter. It stays GuidNone when the element
    // has no PluginId attribute.
    Guid PluginId = GuidNone;
    std::string Vendor;
    std::string Model;
    // Parsed as an int on read and written as unsigned int.
    int PluginVer = 0;
    std::string Name;
    std::string Desc;
    std::string License;
};

struct MsgBodyGetAvailableBackendAdapterReply {
    // Keyed by plug-in identifier.
    OwnedRecords<std::map<Guid, AvailableBackendAdapter*>> Adapters;
};

// The body of a status request: the server asked about.
struct MsgBodyServerStatus {
    // Written as the Id attribute of a Server element.
    Guid ServerId = GuidNone;
};
using MsgBodyGetCpuStatus = MsgBodyServerStatus;
using MsgBodyGetMemStatus = MsgBodyServerStatus;
using MsgBodyGetNicStatus = MsgBodyServerStatus;

struct MsgBodyGetCpuStatusReply {
    Guid ServerId = GuidNone;
    // Parsed from the Usage attribute of the CpuTotalUsage element; the last one read wins.
    unsigned long CpuTotalUsage = 0;
    // One usage per processor.
    std::list<unsigned long> ProcessorsUsage;
    // Engine time of the measurement: milliseconds since 1601-01-01 UTC.
    long long CheckTime = 0;
};

// The two sizes of the memory reply. They are held in a base, so the reply reaches
// TotalPhysicalMemoryByte and AvailPhysicalMemoryByte directly.
struct DiagnosticMemInfo {
    unsigned long TotalPhysicalMemoryByte = 0;
    unsigned long AvailPhysicalMemoryByte = 0;
};

// Adds the server and the measurement time to the inherited memory sizes.
struct MsgBodyGetMemStatusReply : DiagnosticMemInfo {
    Guid ServerId = GuidNone;
    // Engine time of the measurement.
    long long CheckTime = 0;
};

// One network interface, sent as a NicInfo element with one attribute per field.
struct DiagnosticNicInfo {
    std::string Description;
    unsigned long Bandwidth = 0;
    unsigned long BytesSentPerSec = 0;
    unsigned long BytesRecvPerSec = 0;
};

// NicInfos keep the order of the NicInfo elements on read and are written in that order.
struct MsgBodyGetNicStatusReply {
    Guid ServerId = GuidNone;
    std::list<DiagnosticNicInfo> NicInfos;
    // Engine time of the measurement.
    long long CheckTime = 0;
};

// Servers are read and written by kind through a table private to ComMsgSystemResource.cpp. An
// entry whose kind is not in that table is skipped when writing.
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetResourceReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetResourceReply& body);
// Names of a zone that cannot be converted, and display texts that cannot, throw std::runtime_error.
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetTimeZoneListReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetTimeZoneListReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetTimeZoneDisplayListReply& body);
// A display text that cannot be converted is written empty.
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetTimeZoneDisplayListReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetAvailableBackendAdapterReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetAvailableBackendAdapterReply& body);
// This one pair serves all three status requests, whose bodies are aliases of MsgBodyServerStatus.
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyServerStatus& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyServerStatus& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetCpuStatusReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetCpuStatusReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetMemStatusReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetMemStatusReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetNicStatusReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetNicStatusReply& body);

using ComMsgGetResource = ComMsgHdrCatalog<MsgIdGetResource, MsgBodyGetResource>;
using ComMsgGetResourceReply = ComMsgXmlCatalog<MsgIdGetResourceReply, MsgBodyGetResourceReply, RootGetResourceReply>;
using ComMsgGetTimeZoneList = ComMsgHdrCatalog<MsgIdGetTimeZoneList, MsgBodyGetTimeZoneList>;
using ComMsgGetTimeZoneListReply =
    ComMsgXmlCatalog<MsgIdGetTimeZoneListReply, MsgBodyGetTimeZoneListReply, RootGetTimeZoneListReply>;
using ComMsgGetTimeZoneDisplayList = ComMsgHdrCatalog<MsgIdGetTimeZoneDisplayList, MsgBodyGetTimeZoneDisplayList>;
using ComMsgGetTimeZoneDisplayListReply =
    ComMsgXmlCatalog<MsgIdGetTimeZoneDisplayListReply, MsgBodyGetTimeZoneDisplayListReply,
                     RootGetTimeZoneDisplayListReply>;
// The available-adapter request reuses the empty body of the resource request.
using ComMsgGetAvailableBackendAdapter = ComMsgHdrCatalog<MsgIdGetAvailableBackendAdapter, MsgBodyGetResource>;
using ComMsgGetAvailableBackendAdapterReply =
    ComMsgXmlCatalog<MsgIdGetAvailableBackendAdapterReply, MsgBodyGetAvailableBackendAdapterReply,
                     RootGetAvailableBackendAdapterReply>;
using ComMsgGetCpuStatus = ComMsgXmlCatalog<MsgIdGetCpuStatus, MsgBodyGetCpuStatus, RootGetCpuStatus>;
using ComMsgGetCpuStatusReply =
    ComMsgXmlCatalog<MsgIdGetCpuStatusReply, MsgBodyGetCpuStatusReply, RootGetCpuStatusReply>;
using ComMsgGetMemStatus = ComMsgXmlCatalog<MsgIdGetMemStatus, MsgBodyGetMemStatus, RootGetMemStatus>;
using ComMsgGetMemStatusReply =
    ComMsgXmlCatalog<MsgIdGetMemStatusReply, MsgBodyGetMemStatusReply, RootGetMemStatusReply>;
using ComMsgGetNicStatus = ComMsgXmlCatalog<MsgIdGetNicStatus, MsgBodyGetNicStatus, RootGetNicStatus>;
using ComMsgGetNicStatusReply =
    ComMsgXmlCatalog<MsgIdGetNicStatusReply, MsgBodyGetNicStatusReply, RootGetNicStatusReply>;

} // namespace Vesk
