#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgStreamHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

namespace Vesk {

// A two-way audio request: three flags as empty elements (written only when set, in this order), then one AudioOut
// with its Id per member of the body's AudioOuts unless the all-outputs flag is set. Talk, Server and AllOuts point
// to the body's flags, named in XML by TalkName, ServerName and AllOutsName. An object belongs to one thread at a
// time.
template <class Body, unsigned int Id, const char* Element, const char* TalkName, auto Talk, const char* ServerName,
          auto Server, const char* AllOutsName, auto AllOuts>
class ComMsgTwoWayAudio : public ComMsgXmlBody, public Body {
public:
    ComMsgTwoWayAudio() : ComMsgXmlBody(Id), Body() {}

    int WriteXml(VeskXmlWriter& writer) const override {
        if (!writer.BeginElement(Element))
            return 0;
        const Body& body = *this;
        ComMsgStreamHelper::WriteFlags(
            writer, {{TalkName, body.*Talk}, {ServerName, body.*Server}, {AllOutsName, body.*AllOuts}});
        if (!(body.*AllOuts))
            ComMsgStreamHelper::WriteAudioOuts(writer, body.AudioOuts);
        writer.EndElement();
        return 0;
    }

    // The flags are cleared, then set by the presence of their elements.
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override {
        if (!ComMsgXmlHelper::IsElement(reader, element, Element))
            return 1;
        Body& body = *this;
        ComMsgStreamHelper::ReadFlags(
            reader, element,
            {{TalkName, &(body.*Talk)}, {ServerName, &(body.*Server)}, {AllOutsName, &(body.*AllOuts)}},
            &body.AudioOuts);
        return 0;
    }
};

} // namespace Vesk
