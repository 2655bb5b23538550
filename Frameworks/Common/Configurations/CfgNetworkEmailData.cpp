/*
 * Reads and writes the mail servers as a sequence of MailServer elements. Each element keeps its
 * fields as attributes, described once in MailServerFields and used for both reading and writing.
 * Servers keep their document order, and repeats are allowed.
 */
#include "Frameworks/Common/Configurations/CfgNetworkEmailData.h"

#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

namespace Vesk {

namespace {

constexpr const char* MailServerElement = "MailServer";

constexpr auto MailServerFields = [](auto& server, auto&& field) {
    field("EmailAddress", server.EmailAddress);
    field("HostName", server.HostName);
    field("AuthMethod", server.AuthMethod);
    field("Port", server.Port);
    field("SSL", server.SSL);
    field("UserId", server.UserId);
    // The password goes through CfgXmlHelper::Secret in both directions, unlike the other fields.
    field("UserPassword", CfgXmlHelper::Secret(server.UserPassword));
};

} // namespace

void CfgNetworkEmailData::Clear() {
    MailServers.clear();
}

bool CfgNetworkEmailData::Equals(const CfgNetworkEmailData& other) const {
    return MailServers == other.MailServers;
}

void CfgNetworkEmailData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    ComMsgCatalogHelper::ForEachReadableChild(reader, element, [&](XmlReader::Element* item, const std::string& name) {
        if (name != MailServerElement)
            return;
        // A fresh server per element, so attributes missing from one element keep default values
        // and are not copied from the previous server.
        MailServer server;
        CfgXmlHelper::ReadFields(reader, item, server, MailServerFields);
        MailServers.push_back(std::move(server));
    });
}

void CfgNetworkEmailData::WriteContent(VeskXmlWriter& writer) const {
    for (const MailServer& server : MailServers) {
        // A server whose element cannot be opened is left out, and the others are still written.
        XmlElementScope item(writer, MailServerElement);
        if (item)
            CfgXmlHelper::WriteFields(writer, server, MailServerFields);
    }
}

} // namespace Vesk
