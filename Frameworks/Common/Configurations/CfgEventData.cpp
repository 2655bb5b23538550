/*
 * Reads and writes category 13 records. It handles an EventName list of Event items, each holding
 * a Type attribute and the name as text, and an EventDateTimeFormat text element. ReadContent
 * sends each known child to its own reader; ReadNames fills EventNames. WriteContent writes the
 * list in ascending type order, then the format.
 */
#include "Frameworks/Common/Configurations/CfgEventData.h"

#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

namespace Vesk {

namespace {

constexpr const char* EventNameElement = "EventName";
constexpr const char* EventElement = "Event";
constexpr const char* EventDateTimeFormatElement = "EventDateTimeFormat";
constexpr const char* TypeAttribute = "Type";

// The first name of a type stays; an Event without text repeats the name before it (empty for the first).
void ReadNames(VeskXmlReader& reader, XmlReader::Element* list, std::map<unsigned int, std::string>& names) {
    // This text lives outside the per-item lambda, so it carries from one Event to the next. That
    // is how an Event without text ends up with the name before it.
    std::string text;
    ComMsgCatalogHelper::ForEachReadableChild(reader, list, [&](XmlReader::Element* item, const std::string& name) {
        if (name != EventElement)
            return;
        // This resets for each item, so an Event with no Type attribute is stored under type 0.
        unsigned int type = 0;
        ComMsgCatalogHelper::ForEachAttribute(
            reader, item, [&](XmlReader::Attribute* attribute, const std::string& attributeName, const std::string&) {
                if (attributeName == TypeAttribute)
                    CfgXmlHelper::ReadAttribute(reader, attribute, type);
            });
        reader.GetEntity(item, text);
        // emplace never replaces an entry: for example, Type 3 "A" followed by Type 3 "B" keeps
        // "A".
        names.emplace(type, text);
    });
}

} // namespace

void CfgEventData::Clear() {
    EventNames.clear();
    EventDateTimeFormat.clear();
}

bool CfgEventData::Equals(const CfgEventData& other) const {
    return EventNames == other.EventNames && EventDateTimeFormat == other.EventDateTimeFormat;
}

void CfgEventData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    ComMsgCatalogHelper::ForEachReadableChild(reader, element, [&](XmlReader::Element* child, const std::string& name) {
        // Repeated EventName lists merge into the same map, and the first name of each type still
        // wins.
        if (name == EventNameElement)
            ReadNames(reader, child, EventNames);
        else if (name == EventDateTimeFormatElement)
            reader.GetEntity(child, EventDateTimeFormat);
    });
}

void CfgEventData::WriteContent(VeskXmlWriter& writer) const {
    {
        XmlElementScope list(writer, EventNameElement);
        if (list) {
            for (const auto& [type, name] : EventNames) {
                XmlElementScope item(writer, EventElement);
                // An Event that cannot be opened is dropped together with its type and name.
                if (!item)
                    continue;
                // The type as an unsigned number.
                writer.WriteAttribute(TypeAttribute, static_cast<unsigned long long>(type));
                writer.WriteEntity(name);
            }
        }
    }
    // Written even when empty.
    writer.WriteElementEntity(EventDateTimeFormatElement, EventDateTimeFormat);
}

} // namespace Vesk
