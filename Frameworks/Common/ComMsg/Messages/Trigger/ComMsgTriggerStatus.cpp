/*
 * Converts each XML-carried trigger status body to and from XML, with one ReadBodyXml and
 * WriteBodyXml overload per body type. Readers walk the root's children with ComMsgCatalogHelper
 * and pick values out by element and attribute name; names they do not know are ignored, and
 * missing ones leave the body's defaults. Bodies holding a single record look only at the root's
 * first child, while list bodies create one record per matching child and append it to the body's
 * owning list. Writers emit the same element and attribute names the readers look for.
 */
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerStatus.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgTriggerMapHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

#include <memory>

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;
using Element = XmlReader::Element;
using Attribute = XmlReader::Attribute;

constexpr const char* CfgName = "Cfg";
constexpr const char* CategoryAttr = "Category";
constexpr const char* StorageName = "Storage";
constexpr const char* VideoInName = "VideoIn";
constexpr const char* RecTypeAttr = "RecType";
constexpr const char* RecStateName = "RecState";
constexpr const char* RecSizeName = "RecSize";
constexpr const char* RecStorageName = "RecStorage";
constexpr const char* RemoteCountName = "RemoteCount";
constexpr const char* ServerName = "Server";
constexpr const char* SystemStateName = "SystemState";
constexpr const char* RecServerIdAttr = "RecServerId";
constexpr const char* ModeAttr = "Mode";
constexpr const char* StateAttr = "State";
constexpr const char* NormalSizeAttr = "NormalSize";
constexpr const char* EventSizeAttr = "EventSize";
constexpr const char* CountAttr = "Count";
constexpr const char* IdAttr = "Id";
constexpr const char* TimeAttr = "Time";
// Notification times count as the log record's do.
constexpr Helper::TimeUnit NotificationTimeUnit = Helper::TimeUnit::MsSince1970;

// The root's first child when it carries this name; null otherwise.
Element* FirstChildNamed(VeskXmlReader& reader, Element* root, const char* name) {
    // Only the first child is checked, so a RecState element that has any other element before it
    // is not found.
    std::string childName;
    Element* child = Helper::FirstChild(reader, root, childName);
    return child && childName == name ? child : nullptr;
}

// Drops the attribute pointer that ComMsgCatalogHelper passes, because the readers below only
// compare names and convert text.
template <class Visit> void ForEachAttribute(VeskXmlReader& reader, Element* element, Visit&& visit) {
    Helper::ForEachAttribute(
        reader, element, [&](Attribute*, const std::string& attr, const std::string& value) { visit(attr, value); });
}

} // namespace

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyTriggerCfg& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name != CfgName)
            return;
        // Reset for each Cfg element, so one without a Category attribute counts as 0 and is
        // skipped, instead of reusing the previous category.
        unsigned long category = 0;
        ForEachAttribute(reader, child, [&](const std::string& attr, const std::string& value) {
            if (attr == CategoryAttr)
                category = Helper::ToULong(value);
        });
        // No record has category 0.
        if (category != 0)
            body.Categories.insert(category);
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerCfg& body) {
    // Categories is a std::set, so duplicates collapse and elements come out in ascending order:
    // reading 5, 2, 5 writes Cfg 2 and then Cfg 5.
    for (unsigned long category : body.Categories) {
        XmlElementScope cfg(writer, CfgName);
        if (cfg)
            writer.WriteAttribute(CategoryAttr, category);
    }
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyTriggerStorage& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name != StorageName)
            return;
        // A drive is appended for every Storage element, even one without any of the expected
        // attributes; the unique_ptr hands the record to Drives.
        auto drive = std::make_unique<MsgBodyStorageDrive>();
        // The body's RecServerId is neither read nor written here; both the drive's read and its
        // write use ServerIdForm::With.
        drive->ReadXmlAttributes(reader, child, MsgBodyStorageDrive::ServerIdForm::With);
        body.Drives.Append(std::move(drive));
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerStorage& body) {
    // Each drive writes its own Storage element, in list order, which is the order the drives were
    // read.
    for (const MsgBodyStorageDrive* drive : body.Drives)
        drive->WriteXml(writer, StorageName, MsgBodyStorageDrive::ServerIdForm::With);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyTriggerHddSmart& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        // The element name comes from MsgBodyHddSmartInfo, which matches the element the record's
        // own WriteXml produces; unlike storage drives, the whole element is read, not just its
        // attributes.
        if (name != MsgBodyHddSmartInfo::ElementName)
            return;
        auto disk = std::make_unique<MsgBodyHddSmartInfo>();
        disk->ReadXml(reader, child, MsgBodyHddSmartInfo::ServerIdForm::With);
        body.Hdds.Append(std::move(disk));
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerHddSmart& body) {
    for (const MsgBodyHddSmartInfo* disk : body.Hdds)
        disk->WriteXml(writer, MsgBodyHddSmartInfo::ServerIdForm::With);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyTriggerRecType& body) {
    // ComMsgTriggerMapHelper fills RecTypes from VideoIn elements and their RecType attributes;
    // Write below passes the same two names.
    ComMsgTriggerMapHelper::Read(reader, root, VideoInName, RecTypeAttr, body.RecTypes);
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerRecType& body) {
    ComMsgTriggerMapHelper::Write(writer, VideoInName, RecTypeAttr, body.RecTypes);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyTriggerRecState& body) {
    ForEachAttribute(reader, FirstChildNamed(reader, root, RecStateName),
                     [&](const std::string& attr, const std::string& value) {
                         // A repeated attribute overwrites the earlier one, and an attribute that
                         // is missing leaves the body's default.
                         if (attr == RecServerIdAttr)
                             Helper::ToGuid(value, body.RecServerId);
                         else if (attr == ModeAttr)
                             body.Mode = static_cast<unsigned short>(Helper::ToInt(value));
                         else if (attr == StateAttr)
                             body.State = static_cast<unsigned short>(Helper::ToInt(value));
                     });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerRecState& body) {
    XmlElementScope state(writer, RecStateName);
    if (!state)
        return;
    writer.WriteAttribute(RecServerIdAttr, body.RecServerId, Helper::GuidForm);
    // Mode and State are written through int, the type they are read back with.
    writer.WriteAttribute(ModeAttr, static_cast<int>(body.Mode));
    writer.WriteAttribute(StateAttr, static_cast<int>(body.State));
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyTriggerRecSize& body) {
    // Unlike RecState, every RecSize child is read, so with two of them each field keeps the value
    // from the last element that carries that attribute.
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name != RecSizeName)
            return;
        ForEachAttribute(reader, child, [&](const std::string& attr, const std::string& value) {
            if (attr == RecServerIdAttr)
                Helper::ToGuid(value, body.RecServerId);
            else if (attr == NormalSizeAttr)
                body.NormalSize = Helper::ToLongLong(value);
            else if (attr == EventSizeAttr)
                body.EventSize = Helper::ToLongLong(value);
        });
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerRecSize& body) {
    XmlElementScope size(writer, RecSizeName);
    if (!size)
        return;
    writer.WriteAttribute(RecServerIdAttr, body.RecServerId, Helper::GuidForm);
    writer.WriteAttribute(NormalSizeAttr, body.NormalSize);
    writer.WriteAttribute(EventSizeAttr, body.EventSize);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyTriggerRecStorage& body) {
    ForEachAttribute(reader, FirstChildNamed(reader, root, RecStorageName),
                     [&](const std::string& attr, const std::string& value) {
                         if (attr == RecServerIdAttr)
                             Helper::ToGuid(value, body.RecServerId);
                     });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerRecStorage& body) {
    XmlElementScope storage(writer, RecStorageName);
    if (storage)
        writer.WriteAttribute(RecServerIdAttr, body.RecServerId, Helper::GuidForm);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyTriggerRemoteCount& body) {
    // Reads the first child only, like RecState; Count is the only attribute used.
    ForEachAttribute(reader, FirstChildNamed(reader, root, RemoteCountName),
                     [&](const std::string& attr, const std::string& value) {
                         if (attr == CountAttr)
                             body.Count = Helper::ToULong(value);
                     });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerRemoteCount& body) {
    XmlElementScope count(writer, RemoteCountName);
    if (count)
        writer.WriteAttribute(CountAttr, body.Count);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyTriggerLogMsg& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name != MsgBodyLogMsg::ElementName)
            return;
        // Records are appended in document order, so LogMsgs keeps the order in which the entries
        // arrived; only the element's attributes are read.
        auto record = std::make_unique<MsgBodyLogMsg>();
        record->ReadXmlAttributes(reader, child);
        body.LogMsgs.Append(std::move(record));
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerLogMsg& body) {
    // Each record writes its own element, and the body adds nothing around them.
    for (const MsgBodyLogMsg* record : body.LogMsgs)
        record->WriteXml(writer);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyTriggerSystemState& body) {
    // Server and SystemState may come in either order; a repeated element overwrites the fields it
    // sets.
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name == ServerName) {
            ForEachAttribute(reader, child, [&](const std::string& attr, const std::string& value) {
                if (attr == IdAttr)
                    Helper::ToGuid(value, body.ServerId);
            });
        } else if (name == SystemStateName) {
            ForEachAttribute(reader, child, [&](const std::string& attr, const std::string& value) {
                if (attr == TimeAttr)
                    body.Time = Helper::TextTime(value, NotificationTimeUnit);
                else if (attr == StateAttr)
                    body.State = static_cast<unsigned char>(Helper::ToInt(value));
            });
        }
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerSystemState& body) {
    {
        XmlElementScope server(writer, ServerName);
        if (server)
            writer.WriteAttribute(IdAttr, body.ServerId, Helper::GuidForm);
    }
    XmlElementScope state(writer, SystemStateName);
    if (!state)
        return;
    writer.WriteAttribute(TimeAttr, Helper::TimeText(body.Time, NotificationTimeUnit));
    // State is written through int, the type it is read back with.
    writer.WriteAttribute(StateAttr, static_cast<int>(body.State));
}

} // namespace Vesk
