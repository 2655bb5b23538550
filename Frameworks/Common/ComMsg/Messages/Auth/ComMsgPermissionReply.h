#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Frameworks/Common/ComMsg/Xml/UserAccountHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <string>

namespace Vesk {

// A login answer: the user id as element text, then the user's rights in a Permission element; the login status is
// the header's Result. Body has UserId and Permission. An object belongs to one thread at a time.
template <class Body, unsigned int Id, const char* Element>
class ComMsgPermissionReply : public ComMsgXmlBody, public Body {
public:
    ComMsgPermissionReply() : ComMsgXmlBody(Id), Body() {}

    int WriteXml(VeskXmlWriter& writer) const override {
        if (!writer.BeginElement(Element))
            return 0;
        writer.WriteElementEntity(UserIdElement, this->UserId);
        if (writer.BeginElement(PermissionElement)) {
            UserAccountHelper::WritePermission(writer, this->Permission);
            writer.EndElement();
        }
        writer.EndElement();
        return 0;
    }

    // Positional: the first child is read as UserId and the one after it as Permission, each only under its name.
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override {
        if (!ComMsgXmlHelper::IsElement(reader, element, Element))
            return 1;
        std::string name;
        XmlReader::Element* first = reader.ChildElement(element, &name);
        if (!first)
            return 0;
        std::string text;
        if (name == UserIdElement && reader.GetEntity(first, text))
            this->UserId = text;
        XmlReader::Element* second = reader.NextElement(first, &name);
        if (second && name == PermissionElement)
            UserAccountHelper::ReadPermission(reader, second, this->Permission);
        return 0;
    }

private:
    static constexpr const char* UserIdElement = "UserId";
    static constexpr const char* PermissionElement = "Permission";
};

} // namespace Vesk
