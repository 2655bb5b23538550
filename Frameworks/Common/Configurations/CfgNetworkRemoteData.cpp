/*
 * Reads, writes, compares and resets the remote-access record. One field table names each setting
 * once and drives both reading and writing, so a setting added there is read and written under the
 * same name.
 */
#include "Frameworks/Common/Configurations/CfgNetworkRemoteData.h"

#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

namespace Vesk {

namespace {

constexpr auto RemoteFields = [](auto& data, auto&& field) {
    field("Bandwidth", data.Bandwidth);
    field("AcceptableCount", data.AcceptableCount);
    field("WebSupport", data.WebSupport);
    field("VMSSupport", data.VMSSupport);
    field("Port", data.Port);
};

} // namespace

// Assigning a freshly built record restores every member initializer, for example Port to 20118
// and AcceptableCount to 10.
void CfgNetworkRemoteData::Clear() {
    *this = CfgNetworkRemoteData();
}

bool CfgNetworkRemoteData::Equals(const CfgNetworkRemoteData& other) const {
    return Bandwidth == other.Bandwidth && AcceptableCount == other.AcceptableCount && WebSupport == other.WebSupport &&
           VMSSupport == other.VMSSupport && Port == other.Port;
}

void CfgNetworkRemoteData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    CfgXmlHelper::ReadFields(reader, element, *this, RemoteFields);
}

void CfgNetworkRemoteData::WriteContent(VeskXmlWriter& writer) const {
    CfgXmlHelper::WriteFields(writer, *this, RemoteFields);
}

} // namespace Vesk
