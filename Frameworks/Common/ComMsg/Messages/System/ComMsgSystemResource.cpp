/*
 * Converts the XML bodies of the system family's resource, time-zone, back-end adapter and status
 * messages to and from the records in the matching header, with one ReadBodyXml/WriteBodyXml
 * overload pair per body type. Readers walk the root's children and attributes through
 * ComMsgCatalogHelper callbacks, match them by the names below and pass over any name they do not
 * know. Writers open each element through XmlElementScope and write nothing inside a scope that
 * tests false. Server entries go through the ServerKinds table. The three status replies share the
 * Server and CheckTime handling of ReadStatusCommon, WriteServerId and WriteCheckTime.
 */
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemResource.h"

#include "Bases/String.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgResourceHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgStringHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgTimeHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"
#include "Frameworks/Common/ResourceDevServer.h"
#include "Frameworks/Common/ResourceLogServer.h"
#include "Frameworks/Common/ResourceMgntServer.h"
#include "Frameworks/Common/ResourceRecServer.h"
#include "Frameworks/Common/ResourceStrmServer.h"

#include <cwchar>
#include <exception>
#include <locale>
#include <memory>

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;
using Element = XmlReader::Element;
using Attribute = XmlReader::Attribute;

// Names ending in Name are element names and those ending in Attr are attribute names. Each is
// used by both a reader and its writer, so changing one changes the XML in both directions.
constexpr const char* TimeZoneName = "TimeZone";
constexpr const char* TimeZoneDisplayName = "TimeZoneDisplay";
constexpr const char* DisplayAttr = "Display";
constexpr const char* StdAttr = "Std";
constexpr const char* MapIdXAttr = "MapID_x";
constexpr const char* MapIdYAttr = "MapID_y";
constexpr const char* DltAttr = "Dlt";
constexpr const char* AvailableBackendAdapterName = "AvailableBackendAdapter";
constexpr const char* BackendAdapterName = "BackendAdapter";
constexpr const char* PluginIdAttr = "PluginId";
constexpr const char* VendorAttr = "Vendor";
constexpr const char* ModelAttr = "Model";
constexpr const char* PluginVerAttr = "PluginVer";
constexpr const char* NameAttr = "Name";
constexpr const char* DescAttr = "Desc";
constexpr const char* LicenseAttr = "License";
constexpr const char* ServerName = "Server";
constexpr const char* IdAttr = "Id";
constexpr const char* CheckTimeName = "CheckTime";
constexpr const char* TimeAttr = "Time";
constexpr const char* CpuTotalUsageName = "CpuTotalUsage";
constexpr const char* ProcessorsUsageName = "ProcessorsUsage";
constexpr const char* UsageAttr = "Usage";
constexpr const char* TotalPhysicalMemoryByteName = "TotalPhysicalMemoryByte";
constexpr const char* AvailPhysicalMemoryByteName = "AvailPhysicalMemoryByte";
constexpr const char* SizeAttr = "Size";
constexpr const char* NicInfoName = "NicInfo";
constexpr const char* DescriptionAttr = "Description";
constexpr const char* BandwidthAttr = "Bandwidth";
constexpr const char* BytesSentPerSecAttr = "BytesSentPerSec";
constexpr const char* BytesRecvPerSecAttr = "BytesRecvPerSec";
// ReadStatusCommon and WriteCheckTime both convert CheckTime with this unit, so the reader and the
// writer agree on what the text means.
constexpr Helper::TimeUnit CheckTimeUnit = Helper::TimeUnit::MsSince1601;

// One kind of server entry: its element, its kind code and the reader and writer of its typed record.
struct ServerKind {
    // Compared with each child element name of the resource reply's root; the first row whose name
    // matches handles the child.
    const char* element;
    // Stored in ResourceServer::Kind when reading and compared with it when writing, which ties an
    // entry back to the row that made its record.
    unsigned long long kind;
    // Fills the entry's ServerRecord with a newly allocated record of this row's type.
    void (*read)(VeskXmlReader&, Element*, ResourceServer&);
    // Writes the entry's record as this row's type.
    void (*write)(VeskXmlWriter&, const ResourceServer&);
};

// Adapts a typed reader to the untyped signature of the table. The record is held by a unique_ptr
// while Read runs, so a reader that throws frees it and leaves the entry's ServerRecord untouched.
template <class Record, void (*Read)(VeskXmlReader&, Element*, Record&)>
void ReadServer(VeskXmlReader& reader, Element* element, ResourceServer& entry) {
    auto record = std::make_unique<Record>();
    Read(reader, element, *record);
    // Ownership passes to the entry only after Read has returned; from here the entry is
    // responsible for the record.
    entry.ServerRecord = record.release();
}

// Adapts a typed writer to the table. The static_cast relies on Kind matching the record's real
// type: ReadBodyXml keeps them paired, and code that builds entries itself must do the same. An
// entry with a null record produces no output here.
template <class Record, void (*Write)(VeskXmlWriter&, const Record&)>
void WriteServer(VeskXmlWriter& writer, const ResourceServer& entry) {
    if (entry.ServerRecord)
        Write(writer, *static_cast<const Record*>(entry.ServerRecord));
}

// One row per server kind. Another kind needs a row here with its element name, kind code and
// typed reader and writer, and both resource reply overloads pick it up from this table.
const ServerKind ServerKinds[] = {
    {"MgntServer", ResourceServer::KindMgntServer,
     ReadServer<ResourceMgntServer, &ComMsgResourceHelper::ReadMgntServer>,
     WriteServer<ResourceMgntServer, &ComMsgResourceHelper::WriteMgntServer>},
    {"RecServer", ResourceServer::KindRecServer, ReadServer<ResourceRecServer, &ComMsgResourceHelper::ReadRecServer>,
     WriteServer<ResourceRecServer, &ComMsgResourceHelper::WriteRecServer>},
    {"StrmServer", ResourceServer::KindStrmServer,
     ReadServer<ResourceStrmServer, &ComMsgResourceHelper::ReadStrmServer>,
     WriteServer<ResourceStrmServer, &ComMsgResourceHelper::WriteStrmServer>},
    {"DevServer", ResourceServer::KindDevServer, ReadServer<ResourceDevServer, &ComMsgResourceHelper::ReadDevServer>,
     WriteServer<ResourceDevServer, &ComMsgResourceHelper::WriteDevServer>},
    {"LogServer", ResourceServer::KindLogServer, ReadServer<ResourceLogServer, &ComMsgResourceHelper::ReadLogServer>,
     WriteServer<ResourceLogServer, &ComMsgResourceHelper::WriteLogServer>},
};

// The narrow text of a wide field, up to its terminator or its end; empty when the locale cannot convert it.
template <size_t N> std::string FromWideField(const wchar_t (&field)[N]) {
    // wcsnlen stops at N, so a field with no terminator converts only its own N characters. For a
    // wchar_t[8] holding "UTC" and a terminator the text is three characters long; for eight
    // non-zero characters it is all eight.
    try {
        // std::locale() is a copy of the global locale, so the result depends on the locale the
        // program has installed.
        return wcs_to_tcs(std::wstring(field, wcsnlen(field, N)), std::locale());
    } catch (const std::exception&) {
        // Any std::exception from the conversion yields an empty string, so the attribute is still
        // written.
        return std::string();
    }
}

// Writes the Server element with its Id attribute in Helper::GuidForm. The status request and all
// three status replies use it, and their readers take the Id back from the same element.
void WriteServerId(VeskXmlWriter& writer, const Guid& serverId) {
    XmlElementScope server(writer, ServerName);
    if (server)
        writer.WriteAttribute(IdAttr, serverId, Helper::GuidForm);
}

// The Time attribute holds checkTime as text in CheckTimeUnit.
void WriteCheckTime(VeskXmlWriter& writer, long long checkTime) {
    XmlElementScope element(writer, CheckTimeName);
    if (element)
        writer.WriteAttribute(TimeAttr, Helper::TimeText(checkTime, CheckTimeUnit));
}

// Writes one element carrying one unsigned number. The CPU reply uses it for the total and for
// each processor, and the memory reply uses it for both sizes.
void WriteUnsignedLongElement(VeskXmlWriter& writer, const char* name, const char* attr, unsigned long value) {
    XmlElementScope element(writer, name);
    if (element)
        writer.WriteAttribute(attr, value);
}

// Calls read(value) for each attribute of the element named attr.
template <class Read>
void ForEachNamedAttribute(VeskXmlReader& reader, Element* element, const char* attr, Read&& read) {
    // Every matching attribute calls read, so a repeated attribute name calls it more than once. A
    // plain assignment keeps the last value, while a push_back adds one item per occurrence.
    Helper::ForEachAttribute(reader, element, [&](Attribute*, const std::string& name, const std::string& value) {
        if (name == attr)
            read(value);
    });
}

// The children every status reply shares: Server and CheckTime. False for any other child.
bool ReadStatusCommon(VeskXmlReader& reader, Element* child, const std::string& name, Guid& serverId,
                      long long& checkTime) {
    // A Server or CheckTime child counts as handled even when it lacks its attribute; the output
    // then stays as it was. Returning true keeps callers from testing the child against their own
    // names.
    if (name == ServerName) {
        ForEachNamedAttribute(reader, child, IdAttr,
                              [&](const std::string& value) { Helper::ToGuid(value, serverId); });
        return true;
    }
    if (name == CheckTimeName) {
        ForEachNamedAttribute(reader, child, TimeAttr,
                              [&](const std::string& value) { checkTime = Helper::TextTime(value, CheckTimeUnit); });
        return true;
    }
    return false;
}

} // namespace

// Each child whose name matches a row of ServerKinds becomes one entry, appended in document
// order; children with any other name are skipped.
void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetResourceReply& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        for (const ServerKind& kind : ServerKinds) {
            if (name != kind.element)
                continue;
            // The entry stays in a unique_ptr until it is appended, so if the row's reader throws,
            // neither the entry nor its record ends up in Servers.
            auto entry = std::make_unique<ResourceServer>();
            // Kind is set from the same row whose reader makes the record, so the entry and its
            // record match.
            entry->Kind = kind.kind;
            kind.read(reader, child, *entry);
            body.Servers.Append(std::move(entry));
            // Leaving the callback ends the table scan, so one child makes at most one entry.
            return;
        }
    });
}

// Entries are written in list order as direct children of the root, with no wrapping element. An
// entry whose Kind matches no row writes nothing.
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetResourceReply& body) {
    for (const ResourceServer* entry : body.Servers) {
        // The scan does not stop at a match: every row with the entry's kind writes it.
        for (const ServerKind& kind : ServerKinds) {
            if (entry->Kind == kind.kind)
                kind.write(writer, *entry);
        }
    }
}

// Helper::ReadEach is given the TimeZone element name and the list to fill. The lambda fills each
// record it is handed from its child through ComMsgTimeHelper::ReadTimeZone.
void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetTimeZoneListReply& body) {
    Helper::ReadEach(reader, root, TimeZoneName, body.TimeZones,
                     [&](Element* child, TimeZone& zone) { ComMsgTimeHelper::ReadTimeZone(reader, child, zone); });
}

// One TimeZone element per record, in list order. Each pointer is dereferenced, so the list may
// not hold null.
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetTimeZoneListReply& body) {
    for (const TimeZone* zone : body.TimeZones) {
        XmlElementScope element(writer, TimeZoneName);
        if (element)
            ComMsgTimeHelper::WriteTimeZone(writer, *zone);
    }
}

// Each TimeZoneDisplay child gives one record. Its attributes are matched by name: the texts are
// converted into the wide fields and the map coordinates are parsed with Helper::ToInt. Attributes
// with other names are ignored.
void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetTimeZoneDisplayListReply& body) {
    Helper::ReadEach(
        reader, root, TimeZoneDisplayName, body.TimeZoneDisplays, [&](Element* child, TimeZoneDisplay& display) {
            Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
                if (attr == DisplayAttr)
                    ComMsgStringHelper::ValueToWideString(value, display.Display);
                else if (attr == StdAttr)
                    ComMsgStringHelper::ValueToWideString(value, display.Std);
                else if (attr == MapIdXAttr)
                    display.MapID_x = Helper::ToInt(value);
                else if (attr == MapIdYAttr)
                    display.MapID_y = Helper::ToInt(value);
                else if (attr == DltAttr)
                    ComMsgStringHelper::ValueToWideString(value, display.Dlt);
            });
            // Only the first child element is examined for the nested zone. If the first child has
            // another name, a TimeZone further down is not read and Zone keeps the value it
            // started with.
            std::string firstName;
            Element* first = Helper::FirstChild(reader, child, firstName);
            if (first && firstName == TimeZoneName)
                ComMsgTimeHelper::ReadTimeZone(reader, first, display.Zone);
        });
}

// Writes each record as a TimeZoneDisplay element with five attributes and one nested TimeZone
// element, which is the shape the reader expects.
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetTimeZoneDisplayListReply& body) {
    for (const TimeZoneDisplay* display : body.TimeZoneDisplays) {
        XmlElementScope element(writer, TimeZoneDisplayName);
        if (!element)
            continue;
        // All attributes are written before the TimeZone scope is opened, so they belong to the
        // display element.
        writer.WriteAttribute(DisplayAttr, FromWideField(display->Display));
        writer.WriteAttribute(StdAttr, FromWideField(display->Std));
        // The coordinates are written as int to match the reader, which parses them with
        // Helper::ToInt.
        writer.WriteAttribute(MapIdXAttr, static_cast<int>(display->MapID_x));
        writer.WriteAttribute(MapIdYAttr, static_cast<int>(display->MapID_y));
        writer.WriteAttribute(DltAttr, FromWideField(display->Dlt));
        // Declared after the display scope, so it is destroyed first and the TimeZone element
        // closes inside TimeZoneDisplay.
        XmlElementScope zone(writer, TimeZoneName);
        if (zone)
            ComMsgTimeHelper::WriteTimeZone(writer, display->Zone);
    }
}

// Reads every AvailableBackendAdapter list under the root, not only the first, and every
// BackendAdapter inside each list; all of them land in the one Adapters map.
void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetAvailableBackendAdapterReply& body) {
    Helper::ForEachChild(reader, root, [&](Element* list, const std::string& listName) {
        if (listName != AvailableBackendAdapterName)
            return;
        Helper::ForEachChild(reader, list, [&](Element* item, const std::string& name) {
            if (name != BackendAdapterName)
                return;
            // Fields start from the header's defaults, so a missing attribute leaves, for example,
            // PluginVer at 0 and PluginId at GuidNone.
            auto adapter = std::make_unique<AvailableBackendAdapter>();
            Helper::ForEachAttribute(reader, item, [&](Attribute*, const std::string& attr, const std::string& value) {
                if (attr == PluginIdAttr)
                    Helper::ToGuid(value, adapter->PluginId);
                else if (attr == VendorAttr)
                    adapter->Vendor = value;
                else if (attr == ModelAttr)
                    adapter->Model = value;
                else if (attr == PluginVerAttr)
                    adapter->PluginVer = Helper::ToInt(value);
                else if (attr == NameAttr)
                    adapter->Name = value;
                else if (attr == DescAttr)
                    adapter->Desc = value;
                else if (attr == LicenseAttr)
                    adapter->License = value;
            });
            // The key is copied before the call because adapter is moved in the same argument
            // list. Reading adapter->PluginId there would depend on the order in which the
            // arguments are evaluated.
            const Guid key = adapter->PluginId;
            // Adapters lacking a PluginId attribute all share the GuidNone key.
            body.Adapters.Replace(key, std::move(adapter));
        });
    });
}

// Writes a single AvailableBackendAdapter element with one BackendAdapter element per map entry
// inside it. If the list scope fails, no adapter is written.
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetAvailableBackendAdapterReply& body) {
    XmlElementScope list(writer, AvailableBackendAdapterName);
    if (!list)
        return;
    // The map key itself is not written; PluginId comes from the record, so key and record must
    // agree for the reader to rebuild the same map.
    for (const auto& [pluginId, adapter] : body.Adapters) {
        XmlElementScope item(writer, BackendAdapterName);
        if (!item)
            continue;
        writer.WriteAttribute(PluginIdAttr, adapter->PluginId, Helper::GuidForm);
        writer.WriteAttribute(VendorAttr, adapter->Vendor);
        writer.WriteAttribute(ModelAttr, adapter->Model);
        writer.WriteAttribute(PluginVerAttr, static_cast<unsigned int>(adapter->PluginVer));
        writer.WriteAttribute(NameAttr, adapter->Name);
        writer.WriteAttribute(DescAttr, adapter->Desc);
        writer.WriteAttribute(LicenseAttr, adapter->License);
    }
}

// Serves the three status requests through the MsgBodyServerStatus alias. Only the Id attribute of
// Server children is read; everything else under the root is ignored.
void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyServerStatus& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name == ServerName)
            ForEachNamedAttribute(reader, child, IdAttr,
                                  [&](const std::string& value) { Helper::ToGuid(value, body.ServerId); });
    });
}

// The request body is only the Server element, which the overload above reads back.
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyServerStatus& body) {
    WriteServerId(writer, body.ServerId);
}

// Children may come in any order. The total keeps the last Usage read, while each ProcessorsUsage
// element appends one value, so processor order follows document order.
void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetCpuStatusReply& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (ReadStatusCommon(reader, child, name, body.ServerId, body.CheckTime))
            return;
        if (name == CpuTotalUsageName)
            ForEachNamedAttribute(reader, child, UsageAttr,
                                  [&](const std::string& value) { body.CpuTotalUsage = Helper::ToULong(value); });
        else if (name == ProcessorsUsageName)
            ForEachNamedAttribute(reader, child, UsageAttr, [&](const std::string& value) {
                // A ProcessorsUsage element without a Usage attribute adds nothing.
                body.ProcessorsUsage.push_back(Helper::ToULong(value));
            });
    });
}

// Element order is Server, CpuTotalUsage, one ProcessorsUsage per processor in list order, and
// CheckTime last.
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetCpuStatusReply& body) {
    WriteServerId(writer, body.ServerId);
    WriteUnsignedLongElement(writer, CpuTotalUsageName, UsageAttr, body.CpuTotalUsage);
    for (unsigned long usage : body.ProcessorsUsage)
        WriteUnsignedLongElement(writer, ProcessorsUsageName, UsageAttr, usage);
    WriteCheckTime(writer, body.CheckTime);
}

// Same walk as the CPU reply: Server and CheckTime go through ReadStatusCommon, and each size
// keeps the last Size attribute found.
void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetMemStatusReply& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (ReadStatusCommon(reader, child, name, body.ServerId, body.CheckTime))
            return;
        if (name == TotalPhysicalMemoryByteName)
            ForEachNamedAttribute(reader, child, SizeAttr, [&](const std::string& value) {
                body.TotalPhysicalMemoryByte = Helper::ToULong(value);
            });
        else if (name == AvailPhysicalMemoryByteName)
            ForEachNamedAttribute(reader, child, SizeAttr, [&](const std::string& value) {
                body.AvailPhysicalMemoryByte = Helper::ToULong(value);
            });
    });
}

// Element order is Server, total size, available size, and CheckTime last.
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetMemStatusReply& body) {
    WriteServerId(writer, body.ServerId);
    WriteUnsignedLongElement(writer, TotalPhysicalMemoryByteName, SizeAttr, body.TotalPhysicalMemoryByte);
    WriteUnsignedLongElement(writer, AvailPhysicalMemoryByteName, SizeAttr, body.AvailPhysicalMemoryByte);
    WriteCheckTime(writer, body.CheckTime);
}

// Server and CheckTime are consumed first, and every other child that is not NicInfo is skipped.
void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetNicStatusReply& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (ReadStatusCommon(reader, child, name, body.ServerId, body.CheckTime) || name != NicInfoName)
            return;
        // A fresh record is made per NicInfo element, so values from one interface never carry
        // into the next; missing attributes stay zero or empty.
        DiagnosticNicInfo info;
        Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
            if (attr == DescriptionAttr)
                info.Description = value;
            else if (attr == BandwidthAttr)
                info.Bandwidth = Helper::ToULong(value);
            else if (attr == BytesSentPerSecAttr)
                info.BytesSentPerSec = Helper::ToULong(value);
            else if (attr == BytesRecvPerSecAttr)
                info.BytesRecvPerSec = Helper::ToULong(value);
        });
        // Appended even when the element has none of the four attributes.
        body.NicInfos.push_back(info);
    });
}

// Writes Server, one NicInfo per record in list order, then CheckTime. A NicInfo whose scope fails
// is skipped and the rest are still written.
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetNicStatusReply& body) {
    WriteServerId(writer, body.ServerId);
    for (const DiagnosticNicInfo& info : body.NicInfos) {
        XmlElementScope element(writer, NicInfoName);
        if (!element)
            continue;
        writer.WriteAttribute(DescriptionAttr, info.Description);
        writer.WriteAttribute(BandwidthAttr, info.Bandwidth);
        writer.WriteAttribute(BytesSentPerSecAttr, info.BytesSentPerSec);
        writer.WriteAttribute(BytesRecvPerSecAttr, info.BytesRecvPerSec);
    }
    WriteCheckTime(writer, body.CheckTime);
}

} // namespace Vesk
