/*
 * Reads and writes the XML form of a log record. ReadXmlAttributes and WriteXml handle one LogMsg
 * element, while AppendFromXml and WriteListXml apply them to lists of heap records. DateTime,
 * Channel and the other in-process fields are never read or written here.
 */
#include "Frameworks/Common/ComMsg/Bodies/MsgBodyLogMsg.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

#include <memory>

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;

// Reading and writing share this unit, so a written Time reads back as the same millisecond count.
constexpr Helper::TimeUnit TimeUnit = Helper::TimeUnit::MsSince1970;
constexpr const char* TimeAttr = "Time";
constexpr const char* SideAttr = "Side";
constexpr const char* AddressAttr = "Address";
constexpr const char* TypeAttr = "Type";
constexpr const char* ResultAttr = "Result";
constexpr const char* ParmasAttr = "Parmas";

} // namespace

void MsgBodyLogMsg::ReadXmlAttributes(XmlReader& reader, XmlReader::Element* element) {
    Helper::ForEachAttribute(reader, element,
                             [&](XmlReader::Attribute*, const std::string& name, const std::string& value) {
                                 if (name == TimeAttr)
                                     Time = Helper::TextTime(value, TimeUnit);
                                 else if (name == SideAttr)
                                     Side = static_cast<signed char>(Helper::ToInt(value));
                                 else if (name == AddressAttr)
                                     Address = value;
                                 else if (name == TypeAttr)
                                     Type = Helper::ToInt(value);
                                 else if (name == ResultAttr)
                                     Result = Helper::ToInt(value);
                                 else if (name == ParmasAttr)
                                     Parmas = value;
                             });
}

void MsgBodyLogMsg::WriteXml(XmlWriter& writer) const {
    XmlElementScope element(writer, ElementName);
    if (!element)
        return;
    writer.WriteAttribute(TimeAttr, Helper::TimeText(Time, TimeUnit));
    // Side was narrowed to signed char on reading; widening it to int writes it as a number.
    writer.WriteAttribute(SideAttr, static_cast<int>(Side));
    writer.WriteAttribute(AddressAttr, Address);
    writer.WriteAttribute(TypeAttr, Type);
    writer.WriteAttribute(ResultAttr, Result);
    writer.WriteAttribute(ParmasAttr, Parmas);
}

void MsgBodyLogMsg::AppendFromXml(XmlReader& reader, XmlReader::Element* element,
                                  OwnedRecords<std::list<MsgBodyLogMsg*>>& list) {
    // The record stays in a unique_ptr until Append, so the list takes ownership only of a fully
    // read record.
    auto record = std::make_unique<MsgBodyLogMsg>();
    record->ReadXmlAttributes(reader, element);
    list.Append(std::move(record));
}

void MsgBodyLogMsg::WriteListXml(XmlWriter& writer, const std::list<MsgBodyLogMsg*>& list) {
    // Entries are dereferenced without a null check, so the list must hold only valid records.
    for (const MsgBodyLogMsg* record : list)
        record->WriteXml(writer);
}

} // namespace Vesk
