#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

namespace Vesk {

// A reply that maps each input's identifier to one value (a name, a type or a state): one Item element per map
// entry, in identifier order, with the attributes Id and ValueAttribute. Map points to the body's map member. An
// object belongs to one thread at a time.
template <class Body, unsigned int Id, const char* Element, const char* Item, const char* ValueAttribute, auto Map>
class ComMsgIdValueReply : public ComMsgXmlBody, public Body {
public:
    ComMsgIdValueReply() : ComMsgXmlBody(Id), Body() {}

    int WriteXml(VeskXmlWriter& writer) const override {
        if (!writer.BeginElement(Element))
            return 0;
        ComMsgXmlHelper::WriteIdValueItems(writer, static_cast<const Body&>(*this).*Map, Item, ValueAttribute);
        writer.EndElement();
        return 0;
    }

    // Each item starts afresh: an item without Id is entered under the nil identifier, one without the value
    // attribute with the empty text or 0. A later item for the same identifier replaces the value.
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override {
        if (!ComMsgXmlHelper::IsElement(reader, element, Element))
            return 1;
        auto& map = static_cast<Body&>(*this).*Map;
        ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
            if (name == Item)
                ComMsgXmlHelper::ReadIdValueItem(reader, child, ValueAttribute, map);
        });
        return 0;
    }
};

} // namespace Vesk
