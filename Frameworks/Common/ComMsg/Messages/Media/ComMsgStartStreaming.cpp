/*
 * Turns a start-streaming body into a StartStreaming element and back. The writer emits StreamDir,
 * FlowId, the video and audio stream groups, a TimeRange element with StartTime/EndTime attributes
 * and a RecType element with a Type attribute. It always writes them in that order, whatever their
 * values, and never writes Speed. The reader dispatches each child by name, so order does not
 * matter, and it skips children or attributes it does not know.
 */
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStartStreaming.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgStreamHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgTimeHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <string>

namespace Vesk {

namespace {

constexpr const char* StartStreamingElement = "StartStreaming";

} // namespace

ComMsgStartStreaming::ComMsgStartStreaming() : ComMsgXmlBody(MsgIdStartStreaming), MsgBodyStartStreaming() {}

ComMsgStartStreaming::~ComMsgStartStreaming() = default;

int ComMsgStartStreaming::WriteXml(VeskXmlWriter& writer) const {
    if (!writer.BeginElement(StartStreamingElement))
        return 0;
    ComMsgStreamHelper::WriteByte(writer, MediaXml::StreamDir, StreamDir);
    ComMsgStreamHelper::WriteByte(writer, MediaXml::FlowId, FlowId);
    // The all-element name and the all flag are passed with the set, so the helper can choose
    // between the all form and the listed streams; the audio group works the same way.
    ComMsgStreamHelper::WriteStreams(writer, MediaXml::VideoStreams, MediaXml::AllVideoStreams, AllVideoStreams,
                                     VideoStreams);
    ComMsgStreamHelper::WriteStreams(writer, MediaXml::AudioStreams, MediaXml::AllAudioStreams, AllAudioStreams,
                                     AudioStreams);
    // TimeRange is written even when both times are 0, as the text forms TimeToValue gives.
    if (writer.BeginElement(MediaXml::TimeRange)) {
        std::string start, end;
        ComMsgTimeHelper::TimeToValue(StartTime, start);
        ComMsgTimeHelper::TimeToValue(EndTime, end);
        writer.WriteAttribute(MediaXml::StartTime, start);
        writer.WriteAttribute(MediaXml::EndTime, end);
        writer.EndElement();
    }
    if (writer.BeginElement(MediaXml::RecType)) {
        writer.WriteAttribute(MediaXml::Type, RecType);
        writer.EndElement();
    }
    writer.EndElement();
    return 0;
}

// Returns 1 for any other element name, else 0. Fields whose child or attribute is absent keep
// their current values, so an object reused for a second read can mix old and new values.
int ComMsgStartStreaming::ReadXml(VeskXmlReader& reader, XmlReader::Element* element) {
    if (!ComMsgXmlHelper::IsElement(reader, element, StartStreamingElement))
        return 1;
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
        if (name == MediaXml::FlowId) {
            ComMsgStreamHelper::ReadByte(reader, child, FlowId);
        } else if (name == MediaXml::StreamDir) {
            ComMsgStreamHelper::ReadByte(reader, child, StreamDir);
        } else if (name == MediaXml::VideoStreams) {
            ComMsgStreamHelper::ReadStreams(reader, child, MediaXml::AllVideoStreams, AllVideoStreams, VideoStreams);
        } else if (name == MediaXml::AudioStreams) {
            ComMsgStreamHelper::ReadStreams(reader, child, MediaXml::AllAudioStreams, AllAudioStreams, AudioStreams);
        } else if (name == MediaXml::TimeRange) {
            // Each attribute is converted on its own, so a TimeRange with only StartTime leaves
            // EndTime unchanged.
            ComMsgXmlHelper::ForEachAttribute(reader, child,
                                              [this](const std::string& attribute, const std::string& value) {
                                                  if (attribute == MediaXml::StartTime)
                                                      ComMsgTimeHelper::ValueToTime(value, StartTime);
                                                  else if (attribute == MediaXml::EndTime)
                                                      ComMsgTimeHelper::ValueToTime(value, EndTime);
                                              });
        } else if (name == MediaXml::RecType) {
            ComMsgXmlHelper::ForEachAttribute(reader, child,
                                              [this](const std::string& attribute, const std::string& value) {
                                                  // ReadValue parses the Type text into RecType; other
                                                  // attributes of RecType are ignored.
                                                  if (attribute == MediaXml::Type)
                                                      ComMsgXmlHelper::ReadValue(value, RecType);
                                              });
        }
    });
    return 0;
}

} // namespace Vesk
