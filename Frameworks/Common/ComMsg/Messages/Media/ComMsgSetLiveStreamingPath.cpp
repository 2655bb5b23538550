/*
 * Serializes the live path choice as a SetLiveStreamingPath element holding Path as element text
 * and the VideoStreams set. Reading checks the element name, then fills Path and the set from its
 * children in any order.
 */
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgSetLiveStreamingPath.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgStreamHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

namespace Vesk {

namespace {

constexpr const char* SetLiveStreamingPathElement = "SetLiveStreamingPath";

} // namespace

ComMsgSetLiveStreamingPath::ComMsgSetLiveStreamingPath()
    : ComMsgXmlBody(MsgIdSetLiveStreamingPath), MsgBodySetLiveStreamingPath() {}

ComMsgSetLiveStreamingPath::~ComMsgSetLiveStreamingPath() = default;

int ComMsgSetLiveStreamingPath::WriteXml(VeskXmlWriter& writer) const {
    if (!writer.BeginElement(SetLiveStreamingPathElement))
        return 0;
    writer.WriteElementEntity(MediaXml::Path, Path);
    // This request has no all form.
    ComMsgStreamHelper::WriteStreams(writer, MediaXml::VideoStreams, nullptr, 0, VideoStreams);
    writer.EndElement();
    return 0;
}

// Returns 1 when the element is not SetLiveStreamingPath, otherwise 0. Unknown children are
// ignored, and fields whose child is absent keep their values.
int ComMsgSetLiveStreamingPath::ReadXml(VeskXmlReader& reader, XmlReader::Element* element) {
    if (!ComMsgXmlHelper::IsElement(reader, element, SetLiveStreamingPathElement))
        return 1;
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
        std::string text;
        if (name == MediaXml::Path && reader.GetEntity(child, text)) {
            // Parsed as a signed 64-bit number, then converted to unsigned long.
            Path = static_cast<unsigned long>(ComMsgXmlHelper::ToInt64(text));
        } else if (name == MediaXml::VideoStreams) {
            // Receives whatever all flag the helper reports and is then discarded, since this body
            // has none.
            unsigned int all = 0;
            ComMsgStreamHelper::ReadStreams(reader, child, nullptr, all, VideoStreams);
        }
    });
    return 0;
}

} // namespace Vesk
