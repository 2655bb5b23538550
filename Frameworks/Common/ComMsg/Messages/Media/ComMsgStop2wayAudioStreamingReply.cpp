/*
 * Serializes the two-way audio stop reply as a Stop2wayAudioStreamingReply element whose only
 * content is the End flag, written as an empty element when set.
 */
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgStop2wayAudioStreamingReply.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgStreamHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

namespace Vesk {

namespace {

constexpr const char* Stop2wayAudioStreamingReplyElement = "Stop2wayAudioStreamingReply";
constexpr const char* EndElement = "End";

} // namespace

ComMsgStop2wayAudioStreamingReply::ComMsgStop2wayAudioStreamingReply()
    : ComMsgXmlBody(MsgIdStop2wayAudioStreamingReply), MsgBodyStop2wayAudioStreamingReply() {}

ComMsgStop2wayAudioStreamingReply::~ComMsgStop2wayAudioStreamingReply() = default;

int ComMsgStop2wayAudioStreamingReply::WriteXml(VeskXmlWriter& writer) const {
    if (!writer.BeginElement(Stop2wayAudioStreamingReplyElement))
        return 0;
    ComMsgStreamHelper::WriteFlags(writer, {{EndElement, End}});
    writer.EndElement();
    return 0;
}

int ComMsgStop2wayAudioStreamingReply::ReadXml(VeskXmlReader& reader, XmlReader::Element* element) {
    if (!ComMsgXmlHelper::IsElement(reader, element, Stop2wayAudioStreamingReplyElement))
        return 1;
    // The flags are read from the element's own children, so End ends up set only when an End
    // child is present. The null argument means no audio-output list is collected.
    ComMsgStreamHelper::ReadFlags(reader, element, {{EndElement, &End}}, nullptr);
    return 0;
}

} // namespace Vesk
