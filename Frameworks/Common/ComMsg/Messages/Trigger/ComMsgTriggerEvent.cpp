/*
 * Reads and writes the XML body of a trigger event: an Event element with Type, Emergency and Time
 * attributes and at most one source element, plus a Linkage element that EventCommonHelper
 * handles. The type picks both the source element's name and the union member that holds it, so
 * the type must be known before the source is read or written. Times pass through text in
 * milliseconds since 1970 in both directions.
 */
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerEvent.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"
#include "Frameworks/Common/Configurations/EventCommonHelper.h"

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;
using Element = XmlReader::Element;

constexpr const char* EventName = "Event";
constexpr const char* LinkageName = "Linkage";
constexpr const char* VideoLossName = "VideoLoss";
constexpr const char* AlarmInName = "AlarmIn";
constexpr const char* MotionName = "Motion";
constexpr const char* VideoInIdName = "VideoInId";
constexpr const char* AlarmInIdName = "AlarmInId";
constexpr const char* StateName = "State";
constexpr const char* TypeAttr = "Type";
constexpr const char* EmergencyAttr = "Emergency";
constexpr const char* TimeAttr = "Time";
// Notification times count as the log record's do.
constexpr Helper::TimeUnit NotificationTimeUnit = Helper::TimeUnit::MsSince1970;

// The source element of an event type; null for a type without a source.
const char* SourceName(unsigned int type) {
    // Video loss and motion both map to VideoInSource in the union, so two of the three names
    // share the same reader and writer branch below.
    switch (type) {
    case MsgBodyTriggerEvent::TypeVideoLoss:
        return VideoLossName;
    case MsgBodyTriggerEvent::TypeAlarmIn:
        return AlarmInName;
    case MsgBodyTriggerEvent::TypeMotion:
        return MotionName;
    default:
        return nullptr;
    }
}

// Reads the identifier and state elements of a source; an element without text leaves its field.
template <class State>
void ReadSource(VeskXmlReader& reader, Element* source, const char* idName, Guid& id, State& state) {
    // Every child is visited, so a repeated id or State element overwrites the earlier value;
    // State text goes through ToInt and is narrowed by the cast, so 65537 becomes 1 in an alarm
    // input's unsigned short.
    Helper::ForEachChild(reader, source, [&](Element* child, const std::string& name) {
        std::string text;
        if (!reader.GetEntity(child, text))
            return;
        if (name == idName)
            Helper::ToGuid(text, id);
        else if (name == StateName)
            state = static_cast<State>(Helper::ToInt(text));
    });
}

void ReadEvent(VeskXmlReader& reader, Element* event, MsgBodyTriggerEvent& body) {
    // Attributes are read first because SourceName below needs body.Type; a second Event element
    // under the same root runs this again and overwrites what the first one set.
    Helper::ForEachAttribute(reader, event,
                             [&](XmlReader::Attribute*, const std::string& attr, const std::string& value) {
                                 if (attr == TypeAttr)
                                     body.Type = static_cast<unsigned int>(Helper::ToInt(value));
                                 else if (attr == EmergencyAttr)
                                     body.Emergency = Helper::ToInt(value);
                                 else if (attr == TimeAttr)
                                     body.Time = Helper::TextTime(value, NotificationTimeUnit);
                             });
    // Only a first child that matches the type is the source.
    const char* expected = SourceName(body.Type);
    std::string name;
    // Only the first child is examined: with Type 3 and a first child named Motion, nothing is
    // read even if an AlarmIn element follows it.
    Element* source = Helper::FirstChild(reader, event, name);
    if (!source || !expected || name != expected)
        return;
    if (body.Type == MsgBodyTriggerEvent::TypeAlarmIn)
        ReadSource(reader, source, AlarmInIdName, body.AlarmIn.AlarmInId, body.AlarmIn.State);
    else
        ReadSource(reader, source, VideoInIdName, body.VideoIn.VideoInId, body.VideoIn.State);
}

void WriteEvent(VeskXmlWriter& writer, const MsgBodyTriggerEvent& body) {
    // If the Event element cannot be opened, none of the event is written, but WriteBodyXml still
    // goes on to write Linkage.
    XmlElementScope event(writer, EventName);
    if (!event)
        return;
    writer.WriteAttribute(TypeAttr, body.Type);
    writer.WriteAttribute(EmergencyAttr, body.Emergency);
    writer.WriteAttribute(TimeAttr, Helper::TimeText(body.Time, NotificationTimeUnit));
    // A type without a source produces an Event element with only its three attributes.
    const char* sourceName = SourceName(body.Type);
    if (!sourceName)
        return;
    XmlElementScope source(writer, sourceName);
    if (!source)
        return;
    if (body.Type == MsgBodyTriggerEvent::TypeAlarmIn) {
        writer.WriteElementEntity(AlarmInIdName, body.AlarmIn.AlarmInId, Helper::GuidForm);
        // The alarm-input state is widened to int for writing, the type it is read back through.
        writer.WriteElementEntity(StateName, static_cast<int>(body.AlarmIn.State));
    } else {
        writer.WriteElementEntity(VideoInIdName, body.VideoIn.VideoInId, Helper::GuidForm);
        writer.WriteElementEntity(StateName, body.VideoIn.State);
    }
}

} // namespace

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyTriggerEvent& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name == EventName)
            ReadEvent(reader, child, body);
        else if (name == LinkageName)
            EventCommonHelper::ReadXml(reader, child, body.Linkage);
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyTriggerEvent& body) {
    // The Event scope ends when WriteEvent returns, so Linkage is written after it as a sibling
    // rather than inside it.
    WriteEvent(writer, body);
    XmlElementScope linkage(writer, LinkageName);
    if (linkage)
        EventCommonHelper::WriteXml(writer, body.Linkage);
}

} // namespace Vesk
