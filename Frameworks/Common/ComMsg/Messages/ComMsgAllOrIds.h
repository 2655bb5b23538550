#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

namespace Vesk {

// A request for all inputs of a kind (one empty AllItem element) or for the listed ones (one Item element with an
// Id attribute each). Body derives from MsgBodyAllOrIds. An object belongs to one thread at a time.
template <class Body, unsigned int Id, const char* Element, const char* AllItem, const char* Item>
class ComMsgAllOrIds : public ComMsgXmlBody, public Body {
public:
    ComMsgAllOrIds() : ComMsgXmlBody(Id), Body() {}

    int WriteXml(VeskXmlWriter& writer) const override {
        if (!writer.BeginElement(Element))
            return 0;
        if (this->All) {
            ComMsgXmlHelper::WriteEmptyElement(writer, AllItem);
        } else {
            for (const Guid& id : this->Ids) {
                if (!writer.BeginElement(Item))
                    continue;
                ComMsgXmlHelper::WriteGuid(writer, ComMsgXmlHelper::IdAttribute, id);
                writer.EndElement();
            }
        }
        writer.EndElement();
        return 0;
    }

    // The all element ends the walk. Each item adds the identifier its Id names (the nil one for empty text); an
    // item without Id adds nothing. Reading adds to what the body holds.
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override {
        if (!ComMsgXmlHelper::IsElement(reader, element, Element))
            return 1;
        ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
            if (name == AllItem) {
                this->All = 1;
                return false;
            }
            if (name == Item) {
                ComMsgXmlHelper::ForEachAttribute(reader, child,
                                                  [this](const std::string& attribute, const std::string& value) {
                                                      if (attribute != ComMsgXmlHelper::IdAttribute)
                                                          return;
                                                      Guid id = GuidNone;
                                                      id.FromString(value);
                                                      this->Ids.insert(id);
                                                  });
            }
            return true;
        });
        return 0;
    }
};

} // namespace Vesk
