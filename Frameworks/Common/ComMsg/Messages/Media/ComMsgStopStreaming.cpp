/*
 * Serializes a stop request as a StopStreaming element carrying FlowId and the video and audio
 * stream groups, each in its all form or as its set. ReadXml reverses this, matching children by
 * name in any order.
 */
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStopStreaming.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgStreamHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

namespace Vesk {

namespace {

constexpr const char* StopStreamingElement = "StopStreaming";

} // namespace

ComMsgStopStreaming::ComMsgStopStreaming() : ComMsgXmlBody(MsgIdStopStreaming), MsgBodyStopStreaming() {}

ComMsgStopStreaming::~ComMsgStopStreaming() = default;

int ComMsgStopStreaming::WriteXml(VeskXmlWriter& writer) const {
    if (!writer.BeginElement(StopStreamingElement))
        return 0;
    ComMsgStreamHelper::WriteByte(writer, MediaXml::FlowId, FlowId);
    ComMsgStreamHelper::WriteStreams(writer, MediaXml::VideoStreams, MediaXml::AllVideoStreams, AllVideoStreams,
                                     VideoStreams);
    ComMsgStreamHelper::WriteStreams(writer, MediaXml::AudioStreams, MediaXml::AllAudioStreams, AllAudioStreams,
                                     AudioStreams);
    writer.EndElement();
    return 0;
}

// Returns 1 when the element is not StopStreaming. Children other than FlowId and the two stream
// groups, such as a StreamDir, are ignored.
int ComMsgStopStreaming::ReadXml(VeskXmlReader& reader, XmlReader::Element* element) {
    if (!ComMsgXmlHelper::IsElement(reader, element, StopStreamingElement))
        return 1;
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
        if (name == MediaXml::FlowId)
            ComMsgStreamHelper::ReadByte(reader, child, FlowId);
        else if (name == MediaXml::VideoStreams)
            ComMsgStreamHelper::ReadStreams(reader, child, MediaXml::AllVideoStreams, AllVideoStreams, VideoStreams);
        else if (name == MediaXml::AudioStreams)
            ComMsgStreamHelper::ReadStreams(reader, child, MediaXml::AllAudioStreams, AllAudioStreams, AudioStreams);
    });
    return 0;
}

} // namespace Vesk
