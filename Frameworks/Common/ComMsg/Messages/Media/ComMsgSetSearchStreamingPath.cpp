/*
 * Serializes a playback stream switch as a SetSearchStreamingPath element with Path, FlowId,
 * LastPresentationTime and RecServerId children, written in that order. The time is converted
 * through ComMsgTimeHelper and the Guid to its text form. The reader accepts the children in any
 * order.
 */
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgSetSearchStreamingPath.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgStreamHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgTimeHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <string>

namespace Vesk {

namespace {

constexpr const char* SetSearchStreamingPathElement = "SetSearchStreamingPath";

} // namespace

ComMsgSetSearchStreamingPath::ComMsgSetSearchStreamingPath()
    : ComMsgXmlBody(MsgIdSetSearchStreamingPath), MsgBodySetSearchStreamingPath() {}

ComMsgSetSearchStreamingPath::~ComMsgSetSearchStreamingPath() = default;

int ComMsgSetSearchStreamingPath::WriteXml(VeskXmlWriter& writer) const {
    if (!writer.BeginElement(SetSearchStreamingPathElement))
        return 0;
    writer.WriteElementEntity(MediaXml::Path, Path);
    ComMsgStreamHelper::WriteByte(writer, MediaXml::FlowId, FlowId);
    std::string time;
    // The engine time becomes text before it is written; ValueToTime in ReadXml is the reverse
    // step.
    ComMsgTimeHelper::TimeToValue(LastPresentationTime, time);
    writer.WriteElementEntity(MediaXml::LastPresentationTime, time);
    // Written in GuidTextForm, the text that ReadXml passes to RecServerId.FromString.
    writer.WriteElementEntity(MediaXml::RecServerId, RecServerId, ComMsgXmlHelper::GuidTextForm);
    writer.EndElement();
    return 0;
}

int ComMsgSetSearchStreamingPath::ReadXml(VeskXmlReader& reader, XmlReader::Element* element) {
    if (!ComMsgXmlHelper::IsElement(reader, element, SetSearchStreamingPathElement))
        return 1;
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
        std::string text;
        // FlowId is read by its own helper before the text check. The other children are skipped
        // when their text cannot be read, leaving the member unchanged.
        if (name == MediaXml::FlowId)
            ComMsgStreamHelper::ReadByte(reader, child, FlowId);
        else if (!reader.GetEntity(child, text))
            return;
        else if (name == MediaXml::Path)
            Path = static_cast<unsigned long>(ComMsgXmlHelper::ToInt64(text));
        else if (name == MediaXml::LastPresentationTime)
            ComMsgTimeHelper::ValueToTime(text, LastPresentationTime);
        else if (name == MediaXml::RecServerId)
            RecServerId.FromString(text);
    });
    return 0;
}

} // namespace Vesk
