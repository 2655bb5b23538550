/*
 * Reads, writes, compares, clears and copies the recording-storage record. Reading takes the
 * record's own attributes through StorageFields and then walks its children: each Volume goes to
 * ReadVolume, OnceEnd and CommonTimeRetention go to field tables, and TimeRetentions goes to
 * ReadRetentions. Writing emits the attributes, then the volumes, OnceEnd, CommonTimeRetention and
 * TimeRetentions, in that order. RemovedVolumeMode is read and written with the attributes but is
 * left out of Equals.
 */
#include "Frameworks/Common/Configurations/CfgRecStorageData.h"

#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

namespace Vesk {

namespace {

constexpr const char* VolumeElement = "Volume";
constexpr const char* AvsElement = "Avs";
constexpr const char* AllAvsElement = "AllAvs";
constexpr const char* AvElement = "Av";
constexpr const char* OnceEndElement = "OnceEnd";
constexpr const char* CommonTimeRetentionElement = "CommonTimeRetention";
constexpr const char* TimeRetentionsElement = "TimeRetentions";
constexpr const char* TimeRetentionElement = "TimeRetention";
constexpr const char* IdAttribute = "Id";
constexpr const char* AvIdAttribute = "AvId";
// A volume read from a document starts in this mode and with its own input set.
constexpr int ReadVolumeMode = 1;
// Overrides the member default of 1, so a volume read from a document covers every input only when
// an AllAvs child turns up.
constexpr int ReadAllAvs = 0;

constexpr auto StorageFields = [](auto& data, auto&& field) {
    field("RecMode", data.RecMode);
    field("TimeSyncMode", data.TimeSyncMode);
    field("RemovedVolumeMode", data.RemovedVolumeMode);
};

// AllAvs and Avs are not in this table. They travel as children of the Avs element.
constexpr auto VolumeFields = [](auto& volume, auto&& field) {
    field("VolumeMode", volume.VolumeMode);
    field("RecServerId", volume.RecServerId);
    field("VolumeId", volume.VolumeId);
    field("RecType", volume.RecType);
    field("Size", volume.Size);
    field("Path", volume.Path);
};

constexpr auto OnceEndFields = [](auto& action, auto&& field) {
    field("UseAlarmOut", action.UseAlarmOut);
    field("AlarmOutId", action.AlarmOutId);
    field("AlarmOutDwellTime", action.AlarmOutDwellTime);
};

constexpr auto RetentionFields = [](auto& retention, auto&& field) {
    // The attribute named TimeRetention carries UseTimeRetention.
    field("TimeRetention", retention.UseTimeRetention);
    field("RetentionTime", retention.RetentionTime);
};

// The input set is read only when Avs is the volume's first child; it ends at a child whose name cannot be read.
// An Av whose Id is empty repeats the identifier before it (nil for the first).
void ReadVolume(VeskXmlReader& reader, XmlReader::Element* element, CfgRecStorageData::Volume& volume) {
    CfgXmlHelper::ReadFields(reader, element, volume, VolumeFields);
    std::string name;
    // Only the first child is fetched. If Avs comes after any other child, the volume keeps AllAvs
    // 0 and an empty set.
    XmlReader::Element* avs = ComMsgCatalogHelper::FirstChild(reader, element, name);
    if (!avs || name != AvsElement)
        return;
    // Kept across Av elements. An Av that has no Id attribute at all inserts nothing, because the
    // insert sits inside the Id branch.
    Guid id = GuidNone;
    ComMsgCatalogHelper::ForEachChild(reader, avs, [&](XmlReader::Element* child, const std::string& childName) {
        if (childName == AllAvsElement) {
            // A volume can read both AllAvs and Av entries. The set is kept, but WriteVolume
            // leaves it out whenever AllAvs is set.
            volume.AllAvs = 1;
        } else if (childName == AvElement) {
            ComMsgCatalogHelper::ForEachAttribute(
                reader, child,
                [&](XmlReader::Attribute* attribute, const std::string& attributeName, const std::string&) {
                    if (attributeName != IdAttribute)
                        return;
                    CfgXmlHelper::ReadAttribute(reader, attribute, id);
                    volume.Avs.insert(id);
                });
        }
    });
}

void WriteVolume(VeskXmlWriter& writer, const CfgRecStorageData::Volume& volume) {
    XmlElementScope element(writer, VolumeElement);
    if (!element)
        return;
    CfgXmlHelper::WriteFields(writer, volume, VolumeFields);
    XmlElementScope avs(writer, AvsElement);
    if (!avs)
        return;
    // Only the marker is written here, so such a volume reads back with AllAvs 1 and an empty Avs
    // set.
    if (volume.AllAvs != 0) {
        ComMsgCatalogHelper::WriteEmptyElement(writer, AllAvsElement);
        return;
    }
    for (const Guid& id : volume.Avs) {
        XmlElementScope av(writer, AvElement);
        if (av)
            CfgXmlHelper::WriteAttribute(writer, IdAttribute, id);
    }
}

// An entry takes what it does not carry from the entry before it.
void ReadRetentions(VeskXmlReader& reader, XmlReader::Element* list,
                    std::map<Guid, CfgRecStorageData::TimeRetention>& retentions) {
    // Both values live across items. An entry without AvId reuses the previous key, and operator[]
    // assignment lets the last entry win: AvId A with time 5, then AvId A with time 7, leaves A
    // mapped to 7.
    Guid id = GuidNone;
    CfgRecStorageData::TimeRetention retention;
    ComMsgCatalogHelper::ForEachReadableChild(reader, list, [&](XmlReader::Element* item, const std::string& name) {
        if (name != TimeRetentionElement)
            return;
        ComMsgCatalogHelper::ForEachAttribute(
            reader, item, [&](XmlReader::Attribute* attribute, const std::string& attributeName, const std::string&) {
                if (attributeName == AvIdAttribute)
                    CfgXmlHelper::ReadAttribute(reader, attribute, id);
            });
        CfgXmlHelper::ReadFields(reader, item, retention, RetentionFields);
        retentions[id] = retention;
    });
}

} // namespace

// Avs is compared as a set, so the order of the Av elements in the document does not matter.
bool CfgRecStorageData::Volume::operator==(const Volume& other) const {
    return RecServerId == other.RecServerId && VolumeId == other.VolumeId && RecType == other.RecType &&
           Size == other.Size && AllAvs == other.AllAvs && Avs == other.Avs && Path == other.Path;
}

bool CfgRecStorageData::OnceEnd::operator==(const OnceEnd& other) const {
    return UseAlarmOut == other.UseAlarmOut && AlarmOutId == other.AlarmOutId &&
           AlarmOutDwellTime == other.AlarmOutDwellTime;
}

bool CfgRecStorageData::TimeRetention::operator==(const TimeRetention& other) const {
    return UseTimeRetention == other.UseTimeRetention && RetentionTime == other.RetentionTime;
}

void CfgRecStorageData::Clone(CfgData& target) const {
    // A target of another type is left untouched.
    auto* that = dynamic_cast<CfgRecStorageData*>(&target);
    if (!that)
        return;
    // Saved before the base Clone and put back after it. A target holding 5 keeps 5 even when this
    // record holds 3.
    const int kept = that->RemovedVolumeMode;
    CfgDataTemplate::Clone(target);
    that->RemovedVolumeMode = kept;
}

void CfgRecStorageData::Clear() {
    Volumes.clear();
    // The cleared modes are both 1, matching the member initializers. RemovedVolumeMode is not
    // reset.
    RecMode = ClearedRecMode;
    OnceEndAction = {};
    TimeSyncMode = ClearedTimeSyncMode;
    CommonTimeRetention = {};
    TimeRetentions.clear();
}

bool CfgRecStorageData::Equals(const CfgRecStorageData& other) const {
    // RemovedVolumeMode and each volume's VolumeMode stay out of the comparison, and volumes
    // compare in list order.
    return Volumes == other.Volumes && RecMode == other.RecMode && OnceEndAction == other.OnceEndAction &&
           TimeSyncMode == other.TimeSyncMode && CommonTimeRetention == other.CommonTimeRetention &&
           TimeRetentions == other.TimeRetentions;
}

void CfgRecStorageData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    // Attributes are read first. Volumes are then appended, so the list grows on each read unless
    // it was cleared beforehand.
    CfgXmlHelper::ReadFields(reader, element, *this, StorageFields);
    ComMsgCatalogHelper::ForEachReadableChild(reader, element, [&](XmlReader::Element* child, const std::string& name) {
        if (name == VolumeElement) {
            Volume volume;
            volume.VolumeMode = ReadVolumeMode;
            volume.AllAvs = ReadAllAvs;
            ReadVolume(reader, child, volume);
            Volumes.push_back(std::move(volume));
        } else if (name == OnceEndElement) {
            CfgXmlHelper::ReadFields(reader, child, OnceEndAction, OnceEndFields);
        } else if (name == CommonTimeRetentionElement) {
            CfgXmlHelper::ReadFields(reader, child, CommonTimeRetention, RetentionFields);
        } else if (name == TimeRetentionsElement) {
            ReadRetentions(reader, child, TimeRetentions);
        }
    });
}

void CfgRecStorageData::WriteContent(VeskXmlWriter& writer) const {
    CfgXmlHelper::WriteFields(writer, *this, StorageFields);
    for (const Volume& volume : Volumes)
        WriteVolume(writer, volume);
    {
        // The braced scopes close OnceEnd and CommonTimeRetention before the next sibling opens.
        // TimeRetentions stays open until the function returns.
        XmlElementScope onceEnd(writer, OnceEndElement);
        if (onceEnd)
            CfgXmlHelper::WriteFields(writer, OnceEndAction, OnceEndFields);
    }
    {
        XmlElementScope common(writer, CommonTimeRetentionElement);
        if (common)
            CfgXmlHelper::WriteFields(writer, CommonTimeRetention, RetentionFields);
    }
    XmlElementScope list(writer, TimeRetentionsElement);
    if (!list)
        return;
    for (const auto& [id, retention] : TimeRetentions) {
        XmlElementScope item(writer, TimeRetentionElement);
        if (!item)
            continue;
        // Entries come out in ascending key order, each with AvId ahead of its fields.
        CfgXmlHelper::WriteAttribute(writer, AvIdAttribute, id);
        CfgXmlHelper::WriteFields(writer, retention, RetentionFields);
    }
}

} // namespace Vesk
