/*
 * Reads and writes the XML bodies of the recording search messages and their replies: record
 * types, calendars, timelines, events, sizes, storage volumes, recorded days, period, mode and
 * data existence. The anonymous-namespace helpers wrap the catalog helper's attribute walk and
 * share the reading of input selections and time ranges. Each ReadBodyXml matches the root's
 * children by name in any order, while each WriteBodyXml emits them in a fixed order. The time
 * unit for each message kind is fixed by one constant, and the read and write sides of that kind
 * use the same constant.
 */
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecSearch.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgRecSelectionHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgTimeHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

#include <memory>

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;
using Selection = ComMsgRecSelectionHelper;
using Unit = ComMsgCatalogHelper::TimeUnit;
using Element = XmlReader::Element;
using Attribute = XmlReader::Attribute;

// What the time fields of each message count.
constexpr Unit CalendarUnit = Unit::MsSince1601;
// The GetRecTimeline query range and every span in its reply both use this unit, so a request and
// its reply count time the same way.
constexpr Unit TimelineUnit = Unit::SecondsSince1970;
// This unit is shared by the GetRecEvent range and the StartTime and EndTime of each event in its
// reply.
constexpr Unit EventUnit = Unit::MsSince1601;
// Nothing here fills these: their text is that of the stored number.
constexpr Unit PlainUnit = Unit::MsSince1970;

constexpr const char* TimeZoneName = "TimeZone";
constexpr const char* RecTypeName = "RecType";
constexpr const char* TypeAttr = "Type";
constexpr const char* AvName = "Av";
constexpr const char* IdAttr = "Id";
constexpr const char* RequiredCountName = "RequiredCount";
constexpr const char* CountAttr = "Count";
constexpr const char* RecInfoName = "RecInfo";
constexpr const char* RecTypeAttr = "RecType";
constexpr const char* RecStorageName = "RecStorage";
constexpr const char* RecServerIdAttr = "RecServerId";
constexpr const char* VolumeIdAttr = "VolumeId";
constexpr const char* VolumeSizeAttr = "VolumeSize";
constexpr const char* VolumePathAttr = "VolumePath";
constexpr const char* RecCalendarName = "RecCalendar";
constexpr const char* DateAttr = "Date";
constexpr const char* RecordedAttr = "Recorded";
constexpr const char* StreamName = "Stream";
constexpr const char* AvIdAttr = "AvId";
constexpr const char* FormatIdAttr = "FormatId";
constexpr const char* TimelineName = "Timeline";
constexpr const char* StartTimeAttr = "StartTime";
constexpr const char* EndTimeAttr = "EndTime";
constexpr const char* EventName = "Event";
constexpr const char* LinkedAvName = "LinkedAv";
constexpr const char* RecSizeName = "RecSize";
constexpr const char* NormalSizeAttr = "NormalSize";
constexpr const char* EventSizeAttr = "EventSize";
constexpr const char* RecDaysName = "RecDays";
constexpr const char* DaysAttr = "Days";
constexpr const char* RecPeriodName = "RecPeriod";
constexpr const char* RecModeName = "RecMode";
constexpr const char* ModeAttr = "Mode";
constexpr const char* StateAttr = "State";
constexpr const char* RecDataName = "RecData";
constexpr const char* ExistedAttr = "Existed";

// Calls read(name, value) for each attribute of the element.
template <class Read> void ForEachAttr(VeskXmlReader& reader, Element* element, Read&& read) {
    // The wrapper drops the Attribute pointer, so the callbacks here take only the name and the
    // value.
    Helper::ForEachAttribute(reader, element,
                             [&](Attribute*, const std::string& name, const std::string& value) { read(name, value); });
}

// Only the root's first child counts in the replies of one record, and only when it carries the record's name.
template <class Read> void ReadFirstRecord(VeskXmlReader& reader, Element* root, const char* name, Read&& read) {
    std::string childName;
    // FirstChild returns the child's name through childName and a null pointer when root has no
    // children. In that case read is never called and the body keeps its defaults.
    Element* child = Helper::FirstChild(reader, root, childName);
    if (child && childName == name)
        ForEachAttr(reader, child, read);
}

// An element whose single attribute carries a value.
template <class Value> void WriteValueElement(VeskXmlWriter& writer, const char* name, const char* attr, Value value) {
    // If the scope fails to open, nothing at all is written for this value.
    XmlElementScope element(writer, name);
    if (element)
        writer.WriteAttribute(attr, value);
}

// If the attribute is absent, type keeps its prior value. If it repeats, the last one wins. A text
// of -1 becomes 4294967295 through the cast to unsigned int.
void ReadTypeAttr(VeskXmlReader& reader, Element* element, const char* attr, unsigned int& type) {
    ForEachAttr(reader, element, [&](const std::string& name, const std::string& value) {
        if (name == attr)
            type = static_cast<unsigned int>(Helper::ToInt(value));
    });
}

// Callers pass every child through this helper. Names other than the Avs element fall through
// untouched, so the helper can sit beside other name checks.
void ReadAvs(VeskXmlReader& reader, Element* child, const std::string& name, RecAvSelection& selection) {
    if (name == Selection::AvsElement)
        Selection::ReadAvItems(reader, child, selection.AllAvs, selection.Avs);
}

// The caller supplies the unit. The same child is also offered to ReadAvs, but the two element
// names differ, so at most one of them reads it.
void ReadTimeRange(VeskXmlReader& reader, Element* child, const std::string& name, RecTimeRange& range, Unit unit) {
    if (name == Selection::TimeRangeElement)
        Selection::ReadTimeRange(reader, child, range.StartTime, range.EndTime, unit);
}

void ReadVolume(VeskXmlReader& reader, Element* element, MsgBodyRecVolume& volume) {
    ForEachAttr(reader, element, [&](const std::string& name, const std::string& value) {
        // The size is parsed as a signed long long and then cast to unsigned. A negative text
        // therefore wraps to a large size.
        if (name == RecServerIdAttr)
            Helper::ToGuid(value, volume.RecServerId);
        else if (name == VolumeIdAttr)
            Helper::ToGuid(value, volume.VolumeId);
        else if (name == RecTypeAttr)
            volume.RecType = static_cast<unsigned int>(Helper::ToInt(value));
        else if (name == VolumeSizeAttr)
            volume.VolumeSize = static_cast<unsigned long long>(Helper::ToLongLong(value));
        else if (name == VolumePathAttr)
            volume.VolumePath = value;
    });
    // Only the Avs child is read here. Any other child of a RecStorage element is ignored.
    Helper::ForEachChild(reader, element, [&](Element* child, const std::string& name) {
        if (name == Selection::AvsElement)
            Selection::ReadAvItems(reader, child, volume.AllAvs, volume.Avs);
    });
}

void WriteVolume(VeskXmlWriter& writer, const MsgBodyRecVolume& volume) {
    XmlElementScope element(writer, RecStorageName);
    if (!element)
        return;
    // All five attributes are written even when they hold defaults. The input selection follows as
    // child content.
    writer.WriteAttribute(RecServerIdAttr, volume.RecServerId, Helper::GuidForm);
    writer.WriteAttribute(VolumeIdAttr, volume.VolumeId, Helper::GuidForm);
    writer.WriteAttribute(RecTypeAttr, volume.RecType);
    writer.WriteAttribute(VolumeSizeAttr, volume.VolumeSize);
    writer.WriteAttribute(VolumePathAttr, volume.VolumePath);
    Selection::WriteAvs(writer, volume.AllAvs, volume.Avs);
}

void ReadTimelineStream(VeskXmlReader& reader, Element* element, MsgBodyTimelineStream& stream) {
    ForEachAttr(reader, element, [&](const std::string& name, const std::string& value) {
        if (name == AvIdAttr)
            Helper::ToGuid(value, stream.AvId);
        else if (name == FormatIdAttr)
            stream.FormatId = static_cast<unsigned char>(Helper::ToInt(value));
    });
    // ReadEach hands the lambda one MsgBodyTimeline for each Timeline child, for stream.Timelines
    // to hold. Each span's times are parsed in the timeline unit.
    Helper::ReadEach(reader, element, TimelineName, stream.Timelines, [&](Element* child, MsgBodyTimeline& span) {
        ForEachAttr(reader, child, [&](const std::string& attr, const std::string& value) {
            if (attr == StartTimeAttr)
                span.StartTime = Helper::TextTime(value, TimelineUnit);
            else if (attr == EndTimeAttr)
                span.EndTime = Helper::TextTime(value, TimelineUnit);
            else if (attr == RecTypeAttr)
                span.RecType = static_cast<unsigned int>(Helper::ToInt(value));
        });
    });
}

void ReadEvent(VeskXmlReader& reader, Element* element, MsgBodyRecEvent& event) {
    ForEachAttr(reader, element, [&](const std::string& name, const std::string& value) {
        if (name == AvIdAttr)
            Helper::ToGuid(value, event.AvId);
        else if (name == FormatIdAttr)
            event.FormatId = static_cast<unsigned char>(Helper::ToInt(value));
        else if (name == StartTimeAttr)
            event.StartTime = Helper::TextTime(value, EventUnit);
        else if (name == EndTimeAttr)
            event.EndTime = Helper::TextTime(value, EventUnit);
        else if (name == RecTypeAttr)
            event.RecType = static_cast<unsigned int>(Helper::ToInt(value));
    });
    // Only LinkedAv children are read, and each contributes the Guid in its Id attribute.
    Helper::ForEachChild(reader, element, [&](Element* child, const std::string& name) {
        if (name != LinkedAvName)
            return;
        ForEachAttr(reader, child, [&](const std::string& attr, const std::string& value) {
            if (attr != IdAttr)
                return;
            Guid id = GuidNone;
            Helper::ToGuid(value, id);
            // LinkedAvs is a set, so repeated ids collapse into one. An Id that leaves the Guid
            // unset adds GuidNone.
            event.LinkedAvs.insert(id);
        });
    });
}

} // namespace

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetRecType& body) {
    // For this message the Av items sit directly under the root, with no Avs wrapper element. The
    // writer mirrors this by using WriteAvItems rather than WriteAvs.
    Selection::ReadAvItems(reader, root, body.AllAvs, body.Avs);
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecType& body) {
    Selection::WriteAvItems(writer, body.AllAvs, body.Avs);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetRecCalendar& body) {
    // Each child is offered to all three readers. A repeated element overwrites what an earlier
    // one set, except where the selection helper itself accumulates.
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        ReadAvs(reader, child, name, body);
        ReadTimeRange(reader, child, name, body, CalendarUnit);
        if (name == TimeZoneName)
            ComMsgTimeHelper::ReadTimeZone(reader, child, body.TimeZone);
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecCalendar& body) {
    Selection::WriteAvs(writer, body.AllAvs, body.Avs);
    Selection::WriteTimeRange(writer, body.StartTime, body.EndTime, CalendarUnit);
    // The TimeZone element is always written, even if it was absent when the body was read.
    XmlElementScope zone(writer, TimeZoneName);
    if (zone)
        ComMsgTimeHelper::WriteTimeZone(writer, body.TimeZone);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetRecTimeline& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        ReadAvs(reader, child, name, body);
        ReadTimeRange(reader, child, name, body, TimelineUnit);
        // The query's RecType element carries the value in a Type attribute.
        if (name == RecTypeName)
            ReadTypeAttr(reader, child, TypeAttr, body.RecType);
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecTimeline& body) {
    Selection::WriteAvs(writer, body.AllAvs, body.Avs);
    Selection::WriteTimeRange(writer, body.StartTime, body.EndTime, TimelineUnit);
    WriteValueElement(writer, RecTypeName, TypeAttr, body.RecType);
}

// This query names a single input, not a selection. If Av repeats, the last Id wins.
void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetRecEvent& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name == AvName) {
            ForEachAttr(reader, child, [&](const std::string& attr, const std::string& value) {
                if (attr == IdAttr)
                    Helper::ToGuid(value, body.AvId);
            });
        } else if (name == Selection::TimeRangeElement) {
            Selection::ReadTimeRange(reader, child, body.StartTime, body.EndTime, EventUnit);
        } else if (name == RecTypeName) {
            ReadTypeAttr(reader, child, TypeAttr, body.RecType);
        } else if (name == RequiredCountName) {
            ForEachAttr(reader, child, [&](const std::string& attr, const std::string& value) {
                if (attr == CountAttr)
                    body.RequiredCount = Helper::ToULong(value);
            });
        }
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecEvent& body) {
    // The init-statement ends av's lifetime at the end of this if. It is therefore gone before the
    // time range is written.
    if (XmlElementScope av(writer, AvName); av)
        writer.WriteAttribute(IdAttr, body.AvId, Helper::GuidForm);
    Selection::WriteTimeRange(writer, body.StartTime, body.EndTime, EventUnit);
    WriteValueElement(writer, RecTypeName, TypeAttr, body.RecType);
    WriteValueElement(writer, RequiredCountName, CountAttr, body.RequiredCount);
}

// MsgBodyRecServerItems derives from RecServerSelection, and an exact match beats a
// derived-to-base conversion. Those bodies therefore resolve to their own overload, which reads
// items directly under the root. Only bodies typed as RecServerSelection come here and look inside
// a RecServers child.
void ReadBodyXml(VeskXmlReader& reader, Element* root, RecServerSelection& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name == Selection::RecServersElement)
            Selection::ReadRecServers(reader, child, body);
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const RecServerSelection& body) {
    Selection::WriteRecServers(writer, body);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetRecSize& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        ReadAvs(reader, child, name, body);
        ReadTimeRange(reader, child, name, body, PlainUnit);
        // GetRecSize names the element RecInfo, with the value in a RecType attribute, not a
        // RecType element with Type. The writer below uses the same pair.
        if (name == RecInfoName)
            ReadTypeAttr(reader, child, RecTypeAttr, body.RecType);
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecSize& body) {
    Selection::WriteAvs(writer, body.AllAvs, body.Avs);
    Selection::WriteTimeRange(writer, body.StartTime, body.EndTime, PlainUnit);
    WriteValueElement(writer, RecInfoName, RecTypeAttr, body.RecType);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyRecAvsOfType& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        ReadAvs(reader, child, name, body);
        // Only the selection and the RecType element are read. Every other child is ignored.
        if (name == RecTypeName)
            ReadTypeAttr(reader, child, TypeAttr, body.RecType);
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyRecAvsOfType& body) {
    Selection::WriteAvs(writer, body.AllAvs, body.Avs);
    WriteValueElement(writer, RecTypeName, TypeAttr, body.RecType);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyRecVolumeList& body) {
    // One volume is read for each RecStorage child of the root, through ReadVolume.
    Helper::ReadEach(reader, root, RecStorageName, body.Volumes,
                     [&](Element* child, MsgBodyRecVolume& volume) { ReadVolume(reader, child, volume); });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyRecVolumeList& body) {
    // Volumes holds pointers, and each volume becomes its own RecStorage element.
    for (const MsgBodyRecVolume* volume : body.Volumes)
        WriteVolume(writer, *volume);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyConfirmRecData& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        ReadAvs(reader, child, name, body);
        // This body has only a selection and a range, so no element name of its own is checked.
        ReadTimeRange(reader, child, name, body, PlainUnit);
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyConfirmRecData& body) {
    Selection::WriteAvs(writer, body.AllAvs, body.Avs);
    Selection::WriteTimeRange(writer, body.StartTime, body.EndTime, PlainUnit);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetRecTypeReply& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name != AvName)
            return;
        // An Av without Id is keyed by GuidNone, and one without Type maps to 0. Duplicate ids
        // keep the last type read.
        Guid id = GuidNone;
        unsigned int type = 0;
        ForEachAttr(reader, child, [&](const std::string& attr, const std::string& value) {
            if (attr == IdAttr)
                Helper::ToGuid(value, id);
            else if (attr == TypeAttr)
                type = static_cast<unsigned int>(Helper::ToInt(value));
        });
        body.RecTypes[id] = type;
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecTypeReply& body) {
    // Entries come out in the map's Guid order.
    for (const auto& [id, type] : body.RecTypes) {
        XmlElementScope av(writer, AvName);
        if (!av)
            continue;
        writer.WriteAttribute(IdAttr, id, Helper::GuidForm);
        writer.WriteAttribute(TypeAttr, type);
    }
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetRecCalendarReply& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name == Selection::AvsElement) {
            // Only the Av items inside the Avs element are collected into the set. No all-inputs
            // flag is read for this reply.
            Helper::ForEachChild(reader, child, [&](Element* item, const std::string& itemName) {
                if (itemName != AvName)
                    return;
                ForEachAttr(reader, item, [&](const std::string& attr, const std::string& value) {
                    if (attr != IdAttr)
                        return;
                    Guid id = GuidNone;
                    Helper::ToGuid(value, id);
                    body.Avs.insert(id);
                });
            });
        } else if (name == RecCalendarName) {
            // Every RecCalendar element adds a new day record, even when it has no attributes.
            // Recorded is stored as exactly 0 or 1.
            auto day = std::make_unique<MsgBodyRecCalendar>();
            ForEachAttr(reader, child, [&](const std::string& attr, const std::string& value) {
                if (attr == DateAttr)
                    ComMsgTimeHelper::ValueToDate(value, day->Year, day->Month, day->Day);
                else if (attr == RecordedAttr)
                    day->Recorded = Helper::ToBool(value) ? 1 : 0;
            });
            // Append takes the record, so day must not be used after the move.
            body.RecCalendars.Append(std::move(day));
        }
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecCalendarReply& body) {
    // The all-inputs flag is passed as 0, so the listed ids are always written.
    Selection::WriteAvs(writer, 0, body.Avs);
    for (const MsgBodyRecCalendar* day : body.RecCalendars) {
        XmlElementScope element(writer, RecCalendarName);
        if (!element)
            continue;
        std::string date;
        // DateToValue builds the text that ValueToDate parses back into year, month and day on
        // reading.
        ComMsgTimeHelper::DateToValue(day->Year, day->Month, day->Day, date);
        writer.WriteAttribute(DateAttr, date);
        Helper::WriteBoolAttribute(writer, RecordedAttr, day->Recorded != 0);
    }
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetRecTimelineReply& body) {
    Helper::ReadEach(reader, root, StreamName, body.Streams,
                     [&](Element* child, MsgBodyTimelineStream& stream) { ReadTimelineStream(reader, child, stream); });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecTimelineReply& body) {
    for (const MsgBodyTimelineStream* stream : body.Streams) {
        XmlElementScope element(writer, StreamName);
        if (!element)
            continue;
        writer.WriteAttribute(AvIdAttr, stream->AvId, Helper::GuidForm);
        // FormatId is an unsigned char, so it is widened to int before it is written.
        writer.WriteAttribute(FormatIdAttr, static_cast<int>(stream->FormatId));
        for (const MsgBodyTimeline* span : stream->Timelines) {
            XmlElementScope timeline(writer, TimelineName);
            if (!timeline)
                continue;
            // Span times are converted with the same timeline unit that ReadTimelineStream uses,
            // so a written reply reads back in matching units.
            writer.WriteAttribute(StartTimeAttr, Helper::TimeText(span->StartTime, TimelineUnit));
            writer.WriteAttribute(EndTimeAttr, Helper::TimeText(span->EndTime, TimelineUnit));
            writer.WriteAttribute(RecTypeAttr, span->RecType);
        }
    }
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetRecEventReply& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        // The reply's own Av Id and its Event children can appear in any order. Each Event child
        // becomes a new record, and ReadEvent fills it before Append takes ownership.
        if (name == AvName) {
            ForEachAttr(reader, child, [&](const std::string& attr, const std::string& value) {
                if (attr == IdAttr)
                    Helper::ToGuid(value, body.AvId);
            });
        } else if (name == EventName) {
            auto event = std::make_unique<MsgBodyRecEvent>();
            ReadEvent(reader, child, *event);
            body.Events.Append(std::move(event));
        }
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecEventReply& body) {
    if (XmlElementScope av(writer, AvName); av)
        writer.WriteAttribute(IdAttr, body.AvId, Helper::GuidForm);
    for (const MsgBodyRecEvent* event : body.Events) {
        XmlElementScope element(writer, EventName);
        if (!element)
            continue;
        // Each event's attributes are written before its LinkedAv children, which come out in set
        // order.
        writer.WriteAttribute(AvIdAttr, event->AvId, Helper::GuidForm);
        writer.WriteAttribute(FormatIdAttr, static_cast<int>(event->FormatId));
        writer.WriteAttribute(StartTimeAttr, Helper::TimeText(event->StartTime, EventUnit));
        writer.WriteAttribute(EndTimeAttr, Helper::TimeText(event->EndTime, EventUnit));
        writer.WriteAttribute(RecTypeAttr, event->RecType);
        for (const Guid& id : event->LinkedAvs) {
            XmlElementScope linked(writer, LinkedAvName);
            if (linked)
                writer.WriteAttribute(IdAttr, id, Helper::GuidForm);
        }
    }
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetRecSizeReply& body) {
    // Only a first child named RecSize is read. If it is missing, both sizes keep their defaults.
    ReadFirstRecord(reader, root, RecSizeName, [&](const std::string& attr, const std::string& value) {
        if (attr == NormalSizeAttr)
            body.NormalSize = Helper::ToLongLong(value);
        else if (attr == EventSizeAttr)
            body.EventSize = Helper::ToLongLong(value);
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecSizeReply& body) {
    // Both sizes are written together in one RecSize element.
    XmlElementScope element(writer, RecSizeName);
    if (!element)
        return;
    writer.WriteAttribute(NormalSizeAttr, body.NormalSize);
    writer.WriteAttribute(EventSizeAttr, body.EventSize);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetRecDaysReply& body) {
    // Days is parsed with ToULong. A missing RecDays record leaves Days unchanged.
    ReadFirstRecord(reader, root, RecDaysName, [&](const std::string& attr, const std::string& value) {
        if (attr == DaysAttr)
            body.Days = Helper::ToULong(value);
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecDaysReply& body) {
    WriteValueElement(writer, RecDaysName, DaysAttr, body.Days);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetRecPeriodReply& body) {
    ReadFirstRecord(reader, root, RecPeriodName, [&](const std::string& attr, const std::string& value) {
        // The period uses the plain unit on both read and write.
        if (attr == StartTimeAttr)
            body.StartTime = Helper::TextTime(value, PlainUnit);
        else if (attr == EndTimeAttr)
            body.EndTime = Helper::TextTime(value, PlainUnit);
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecPeriodReply& body) {
    XmlElementScope element(writer, RecPeriodName);
    if (!element)
        return;
    writer.WriteAttribute(StartTimeAttr, Helper::TimeText(body.StartTime, PlainUnit));
    writer.WriteAttribute(EndTimeAttr, Helper::TimeText(body.EndTime, PlainUnit));
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyGetRecModeReply& body) {
    ReadFirstRecord(reader, root, RecModeName, [&](const std::string& attr, const std::string& value) {
        // The cast keeps the low 16 bits, so a Mode text of 65537 reads as 1.
        if (attr == ModeAttr)
            body.Mode = static_cast<unsigned short>(Helper::ToInt(value));
        else if (attr == StateAttr)
            body.State = static_cast<unsigned short>(Helper::ToInt(value));
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetRecModeReply& body) {
    XmlElementScope element(writer, RecModeName);
    if (!element)
        return;
    // Mode and State are widened to int before they are written.
    writer.WriteAttribute(ModeAttr, static_cast<int>(body.Mode));
    writer.WriteAttribute(StateAttr, static_cast<int>(body.State));
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyConfirmRecDataReply& body) {
    ReadFirstRecord(reader, root, RecDataName, [&](const std::string& attr, const std::string& value) {
        // Existed is normalized to 0 or 1, whatever boolean text ToBool accepts.
        if (attr == ExistedAttr)
            body.Existed = Helper::ToBool(value) ? 1 : 0;
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyConfirmRecDataReply& body) {
    XmlElementScope element(writer, RecDataName);
    // The attribute is written from Existed != 0, so any nonzero value goes out as true.
    if (element)
        Helper::WriteBoolAttribute(writer, ExistedAttr, body.Existed != 0);
}

} // namespace Vesk
