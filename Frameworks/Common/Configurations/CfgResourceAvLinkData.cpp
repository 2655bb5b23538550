/*
 * Reads, writes, compares and clears the map from each video input to its set of audio inputs.
 * Reading walks the VideoIn elements, takes each key from Id, and fills that key's set from every
 * AudioInList child through ReadXmlSet. Writing goes through the keyed-item helper, with
 * WriteXmlSet writing each set.
 */
#include "Frameworks/Common/Configurations/CfgResourceAvLinkData.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlSet.h"
#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

namespace Vesk {

namespace {

constexpr const char* VideoInElement = "VideoIn";
constexpr const char* AudioInListElement = "AudioInList";
constexpr const char* AudioInElement = "AudioIn";
constexpr const char* IdAttribute = "Id";

} // namespace

void CfgResourceAvLinkData::Clear() {
    AvLinks.clear();
}

bool CfgResourceAvLinkData::Equals(const CfgResourceAvLinkData& other) const {
    return AvLinks == other.AvLinks;
}

// Every element of a key adds to the one set of that key, also one without audio inputs creates it.
void CfgResourceAvLinkData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    // Kept across VideoIn elements, so an element without Id merges its audio inputs into the
    // previous key's set.
    Guid key = GuidNone;
    ComMsgCatalogHelper::ForEachReadableChild(reader, element, [&](XmlReader::Element* item, const std::string& name) {
        if (name != VideoInElement)
            return;
        ComMsgCatalogHelper::ForEachAttribute(
            reader, item, [&](XmlReader::Attribute* attribute, const std::string& attributeName, const std::string&) {
                if (attributeName == IdAttribute)
                    CfgXmlHelper::ReadAttribute(reader, attribute, key);
            });
        // The reference is taken before the children are walked, so every AudioInList inside this
        // VideoIn fills the same set. Sets ignore repeats, so an identifier listed twice is stored
        // once.
        std::set<Guid>& audioIns = AvLinks[key];
        ComMsgCatalogHelper::ForEachReadableChild(
            reader, item, [&](XmlReader::Element* child, const std::string& childName) {
                if (childName == AudioInListElement)
                    ReadXmlSet<Guid>(reader, child, audioIns, AudioInElement, IdAttribute);
            });
    });
}

void CfgResourceAvLinkData::WriteContent(VeskXmlWriter& writer) const {
    // Keys come out in ascending order, and each key writes one AudioInList holding its set.
    CfgXmlHelper::WriteKeyedItems(writer, AvLinks, VideoInElement, IdAttribute, [&](const std::set<Guid>& audioIns) {
        WriteXmlSet<Guid>(writer, audioIns, AudioInListElement, AudioInElement, IdAttribute);
    });
}

} // namespace Vesk
