#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

namespace Vesk {

// A control request: one empty AllItem element with the attribute Control when All is set, else one Item element
// with Id and Control per entry of Controls. Body derives from MsgBodyAllOrControls. An object belongs to one
// thread at a time.
template <class Body, unsigned int Id, const char* Element, const char* AllItem, const char* Item>
class ComMsgAllOrControls : public ComMsgXmlBody, public Body {
public:
    ComMsgAllOrControls() : ComMsgXmlBody(Id), Body() {}

    int WriteXml(VeskXmlWriter& writer) const override {
        if (!writer.BeginElement(Element))
            return 0;
        if (this->All) {
            if (writer.BeginElement(AllItem)) {
                ComMsgXmlHelper::WriteValue(writer, ControlAttribute, this->Control);
                writer.EndElement();
            }
        } else {
            ComMsgXmlHelper::WriteIdValueItems(writer, this->Controls, Item, ControlAttribute);
        }
        writer.EndElement();
        return 0;
    }

    // The all element sets All (and Control when it carries one) and the walk goes on; each item enters its
    // Control under its Id (the nil identifier without one), replacing an earlier value.
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override {
        if (!ComMsgXmlHelper::IsElement(reader, element, Element))
            return 1;
        ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
            if (name == AllItem) {
                this->All = 1;
                ComMsgXmlHelper::ForEachAttribute(reader, child,
                                                  [this](const std::string& attribute, const std::string& value) {
                                                      if (attribute == ControlAttribute)
                                                          ComMsgXmlHelper::ReadValue(value, this->Control);
                                                  });
            } else if (name == Item) {
                ComMsgXmlHelper::ReadIdValueItem(reader, child, ControlAttribute, this->Controls);
            }
        });
        return 0;
    }

private:
    static constexpr const char* ControlAttribute = "Control";
};

} // namespace Vesk
