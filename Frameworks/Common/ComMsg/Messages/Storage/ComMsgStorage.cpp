/*
 * Reads and writes the XML bodies of the storage family's drive and disk messages. Reading walks
 * the root's children with ComMsgCatalogHelper, skips names it does not know and builds owned
 * records. Writing opens one element per record with XmlElementScope. Disk lists are keyed by
 * server Guid, which ServerIdOf takes from a RecServer item's Id attribute, and a server seen
 * twice keeps its first item. Drives and disks are read and written with the ServerIdForm::Without
 * form.
 */
#include "Frameworks/Common/ComMsg/Messages/Storage/ComMsgStorage.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

#include <memory>

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;
using Element = XmlReader::Element;
using Attribute = XmlReader::Attribute;

constexpr const char* DriveName = "Drive";
constexpr const char* RecServerName = "RecServer";
constexpr const char* AllRecServersName = "AllRecServers";
constexpr const char* HddName = "HDD";
constexpr const char* IdAttr = "Id";
constexpr const char* IndexAttr = "Index";

// The Id attributes of a RecServer item.
Guid ServerIdOf(VeskXmlReader& reader, Element* server) {
    // Stays GuidNone when the item has no Id attribute, so such items are gathered under GuidNone.
    Guid id = GuidNone;
    Helper::ForEachAttribute(reader, server, [&](Attribute*, const std::string& attr, const std::string& value) {
        if (attr == IdAttr)
            Helper::ToGuid(value, id);
    });
    return id;
}

} // namespace

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetStorageReply& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name != DriveName)
            return;
        // Drives are appended in document order, so the list keeps the order of the answer.
        auto drive = std::make_unique<MsgBodyStorageDrive>();
        drive->ReadXmlAttributes(reader, child, MsgBodyStorageDrive::ServerIdForm::Without);
        body.Drives.Append(std::move(drive));
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetStorageReply& body) {
    for (const MsgBodyStorageDrive* drive : body.Drives)
        drive->WriteXml(writer, DriveName, MsgBodyStorageDrive::ServerIdForm::Without);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetHddSmartInfo& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        // AllRecServers sets the flag and answers false; RecServer items answer true, and any
        // other name is skipped with true as well.
        if (name == AllRecServersName) {
            body.AllRecServers = 1;
            return false;
        }
        if (name != RecServerName)
            return true;
        // Each Index attribute of an HDD child adds one value, so an HDD without one adds nothing
        // and repeated Index attributes each add one.
        const Guid id = ServerIdOf(reader, child);
        std::list<unsigned long> indexes;
        Helper::ForEachChild(reader, child, [&](Element* hdd, const std::string& hddName) {
            if (hddName != HddName)
                return;
            Helper::ForEachAttribute(reader, hdd, [&](Attribute*, const std::string& attr, const std::string& value) {
                if (attr == IndexAttr)
                    indexes.push_back(Helper::ToULong(value));
            });
        });
        // The first item of a server counts.
        body.Hdds.emplace(id, std::move(indexes));
        return true;
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetHddSmartInfo& body) {
    // With the flag set, only the AllRecServers element is written and Hdds is passed over.
    if (body.AllRecServers) {
        Helper::WriteEmptyElement(writer, AllRecServersName);
        return;
    }
    // Servers come out in the std::map's Guid order, which need not be the order they were read
    // in.
    for (const auto& [id, indexes] : body.Hdds) {
        XmlElementScope server(writer, RecServerName);
        if (!server)
            continue;
        writer.WriteAttribute(IdAttr, id, Helper::GuidForm);
        for (unsigned long index : indexes) {
            XmlElementScope hdd(writer, HddName);
            if (hdd)
                writer.WriteAttribute(IndexAttr, index);
        }
    }
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetHddSmartInfoReply& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name != RecServerName)
            return;
        const Guid id = ServerIdOf(reader, child);
        // The disks are gathered in a local list first, so a duplicate server's records have a
        // holder that frees them.
        OwnedRecords<std::list<MsgBodyHddSmartInfo*>> disks;
        Helper::ForEachChild(reader, child, [&](Element* hdd, const std::string& hddName) {
            if (hddName != HddName)
                return;
            auto disk = std::make_unique<MsgBodyHddSmartInfo>();
            disk->ReadXml(reader, hdd, MsgBodyHddSmartInfo::ServerIdForm::Without);
            disks.Append(std::move(disk));
        });
        // The first item of a server counts; the disks of a later one are freed with it.
        if (body.Hdds.count(id) == 0) {
            auto& held = body.Hdds[id];
            held.splice(held.end(), disks);
        }
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetHddSmartInfoReply& body) {
    // Same Guid order as the request; a server whose element scope tests false is left out with
    // all its disks.
    for (const auto& [id, disks] : body.Hdds) {
        XmlElementScope server(writer, RecServerName);
        if (!server)
            continue;
        writer.WriteAttribute(IdAttr, id, Helper::GuidForm);
        for (const MsgBodyHddSmartInfo* disk : disks)
            disk->WriteXml(writer, MsgBodyHddSmartInfo::ServerIdForm::Without);
    }
}

} // namespace Vesk
