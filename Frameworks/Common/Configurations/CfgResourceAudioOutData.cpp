/*
 * Reads, writes, compares and clears the audio-output map. Items are AudioOut elements keyed by
 * their Id attribute through the shared keyed-item helpers. Each entry's Name and Use go through
 * one field table used for both reading and writing.
 */
#include "Frameworks/Common/Configurations/CfgResourceAudioOutData.h"

#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

namespace Vesk {

namespace {

constexpr const char* ItemElement = "AudioOut";
constexpr const char* IdAttribute = "Id";

constexpr auto EntryFields = [](auto& entry, auto&& field) {
    field("Name", entry.Name);
    field("Use", entry.Use);
};

} // namespace

// Both fields count, so switching an output on or off alone makes Equals report a difference.
bool CfgResourceAudioOutData::AudioOut::operator==(const AudioOut& other) const {
    return Use == other.Use && Name == other.Name;
}

void CfgResourceAudioOutData::Clear() {
    AudioOuts.clear();
}

bool CfgResourceAudioOutData::Equals(const CfgResourceAudioOutData& other) const {
    return AudioOuts == other.AudioOuts;
}

// The first entry of a key stays; an item without a usable Id repeats the key before it and is dropped.
void CfgResourceAudioOutData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    CfgXmlHelper::ReadKeyedItems(
        reader, element, AudioOuts, ItemElement, IdAttribute, true,
        [&](XmlReader::Element* item, AudioOut& entry) { CfgXmlHelper::ReadFields(reader, item, entry, EntryFields); });
}

void CfgResourceAudioOutData::WriteContent(VeskXmlWriter& writer) const {
    // The map order writes outputs by ascending identifier, with Name and Use after the Id.
    CfgXmlHelper::WriteKeyedItems(writer, AudioOuts, ItemElement, IdAttribute, [&](const AudioOut& entry) {
        CfgXmlHelper::WriteFields(writer, entry, EntryFields);
    });
}

} // namespace Vesk
