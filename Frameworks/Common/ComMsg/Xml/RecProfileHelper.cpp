/*
 * Turns a recording profile into XML and back: Name and Color as attributes, then one list element
 * per kind of recording (audio, continuous, motion, alarm input, video loss, normal and emergency
 * quality, priority), each holding one item per entry. ReadXml dispatches each child by name to a
 * reader that builds a fresh record per item and adds it to the profile's container. WriteXml
 * writes the attributes first and then the lists in a fixed order. Motion items nest linked video
 * inputs and a zone list, and zones nest windows or blocks. The readers add to what the profile
 * already holds and never clear it.
 */
#include "Frameworks/Common/ComMsg/Xml/RecProfileHelper.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;
using Element = XmlReader::Element;
using Attribute = XmlReader::Attribute;

// Element and attribute names of the profile's form.
constexpr const char* NameAttr = "Name";
constexpr const char* ColorAttr = "Color";
constexpr const char* AudioInRecListName = "AudioInRecList";
constexpr const char* AudioInRecName = "AudioInRec";
constexpr const char* AudioInIdAttr = "AudioInId";
constexpr const char* CodecIdAttr = "CodecId";
constexpr const char* BitRateModeAttr = "BitRateMode";
constexpr const char* BitRateAttr = "BitRate";
constexpr const char* ContinuousRecListName = "ContinuousRecList";
constexpr const char* ContinuousRecName = "ContinuousRec";
constexpr const char* VideoInIdAttr = "VideoInId";
constexpr const char* MotionRecListName = "MotionRecList";
constexpr const char* MotionRecName = "MotionRec";
constexpr const char* PreRecTimeAttr = "PreRecTime";
constexpr const char* PostRecTimeAttr = "PostRecTime";
constexpr const char* LinkedVideoInsName = "LinkedVideoIns";
constexpr const char* LinkedVideoInName = "VideoIn";
constexpr const char* LinkedIdAttr = "Id";
constexpr const char* MotionZoneListName = "MotionZoneList";
constexpr const char* ZoneName = "Zone";
constexpr const char* RegionTypeAttr = "RegionType";
constexpr const char* SensitivityAttr = "Sensitivity";
constexpr const char* WindowListName = "WindowList";
constexpr const char* WindowName = "Window";
constexpr const char* LeftAttr = "Left";
constexpr const char* TopAttr = "Top";
constexpr const char* RightAttr = "Right";
constexpr const char* BottomAttr = "Bottom";
constexpr const char* BlockListName = "BlockList";
constexpr const char* HorzBlockCountAttr = "HorzBlockCount";
constexpr const char* BlockName = "Block";
constexpr const char* ValueAttr = "Value";
constexpr const char* AlarmInRecListName = "AlarmInRecList";
constexpr const char* AlarmInRecName = "AlarmInRec";
constexpr const char* AlarmInIdAttr = "AlarmInId";
constexpr const char* VideoLossRecListName = "VideoLossRecList";
constexpr const char* VideoLossRecName = "VideoLossRec";
constexpr const char* NormalRecQualityListName = "NormalRecQualityList";
constexpr const char* NormalRecQualityName = "NormalRecQuality";
constexpr const char* EmgRecQualityListName = "EmgRecQualityList";
constexpr const char* EmgRecQualityName = "EmgRecQuality";
constexpr const char* FrameRateAttr = "FrameRate";
constexpr const char* VideoResWidthAttr = "VideoResWidth";
constexpr const char* VideoResHeightAttr = "VideoResHeight";
constexpr const char* RecPriorityName = "RecPriority";
constexpr const char* PriorityName = "Priority";
constexpr const char* RecTypeAttr = "RecType";

// Every LinkedVideoIns child found under parent is read into the same set, so two such lists merge
// and a repeated identifier is kept once.
void ReadLinkedVideoIns(VeskXmlReader& reader, Element* parent, std::set<Guid>& linked) {
    Helper::ForEachReadableChild(reader, parent, [&](Element* child, const std::string& name) {
        if (name == LinkedVideoInsName)
            ReadXmlSet(reader, child, linked, LinkedVideoInName, LinkedIdAttr);
    });
}

// Calls read(item) for each child of the list named itemName, below every child of the profile named listName.
template <class Read> void ForEachListItem(VeskXmlReader& reader, Element* list, const char* itemName, Read&& read) {
    Helper::ForEachReadableChild(reader, list, [&](Element* item, const std::string& name) {
        if (name == itemName)
            read(item);
    });
}

void ReadAudioInRecs(VeskXmlReader& reader, Element* list, std::map<Guid, RecProfile::AudioRec>& recs) {
    ForEachListItem(reader, list, AudioInRecName, [&](Element* item) {
        // key and rec are made afresh for each item, so no value leaks from one item to the next;
        // an item without AudioInId is filed under the nil identifier.
        Guid key = GuidNone;
        RecProfile::AudioRec rec;
        // The casts keep only the low bits of the converted number: a BitRateMode converted to
        // 70000 is stored as 4464.
        Helper::ForEachAttribute(reader, item, [&](Attribute*, const std::string& name, const std::string& value) {
            if (name == AudioInIdAttr)
                Helper::ToGuid(value, key);
            else if (name == CodecIdAttr)
                Helper::ToGuid(value, rec.CodecId);
            else if (name == BitRateModeAttr)
                rec.BitRateMode = static_cast<unsigned short>(Helper::ToInt(value));
            else if (name == BitRateAttr)
                rec.BitRate = static_cast<unsigned int>(Helper::ToInt(value));
        });
        // emplace leaves an existing entry alone, so the first item of a key wins, and an entry
        // the profile held before reading is not replaced; ReadXmlMap, by contrast, lets the later
        // item win.
        recs.emplace(key, rec);
    });
}

void ReadMotionRecs(VeskXmlReader& reader, Element* list, std::map<Guid, RecProfile::MotionRec>& recs) {
    ForEachListItem(reader, list, MotionRecName, [&](Element* item) {
        Guid key = GuidNone;
        RecProfile::MotionRec rec;
        Helper::ForEachAttribute(reader, item, [&](Attribute*, const std::string& name, const std::string& value) {
            if (name == VideoInIdAttr)
                Helper::ToGuid(value, key);
            else if (name == PreRecTimeAttr)
                rec.PreRecTime = Helper::ToULong(value);
            else if (name == PostRecTimeAttr)
                rec.PostRecTime = Helper::ToULong(value);
        });
        // Children are walked after the attributes; several MotionZoneList children append their
        // zones in turn, and several LinkedVideoIns lists merge into one set.
        Helper::ForEachReadableChild(reader, item, [&](Element* child, const std::string& name) {
            if (name == LinkedVideoInsName)
                ReadXmlSet(reader, child, rec.LinkedVideoIns, LinkedVideoInName, LinkedIdAttr);
            else if (name == MotionZoneListName)
                RecProfileHelper::ReadMotionZoneList(reader, child, rec.MotionZoneList);
        });
        // As with the audio items, an entry already under this key is kept.
        recs.emplace(key, std::move(rec));
    });
}

// Serves both the alarm-input and the video-loss lists, which differ only in the item name and in
// the attribute that holds the key; absent times keep what RecProfile::EventRec starts with.
void ReadEventRecs(VeskXmlReader& reader, Element* list, const char* itemName, const char* keyAttr,
                   std::map<Guid, RecProfile::EventRec>& recs) {
    ForEachListItem(reader, list, itemName, [&](Element* item) {
        Guid key = GuidNone;
        RecProfile::EventRec rec;
        Helper::ForEachAttribute(reader, item, [&](Attribute*, const std::string& name, const std::string& value) {
            if (name == keyAttr)
                Helper::ToGuid(value, key);
            else if (name == PreRecTimeAttr)
                rec.PreRecTime = Helper::ToULong(value);
            else if (name == PostRecTimeAttr)
                rec.PostRecTime = Helper::ToULong(value);
        });
        // Linked video inputs are the only children read here; a MotionZoneList under an event
        // item is passed over.
        ReadLinkedVideoIns(reader, item, rec.LinkedVideoIns);
        recs.emplace(key, std::move(rec));
    });
}

void ReadQualities(VeskXmlReader& reader, Element* list, const char* itemName,
                   std::map<Guid, RecProfile::RecQuality>& recs) {
    ForEachListItem(reader, list, itemName, [&](Element* item) {
        Guid key = GuidNone;
        RecProfile::RecQuality rec;
        // FrameRate is not converted from the text: the attribute is read again through the
        // reader's typed GetAttribute straight into rec.FrameRate, with the returned name going to
        // ignored; every other field goes through the text conversions.
        Helper::ForEachAttribute(reader, item,
                                 [&](Attribute* attribute, const std::string& name, const std::string& value) {
                                     std::string ignored;
                                     if (name == VideoInIdAttr)
                                         Helper::ToGuid(value, key);
                                     else if (name == FrameRateAttr)
                                         reader.GetAttribute(attribute, ignored, rec.FrameRate);
                                     else if (name == BitRateModeAttr)
                                         rec.BitRateMode = static_cast<unsigned short>(Helper::ToInt(value));
                                     else if (name == BitRateAttr)
                                         rec.BitRate = static_cast<unsigned int>(Helper::ToInt(value));
                                     else if (name == VideoResWidthAttr)
                                         rec.VideoResWidth = Helper::ToInt(value);
                                     else if (name == VideoResHeightAttr)
                                         rec.VideoResHeight = Helper::ToInt(value);
                                     else if (name == CodecIdAttr)
                                         Helper::ToGuid(value, rec.CodecId);
                                 });
        // As in the other map readers, the first item of a key is kept.
        recs.emplace(key, rec);
    });
}

// Each Priority item adds an entry for its RecType attribute, in document order with repeats kept;
// an item without RecType adds nothing, and the deque is appended to, not cleared.
void ReadPriorities(VeskXmlReader& reader, Element* list, std::deque<unsigned int>& priorities) {
    ForEachListItem(reader, list, PriorityName, [&](Element* item) {
        Helper::ForEachAttribute(reader, item, [&](Attribute*, const std::string& name, const std::string& value) {
            if (name == RecTypeAttr)
                priorities.push_back(static_cast<unsigned int>(Helper::ToInt(value)));
        });
    });
}

// Nothing is written for an empty set, so a record with no links has no LinkedVideoIns child.
void WriteLinkedVideoIns(VeskXmlWriter& writer, const std::set<Guid>& linked) {
    WriteXmlSet(writer, linked, LinkedVideoInsName, LinkedVideoInName, LinkedIdAttr);
}

void WriteEventRecs(VeskXmlWriter& writer, const std::map<Guid, RecProfile::EventRec>& recs, const char* listName,
                    const char* itemName, const char* keyAttr) {
    // Unlike the linked inputs, the list element is written even when recs is empty.
    XmlElementScope list(writer, listName);
    if (!list)
        return;
    for (const auto& [key, rec] : recs) {
        XmlElementScope item(writer, itemName);
        // An item that cannot be opened is left out, and the remaining entries are still written.
        if (!item)
            continue;
        writer.WriteAttribute(keyAttr, key, Helper::GuidForm);
        writer.WriteAttribute(PreRecTimeAttr, rec.PreRecTime);
        writer.WriteAttribute(PostRecTimeAttr, rec.PostRecTime);
        WriteLinkedVideoIns(writer, rec.LinkedVideoIns);
    }
}

void WriteQualities(VeskXmlWriter& writer, const std::map<Guid, RecProfile::RecQuality>& recs, const char* listName,
                    const char* itemName) {
    XmlElementScope list(writer, listName);
    if (!list)
        return;
    for (const auto& [key, rec] : recs) {
        XmlElementScope item(writer, itemName);
        if (!item)
            continue;
        writer.WriteAttribute(VideoInIdAttr, key, Helper::GuidForm);
        writer.WriteAttribute(FrameRateAttr, rec.FrameRate);
        // BitRateMode is handed over as int; ReadQualities turns it back through ToInt and a cast
        // to unsigned short.
        writer.WriteAttribute(BitRateModeAttr, static_cast<int>(rec.BitRateMode));
        writer.WriteAttribute(BitRateAttr, rec.BitRate);
        writer.WriteAttribute(VideoResWidthAttr, rec.VideoResWidth);
        writer.WriteAttribute(VideoResHeightAttr, rec.VideoResHeight);
        writer.WriteAttribute(CodecIdAttr, rec.CodecId, Helper::GuidForm);
    }
}

// Both BlockList and WindowList children are read whatever RegionType says, while WriteZone writes
// only the one that matches; RegionType and Sensitivity keep the zone's initial values when
// absent.
void ReadZone(VeskXmlReader& reader, Element* element, MotionZone& zone) {
    Helper::ForEachAttribute(reader, element, [&](Attribute*, const std::string& name, const std::string& value) {
        if (name == RegionTypeAttr)
            zone.RegionType = Helper::ToInt(value);
        else if (name == SensitivityAttr)
            zone.Sensitivity = Helper::ToULong(value);
    });
    Helper::ForEachReadableChild(reader, element, [&](Element* child, const std::string& name) {
        if (name == BlockListName) {
            // HorzBlockCount sits on the BlockList element itself, not on its items.
            Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
                if (attr == HorzBlockCountAttr)
                    zone.HorzBlockCount = Helper::ToULong(value);
            });
            ForEachListItem(reader, child, BlockName, [&](Element* block) {
                // A Block without Value still appends a default Bits, so the number of blocks
                // follows the number of items.
                Bits bits;
                Helper::ForEachAttribute(reader, block,
                                         [&](Attribute*, const std::string& attr, const std::string& value) {
                                             if (attr == ValueAttr)
                                                 bits.FromString(value);
                                         });
                zone.BlockList.push_back(bits);
            });
        } else if (name == WindowListName) {
            ForEachListItem(reader, child, WindowName, [&](Element* item) {
                // Sides missing from the item keep MotionWindow's initial values.
                MotionWindow window;
                Helper::ForEachAttribute(reader, item,
                                         [&](Attribute*, const std::string& attr, const std::string& value) {
                                             if (attr == LeftAttr)
                                                 window.Left = Helper::ToULong(value);
                                             else if (attr == TopAttr)
                                                 window.Top = Helper::ToULong(value);
                                             else if (attr == RightAttr)
                                                 window.Right = Helper::ToULong(value);
                                             else if (attr == BottomAttr)
                                                 window.Bottom = Helper::ToULong(value);
                                         });
                zone.WindowList.push_back(window);
            });
        }
    });
}

void WriteZone(VeskXmlWriter& writer, const MotionZone& zone) {
    writer.WriteAttribute(RegionTypeAttr, zone.RegionType);
    writer.WriteAttribute(SensitivityAttr, zone.Sensitivity);
    // Only the list matching RegionType is written; any other RegionType leaves the zone with just
    // its two attributes.
    if (zone.RegionType == MotionZone::RegionWindows) {
        XmlElementScope list(writer, WindowListName);
        // When the list cannot be opened, the early return leaves the zone with only its
        // attributes and writes no windows.
        if (!list)
            return;
        for (const MotionWindow& window : zone.WindowList) {
            XmlElementScope item(writer, WindowName);
            if (!item)
                continue;
            writer.WriteAttribute(LeftAttr, window.Left);
            writer.WriteAttribute(TopAttr, window.Top);
            writer.WriteAttribute(RightAttr, window.Right);
            writer.WriteAttribute(BottomAttr, window.Bottom);
        }
    } else if (zone.RegionType == MotionZone::RegionBlocks) {
        XmlElementScope list(writer, BlockListName);
        if (!list)
            return;
        // Written right after BlockList is begun and before any Block, which is where ReadZone
        // looks for it.
        writer.WriteAttribute(HorzBlockCountAttr, zone.HorzBlockCount);
        for (const Bits& block : zone.BlockList) {
            XmlElementScope item(writer, BlockName);
            if (item)
                writer.WriteAttribute(ValueAttr, block.ToString());
        }
    }
}

} // namespace

// Each Zone item becomes a new zone appended after those already in zones, in document order;
// other children are passed over.
void RecProfileHelper::ReadMotionZoneList(VeskXmlReader& reader, Element* list, std::list<MotionZone>& zones) {
    ForEachListItem(reader, list, ZoneName, [&](Element* item) {
        MotionZone zone;
        ReadZone(reader, item, zone);
        zones.push_back(std::move(zone));
    });
}

void RecProfileHelper::WriteMotionZoneList(VeskXmlWriter& writer, const std::list<MotionZone>& zones) {
    // The list element is written even when zones is empty, so every written MotionRec carries a
    // MotionZoneList child.
    XmlElementScope list(writer, MotionZoneListName);
    if (!list)
        return;
    for (const MotionZone& zone : zones) {
        XmlElementScope item(writer, ZoneName);
        // A zone whose item cannot be opened is left out.
        if (item)
            WriteZone(writer, zone);
    }
}

// Children not named here are passed over; a list that appears twice is read twice into the same
// container.
void RecProfileHelper::ReadXml(RecProfile& profile, VeskXmlReader& reader, Element* element) {
    // Color goes through ToInt and keeps that int's bits as unsigned, so the text "-1" becomes the
    // largest unsigned int.
    Helper::ForEachAttribute(reader, element, [&](Attribute*, const std::string& name, const std::string& value) {
        if (name == NameAttr)
            profile.Name = value;
        else if (name == ColorAttr)
            profile.Color = static_cast<unsigned int>(Helper::ToInt(value));
    });
    Helper::ForEachReadableChild(reader, element, [&](Element* child, const std::string& name) {
        if (name == AudioInRecListName)
            ReadAudioInRecs(reader, child, profile.AudioInRecList);
        else if (name == ContinuousRecListName)
            ReadXmlSet(reader, child, profile.ContinuousRecList, ContinuousRecName, VideoInIdAttr);
        else if (name == MotionRecListName)
            ReadMotionRecs(reader, child, profile.MotionRecList);
        else if (name == AlarmInRecListName)
            ReadEventRecs(reader, child, AlarmInRecName, AlarmInIdAttr, profile.AlarmInRecList);
        else if (name == VideoLossRecListName)
            ReadEventRecs(reader, child, VideoLossRecName, VideoInIdAttr, profile.VideoLossRecList);
        else if (name == NormalRecQualityListName)
            ReadQualities(reader, child, NormalRecQualityName, profile.NormalRecQualityList);
        else if (name == EmgRecQualityListName)
            ReadQualities(reader, child, EmgRecQualityName, profile.EmgRecQualityList);
        else if (name == RecPriorityName)
            ReadPriorities(reader, child, profile.RecPriority);
    });
}

void RecProfileHelper::WriteXml(const RecProfile& profile, VeskXmlWriter& writer) {
    // Attributes come first, then the lists in a fixed order; ReadXml picks lists by name, so
    // reading does not depend on that order.
    writer.WriteAttribute(NameAttr, profile.Name);
    writer.WriteAttribute(ColorAttr, profile.Color);
    // The scope lives through the if body and is destroyed right after it; AudioInRecList is
    // written even when empty, unlike ContinuousRecList below, which WriteXmlSet leaves out when
    // empty.
    if (XmlElementScope list(writer, AudioInRecListName); list) {
        for (const auto& [key, rec] : profile.AudioInRecList) {
            XmlElementScope item(writer, AudioInRecName);
            if (!item)
                continue;
            writer.WriteAttribute(AudioInIdAttr, key, Helper::GuidForm);
            writer.WriteAttribute(CodecIdAttr, rec.CodecId, Helper::GuidForm);
            writer.WriteAttribute(BitRateModeAttr, static_cast<int>(rec.BitRateMode));
            writer.WriteAttribute(BitRateAttr, rec.BitRate);
        }
    }
    WriteXmlSet(writer, profile.ContinuousRecList, ContinuousRecListName, ContinuousRecName, VideoInIdAttr);
    if (XmlElementScope list(writer, MotionRecListName); list) {
        for (const auto& [key, rec] : profile.MotionRecList) {
            XmlElementScope item(writer, MotionRecName);
            if (!item)
                continue;
            writer.WriteAttribute(VideoInIdAttr, key, Helper::GuidForm);
            writer.WriteAttribute(PreRecTimeAttr, rec.PreRecTime);
            writer.WriteAttribute(PostRecTimeAttr, rec.PostRecTime);
            // Linked inputs are omitted when empty, while the zone list is written either way.
            WriteLinkedVideoIns(writer, rec.LinkedVideoIns);
            WriteMotionZoneList(writer, rec.MotionZoneList);
        }
    }
    // Both event lists go through one writer and differ only in names and key attribute, matching
    // ReadEventRecs.
    WriteEventRecs(writer, profile.AlarmInRecList, AlarmInRecListName, AlarmInRecName, AlarmInIdAttr);
    WriteEventRecs(writer, profile.VideoLossRecList, VideoLossRecListName, VideoLossRecName, VideoInIdAttr);
    WriteQualities(writer, profile.NormalRecQualityList, NormalRecQualityListName, NormalRecQualityName);
    WriteQualities(writer, profile.EmgRecQualityList, EmgRecQualityListName, EmgRecQualityName);
    // Each priority becomes one Priority item with RecType, in deque order, which is the order
    // ReadPriorities appends them back.
    if (XmlElementScope list(writer, RecPriorityName); list) {
        for (unsigned int type : profile.RecPriority) {
            XmlElementScope item(writer, PriorityName);
            if (item)
                writer.WriteAttribute(RecTypeAttr, type);
        }
    }
}

} // namespace Vesk
