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
        for (const auto& [id, value] : static_cast<const Body&>(*this).*Map) {
            if (!writer.BeginElement(Item))
                continue;
            ComMsgXmlHelper::WriteGuid(writer, ComMsgXmlHelper::IdAttribute, id);
            ComMsgXmlHelper::WriteValue(writer, ValueAttribute, value);
            writer.EndElement();
        }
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
            if (name != Item)
                return;
            Guid id = GuidNone;
            typename std::decay_t<decltype(map)>::mapped_type value{};
            ComMsgXmlHelper::ForEachAttribute(reader, child,
                                              [&](const std::string& attribute, const std::string& text) {
                                                  if (attribute == ComMsgXmlHelper::IdAttribute)
                                                      id.FromString(text);
                                                  else if (attribute == ValueAttribute)
                                                      ComMsgXmlHelper::ReadValue(text, value);
                                              });
            map[id] = value;
        });
        return 0;
    }
};

} // namespace Vesk
