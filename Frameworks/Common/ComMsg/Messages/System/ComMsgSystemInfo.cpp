/*
 * Reads and writes the XML bodies of the system family's identity, log and clock messages.
 * Single-valued bodies look only at the root's first child through FirstChild and take it only
 * when its name matches. List bodies walk every child and keep the ones they know. Writers open
 * each element with XmlElementScope. Log message records are read and written through
 * MsgBodyLogMsg, which also supplies their element name, and the system time goes through the
 * helper's text form in milliseconds since 1601.
 */
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

#include <memory>

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;
using Element = XmlReader::Element;
using Attribute = XmlReader::Attribute;

constexpr const char* SystemInfoName = "SystemInfo";
constexpr const char* VendorAttr = "Vendor";
constexpr const char* ModelNameAttr = "ModelName";
constexpr const char* SystemNameAttr = "SystemName";
constexpr const char* SystemSpecAttr = "SystemSpec";
constexpr const char* FieldName = "Field";
constexpr const char* TypeAttr = "Type";
constexpr const char* NameAttr = "Name";
constexpr const char* ServerIdAttr = "ServerId";
constexpr const char* SearchQueryAttr = "SearchQuery";
constexpr const char* OnlyCountAttr = "OnlyCount";
constexpr const char* CountName = "Count";
constexpr const char* SystemTimeName = "SystemTime";
constexpr const char* TimeServerName = "TimeServer";
// Same unit as MsgBodySetSystemTime::SystemTime, which holds engine time.
constexpr Helper::TimeUnit SystemTimeUnit = Helper::TimeUnit::MsSince1601;

// The text of the root's first child when it carries this name and has text.
bool FirstChildText(VeskXmlReader& reader, Element* root, const char* name, std::string& text) {
    std::string childName;
    // Only the first child is looked at: a SystemTime placed after another element is not found,
    // and the body keeps its value.
    Element* child = Helper::FirstChild(reader, root, childName);
    return child && childName == name && reader.GetEntity(child, text);
}

} // namespace

void LogField::ReadXmlAttributes(XmlReader& reader, XmlReader::Element* element) {
    // When an attribute repeats, the later value wins, since each match assigns.
    Helper::ForEachAttribute(reader, element, [&](Attribute*, const std::string& attr, const std::string& value) {
        if (attr == TypeAttr)
            Type = value;
        else if (attr == NameAttr)
            Name = value;
    });
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetSystemInfoReply& body) {
    std::string name;
    // Anything but a leading SystemInfo element leaves all four strings as they were.
    Element* info = Helper::FirstChild(reader, root, name);
    if (!info || name != SystemInfoName)
        return;
    Helper::ForEachAttribute(reader, info, [&](Attribute*, const std::string& attr, const std::string& value) {
        if (attr == VendorAttr)
            body.Vendor = value;
        else if (attr == ModelNameAttr)
            body.ModelName = value;
        else if (attr == SystemNameAttr)
            body.SystemName = value;
        else if (attr == SystemSpecAttr)
            body.SystemSpec = value;
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetSystemInfoReply& body) {
    XmlElementScope info(writer, SystemInfoName);
    if (!info)
        return;
    writer.WriteAttribute(VendorAttr, body.Vendor);
    writer.WriteAttribute(ModelNameAttr, body.ModelName);
    writer.WriteAttribute(SystemNameAttr, body.SystemName);
    writer.WriteAttribute(SystemSpecAttr, body.SystemSpec);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetLogFieldReply& body) {
    // Each Field child becomes one record of body.Fields, filled by LogField::ReadXmlAttributes.
    Helper::ReadEach(reader, root, FieldName, body.Fields,
                     [&](Element* child, LogField& field) { field.ReadXmlAttributes(reader, child); });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetLogFieldReply& body) {
    for (const LogField* field : body.Fields) {
        XmlElementScope element(writer, FieldName);
        if (!element)
            continue;
        writer.WriteAttribute(TypeAttr, field->Type);
        writer.WriteAttribute(NameAttr, field->Name);
    }
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetLogMsg& body) {
    // Every child with the LogMsg element name is scanned, so with several of them the SearchQuery
    // and OnlyCount of the last one seen are kept.
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name != MsgBodyLogMsg::ElementName)
            return;
        Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
            if (attr == ServerIdAttr)
                Helper::ToGuid(value, body.ServerId);
            else if (attr == SearchQueryAttr)
                body.SearchQuery = value;
            else if (attr == OnlyCountAttr)
                body.OnlyCount = Helper::ToInt(value);
        });
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetLogMsg& body) {
    XmlElementScope element(writer, MsgBodyLogMsg::ElementName);
    if (!element)
        return;
    writer.WriteAttribute(ServerIdAttr, body.ServerId, Helper::GuidForm);
    writer.WriteAttribute(SearchQueryAttr, body.SearchQuery);
    writer.WriteAttribute(OnlyCountAttr, body.OnlyCount);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetLogMsgReply& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        // Count is set only when the Count child has text; Order and Mode are never touched here.
        std::string text;
        if (name == MsgBodyLogMsg::ElementName)
            MsgBodyLogMsg::AppendFromXml(reader, child, body.LogMsgs);
        else if (name == CountName && reader.GetEntity(child, text))
            body.Count = Helper::ToULong(text);
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetLogMsgReply& body) {
    // Count is written ahead of the records, but the reader takes the children in any order.
    writer.WriteElementEntity(CountName, body.Count);
    MsgBodyLogMsg::WriteListXml(writer, body.LogMsgs);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodySetLogMsg& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name == MsgBodyLogMsg::ElementName)
            MsgBodyLogMsg::AppendFromXml(reader, child, body.LogMsgs);
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodySetLogMsg& body) {
    MsgBodyLogMsg::WriteListXml(writer, body.LogMsgs);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodySetSystemTime& body) {
    std::string text;
    if (FirstChildText(reader, root, SystemTimeName, text))
        body.SystemTime = Helper::TextTime(text, SystemTimeUnit);
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodySetSystemTime& body) {
    // Written as a single element, which FirstChildText on the reading side expects as the first
    // child.
    writer.WriteElementEntity(SystemTimeName, Helper::TimeText(body.SystemTime, SystemTimeUnit));
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodySetTimeServerSync& body) {
    std::string text;
    if (FirstChildText(reader, root, TimeServerName, text))
        body.TimeServer = text;
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodySetTimeServerSync& body) {
    writer.WriteElementEntity(TimeServerName, body.TimeServer);
}

} // namespace Vesk
