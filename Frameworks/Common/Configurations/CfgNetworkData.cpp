/*
 * Reads and writes the network record as attributes of its element. The NetworkFields table drives
 * both ReadFields and WriteFields.
 */
#include "Frameworks/Common/Configurations/CfgNetworkData.h"

#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

namespace Vesk {

namespace {

// Each entry pairs an attribute name with its member. A new field added here is read and written,
// but Clear and Equals list the members separately and need the same change.
constexpr auto NetworkFields = [](auto& data, auto&& field) {
    field("IpAutoAllocation", data.IpAutoAllocation);
    field("IP", data.IP);
    field("SubMask", data.SubMask);
    field("Gateway", data.Gateway);
    field("AutoDNS", data.AutoDNS);
    field("PrimaryDNS", data.PrimaryDNS);
    field("SecondDNS", data.SecondDNS);
};

} // namespace

void CfgNetworkData::Clear() {
    // Both flags return to 1, matching the member defaults, so InitFactoryDefault gives the same
    // values as a new record.
    IpAutoAllocation = 1;
    IP.clear();
    SubMask.clear();
    Gateway.clear();
    AutoDNS = 1;
    PrimaryDNS.clear();
    SecondDNS.clear();
}

bool CfgNetworkData::Equals(const CfgNetworkData& other) const {
    return IpAutoAllocation == other.IpAutoAllocation && IP == other.IP && SubMask == other.SubMask &&
           Gateway == other.Gateway && AutoDNS == other.AutoDNS && PrimaryDNS == other.PrimaryDNS &&
           SecondDNS == other.SecondDNS;
}

void CfgNetworkData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    CfgXmlHelper::ReadFields(reader, element, *this, NetworkFields);
}

void CfgNetworkData::WriteContent(VeskXmlWriter& writer) const {
    CfgXmlHelper::WriteFields(writer, *this, NetworkFields);
}

} // namespace Vesk
