/*
 * Implements the XML bodies of the management messages as overloaded ReadBodyXml/WriteBodyXml
 * pairs, one pair per body type, built on helpers in the anonymous namespace. These helpers cover
 * device channel lists, video quality tables, client-session elements, the session/flow children
 * and stream groups of the recorder streaming posts, and log and motion-zone lists. Writers emit
 * children in a fixed order, mostly through XmlElementScope objects that are tested for whether
 * the element opened and close it when they leave scope. Readers walk the root's children or
 * attributes, dispatch by name, ignore names they do not know and leave fields of absent elements
 * unchanged. Device channel ids are appended to the body's deques, never cleared first.
 */
#include "Frameworks/Common/ComMsg/Messages/Mgnt/ComMsgMgnt.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgRecSelectionHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgStreamHelper.h"
#include "Frameworks/Common/ComMsg/Xml/RecProfileHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

#include <memory>

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;
using Element = XmlReader::Element;
using Attribute = XmlReader::Attribute;

constexpr const char* DeviceName = "Device";
constexpr const char* IdAttr = "Id";
constexpr const char* NameAttr = "Name";
constexpr const char* VideoInName = "VideoIn";
constexpr const char* FlagsAttr = "Flags";
constexpr const char* CodecIdAttr = "CodecId";
constexpr const char* FrameRateAttr = "FrameRate";
constexpr const char* BitRateModeAttr = "BitRateMode";
constexpr const char* BitRateAttr = "BitRate";
constexpr const char* VideoResWidthAttr = "VideoResWidth";
constexpr const char* VideoResHeightAttr = "VideoResHeight";
constexpr const char* LogFieldName = "LogField";
constexpr const char* ClientSessionIdAttr = "ClientSessionId";
constexpr const char* ClientSessionName = "ClientSession";
constexpr const char* FieldName = "Field";
constexpr const char* TypeAttr = "Type";
constexpr const char* SearchQueryAttr = "SearchQuery";
constexpr const char* OnlyCountAttr = "OnlyCount";
constexpr const char* CountName = "Count";
constexpr const char* VideoInIdName = "VideoInId";
constexpr const char* MotionZoneListName = "MotionZoneList";
// The time unit of the recorder start post's TimeRange, read and written through
// ComMsgRecSelectionHelper; ComMsgStartStreaming goes through ComMsgTimeHelper instead.
constexpr ComMsgCatalogHelper::TimeUnit StreamingTimeUnit = ComMsgCatalogHelper::TimeUnit::SecondsSince1970;

// The channel queues of a device body by element name, in the order they are written.
template <class Body> struct ChannelKind {
    const char* element;
    // Member pointer to the body's deque of ids for this kind.
    std::deque<Guid> Body::*ids;
};

// The six kinds in write order, so a Device element lists all its VideoIn children first, then
// VideoOut, and so on. The reader uses the same table to map a child's name to its deque, so any
// Body used here needs all six deques and a DeviceId.
template <class Body>
const ChannelKind<Body> ChannelKinds[] = {
    {"VideoIn", &Body::VideoInIds},   {"VideoOut", &Body::VideoOutIds}, {"AudioIn", &Body::AudioInIds},
    {"AudioOut", &Body::AudioOutIds}, {"AlarmIn", &Body::AlarmInIds},   {"AlarmOut", &Body::AlarmOutIds},
};

// Reads the root's first child when it is Device: its Id (and Name when asked for) and the channels below it.
template <class Body> void ReadDevice(VeskXmlReader& reader, Element* root, Body& body, std::string* name) {
    std::string childName;
    // Only the root's first child is looked at; if it is missing or not Device, the body is left
    // untouched.
    Element* device = Helper::FirstChild(reader, root, childName);
    if (!device || childName != DeviceName)
        return;
    // Name is copied only when the caller passes a target, which the SetRecServerResource body
    // does and the plain device resource does not.
    Helper::ForEachAttribute(reader, device, [&](Attribute*, const std::string& attr, const std::string& value) {
        if (attr == IdAttr)
            Helper::ToGuid(value, body.DeviceId);
        else if (name && attr == NameAttr)
            *name = value;
    });
    // A child whose name matches no kind falls through the loop and is skipped.
    Helper::ForEachChild(reader, device, [&](Element* child, const std::string& kindName) {
        for (const ChannelKind<Body>& kind : ChannelKinds<Body>) {
            if (kindName != kind.element)
                continue;
            // Every Id attribute of a channel element appends one entry. Existing entries are
            // kept, so reading into a filled body adds to it.
            Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
                if (attr != IdAttr)
                    return;
                // Starts as GuidNone, so the queued value is defined whatever ToGuid does with the
                // text.
                Guid id = GuidNone;
                Helper::ToGuid(value, id);
                (body.*kind.ids).push_back(id);
            });
        }
    });
}

template <class Body> void WriteDevice(VeskXmlWriter& writer, const Body& body, const std::string* name) {
    // If the Device element cannot be opened, nothing of the body is written.
    XmlElementScope device(writer, DeviceName);
    if (!device)
        return;
    writer.WriteAttribute(IdAttr, body.DeviceId, Helper::GuidForm);
    if (name)
        writer.WriteAttribute(NameAttr, *name);
    for (const ChannelKind<Body>& kind : ChannelKinds<Body>) {
        for (const Guid& id : body.*kind.ids) {
            // One element per id; an element that fails to open is skipped and the remaining ids
            // are still written.
            XmlElementScope item(writer, kind.element);
            if (item)
                writer.WriteAttribute(IdAttr, id, Helper::GuidForm);
        }
    }
}

// withFlags is true only for the recording quality body, the one of the two that carries Flags.
void ReadQualities(VeskXmlReader& reader, Element* root, MsgBodyMgntQualities& body, bool withFlags) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name != VideoInName)
            return;
        // A new quality per VideoIn child, so attributes of one channel never carry over to the
        // next.
        auto quality = std::make_unique<VideoQuality>();
        Helper::ForEachAttribute(reader, child,
                                 [&](Attribute* attribute, const std::string& attr, const std::string& value) {
                                     std::string ignored;
                                     if (attr == IdAttr)
                                         Helper::ToGuid(value, quality->Id);
                                     else if (withFlags && attr == FlagsAttr)
                                         quality->Flags = Helper::ToULong(value);
                                     else if (attr == CodecIdAttr)
                                         Helper::ToGuid(value, quality->CodecId);
                                     else if (attr == FrameRateAttr)
                                         reader.GetAttribute(attribute, ignored, quality->FrameRate);
                                     else if (attr == BitRateModeAttr)
                                         quality->BitRateMode = static_cast<unsigned short>(Helper::ToInt(value));
                                     else if (attr == BitRateAttr)
                                         quality->BitRate = static_cast<unsigned int>(Helper::ToInt(value));
                                     else if (attr == VideoResWidthAttr)
                                         quality->VideoResWidth = Helper::ToInt(value);
                                     else if (attr == VideoResHeightAttr)
                                         quality->VideoResHeight = Helper::ToInt(value);
                                 });
        // The key is copied first because the evaluation order of Replace's arguments is
        // unspecified; the pointer could already be moved from when quality->Id is read.
        const Guid key = quality->Id;
        body.Qualities.Replace(key, std::move(quality));
    });
}

void WriteQualities(VeskXmlWriter& writer, const MsgBodyMgntQualities& body, bool withFlags) {
    // The map key is unused; the Id written is the quality's own Id.
    for (const auto& [id, quality] : body.Qualities) {
        XmlElementScope item(writer, VideoInName);
        if (!item)
            continue;
        writer.WriteAttribute(IdAttr, quality->Id, Helper::GuidForm);
        if (withFlags)
            writer.WriteAttribute(FlagsAttr, quality->Flags);
        writer.WriteAttribute(CodecIdAttr, quality->CodecId, Helper::GuidForm);
        writer.WriteAttribute(FrameRateAttr, quality->FrameRate);
        // Widened to int for writing; ReadQualities narrows the parsed int back to unsigned short.
        writer.WriteAttribute(BitRateModeAttr, static_cast<int>(quality->BitRateMode));
        writer.WriteAttribute(BitRateAttr, quality->BitRate);
        writer.WriteAttribute(VideoResWidthAttr, quality->VideoResWidth);
        writer.WriteAttribute(VideoResHeightAttr, quality->VideoResHeight);
    }
}

// Parsed as signed 64-bit, then converted to unsigned, so "-1" becomes 18446744073709551615.
unsigned long long ToSessionId(const std::string& text) {
    return static_cast<unsigned long long>(Helper::ToLongLong(text));
}

// The ClientSession element of the management replies.
void ReadClientSession(VeskXmlReader& reader, Element* element, unsigned long long& clientSessionId) {
    // Only the Id attribute counts; without it clientSessionId keeps its value.
    Helper::ForEachAttribute(reader, element, [&](Attribute*, const std::string& attr, const std::string& value) {
        if (attr == IdAttr)
            clientSessionId = ToSessionId(value);
    });
}

void WriteClientSession(VeskXmlWriter& writer, unsigned long long clientSessionId) {
    XmlElementScope element(writer, ClientSessionName);
    if (element)
        writer.WriteAttribute(IdAttr, clientSessionId);
}

// The children every streaming post starts with: ClientSessionId and FlowId as element texts.
void WriteSessionAndFlow(VeskXmlWriter& writer, unsigned long long clientSessionId, unsigned char flowId) {
    // ClientSessionIdAttr is used here as an element name whose text is the id, while the log
    // bodies below use the same string as an attribute.
    writer.WriteElementEntity(ClientSessionIdAttr, clientSessionId);
    ComMsgStreamHelper::WriteByte(writer, MediaXml::FlowId, flowId);
}

// Reads the children a streaming post shares; false for any other child.
bool ReadSessionAndFlow(VeskXmlReader& reader, Element* child, const std::string& name,
                        unsigned long long& clientSessionId, unsigned char& flowId) {
    std::string text;
    // A recognised name returns true even when its text cannot be read, so the caller stops
    // dispatching that child and the field keeps its value.
    if (name == ClientSessionIdAttr) {
        if (reader.GetEntity(child, text))
            clientSessionId = ToSessionId(text);
        return true;
    }
    if (name == MediaXml::FlowId) {
        ComMsgStreamHelper::ReadByte(reader, child, flowId);
        return true;
    }
    return false;
}

// The two stream groups of the start and stop posts; false for any other child.
template <class Body>
bool ReadStreamGroups(VeskXmlReader& reader, Element* child, const std::string& name, Body& body) {
    // Body must provide AllVideoStreams, VideoStreams, AllAudioStreams and AudioStreams; passing
    // the all-element name lets the helper read either form.
    if (name == MediaXml::VideoStreams) {
        ComMsgStreamHelper::ReadStreams(reader, child, MediaXml::AllVideoStreams, body.AllVideoStreams,
                                        body.VideoStreams);
        return true;
    }
    if (name == MediaXml::AudioStreams) {
        ComMsgStreamHelper::ReadStreams(reader, child, MediaXml::AllAudioStreams, body.AllAudioStreams,
                                        body.AudioStreams);
        return true;
    }
    return false;
}

// Video before audio, each group in its all form or as its set, depending on the flag passed with
// it.
template <class Body> void WriteStreamGroups(VeskXmlWriter& writer, const Body& body) {
    ComMsgStreamHelper::WriteStreams(writer, MediaXml::VideoStreams, MediaXml::AllVideoStreams, body.AllVideoStreams,
                                     body.VideoStreams);
    ComMsgStreamHelper::WriteStreams(writer, MediaXml::AudioStreams, MediaXml::AllAudioStreams, body.AllAudioStreams,
                                     body.AudioStreams);
}

// Resume and pause bodies carry nothing but session and flow, so the dispatch result is not
// needed.
template <class Body> void ReadFlowPost(VeskXmlReader& reader, Element* root, Body& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        ReadSessionAndFlow(reader, child, name, body.ClientSessionId, body.FlowId);
    });
}

} // namespace

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyMgntRecStartStreaming& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        // The shared children are tried first; only names they reject reach the start-specific
        // branches.
        if (ReadSessionAndFlow(reader, child, name, body.ClientSessionId, body.FlowId) ||
            ReadStreamGroups(reader, child, name, body))
            return;
        if (name == MediaXml::StreamDir) {
            ComMsgStreamHelper::ReadByte(reader, child, body.StreamDir);
        } else if (name == MediaXml::TimeRange) {
            // Times are read in StreamingTimeUnit, the same unit WriteBodyXml uses.
            ComMsgRecSelectionHelper::ReadTimeRange(reader, child, body.StartTime, body.EndTime, StreamingTimeUnit);
        } else if (name == MediaXml::RecType) {
            Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
                if (attr == MediaXml::Type)
                    body.RecType = static_cast<unsigned int>(Helper::ToInt(value));
            });
        }
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntRecStartStreaming& body) {
    // The session/flow helper is not used here because this post puts StreamDir between
    // ClientSessionId and FlowId.
    writer.WriteElementEntity(ClientSessionIdAttr, body.ClientSessionId);
    ComMsgStreamHelper::WriteByte(writer, MediaXml::StreamDir, body.StreamDir);
    ComMsgStreamHelper::WriteByte(writer, MediaXml::FlowId, body.FlowId);
    WriteStreamGroups(writer, body);
    ComMsgRecSelectionHelper::WriteTimeRange(writer, body.StartTime, body.EndTime, StreamingTimeUnit);
    // RecType closes when the scope ends with the function, after its Type attribute is written.
    XmlElementScope recType(writer, MediaXml::RecType);
    if (recType)
        writer.WriteAttribute(MediaXml::Type, body.RecType);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyMgntRecStopStreaming& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        // Any child that is not session, flow or a stream group is ignored.
        if (!ReadSessionAndFlow(reader, child, name, body.ClientSessionId, body.FlowId))
            ReadStreamGroups(reader, child, name, body);
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntRecStopStreaming& body) {
    // Session and flow first, then the groups; resume and pause write the same first two children
    // without the groups.
    WriteSessionAndFlow(writer, body.ClientSessionId, body.FlowId);
    WriteStreamGroups(writer, body);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyMgntRecResumeStreaming& body) {
    ReadFlowPost(reader, root, body);
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntRecResumeStreaming& body) {
    WriteSessionAndFlow(writer, body.ClientSessionId, body.FlowId);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyMgntRecPauseStreaming& body) {
    ReadFlowPost(reader, root, body);
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntRecPauseStreaming& body) {
    WriteSessionAndFlow(writer, body.ClientSessionId, body.FlowId);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyMgntDeviceResource& body) {
    // nullptr: the device resource has no Name, so a Name attribute on the Device element is
    // ignored.
    ReadDevice(reader, root, body, nullptr);
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntDeviceResource& body) {
    WriteDevice(writer, body, nullptr);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyMgntSetRecServerResource& body) {
    // Same layout as the device resource, plus the device's Name attribute.
    ReadDevice(reader, root, body, &body.Name);
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntSetRecServerResource& body) {
    WriteDevice(writer, body, &body.Name);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyMgntLiveQuality& body) {
    // false: live quality has no Flags, so a Flags attribute is ignored on read and never written.
    ReadQualities(reader, root, body, false);
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntLiveQuality& body) {
    WriteQualities(writer, body, false);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyMgntRecQuality& body) {
    // true: Flags is read and written for each recording quality.
    ReadQualities(reader, root, body, true);
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntRecQuality& body) {
    WriteQualities(writer, body, true);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyMgntGetLogField& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        if (name != LogFieldName)
            return;
        // Attributes of every LogField child are applied in turn, so the last ClientSessionId seen
        // wins.
        Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
            if (attr == ClientSessionIdAttr)
                body.ClientSessionId = ToSessionId(value);
        });
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntGetLogField& body) {
    // The request is a single LogField element whose only attribute is the session id.
    XmlElementScope element(writer, LogFieldName);
    if (element)
        writer.WriteAttribute(ClientSessionIdAttr, body.ClientSessionId);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyMgntGetLogFieldReply& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        // ClientSession and LogField may come in either order.
        if (name == ClientSessionName) {
            ReadClientSession(reader, child, body.ClientSessionId);
            return;
        }
        if (name != LogFieldName)
            return;
        // ReadEach hands each Field child under LogField, with an entry of body.Fields, to
        // LogField::ReadXmlAttributes.
        Helper::ReadEach(reader, child, FieldName, body.Fields,
                         [&](Element* item, LogField& field) { field.ReadXmlAttributes(reader, item); });
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntGetLogFieldReply& body) {
    WriteClientSession(writer, body.ClientSessionId);
    // If the LogField list cannot be opened, the reply carries only the client session.
    XmlElementScope list(writer, LogFieldName);
    if (!list)
        return;
    for (const LogField* field : body.Fields) {
        XmlElementScope item(writer, FieldName);
        if (!item)
            continue;
        // Only Name and Type are written for each field.
        writer.WriteAttribute(NameAttr, field->Name);
        writer.WriteAttribute(TypeAttr, field->Type);
    }
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyMgntGetLogMsg& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        // The request uses the same element name as the log message entries of the reply.
        if (name != MsgBodyLogMsg::ElementName)
            return;
        Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
            if (attr == ClientSessionIdAttr)
                body.ClientSessionId = ToSessionId(value);
            else if (attr == SearchQueryAttr)
                body.SearchQuery = value;
            else if (attr == OnlyCountAttr)
                body.OnlyCount = Helper::ToInt(value);
        });
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntGetLogMsg& body) {
    XmlElementScope element(writer, MsgBodyLogMsg::ElementName);
    if (!element)
        return;
    writer.WriteAttribute(ClientSessionIdAttr, body.ClientSessionId);
    writer.WriteAttribute(SearchQueryAttr, body.SearchQuery);
    // All three attributes are written even when SearchQuery is empty or OnlyCount is 0.
    writer.WriteAttribute(OnlyCountAttr, body.OnlyCount);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyMgntGetLogMsgReply& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        std::string text;
        if (name == ClientSessionName) {
            ReadClientSession(reader, child, body.ClientSessionId);
        } else if (name == MsgBodyLogMsg::ElementName) {
            // Every log message child is passed to AppendFromXml together with the list.
            MsgBodyLogMsg::AppendFromXml(reader, child, body.LogMsgs);
        } else if (name == CountName && reader.GetEntity(child, text)) {
            body.Count = Helper::ToULong(text);
        }
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntGetLogMsgReply& body) {
    WriteClientSession(writer, body.ClientSessionId);
    // The list is written between the session and Count; the reader accepts these in any order.
    MsgBodyLogMsg::WriteListXml(writer, body.LogMsgs);
    writer.WriteElementEntity(CountName, body.Count);
}

void ReadBodyXml(VeskXmlReader& reader, Element* root, MsgBodyMgntSetDeviceMotionZone& body) {
    Helper::ForEachChild(reader, root, [&](Element* child, const std::string& name) {
        std::string text;
        // VideoInId is element text here, not an attribute; unreadable text leaves it unchanged.
        if (name == VideoInIdName && reader.GetEntity(child, text))
            Helper::ToGuid(text, body.VideoInId);
        else if (name == MotionZoneListName)
            RecProfileHelper::ReadMotionZoneList(reader, child, body.MotionZoneList);
    });
}

void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyMgntSetDeviceMotionZone& body) {
    // Written in GuidForm, the form used for every other Guid this file writes.
    writer.WriteElementEntity(VideoInIdName, body.VideoInId, Helper::GuidForm);
    RecProfileHelper::WriteMotionZoneList(writer, body.MotionZoneList);
}

} // namespace Vesk
