/*
 * Converts the adjustment bodies to and from XML in layers: one VideoAdj item, a list of items, a
 * VideoIn group of items under an Id, and flat lists of per-input volumes. The public ReadBodyXml
 * and WriteBodyXml overloads only pick a helper and the element names for each body. Records read
 * from XML are held by unique_ptr until they pass into a list or OwnedRecords, so a dropped record
 * is freed. Set bodies are written either as one All group or as per-input entries, chosen by the
 * All flag.
 */
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgAvAdj.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/VideoAdjCmdConvertor.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

#include <memory>

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;
using Element = XmlReader::Element;
using Attribute = XmlReader::Attribute;

// Element and attribute names used only here; Id and Volume are shared by the video groups and the
// audio volume items.
constexpr const char* VideoAdjName = "VideoAdj";
constexpr const char* AdjNameAttr = "AdjName";
constexpr const char* ValueAttr = "Value";
constexpr const char* MinValueAttr = "MinValue";
constexpr const char* MaxValueAttr = "MaxValue";
constexpr const char* DefaultValueAttr = "DefaultValue";
constexpr const char* IdAttr = "Id";
constexpr const char* VolumeAttr = "Volume";

// How a walk over adjustment items treats a child whose name cannot be read.
enum class Unreadable { Stops, PassedOver };

// Builds one adjustment from an item's attributes, taken in any order. A repeated numeric
// attribute keeps its last value and unknown attributes are ignored. A dropped item is freed with
// adj; a kept one is owned by list from then on.
void ReadAdjItem(VeskXmlReader& reader, Element* item, std::list<MsgBodyVideoAdj*>& list) {
    auto adj = std::make_unique<MsgBodyVideoAdj>();
    Helper::ForEachAttribute(reader, item, [&](Attribute*, const std::string& attr, const std::string& value) {
        if (attr == AdjNameAttr)
            VideoAdjCmdConvertor::NameToCode(value, adj->Command);
        else if (attr == ValueAttr)
            adj->Value = Helper::ToInt(value);
        else if (attr == MinValueAttr)
            adj->MinValue = Helper::ToInt(value);
        else if (attr == MaxValueAttr)
            adj->MaxValue = Helper::ToInt(value);
        else if (attr == DefaultValueAttr)
            adj->DefaultValue = Helper::ToInt(value);
    });
    // An item without a known name cannot be applied.
    if (adj->Command != 0)
        list.push_back(adj.release());
}

void ReadAdjItems(VeskXmlReader& reader, Element* group, std::list<MsgBodyVideoAdj*>& list, Unreadable unreadable) {
    auto visit = [&](Element* child, const std::string& name) {
        if (name == VideoAdjName)
            ReadAdjItem(reader, child, list);
    };
    // The Set request and ComMsgSetVideoInAdj::ReadVideoAdj pass Stops; only the
    // GetVideoInAdjReply reader passes PassedOver.
    if (unreadable == Unreadable::Stops)
        Helper::ForEachChild(reader, group, visit);
    else
        Helper::ForEachReadableChild(reader, group, visit);
}

// Reading and writing agree: reading drops an item whose Command stays 0, and writing drops a null
// entry or one whose Command has no name.
void WriteAdjItems(VeskXmlWriter& writer, const std::list<MsgBodyVideoAdj*>& list) {
    for (const MsgBodyVideoAdj* adj : list) {
        std::string name;
        if (!adj || !VideoAdjCmdConvertor::CodeToName(adj->Command, name))
            continue;
        XmlElementScope item(writer, VideoAdjName);
        if (!item)
            continue;
        writer.WriteAttribute(AdjNameAttr, name);
        writer.WriteAttribute(ValueAttr, adj->Value);
        writer.WriteAttribute(MinValueAttr, adj->MinValue);
        writer.WriteAttribute(MaxValueAttr, adj->MaxValue);
        writer.WriteAttribute(DefaultValueAttr, adj->DefaultValue);
    }
}

// A VideoIn group with its items; null when it names no input.
std::unique_ptr<MsgBodyVideoInAdj> ReadVideoIn(VeskXmlReader& reader, Element* videoIn, Unreadable unreadable) {
    auto record = std::make_unique<MsgBodyVideoInAdj>();
    Helper::ForEachAttribute(reader, videoIn, [&](Attribute*, const std::string& attr, const std::string& value) {
        if (attr == IdAttr)
            Helper::ToGuid(value, record->VideoInId);
    });
    // Returning here frees the record through its unique_ptr, so a group's items are never read
    // for an input without a usable Id.
    if (record->VideoInId == InvalidVideoInId)
        return nullptr;
    ReadAdjItems(reader, videoIn, record->Adjs, unreadable);
    return record;
}

void WriteVideoIns(VeskXmlWriter& writer, const std::list<MsgBodyVideoInAdj*>& records) {
    for (const MsgBodyVideoInAdj* record : records) {
        if (!record)
            continue;
        XmlElementScope videoIn(writer, AvAdjXml::VideoIn);
        if (!videoIn)
            continue;
        writer.WriteAttribute(IdAttr, record->VideoInId, Helper::GuidForm);
        WriteAdjItems(writer, record->Adjs);
    }
}

// The volume carried over from the item before, as the back ends send it; the identifier is each item's own, so an
// item without one is dropped instead of overwriting the entry before it.
struct VolumeItemReader {
    // Kept across items, so an item without a Volume attribute takes the volume of the item before
    // it. For example, (A, Volume 5) then (B, no Volume) gives A = 5 and B = 5; a first item
    // without one gets 0.
    int volume = 0;

    void Read(VeskXmlReader& reader, Element* item, std::map<Guid, int>& volumes) {
        // Reset for every item, unlike volume; a later item with the same Id overwrites the
        // earlier entry in volumes.
        Guid id = GuidNone;
        Helper::ForEachAttribute(reader, item, [&](Attribute*, const std::string& attr, const std::string& value) {
            if (attr == IdAttr)
                Helper::ToGuid(value, id);
            else if (attr == VolumeAttr)
                volume = Helper::ToInt(value);
        });
        if (id != GuidNone)
            volumes[id] = volume;
    }
};

void ReadVolumes(VeskXmlReader& reader, Element* root, const char* itemName, std::map<Guid, int>& volumes) {
    // A fresh reader for each body, so the carried volume starts at 0 every time.
    VolumeItemReader items;
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name == itemName)
            items.Read(reader, child, volumes);
    });
}

void WriteVolumes(VeskXmlWriter& writer, const char* itemName, const std::map<Guid, int>& volumes) {
    // std::map yields entries in Guid order, not read order, and each item carries both Id and
    // Volume, so the reader never needs the carry-over.
    for (const auto& [id, volume] : volumes) {
        XmlElementScope item(writer, itemName);
        if (!item)
            continue;
        writer.WriteAttribute(IdAttr, id, Helper::GuidForm);
        writer.WriteAttribute(VolumeAttr, volume);
    }
}

// Fills a Set volume body. An All group sets All and one Volume; items named itemName add
// per-input volumes with the same carry-over as ReadVolumes.
void ReadSetVolumes(VeskXmlReader& reader, Element* root, const char* allName, const char* itemName,
                    MsgBodySetVolumes& body) {
    VolumeItemReader items;
    Helper::ForEachReadableChild(reader, root, [&](Element* child, const std::string& name) {
        if (name == allName) {
            // All is set even when the group holds no item with a Volume; Volume then keeps the
            // value it had, 0 for a new body.
            body.All = 1;
            // The last item's first Volume wins.
            Helper::ForEachChild(reader, child, [&](Element* item, const std::string& inner) {
                if (inner != itemName)
                    return;
                // Reset per item, so only each item's first Volume counts; Id attributes inside
                // the All group are ignored.
                bool seen = false;
                Helper::ForEachAttribute(
                    reader, item, [&](Attribute*, const std::string& attr, const std::string& value) {
                        if (attr == VolumeAttr && !seen) {
                            // Sign-extended into the 64-bit field.
                            body.Volume = static_cast<unsigned long long>(static_cast<long long>(Helper::ToInt(value)));
                            seen = true;
                        }
                    });
            });
            return false;
        }
        // Items met before the All group still go into Volumes, but WriteSetVolumes ignores
        // Volumes once All is set.
        if (name == itemName)
            items.Read(reader, child, body.Volumes);
        return true;
    });
}

void WriteSetVolumes(VeskXmlWriter& writer, const char* allName, const char* itemName, const MsgBodySetVolumes& body) {
    if (!body.All) {
        WriteVolumes(writer, itemName, body.Volumes);
        return;
    }
    XmlElementScope all(writer, allName);
    if (!all)
        return;
    // The All group is written as a single item with only Volume and no Id. The 64-bit Volume is
    // narrowed to int, so -1, held as 18446744073709551615, is written back as -1.
    XmlElementScope item(writer, itemName);
    if (item)
        writer.WriteAttribute(VolumeAttr, static_cast<int>(body.Volume));
}

} // namespace

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetVideoInAdjReply& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name != AvAdjXml::VideoIn)
            return;
        // A VideoIn without a usable Id yields null and is left out; a kept record is moved into
        // VideoInAdjs.
        if (auto record = ReadVideoIn(reader, child, Unreadable::PassedOver))
            body.VideoInAdjs.Append(std::move(record));
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetVideoInAdjReply& body) {
    WriteVideoIns(writer, body.VideoInAdjs);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodySetVideoInAdj& body) {
    Helper::ForEachReadableChild(reader, root, [&](Element* child, const std::string& name) {
        // AllVideoIns sets All and fills AllAdjs. VideoIn groups read before it stay in
        // VideoInAdjs, but they are not written while All is set.
        if (name == AvAdjXml::AllVideoIns) {
            body.All = 1;
            ReadAdjItems(reader, child, body.AllAdjs, Unreadable::Stops);
            return false;
        }
        if (name == AvAdjXml::VideoIn) {
            if (auto record = ReadVideoIn(reader, child, Unreadable::Stops))
                body.VideoInAdjs.Append(std::move(record));
        }
        return true;
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodySetVideoInAdj& body) {
    if (!body.All) {
        WriteVideoIns(writer, body.VideoInAdjs);
        return;
    }
    XmlElementScope all(writer, AvAdjXml::AllVideoIns);
    if (all)
        WriteAdjItems(writer, body.AllAdjs);
}

// Audio input and output bodies share these helpers and differ only in the element names passed.
void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetAudioInAdjReply& body) {
    ReadVolumes(reader, root, AvAdjXml::AudioIn, body.Volumes);
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetAudioInAdjReply& body) {
    WriteVolumes(writer, AvAdjXml::AudioIn, body.Volumes);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetAudioOutAdjReply& body) {
    ReadVolumes(reader, root, AvAdjXml::AudioOut, body.Volumes);
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetAudioOutAdjReply& body) {
    WriteVolumes(writer, AvAdjXml::AudioOut, body.Volumes);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodySetAudioInAdj& body) {
    ReadSetVolumes(reader, root, AvAdjXml::AllAudioIns, AvAdjXml::AudioIn, body);
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodySetAudioInAdj& body) {
    WriteSetVolumes(writer, AvAdjXml::AllAudioIns, AvAdjXml::AudioIn, body);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodySetAudioOutAdj& body) {
    ReadSetVolumes(reader, root, AvAdjXml::AllAudioOuts, AvAdjXml::AudioOut, body);
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodySetAudioOutAdj& body) {
    WriteSetVolumes(writer, AvAdjXml::AllAudioOuts, AvAdjXml::AudioOut, body);
}

// Appends to a caller's list with the same Stops walk as the AllVideoIns group. The list holds raw
// heap pointers, so whoever owns it must free them.
void ComMsgSetVideoInAdj::ReadVideoAdj(VeskXmlReader& reader, XmlReader::Element* group,
                                       std::list<MsgBodyVideoAdj*>& list) {
    ReadAdjItems(reader, group, list, Unreadable::Stops);
}

void ComMsgSetVideoInAdj::WriteVideoAdj(VeskXmlWriter& writer, const std::list<MsgBodyVideoAdj*>& list) const {
    WriteAdjItems(writer, list);
}

} // namespace Vesk
