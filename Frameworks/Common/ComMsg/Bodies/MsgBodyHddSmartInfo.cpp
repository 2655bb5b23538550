/*
 * Converts one disk's self-monitoring data between the HDD element and MsgBodyHddSmartInfo.
 * ReadXml takes the known attributes of HDD and hands each SMARTInfo child to ReadRow, storing the
 * row in the map under its AttrId. WriteXml writes the attributes, then calls WriteRow for every
 * map entry. RecServerId travels only in the With form.
 */
#include "Frameworks/Common/ComMsg/Bodies/MsgBodyHddSmartInfo.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;
using Attribute = XmlReader::Attribute;

constexpr const char* RecServerIdAttr = "RecServerId";
constexpr const char* DiskIndexAttr = "DiskIndex";
constexpr const char* ModelNameAttr = "ModelName";
constexpr const char* SerialNumberAttr = "SerialNumber";
constexpr const char* FirmwareVersionAttr = "FirmwareVersion";
constexpr const char* SmartInfoName = "SMARTInfo";
constexpr const char* AttrIdAttr = "AttrId";
constexpr const char* AttrValueAttr = "AttrValue";
constexpr const char* ValueAttr = "Value";
constexpr const char* WorstAttr = "Worst";
constexpr const char* ThresholdAttr = "Threshold";
constexpr const char* StatusAttr = "Status";

// Every attribute is parsed as an int, then narrowed to its field's type, so an AttrId of 300
// becomes 44 in the unsigned char. Unknown attributes are ignored, and absent ones stay 0.
HddSmartAttr ReadRow(XmlReader& reader, XmlReader::Element* element) {
    HddSmartAttr row;
    Helper::ForEachAttribute(reader, element, [&](Attribute*, const std::string& attr, const std::string& value) {
        const int number = Helper::ToInt(value);
        if (attr == AttrIdAttr)
            row.AttrId = static_cast<unsigned char>(number);
        else if (attr == AttrValueAttr)
            row.AttrValue = static_cast<unsigned int>(number);
        else if (attr == ValueAttr)
            row.Value = static_cast<unsigned char>(number);
        else if (attr == WorstAttr)
            row.Worst = static_cast<unsigned char>(number);
        else if (attr == ThresholdAttr)
            row.Threshold = static_cast<unsigned int>(number);
        else if (attr == StatusAttr)
            row.Status = static_cast<unsigned short>(number);
    });
    return row;
}

void WriteRow(XmlWriter& writer, const HddSmartAttr& row) {
    XmlElementScope element(writer, SmartInfoName);
    // When a SMARTInfo element cannot be opened, that row is skipped without any error.
    if (!element)
        return;
    writer.WriteAttribute(AttrIdAttr, static_cast<int>(row.AttrId));
    writer.WriteAttribute(AttrValueAttr, row.AttrValue);
    writer.WriteAttribute(ValueAttr, static_cast<int>(row.Value));
    writer.WriteAttribute(WorstAttr, static_cast<int>(row.Worst));
    writer.WriteAttribute(ThresholdAttr, row.Threshold);
    writer.WriteAttribute(StatusAttr, static_cast<int>(row.Status));
}

} // namespace

void MsgBodyHddSmartInfo::ReadXml(XmlReader& reader, XmlReader::Element* element, ServerIdForm form) {
    Helper::ForEachAttribute(reader, element, [&](Attribute*, const std::string& attr, const std::string& value) {
        // In the Without form a RecServerId attribute is ignored, and the field keeps its current
        // value.
        if (attr == RecServerIdAttr && form == ServerIdForm::With)
            Helper::ToGuid(value, RecServerId);
        else if (attr == DiskIndexAttr)
            DiskIndex = Helper::ToULong(value);
        else if (attr == ModelNameAttr)
            ModelName = value;
        else if (attr == SerialNumberAttr)
            SerialNumber = value;
        else if (attr == FirmwareVersionAttr)
            FirmwareVersion = value;
    });
    // SmartAttrs is not cleared first, so reading into a used body merges the new rows with those
    // already there.
    Helper::ForEachChild(reader, element, [&](XmlReader::Element* child, const std::string& name) {
        if (name != SmartInfoName)
            return;
        const HddSmartAttr row = ReadRow(reader, child);
        SmartAttrs[row.AttrId] = row;
    });
}

void MsgBodyHddSmartInfo::WriteXml(XmlWriter& writer, ServerIdForm form) const {
    XmlElementScope hdd(writer, ElementName);
    if (!hdd)
        return;
    if (form == ServerIdForm::With)
        writer.WriteAttribute(RecServerIdAttr, RecServerId, Helper::GuidForm);
    writer.WriteAttribute(DiskIndexAttr, DiskIndex);
    writer.WriteAttribute(ModelNameAttr, ModelName);
    writer.WriteAttribute(SerialNumberAttr, SerialNumber);
    writer.WriteAttribute(FirmwareVersionAttr, FirmwareVersion);
    // std::map iterates in key order, so rows come out by ascending AttrId; only the row's own
    // AttrId is written, not the key.
    for (const auto& [number, row] : SmartAttrs)
        WriteRow(writer, row);
}

} // namespace Vesk
