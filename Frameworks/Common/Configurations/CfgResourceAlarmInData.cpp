/*
 * Reads, writes, compares and clears the alarm-input map. Items are AlarmIn elements keyed by
 * their Id attribute through the shared keyed-item helpers. Each entry's Name and Type go through
 * one field table used for both reading and writing.
 */
#include "Frameworks/Common/Configurations/CfgResourceAlarmInData.h"

#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

namespace Vesk {

namespace {

constexpr const char* ItemElement = "AlarmIn";
constexpr const char* IdAttribute = "Id";

constexpr auto EntryFields = [](auto& entry, auto&& field) {
    field("Name", entry.Name);
    field("Type", entry.Type);
};

} // namespace

// Both fields count, so a rename or a type change alone makes Equals report a difference.
bool CfgResourceAlarmInData::AlarmIn::operator==(const AlarmIn& other) const {
    return Name == other.Name && Type == other.Type;
}

void CfgResourceAlarmInData::Clear() {
    AlarmIns.clear();
}

bool CfgResourceAlarmInData::Equals(const CfgResourceAlarmInData& other) const {
    return AlarmIns == other.AlarmIns;
}

// The first entry of a key stays; an item without a usable Id repeats the key before it and is dropped.
void CfgResourceAlarmInData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    CfgXmlHelper::ReadKeyedItems(
        reader, element, AlarmIns, ItemElement, IdAttribute, true,
        [&](XmlReader::Element* item, AlarmIn& entry) { CfgXmlHelper::ReadFields(reader, item, entry, EntryFields); });
}

void CfgResourceAlarmInData::WriteContent(VeskXmlWriter& writer) const {
    // The map order writes inputs by ascending identifier, and only Name and Type follow the Id.
    CfgXmlHelper::WriteKeyedItems(writer, AlarmIns, ItemElement, IdAttribute,
                                  [&](const AlarmIn& entry) { CfgXmlHelper::WriteFields(writer, entry, EntryFields); });
}

} // namespace Vesk
