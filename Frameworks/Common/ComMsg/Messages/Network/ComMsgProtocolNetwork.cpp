/*
 * Gives the network family's single-item bodies their attribute form. Each Write puts a body's
 * fields as attributes on the writer's current element. Each Read takes one attribute name and
 * value, sets the matching field, and leaves the body alone for any other name.
 */
#include "Frameworks/Common/ComMsg/Messages/Network/ComMsgProtocolNetwork.h"

#include "Bases/XmlWriter.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"

namespace Vesk {

namespace {

constexpr const char* CountAttribute = "Count";
constexpr const char* PortNumberAttribute = "PortNumber";
constexpr const char* AvailableAttribute = "Available";
constexpr const char* TypeAttribute = "Type";

// A 64-bit field's text: atoi of 32 bits, widened with its sign.
unsigned long WidenedValue(const std::string& value) {
    // For example, "-1" becomes -1 and then the largest unsigned long, while "5000" stays 5000.
    return static_cast<unsigned long>(static_cast<long>(ComMsgXmlHelper::ToInt(value)));
}

} // namespace

void RemoteCountFields::Write(XmlWriter& writer, const MsgBodyGetRemoteCountReply& body) {
    writer.WriteAttribute(CountAttribute, body.Count);
}

void RemoteCountFields::Read(const std::string& name, const std::string& value, MsgBodyGetRemoteCountReply& body) {
    if (name == CountAttribute)
        body.Count = WidenedValue(value);
}

void NetworkPortFields::Write(XmlWriter& writer, const MsgBodyConfirmNetworkPort& body) {
    writer.WriteAttribute(PortNumberAttribute, body.PortNumber);
}

void NetworkPortFields::Read(const std::string& name, const std::string& value, MsgBodyConfirmNetworkPort& body) {
    if (name == PortNumberAttribute)
        body.PortNumber = WidenedValue(value);
}

void NetworkPortReplyFields::Write(XmlWriter& writer, const MsgBodyConfirmNetworkPortReply& body) {
    writer.WriteAttribute(PortNumberAttribute, body.PortNumber);
    // Any nonzero Available is written as true; Read stores 1 or 0, so a value of 7 comes back as
    // 1.
    writer.WriteAttribute(AvailableAttribute, ComMsgXmlHelper::FromBool(body.Available != 0));
}

void NetworkPortReplyFields::Read(const std::string& name, const std::string& value,
                                  MsgBodyConfirmNetworkPortReply& body) {
    if (name == PortNumberAttribute)
        body.PortNumber = WidenedValue(value);
    else if (name == AvailableAttribute)
        body.Available = ComMsgXmlHelper::ToBool(value) ? 1 : 0;
}

// The one Type attribute, used by both discovery requests through the templates in
// DiscoveryTypeFields.
void DiscoveryTypeFields::WriteType(XmlWriter& writer, unsigned int type) {
    writer.WriteAttribute(TypeAttribute, type);
}

// Parsed in place into the caller's unsigned int.
void DiscoveryTypeFields::ReadType(const std::string& name, const std::string& value, unsigned int& type) {
    if (name == TypeAttribute)
        ComMsgXmlHelper::ReadValue(value, type);
}

} // namespace Vesk
