#include "Frameworks/Common/Configurations/EventCommonHelper.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlSet.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"
#include "Frameworks/Common/Configurations/CfgXmlHelper.h"
#include "Frameworks/Common/Configurations/EventCommon.h"

namespace Vesk {

namespace {

constexpr const char* LinkedScreenPopupElement = "LinkedScreenPopup";
constexpr const char* LinkedSpotPopupElement = "LinkedSpotPopup";
constexpr const char* LinkedPtzPresetElement = "LinkedPtzPreset";
constexpr const char* AlarmOutsElement = "AlarmOuts";
constexpr const char* EmailsElement = "Emails";
constexpr const char* VideoInItem = "VideoIn";
constexpr const char* AlarmOutItem = "AlarmOut";
constexpr const char* IdAttribute = "Id";
constexpr const char* PresetAttribute = "Preset";

constexpr auto EventCommonFields = [](auto& actions, auto&& field) {
    field("Beep", actions.Beep);
    field("Sound", actions.Sound);
    field("ScreenPopup", actions.ScreenPopup);
    field("ScreenPopupDwellTime", actions.ScreenPopupDwellTime);
    field("SpotPopup", actions.SpotPopup);
    field("SpotPopupDwellTime", actions.SpotPopupDwellTime);
};

} // namespace

void EventCommonHelper::WriteXml(VeskXmlWriter& writer, const EventCommon& actions) {
    CfgXmlHelper::WriteFields(writer, actions, EventCommonFields);
    WriteXmlSet<Guid>(writer, actions.LinkedScreenPopup, LinkedScreenPopupElement, VideoInItem, IdAttribute);
    WriteXmlSet<Guid>(writer, actions.LinkedSpotPopup, LinkedSpotPopupElement, VideoInItem, IdAttribute);
    WriteXmlMap<Guid, unsigned long>(writer, actions.LinkedPtzPreset, LinkedPtzPresetElement, VideoInItem, IdAttribute,
                                     PresetAttribute);
    WriteXmlSet<Guid>(writer, actions.AlarmOuts, AlarmOutsElement, AlarmOutItem, IdAttribute);
    WriteXmlEmail(writer, actions.Emails);
}

void EventCommonHelper::ReadXml(VeskXmlReader& reader, XmlReader::Element* element, EventCommon& actions) {
    CfgXmlHelper::ReadFields(reader, element, actions, EventCommonFields);
    ComMsgCatalogHelper::ForEachReadableChild(reader, element, [&](XmlReader::Element* child, const std::string& name) {
        if (name == LinkedScreenPopupElement)
            ReadXmlSet<Guid>(reader, child, actions.LinkedScreenPopup, VideoInItem, IdAttribute);
        else if (name == LinkedSpotPopupElement)
            ReadXmlSet<Guid>(reader, child, actions.LinkedSpotPopup, VideoInItem, IdAttribute);
        else if (name == LinkedPtzPresetElement)
            ReadXmlMap<Guid, unsigned long>(reader, child, actions.LinkedPtzPreset, VideoInItem, IdAttribute,
                                            PresetAttribute);
        else if (name == AlarmOutsElement)
            ReadXmlSet<Guid>(reader, child, actions.AlarmOuts, AlarmOutItem, IdAttribute);
        else if (name == EmailsElement)
            ReadXmlEmail(reader, child, actions.Emails);
    });
}

} // namespace Vesk
