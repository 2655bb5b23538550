#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

namespace Vesk {

// A message whose fields are the attributes of one Item element inside the message element. Fields writes them
// (Fields::Write(writer, body)) and takes them back one attribute at a time (Fields::Read(name, value, body)). With
// FirstChildOnly only the first child is looked at, and only when it is named Item; otherwise every Item child is
// read, so the last one wins. An object belongs to one thread at a time.
template <class Body, unsigned int Id, const char* Element, const char* Item, class Fields, bool FirstChildOnly = true>
class ComMsgSingleItem : public ComMsgXmlBody, public Body {
public:
    ComMsgSingleItem() : ComMsgXmlBody(Id), Body() {}

    int WriteXml(VeskXmlWriter& writer) const override {
        if (!writer.BeginElement(Element))
            return 0;
        if (writer.BeginElement(Item)) {
            Fields::Write(writer, static_cast<const Body&>(*this));
            writer.EndElement();
        }
        writer.EndElement();
        return 0;
    }

    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override {
        if (!ComMsgXmlHelper::IsElement(reader, element, Element))
            return 1;
        Body& body = *this;
        auto readItem = [&](XmlReader::Element* item) {
            ComMsgXmlHelper::ForEachAttribute(reader, item, [&body](const std::string& name, const std::string& value) {
                Fields::Read(name, value, body);
            });
        };
        if (FirstChildOnly) {
            std::string name;
            XmlReader::Element* first = reader.ChildElement(element, &name);
            if (first && name == Item)
                readItem(first);
        } else {
            ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
                if (name == Item)
                    readItem(child);
            });
        }
        return 0;
    }
};

} // namespace Vesk
