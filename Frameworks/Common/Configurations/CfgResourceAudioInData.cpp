/*
 * Reads, writes, compares and clears the audio-input map. Items are AudioIn elements keyed by
 * their Id attribute through the shared keyed-item helpers. The use flag, name, channel, sample
 * rate and bits per sample of each entry go through one field table used for both reading and
 * writing.
 */
#include "Frameworks/Common/Configurations/CfgResourceAudioInData.h"

#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

namespace Vesk {

namespace {

constexpr const char* ItemElement = "AudioIn";
constexpr const char* IdAttribute = "Id";

constexpr auto EntryFields = [](auto& entry, auto&& field) {
    field("Name", entry.Name);
    field("Use", entry.Use);
    field("Channel", entry.Channel);
    field("SampleRate", entry.SampleRate);
    field("SamplePreBits", entry.SamplePreBits);
};

} // namespace

// All five fields count. Because Use is compared, switching an input on or off alone makes Equals
// report a difference.
bool CfgResourceAudioInData::AudioIn::operator==(const AudioIn& other) const {
    return Use == other.Use && Name == other.Name && Channel == other.Channel && SampleRate == other.SampleRate &&
           SamplePreBits == other.SamplePreBits;
}

void CfgResourceAudioInData::Clear() {
    AudioIns.clear();
}

bool CfgResourceAudioInData::Equals(const CfgResourceAudioInData& other) const {
    return AudioIns == other.AudioIns;
}

// The first entry of a key stays; an item without a usable Id repeats the key before it and is dropped.
void CfgResourceAudioInData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    CfgXmlHelper::ReadKeyedItems(
        reader, element, AudioIns, ItemElement, IdAttribute, true,
        [&](XmlReader::Element* item, AudioIn& entry) { CfgXmlHelper::ReadFields(reader, item, entry, EntryFields); });
}

void CfgResourceAudioInData::WriteContent(VeskXmlWriter& writer) const {
    // The map order writes inputs by ascending identifier, and each entry's five fields follow its
    // Id.
    CfgXmlHelper::WriteKeyedItems(writer, AudioIns, ItemElement, IdAttribute,
                                  [&](const AudioIn& entry) { CfgXmlHelper::WriteFields(writer, entry, EntryFields); });
}

} // namespace Vesk
