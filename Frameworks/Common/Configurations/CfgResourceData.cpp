#include "Frameworks/Common/Configurations/CfgResourceData.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlSet.h"
#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

namespace Vesk {

namespace {

constexpr const char* DeviceElement = "Device";
constexpr const char* RecServerElement = "RecServer";
constexpr const char* MgntServerElement = "MgntServer";
constexpr const char* StrmServerElement = "StrmServer";
constexpr const char* DevServerElement = "DevServer";
constexpr const char* LogServerElement = "LogServer";
constexpr const char* IdAttribute = "Id";
// A device read from a document waits this long (and retries this often) unless the document says otherwise.
constexpr unsigned long ReadConnectionDefault = 10;

constexpr auto DeviceFields = [](auto& device, auto&& field) {
    field("Id", device.Id);
    field("DeviceType", device.DeviceType);
    field("PluginId", device.PluginId);
    field("ConnectionType", device.ConnectionType);
    field("DeviceName", device.DeviceName);
    field("Address", device.Address);
    field("Port", device.Port);
    field("UserId", device.UserId);
    field("UserPassword", CfgXmlHelper::Secret(device.UserPassword));
    field("ConnectionTimeout", device.ConnectionTimeout);
    field("MaxRetryConnectionCount", device.MaxRetryConnectionCount);
    field("StreamingTimeout", device.StreamingTimeout);
    field("MaxRetryStreamingCount", device.MaxRetryStreamingCount);
};

// The identifier lists of a device: member, list element, item element.
constexpr auto DeviceLists = [](auto& device, auto&& list) {
    list(device.VideoIns, "VideoIns", "VideoIn");
    list(device.VideoOuts, "VideoOuts", "VideoOut");
    list(device.AudioIns, "AudioIns", "AudioIn");
    list(device.AudioOuts, "AudioOuts", "AudioOut");
    list(device.AlarmIns, "AlarmIns", "AlarmIn");
    list(device.AlarmOuts, "AlarmOuts", "AlarmOut");
};

constexpr auto RecServerFields = [](auto& server, auto&& field) {
    field("ServerId", server.ServerId);
    field("ServerName", server.ServerName);
    field("PluginId", server.PluginId);
    field("Address", server.Address);
    field("Port", server.Port);
    field("UserId", server.UserId);
    field("UserPassword", CfgXmlHelper::Secret(server.UserPassword));
};

constexpr auto MgntServerFields = [](auto& server, auto&& field) {
    field("ServerId", server.ServerId);
    field("ServerName", server.ServerName);
};

// The streaming, device and log servers share these.
constexpr auto AddressedServerFields = [](auto& server, auto&& field) {
    field("ServerId", server.ServerId);
    field("ServerName", server.ServerName);
    field("Address", server.Address);
    field("Port", server.Port);
};

// Each Device child adds its Id; one without a usable Id adds the nil identifier.
void ReadServedDevices(VeskXmlReader& reader, XmlReader::Element* server, std::set<Guid>& devices) {
    ComMsgCatalogHelper::ForEachReadableChild(reader, server, [&](XmlReader::Element* child, const std::string& name) {
        if (name != DeviceElement)
            return;
        Guid id = GuidNone;
        ComMsgCatalogHelper::ForEachAttribute(
            reader, child, [&](XmlReader::Attribute* attribute, const std::string& attributeName, const std::string&) {
                if (attributeName == IdAttribute)
                    CfgXmlHelper::ReadAttribute(reader, attribute, id);
            });
        devices.insert(id);
    });
}

void WriteServedDevices(VeskXmlWriter& writer, const std::set<Guid>& devices) {
    for (const Guid& id : devices) {
        XmlElementScope child(writer, DeviceElement);
        if (child)
            CfgXmlHelper::WriteAttribute(writer, IdAttribute, id);
    }
}

// Written only for a server that has an identifier.
template <class Server, class Fields>
void WriteSingleServer(VeskXmlWriter& writer, const char* name, const Server& server, Fields fields,
                       const std::set<Guid>* devices) {
    if (server.ServerId.None())
        return;
    XmlElementScope element(writer, name);
    if (!element)
        return;
    CfgXmlHelper::WriteFields(writer, server, fields);
    if (devices)
        WriteServedDevices(writer, *devices);
}

void ReadDevice(VeskXmlReader& reader, XmlReader::Element* element, CfgResourceData::Device& device) {
    device.ConnectionTimeout = ReadConnectionDefault;
    device.MaxRetryConnectionCount = ReadConnectionDefault;
    device.StreamingTimeout = ReadConnectionDefault;
    device.MaxRetryStreamingCount = ReadConnectionDefault;
    CfgXmlHelper::ReadFields(reader, element, device, DeviceFields);
    ComMsgCatalogHelper::ForEachReadableChild(reader, element, [&](XmlReader::Element* child, const std::string& name) {
        DeviceLists(device, [&](std::deque<Guid>& list, const char* listName, const char* itemName) {
            if (name == listName)
                ReadXmlDeque<Guid>(reader, child, list, itemName, IdAttribute);
        });
    });
}

void WriteDevice(VeskXmlWriter& writer, const CfgResourceData::Device& device) {
    XmlElementScope element(writer, DeviceElement);
    if (!element)
        return;
    CfgXmlHelper::WriteFields(writer, device, DeviceFields);
    DeviceLists(device, [&](const std::deque<Guid>& list, const char* listName, const char* itemName) {
        WriteXmlDeque<Guid>(writer, list, listName, itemName, IdAttribute);
    });
}

} // namespace

bool CfgResourceData::Device::operator==(const Device& other) const {
    return DeviceType == other.DeviceType && Id == other.Id && PluginId == other.PluginId &&
           ConnectionType == other.ConnectionType && DeviceName == other.DeviceName && Address == other.Address &&
           Port == other.Port && UserId == other.UserId && UserPassword == other.UserPassword &&
           ConnectionTimeout == other.ConnectionTimeout && MaxRetryConnectionCount == other.MaxRetryConnectionCount &&
           StreamingTimeout == other.StreamingTimeout && MaxRetryStreamingCount == other.MaxRetryStreamingCount &&
           VideoIns == other.VideoIns && AudioIns == other.AudioIns && AlarmIns == other.AlarmIns &&
           AlarmOuts == other.AlarmOuts;
}

bool CfgResourceData::RecServer::operator==(const RecServer& other) const {
    return ServerId == other.ServerId && PluginId == other.PluginId && ServerName == other.ServerName &&
           Address == other.Address && Port == other.Port && UserId == other.UserId &&
           UserPassword == other.UserPassword && Devices == other.Devices;
}

bool CfgResourceData::MgntServer::operator==(const MgntServer& other) const {
    return ServerId == other.ServerId && ServerName == other.ServerName;
}

bool CfgResourceData::StrmServer::operator==(const StrmServer& other) const {
    return ServerId == other.ServerId && ServerName == other.ServerName && Address == other.Address &&
           Port == other.Port && Devices == other.Devices;
}

bool CfgResourceData::LogServer::operator==(const LogServer& other) const {
    return ServerId == other.ServerId && ServerName == other.ServerName && Address == other.Address &&
           Port == other.Port;
}

void CfgResourceData::Clear() {
    Devices.clear();
    RecServers.clear();
    MgntServer = {};
    StrmServer = {};
    DevServer = {};
    LogServer = {};
}

bool CfgResourceData::Equals(const CfgResourceData& other) const {
    return Devices == other.Devices && RecServers == other.RecServers && MgntServer == other.MgntServer &&
           StrmServer == other.StrmServer && DevServer == other.DevServer && LogServer == other.LogServer;
}

void CfgResourceData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    ComMsgCatalogHelper::ForEachReadableChild(reader, element, [&](XmlReader::Element* child, const std::string& name) {
        if (name == DeviceElement) {
            Devices.emplace_back();
            ReadDevice(reader, child, Devices.back());
        } else if (name == RecServerElement) {
            RecServers.emplace_back();
            CfgXmlHelper::ReadFields(reader, child, RecServers.back(), RecServerFields);
            ReadServedDevices(reader, child, RecServers.back().Devices);
        } else if (name == MgntServerElement) {
            CfgXmlHelper::ReadFields(reader, child, MgntServer, MgntServerFields);
        } else if (name == StrmServerElement) {
            CfgXmlHelper::ReadFields(reader, child, StrmServer, AddressedServerFields);
            ReadServedDevices(reader, child, StrmServer.Devices);
        } else if (name == DevServerElement) {
            CfgXmlHelper::ReadFields(reader, child, DevServer, AddressedServerFields);
            ReadServedDevices(reader, child, DevServer.Devices);
        } else if (name == LogServerElement) {
            CfgXmlHelper::ReadFields(reader, child, LogServer, AddressedServerFields);
        }
    });
}

void CfgResourceData::WriteContent(VeskXmlWriter& writer) const {
    for (const Device& device : Devices)
        WriteDevice(writer, device);
    for (const RecServer& server : RecServers) {
        XmlElementScope element(writer, RecServerElement);
        if (!element)
            continue;
        CfgXmlHelper::WriteFields(writer, server, RecServerFields);
        WriteServedDevices(writer, server.Devices);
    }
    WriteSingleServer(writer, MgntServerElement, MgntServer, MgntServerFields, nullptr);
    WriteSingleServer(writer, StrmServerElement, StrmServer, AddressedServerFields, &StrmServer.Devices);
    WriteSingleServer(writer, DevServerElement, DevServer, AddressedServerFields, &DevServer.Devices);
    WriteSingleServer(writer, LogServerElement, LogServer, AddressedServerFields, nullptr);
}

} // namespace Vesk
