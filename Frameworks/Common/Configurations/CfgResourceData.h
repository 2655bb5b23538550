#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/Configurations/CfgDataTemplate.h"

#include <deque>
#include <list>
#include <set>
#include <string>

namespace Vesk {

// Category 1: what a recorder consists of: its devices with their connection data and channel lists, and the
// servers that serve them. Passwords are written only enciphered. A record belongs to one thread at a time.
class CfgResourceData : public CfgDataTemplate<CfgResourceData> {
public:
    static constexpr unsigned long Category = 1;
    static constexpr const char* FileName = "CfgResourceData.xml";
    static constexpr const char* ElementName = "Resources";

    struct Device {
        unsigned int DeviceType = 0;
        Guid Id = {};
        // The plug-in of the device's back end.
        Guid PluginId = {};
        unsigned short ConnectionType = 0;
        std::string DeviceName;
        std::string Address;
        std::string Port;
        std::string UserId;
        std::string UserPassword;
        unsigned long ConnectionTimeout = 0;
        unsigned long MaxRetryConnectionCount = 0;
        unsigned long StreamingTimeout = 0;
        unsigned long MaxRetryStreamingCount = 0;
        // Ordered, repeats allowed.
        std::deque<Guid> VideoIns;
        std::deque<Guid> VideoOuts;
        std::deque<Guid> AudioIns;
        std::deque<Guid> AudioOuts;
        std::deque<Guid> AlarmIns;
        std::deque<Guid> AlarmOuts;

        // The video-output and audio-output lists do not count.
        bool operator==(const Device& other) const;
    };

    struct RecServer {
        Guid ServerId = {};
        Guid PluginId = {};
        std::string ServerName;
        std::string Address;
        std::string Port;
        std::string UserId;
        std::string UserPassword;
        std::set<Guid> Devices;

        bool operator==(const RecServer& other) const;
    };

    struct MgntServer {
        Guid ServerId = {};
        std::string ServerName;

        bool operator==(const MgntServer& other) const;
    };

    struct StrmServer {
        Guid ServerId = {};
        std::string ServerName;
        std::string Address;
        std::string Port;
        std::set<Guid> Devices;

        bool operator==(const StrmServer& other) const;
    };
    // The same shape as the streaming server.
    struct DevServer : StrmServer {};

    struct LogServer {
        Guid ServerId = {};
        std::string ServerName;
        std::string Address;
        std::string Port;

        bool operator==(const LogServer& other) const;
    };

    std::list<Device> Devices;
    std::list<RecServer> RecServers;
    CfgResourceData::MgntServer MgntServer;
    CfgResourceData::StrmServer StrmServer;
    CfgResourceData::DevServer DevServer;
    CfgResourceData::LogServer LogServer;

    void Clear() override;
    bool Equals(const CfgResourceData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
