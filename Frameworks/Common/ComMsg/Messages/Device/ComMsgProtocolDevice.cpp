/*
 * Reads and writes the XML bodies of the device family's catalogue messages: the empty
 * available-device request, the available-device reply and the capability reply. Each ReadBodyXml
 * builds records on the heap through the Read helpers and hands them to the body's map under an
 * identifier. The Read helpers walk attributes and children in any order and ignore names they do
 * not know. Each WriteBodyXml walks the same records through the Write helpers in a fixed order,
 * opening every element with XmlElementScope; an element that cannot be opened leaves out its
 * content, and writing goes on with the next one. Frame rate, bit rate mode, bit rate and
 * sensitivity share one range-or-list form.
 */
#include "Frameworks/Common/ComMsg/Messages/Device/ComMsgProtocolDevice.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

#include <cstdlib>
#include <locale>
#include <memory>
#include <sstream>
#include <type_traits>

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;
using Element = XmlReader::Element;
using Attribute = XmlReader::Attribute;

// Element names of the capability tree; VideoRes, FrameRate, BitRateMode, BitRate and Sensitivity
// are the item names inside a ValueList.
constexpr const char* AvailableDeviceName = "AvailableDevice";
constexpr const char* DeviceCapabilityName = "DeviceCapability";
constexpr const char* VideoInCapabilityName = "VideoInCapability";
constexpr const char* VideoResCapabilityName = "VideoResCapability";
constexpr const char* FrameRateCapabilityName = "FrameRateCapability";
constexpr const char* BitRateModeCapabilityName = "BitRateModeCapability";
constexpr const char* BitRateCapabilityName = "BitRateCapability";
constexpr const char* MotionCapabilityName = "MotionCapability";
constexpr const char* SensitivityCapabilityName = "SensitivityCapability";
constexpr const char* AudioInCapabilityName = "AudioInCapability";
constexpr const char* AudioOutCapabilityName = "AudioOutCapability";
constexpr const char* ValueRangeName = "ValueRange";
constexpr const char* ValueListName = "ValueList";
constexpr const char* MinimumName = "Minimum";
constexpr const char* MaximumName = "Maximum";
constexpr const char* VideoResName = "VideoRes";
constexpr const char* FrameRateName = "FrameRate";
constexpr const char* BitRateModeName = "BitRateMode";
constexpr const char* BitRateName = "BitRate";
constexpr const char* SensitivityName = "Sensitivity";

// Attribute names; reading compares them exactly, so the same name in another case is ignored.
constexpr const char* IdAttr = "Id";
constexpr const char* ResultAttr = "Result";
constexpr const char* CodecIdAttr = "CodecId";
constexpr const char* ValueTypeAttr = "ValueType";
constexpr const char* WidthAttr = "VideoResWidth";
constexpr const char* HeightAttr = "VideoResHeight";
constexpr const char* ZoneMaxCountAttr = "ZoneMaxCount";
constexpr const char* RegionTypeAttr = "RegionType";
constexpr const char* BlockHorzSplitAttr = "BlockHorzSplit";
constexpr const char* BlockVertSplitAttr = "BlockVertSplit";
constexpr const char* TypeAttr = "Type";
constexpr const char* PluginIdAttr = "PluginId";
constexpr const char* VendorAttr = "Vendor";
constexpr const char* ModelAttr = "Model";
constexpr const char* PluginVerAttr = "PluginVer";
constexpr const char* NameAttr = "Name";
constexpr const char* DescAttr = "Desc";
constexpr const char* LicenseAttr = "License";

// Numbers are whole decimals as atoi reads them, narrowed (or sign-extended) to the field; frame rates are reals
// with "." whatever the locale. The 64-bit unsigned fields are written in full ("%llu"), so they are read in full:
// through int a value from 2^31 up came back as another number. Within int's range both readings agree.
template <class T> T FromText(const std::string& text) {
    if constexpr (std::is_same_v<T, unsigned long long>) {
        return std::strtoull(text.c_str(), nullptr, 10);
    } else if constexpr (std::is_floating_point_v<T>) {
        // A text with no number at its start, such as "fast", fails the stream and gives 0;
        // "29.97fps" gives 29.97 because the stream stops at the first character it cannot use,
        // and "29,97" gives 29 under the classic locale.
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        double value = 0;
        in >> value;
        return in.fail() ? 0 : value;
    } else {
        // Any other type narrows the int from ToInt: an int of 70000 becomes 4464 as unsigned
        // short, and a negative int wraps as unsigned int.
        return static_cast<T>(Helper::ToInt(text));
    }
}

// Element text as the document writes numbers: 16-bit values as plain decimal.
template <class T> void WriteNumberElement(VeskXmlWriter& writer, const char* name, T value) {
    // The cast makes 16-bit fields use the unsigned int overload of WriteElementEntity; every
    // other type reaches its own overload unchanged.
    if constexpr (std::is_same_v<T, unsigned short>)
        writer.WriteElementEntity(name, static_cast<unsigned int>(value));
    else
        writer.WriteElementEntity(name, value);
}

// The number an element's text holds; no text leaves value.
template <class T> void ReadNumberElement(VeskXmlReader& reader, Element* element, T& value) {
    std::string text;
    if (reader.GetEntity(element, text))
        value = FromText<T>(text);
}

// The ValueType attribute as a 64-bit number, or 0 when the element has none.
unsigned long long ReadValueType(VeskXmlReader& reader, Element* element) {
    unsigned long long valueType = 0;
    Helper::ForEachAttribute(reader, element, [&](Attribute*, const std::string& attr, const std::string& value) {
        if (attr == ValueTypeAttr)
            valueType = FromText<unsigned long long>(value);
    });
    return valueType;
}

// The child that a value type's form must open with; null when the first child is another.
Element* FirstChildNamed(VeskXmlReader& reader, Element* element, const char* name) {
    std::string first;
    Element* child = Helper::FirstChild(reader, element, first);
    return child && first == name ? child : nullptr;
}

// References to one record's value type, list and bounds for a single capability, so
// ReadValueCapability fills them in place; it must not outlive the record it was built from.
template <class T> struct ValueCapability {
    unsigned long long& valueType;
    std::list<T>& list;
    T& minimum;
    T& maximum;
};

template <class T>
void ReadValueCapability(VeskXmlReader& reader, Element* element, const char* itemName, ValueCapability<T> capability) {
    // The value type is stored even when it is neither range nor list; then nothing else is read,
    // and the list and bounds keep what they held.
    capability.valueType = ReadValueType(reader, element);
    if (capability.valueType == CapabilityValueRange) {
        // Only a ValueRange that is the first child is read; one behind another child is ignored
        // and the bounds stay as they were.
        Element* range = FirstChildNamed(reader, element, ValueRangeName);
        if (!range)
            return;
        // A repeated Minimum or Maximum overwrites the earlier one; one with no text leaves its
        // bound unchanged.
        Helper::ForEachChild(reader, range, [&](Element* child, const std::string& name) {
            if (name == MinimumName)
                ReadNumberElement(reader, child, capability.minimum);
            else if (name == MaximumName)
                ReadNumberElement(reader, child, capability.maximum);
        });
    } else if (capability.valueType == CapabilityValueList) {
        // As with the range, the ValueList must be the first child.
        Element* list = FirstChildNamed(reader, element, ValueListName);
        if (!list)
            return;
        Helper::ForEachChild(reader, list, [&](Element* child, const std::string& name) {
            if (name != itemName)
                return;
            // An item with no text is still appended, as 0 from the value-initialised T; items are
            // added to what the list already holds, never replacing it.
            T value{};
            ReadNumberElement(reader, child, value);
            capability.list.push_back(value);
        });
    }
}

template <class T>
void WriteValueCapability(VeskXmlWriter& writer, const char* name, const char* itemName, unsigned long long valueType,
                          const std::list<T>& list, T minimum, T maximum) {
    XmlElementScope capability(writer, name);
    if (!capability)
        return;
    // The attribute goes before any child element so it lands in the capability's start tag. A
    // value type other than range or list writes this attribute alone, and the list and bounds are
    // dropped.
    writer.WriteAttribute(ValueTypeAttr, valueType);
    if (valueType == CapabilityValueRange) {
        XmlElementScope range(writer, ValueRangeName);
        if (range) {
            WriteNumberElement(writer, MinimumName, minimum);
            WriteNumberElement(writer, MaximumName, maximum);
        }
    } else if (valueType == CapabilityValueList) {
        XmlElementScope items(writer, ValueListName);
        if (items) {
            // Values go in stored order, duplicates included.
            for (const T& value : list)
                WriteNumberElement(writer, itemName, value);
        }
    }
}

// Picture sizes travel as a list only.
void ReadVideoResCapability(VeskXmlReader& reader, Element* element, VideoInCapability& video) {
    video.VideoResValueType = ReadValueType(reader, element);
    // Any other value type stops after storing it, so a range form of picture sizes is not read.
    if (video.VideoResValueType != CapabilityValueList)
        return;
    Element* list = FirstChildNamed(reader, element, ValueListName);
    if (!list)
        return;
    Helper::ForEachChild(reader, list, [&](Element* child, const std::string& name) {
        if (name != VideoResName)
            return;
        // Each VideoRes element adds one entry even without attributes; a missing width or height
        // keeps VideoRes's default.
        VideoRes res;
        Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
            if (attr == WidthAttr)
                res.Width = Helper::ToInt(value);
            else if (attr == HeightAttr)
                res.Height = Helper::ToInt(value);
        });
        video.VideoResList.push_back(res);
    });
}

void WriteVideoResCapability(VeskXmlWriter& writer, const VideoInCapability& video) {
    XmlElementScope capability(writer, VideoResCapabilityName);
    if (!capability)
        return;
    // A value type other than list writes this attribute alone and drops the stored sizes.
    writer.WriteAttribute(ValueTypeAttr, video.VideoResValueType);
    if (video.VideoResValueType != CapabilityValueList)
        return;
    XmlElementScope items(writer, ValueListName);
    if (!items)
        return;
    for (const VideoRes& res : video.VideoResList) {
        XmlElementScope item(writer, VideoResName);
        // An item that cannot be opened is left out, and the remaining sizes still follow.
        if (!item)
            continue;
        writer.WriteAttribute(WidthAttr, res.Width);
        writer.WriteAttribute(HeightAttr, res.Height);
    }
}

// The CodecId attribute as a Guid, or GuidNone when the element has none.
Guid ReadCodecId(VeskXmlReader& reader, Element* element) {
    Guid id = GuidNone;
    Helper::ForEachAttribute(reader, element, [&](Attribute*, const std::string& attr, const std::string& value) {
        if (attr == CodecIdAttr)
            Helper::ToGuid(value, id);
    });
    return id;
}

// One VideoInCapability element into a new record returned by value. Repeated capability children
// of one kind append to the same list, and the last one's value type wins.
VideoInCapability ReadVideoInCapability(VeskXmlReader& reader, Element* element) {
    VideoInCapability video;
    video.CodecId = ReadCodecId(reader, element);
    Helper::ForEachChild(reader, element, [&](Element* child, const std::string& name) {
        if (name == VideoResCapabilityName) {
            ReadVideoResCapability(reader, child, video);
        } else if (name == FrameRateCapabilityName) {
            ReadValueCapability<double>(
                reader, child, FrameRateName,
                {video.FrameRateValueType, video.FrameRateList, video.FrameRateMinimum, video.FrameRateMaximum});
        } else if (name == BitRateModeCapabilityName) {
            ReadValueCapability<unsigned short>(reader, child, BitRateModeName,
                                                {video.BitRateModeValueType, video.BitRateModeList,
                                                 video.BitRateModeMinimum, video.BitRateModeMaximum});
        } else if (name == BitRateCapabilityName) {
            ReadValueCapability<unsigned int>(
                reader, child, BitRateName,
                {video.BitRateValueType, video.BitRateList, video.BitRateMinimum, video.BitRateMaximum});
        }
    });
    return video;
}

void WriteVideoInCapability(VeskXmlWriter& writer, const VideoInCapability& video) {
    XmlElementScope element(writer, VideoInCapabilityName);
    if (!element)
        return;
    // Children are written in a fixed order (picture sizes, frame rate, bit rate mode, bit rate);
    // the reader accepts any order.
    writer.WriteAttribute(CodecIdAttr, video.CodecId, Helper::GuidForm);
    WriteVideoResCapability(writer, video);
    WriteValueCapability(writer, FrameRateCapabilityName, FrameRateName, video.FrameRateValueType, video.FrameRateList,
                         video.FrameRateMinimum, video.FrameRateMaximum);
    WriteValueCapability(writer, BitRateModeCapabilityName, BitRateModeName, video.BitRateModeValueType,
                         video.BitRateModeList, video.BitRateModeMinimum, video.BitRateModeMaximum);
    WriteValueCapability(writer, BitRateCapabilityName, BitRateName, video.BitRateValueType, video.BitRateList,
                         video.BitRateMinimum, video.BitRateMaximum);
}

// The motion attributes fill fields of the device record itself, so several MotionCapability
// elements overwrite the attributes each carries and append to one sensitivity list.
void ReadMotionCapability(VeskXmlReader& reader, Element* element, DeviceCapability& device) {
    Helper::ForEachAttribute(reader, element, [&](Attribute*, const std::string& attr, const std::string& value) {
        // ZoneMaxCount and both block splits are read as 64-bit values; RegionType goes through
        // int.
        if (attr == ZoneMaxCountAttr)
            device.ZoneMaxCount = FromText<unsigned long long>(value);
        else if (attr == RegionTypeAttr)
            device.RegionType = Helper::ToInt(value);
        else if (attr == BlockHorzSplitAttr)
            device.BlockHorzSplit = FromText<unsigned long long>(value);
        else if (attr == BlockVertSplitAttr)
            device.BlockVertSplit = FromText<unsigned long long>(value);
    });
    Helper::ForEachChild(reader, element, [&](Element* child, const std::string& name) {
        if (name == SensitivityCapabilityName)
            ReadValueCapability<unsigned long long>(reader, child, SensitivityName,
                                                    {device.SensitivityValueType, device.Sensitivities,
                                                     device.SensitivityMinimum, device.SensitivityMaximum});
    });
}

// A new heap record from one DeviceCapability element. Each VideoInCapability, AudioInCapability
// and AudioOutCapability child adds one entry, in document order.
std::unique_ptr<DeviceCapability> ReadDeviceCapability(VeskXmlReader& reader, Element* element) {
    auto device = std::make_unique<DeviceCapability>();
    Helper::ForEachAttribute(reader, element, [&](Attribute*, const std::string& attr, const std::string& value) {
        if (attr == IdAttr)
            Helper::ToGuid(value, device->Id);
        else if (attr == ResultAttr)
            device->Result = Helper::ToInt(value);
    });
    Helper::ForEachChild(reader, element, [&](Element* child, const std::string& name) {
        if (name == VideoInCapabilityName)
            device->VideoInCapabilities.push_back(ReadVideoInCapability(reader, child));
        else if (name == MotionCapabilityName)
            ReadMotionCapability(reader, child, *device);
        else if (name == AudioInCapabilityName)
            device->AudioInCodecIds.push_back(ReadCodecId(reader, child));
        else if (name == AudioOutCapabilityName)
            device->AudioOutCodecIds.push_back(ReadCodecId(reader, child));
    });
    return device;
}

// An element that carries only its codec identifier, one for each audio codec.
void WriteCodecElement(VeskXmlWriter& writer, const char* name, const Guid& codecId) {
    XmlElementScope element(writer, name);
    if (element)
        writer.WriteAttribute(CodecIdAttr, codecId, Helper::GuidForm);
}

void WriteDeviceCapability(VeskXmlWriter& writer, const DeviceCapability& device) {
    XmlElementScope element(writer, DeviceCapabilityName);
    if (!element)
        return;
    // Identity attributes come first, so they land in the start tag before any child opens.
    writer.WriteAttribute(IdAttr, device.Id, Helper::GuidForm);
    writer.WriteAttribute(ResultAttr, device.Result);
    for (const VideoInCapability& video : device.VideoInCapabilities)
        WriteVideoInCapability(writer, video);
    {
        // The inner block closes MotionCapability before the audio elements open, so those are
        // written as its siblings, not its children. The element is written for every record, even
        // one read without it, with its fields as they stand.
        XmlElementScope motion(writer, MotionCapabilityName);
        if (motion) {
            writer.WriteAttribute(ZoneMaxCountAttr, device.ZoneMaxCount);
            writer.WriteAttribute(RegionTypeAttr, device.RegionType);
            writer.WriteAttribute(BlockHorzSplitAttr, device.BlockHorzSplit);
            writer.WriteAttribute(BlockVertSplitAttr, device.BlockVertSplit);
            WriteValueCapability(writer, SensitivityCapabilityName, SensitivityName, device.SensitivityValueType,
                                 device.Sensitivities, device.SensitivityMinimum, device.SensitivityMaximum);
        }
    }
    // One element per codec, in list order, matching the reader's appends.
    for (const Guid& codecId : device.AudioInCodecIds)
        WriteCodecElement(writer, AudioInCapabilityName, codecId);
    for (const Guid& codecId : device.AudioOutCodecIds)
        WriteCodecElement(writer, AudioOutCapabilityName, codecId);
}

// Copies each known attribute of one Device element into a new heap record; absent ones keep the
// record's defaults, and strings are taken verbatim.
std::unique_ptr<AvailableDevice> ReadAvailableDevice(VeskXmlReader& reader, Element* element) {
    auto device = std::make_unique<AvailableDevice>();
    Helper::ForEachAttribute(reader, element, [&](Attribute*, const std::string& attr, const std::string& value) {
        if (attr == TypeAttr)
            device->Type = FromText<unsigned int>(value);
        else if (attr == PluginIdAttr)
            Helper::ToGuid(value, device->PluginId);
        else if (attr == VendorAttr)
            device->Vendor = value;
        else if (attr == ModelAttr)
            device->Model = value;
        else if (attr == PluginVerAttr)
            device->PluginVer = FromText<unsigned int>(value);
        else if (attr == NameAttr)
            device->Name = value;
        else if (attr == DescAttr)
            device->Desc = value;
        else if (attr == LicenseAttr)
            device->License = value;
    });
    return device;
}

} // namespace

// The request has no fields: the walk over the root's children keeps nothing, so the body stays
// empty whatever the root contains.
void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetAvailableDevice&) {
    Helper::ForEachChild(reader, root, [](Element*, const std::string&) {});
}

// The request's root is written with nothing inside.
void WriteBodyXml(VeskXmlWriter&, const MsgBodyGetAvailableDevice&) {}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetAvailableDeviceReply& body) {
    // Devices may sit in any number of AvailableDevice groups; all go into one map, and the writer
    // gives them back in a single group.
    Helper::ForEachChild(reader, root, [&](Element* group, const std::string& groupName) {
        if (groupName != AvailableDeviceName)
            return;
        Helper::ForEachChild(reader, group, [&](Element* child, const std::string& name) {
            // Only Device children are read; each yields a record even with no attributes.
            if (name != DeviceXml::Device)
                return;
            std::unique_ptr<AvailableDevice> device = ReadAvailableDevice(reader, child);
            // The key is copied first because the order in which Replace's arguments are evaluated
            // is unspecified, so reading it from device in the call could happen after the move
            // has emptied it.
            const Guid key = device->PluginId;
            // A later record of the same plug-in replaces the earlier one.
            body.AvailableDevices.Replace(key, std::move(device));
        });
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetAvailableDeviceReply& body) {
    // One group holds every device; an empty map still writes the group, empty.
    XmlElementScope group(writer, AvailableDeviceName);
    if (!group)
        return;
    for (const auto& entry : body.AvailableDevices) {
        const AvailableDevice* device = entry.second;
        // A null entry is skipped rather than written as an empty Device.
        if (!device)
            continue;
        XmlElementScope item(writer, DeviceXml::Device);
        if (!item)
            continue;
        // Every attribute is written even when it is 0 or an empty string.
        writer.WriteAttribute(TypeAttr, device->Type);
        writer.WriteAttribute(PluginIdAttr, device->PluginId, Helper::GuidForm);
        writer.WriteAttribute(VendorAttr, device->Vendor);
        writer.WriteAttribute(ModelAttr, device->Model);
        writer.WriteAttribute(PluginVerAttr, device->PluginVer);
        writer.WriteAttribute(NameAttr, device->Name);
        writer.WriteAttribute(DescAttr, device->Desc);
        writer.WriteAttribute(LicenseAttr, device->License);
    }
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetDeviceCapabilityReply& body) {
    // DeviceCapability records sit directly under the root, with no group element between.
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name != DeviceCapabilityName)
            return;
        std::unique_ptr<DeviceCapability> device = ReadDeviceCapability(reader, child);
        // The first record of a device stays; a later one is freed here.
        if (body.Capabilities.count(device->Id) == 0) {
            // Copied before the move for the same reason as in the available-device reply:
            // argument evaluation order is unspecified.
            const Guid key = device->Id;
            body.Capabilities.Replace(key, std::move(device));
        }
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetDeviceCapabilityReply& body) {
    // One DeviceCapability element per non-null record, straight under the root; an empty map
    // leaves the root empty.
    for (const auto& entry : body.Capabilities) {
        if (entry.second)
            WriteDeviceCapability(writer, *entry.second);
    }
}

} // namespace Vesk
