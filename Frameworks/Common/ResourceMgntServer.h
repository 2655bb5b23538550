#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/OwnedRecords.h"
#include "Frameworks/Common/ResourceAv.h"
#include "Frameworks/Common/ResourceDevServer.h"
#include "Frameworks/Common/ResourceDevice.h"
#include "Frameworks/Common/ResourceLogServer.h"
#include "Frameworks/Common/ResourceRecServer.h"
#include "Frameworks/Common/ResourceStrmServer.h"

#include <list>
#include <map>
#include <set>
#include <string>

namespace Vesk {

// The management server at the top of the resource tree; it owns its devices, servers and recorded sources. Not
// copyable. Filled by one thread and read after it has been handed over.
class ResourceMgntServer {
public:
    ResourceMgntServer();
    virtual ~ResourceMgntServer();
    ResourceMgntServer(const ResourceMgntServer&) = delete;
    ResourceMgntServer& operator=(const ResourceMgntServer&) = delete;

    Guid Id = GuidNone;
    std::string Name;
    std::string Address;
    std::string Port;
    OwnedRecords<std::list<ResourceDevice*>> Devices;
    OwnedRecords<std::list<ResourceRecServer*>> RecServers;
    OwnedRecords<std::list<ResourceStrmServer*>> StrmServers;
    OwnedRecords<std::list<ResourceDevServer*>> DevServers;
    OwnedRecords<std::list<ResourceLogServer*>> LogServers;
    // Video input -> the audio inputs linked to it.
    std::map<Guid, std::set<Guid>> AvLink;
    OwnedRecords<std::list<ResourceAv*>> Avs;
};

} // namespace Vesk
