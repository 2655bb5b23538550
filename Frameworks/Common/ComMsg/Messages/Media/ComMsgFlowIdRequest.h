#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgStreamHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

namespace Vesk {

// A streaming request that names its stream by FlowId alone (element text). Body has the one-byte field FlowId.
// An object belongs to one thread at a time.
template <class Body, unsigned int Id, const char* Element>
class ComMsgFlowIdRequest : public ComMsgXmlBody, public Body {
public:
    ComMsgFlowIdRequest() : ComMsgXmlBody(Id), Body() {}

    int WriteXml(VeskXmlWriter& writer) const override {
        if (!writer.BeginElement(Element))
            return 0;
        ComMsgStreamHelper::WriteByte(writer, MediaXml::FlowId, this->FlowId);
        writer.EndElement();
        return 0;
    }

    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override {
        if (!ComMsgXmlHelper::IsElement(reader, element, Element))
            return 1;
        ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
            if (name == MediaXml::FlowId)
                ComMsgStreamHelper::ReadByte(reader, child, this->FlowId);
        });
        return 0;
    }
};

} // namespace Vesk
