#include "Frameworks/Common/Configurations/CfgResourceVideoInData.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"
#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

namespace Vesk {

namespace {

constexpr const char* VideoInElement = "VideoIn";
constexpr const char* PtzElement = "PTZ";
constexpr const char* PrivacyZoneListElement = "PrivacyZoneList";
constexpr const char* PrivacyZoneElement = "PrivacyZone";
constexpr const char* BlockElement = "Block";
constexpr const char* BlockValueAttribute = "Set";
constexpr const char* IdAttribute = "Id";
// Stored files carry the covert flag as "UseCovert"; an older reader looked for "UseConvert", so both are read.
constexpr const char* CovertMisspelledAttribute = "UseConvert";

// The attributes of each element, in writing order; reading matches them by name.
constexpr auto VideoInFields = [](auto& videoIn, auto&& field) {
    field("Name", videoIn.Name);
    field("Use", videoIn.Use);
    field("VideoStd", videoIn.VideoStd);
    field("FrameRate", videoIn.FrameRate);
    field("VideoResWidth", videoIn.VideoResWidth);
    field("VideoResHeight", videoIn.VideoResHeight);
    field("CodecId", videoIn.CodecId);
    field("BitRateMode", videoIn.BitRateMode);
    field("BitRate", videoIn.BitRate);
    field("UsePtz", videoIn.UsePtz);
    field("UseCovert", videoIn.UseCovert);
    field("UsePrivacyZone", videoIn.UsePrivacyZone);
    field("Watermark", videoIn.Watermark);
};

constexpr auto PtzFields = [](auto& ptz, auto&& field) {
    field("Protocol", ptz.Protocol);
    field("BaudRate", ptz.BaudRate);
    field("Address", ptz.Address);
    field("Port", ptz.Port);
    field("Mode", ptz.Mode);
    field("Parity", ptz.Parity);
    field("Databit", ptz.Databit);
    field("Stopbit", ptz.Stopbit);
};

constexpr auto PrivacyZoneFields = [](auto& zone, auto&& field) {
    field("UseLayer", zone.UseLayer);
    field("HorzBlockCount", zone.HorzBlockCount);
    field("VertBlockCount", zone.VertBlockCount);
};

// Only a block whose first attribute is its value counts.
void ReadBlock(VeskXmlReader& reader, XmlReader::Element* block, std::list<unsigned char>& blocks) {
    XmlReader::Attribute* first = reader.GetFirstAttribute(block);
    std::string name;
    std::string text;
    if (!reader.GetAttribute(first, name, text) || name != BlockValueAttribute)
        return;
    unsigned char value = 0;
    CfgXmlHelper::ReadAttribute(reader, first, value);
    blocks.push_back(value);
}

void ReadPrivacyZones(VeskXmlReader& reader, XmlReader::Element* list,
                      std::list<CfgResourceVideoInData::PrivacyZone>& zones) {
    ComMsgCatalogHelper::ForEachReadableChild(reader, list, [&](XmlReader::Element* element, const std::string& name) {
        if (name != PrivacyZoneElement)
            return;
        CfgResourceVideoInData::PrivacyZone zone;
        CfgXmlHelper::ReadFields(reader, element, zone, PrivacyZoneFields);
        ComMsgCatalogHelper::ForEachReadableChild(reader, element,
                                                  [&](XmlReader::Element* child, const std::string& childName) {
                                                      if (childName == BlockElement)
                                                          ReadBlock(reader, child, zone.Blocks);
                                                  });
        zones.push_back(std::move(zone));
    });
}

void WritePrivacyZones(VeskXmlWriter& writer, const std::list<CfgResourceVideoInData::PrivacyZone>& zones) {
    XmlElementScope list(writer, PrivacyZoneListElement);
    if (!list)
        return;
    for (const CfgResourceVideoInData::PrivacyZone& zone : zones) {
        XmlElementScope element(writer, PrivacyZoneElement);
        if (!element)
            continue;
        CfgXmlHelper::WriteFields(writer, zone, PrivacyZoneFields);
        for (unsigned char block : zone.Blocks) {
            XmlElementScope blockElement(writer, BlockElement);
            if (blockElement)
                CfgXmlHelper::WriteAttribute(writer, BlockValueAttribute, block);
        }
    }
}

} // namespace

bool CfgResourceVideoInData::PrivacyZone::operator==(const PrivacyZone& other) const {
    return UseLayer == other.UseLayer && HorzBlockCount == other.HorzBlockCount &&
           VertBlockCount == other.VertBlockCount && Blocks == other.Blocks;
}

bool CfgResourceVideoInData::VideoIn::operator==(const VideoIn& other) const {
    return Name == other.Name && Use == other.Use && VideoStd == other.VideoStd && UsePtz == other.UsePtz &&
           Ptz == other.Ptz && UseCovert == other.UseCovert && UsePrivacyZone == other.UsePrivacyZone &&
           PrivacyZones == other.PrivacyZones && Watermark == other.Watermark;
}

void CfgResourceVideoInData::Clear() {
    VideoIns.clear();
}

bool CfgResourceVideoInData::Equals(const CfgResourceVideoInData& other) const {
    return VideoIns == other.VideoIns;
}

void CfgResourceVideoInData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    // An element without a usable Id takes the key of the element before it (nil for the first one).
    Guid key = GuidNone;
    ComMsgCatalogHelper::ForEachReadableChild(reader, element, [&](XmlReader::Element* item, const std::string& name) {
        if (name != VideoInElement)
            return;
        VideoIn videoIn;
        ComMsgCatalogHelper::ForEachAttribute(
            reader, item, [&](XmlReader::Attribute* attribute, const std::string& attributeName, const std::string&) {
                if (attributeName == IdAttribute)
                    CfgXmlHelper::ReadAttribute(reader, attribute, key);
                else if (attributeName == CovertMisspelledAttribute)
                    CfgXmlHelper::ReadAttribute(reader, attribute, videoIn.UseCovert);
            });
        CfgXmlHelper::ReadFields(reader, item, videoIn, VideoInFields);
        ComMsgCatalogHelper::ForEachReadableChild(
            reader, item, [&](XmlReader::Element* child, const std::string& childName) {
                if (childName == PtzElement)
                    CfgXmlHelper::ReadFields(reader, child, videoIn.Ptz, PtzFields);
                else if (childName == PrivacyZoneListElement)
                    ReadPrivacyZones(reader, child, videoIn.PrivacyZones);
            });
        VideoIns[key] = std::move(videoIn);
    });
}

void CfgResourceVideoInData::WriteContent(VeskXmlWriter& writer) const {
    for (const auto& [id, videoIn] : VideoIns) {
        XmlElementScope item(writer, VideoInElement);
        if (!item)
            continue;
        CfgXmlHelper::WriteAttribute(writer, IdAttribute, id);
        CfgXmlHelper::WriteFields(writer, videoIn, VideoInFields);
        {
            XmlElementScope ptz(writer, PtzElement);
            if (ptz)
                CfgXmlHelper::WriteFields(writer, videoIn.Ptz, PtzFields);
        }
        WritePrivacyZones(writer, videoIn.PrivacyZones);
    }
}

} // namespace Vesk
