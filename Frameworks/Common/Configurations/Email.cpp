#include "Frameworks/Common/Configurations/Email.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"
#include "Frameworks/Common/Configurations/CfgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

namespace Vesk {

namespace {

constexpr const char* EmailsElement = "Emails";
constexpr const char* EmailElement = "Email";
// An Email element without a recipient is no e-mail.
constexpr const char* RecipientAttribute = "To_EmailAddress";

// The attributes of an Email element, in writing order; reading matches them by name.
constexpr auto EmailFields = [](auto& email, auto&& field) {
    field("MailServerListRef", email.MailServerListRef);
    field("MailServer_EmailAddress", email.MailServer.EmailAddress);
    field("MailServer_HostName", email.MailServer.HostName);
    field("MailServer_AuthMethod", email.MailServer.AuthMethod);
    field("MailServer_Port", email.MailServer.Port);
    field("MailServer_SSL", email.MailServer.SSL);
    field("MailServer_UserId", email.MailServer.UserId);
    field("MailServer_UserPassword", CfgXmlHelper::Secret(email.MailServer.UserPassword));
    field(RecipientAttribute, email.To_EmailAddress);
    field("CC_EmailAddress", email.CC_EmailAddress);
    field("BCC_EmailAddress", email.BCC_EmailAddress);
    field("ContentFormat", email.ContentFormat);
    field("Encoding", email.Encoding);
    field("Subject", email.Subject);
    field("Content", email.Content);
    field("Image", email.Image);
};

} // namespace

bool Email::operator==(const Email& other) const {
    return MailServerListRef == other.MailServerListRef && MailServer == other.MailServer &&
           To_EmailAddress == other.To_EmailAddress && CC_EmailAddress == other.CC_EmailAddress &&
           BCC_EmailAddress == other.BCC_EmailAddress && ContentFormat == other.ContentFormat &&
           Encoding == other.Encoding && Subject == other.Subject && Content == other.Content && Image == other.Image;
}

void ReadXmlEmail(VeskXmlReader& reader, XmlReader::Element* emails, std::list<Email>& list) {
    ComMsgCatalogHelper::ForEachReadableChild(
        reader, emails, [&](XmlReader::Element* element, const std::string& name) {
            if (name != EmailElement)
                return;
            bool hasRecipient = false;
            ComMsgCatalogHelper::ForEachAttribute(
                reader, element, [&](XmlReader::Attribute*, const std::string& attributeName, const std::string&) {
                    if (attributeName == RecipientAttribute)
                        hasRecipient = true;
                });
            if (!hasRecipient)
                return;
            Email email;
            CfgXmlHelper::ReadFields(reader, element, email, EmailFields);
            list.push_back(std::move(email));
        });
}

void WriteXmlEmail(VeskXmlWriter& writer, const std::list<Email>& list) {
    if (list.empty())
        return;
    XmlElementScope emails(writer, EmailsElement);
    if (!emails)
        return;
    for (const Email& email : list) {
        XmlElementScope element(writer, EmailElement);
        if (element)
            CfgXmlHelper::WriteFields(writer, email, EmailFields);
    }
}

} // namespace Vesk
