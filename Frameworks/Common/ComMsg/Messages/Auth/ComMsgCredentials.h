#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Frameworks/Common/VeskEncrypt.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <string>

namespace Vesk {

// A request carrying a user id and a password as element texts, the password enciphered by the password cipher
// (an empty password as empty text). Body has the texts UserId and UserPassword, the password plain in memory. An
// object belongs to one thread at a time.
template <class Body, unsigned int Id, const char* Element>
class ComMsgCredentials : public ComMsgXmlBody, public Body {
public:
    ComMsgCredentials() : ComMsgXmlBody(Id), Body() {}

    int WriteXml(VeskXmlWriter& writer) const override {
        if (!writer.BeginElement(Element))
            return 0;
        std::string cipher;
        VeskEncrypt::Encrypt(this->UserPassword, cipher);
        writer.WriteElementEntity(UserIdElement, this->UserId);
        writer.WriteElementEntity(UserPasswordElement, cipher);
        writer.EndElement();
        return 0;
    }

    // An element without text leaves its field; a password that cannot be deciphered reads as empty.
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override {
        if (!ComMsgXmlHelper::IsElement(reader, element, Element))
            return 1;
        ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
            std::string text;
            if (name == UserIdElement && reader.GetEntity(child, text))
                this->UserId = text;
            else if (name == UserPasswordElement && reader.GetEntity(child, text))
                VeskEncrypt::Decrypt(text, this->UserPassword);
        });
        return 0;
    }

private:
    static constexpr const char* UserIdElement = "UserId";
    static constexpr const char* UserPasswordElement = "UserPassword";
};

} // namespace Vesk
