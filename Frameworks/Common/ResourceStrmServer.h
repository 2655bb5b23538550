#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/OwnedRecords.h"
#include "Frameworks/Common/ResourceAudioIn.h"
#include "Frameworks/Common/ResourceAudioOut.h"
#include "Frameworks/Common/ResourceVideoOut.h"

#include <list>
#include <string>

namespace Vesk {

// A streaming server of the resource tree with the channels it owns. Not copyable. Filled by one thread and read
// after it has been handed over.
class ResourceStrmServer {
public:
    ResourceStrmServer();
    virtual ~ResourceStrmServer();
    ResourceStrmServer(const ResourceStrmServer&) = delete;
    ResourceStrmServer& operator=(const ResourceStrmServer&) = delete;

    Guid Id = GuidNone;
    std::string Name;
    std::string Address;
    std::string Port;
    OwnedRecords<std::list<ResourceVideoOut*>> VideoOuts;
    OwnedRecords<std::list<ResourceAudioIn*>> AudioIns;
    OwnedRecords<std::list<ResourceAudioOut*>> AudioOuts;
};

} // namespace Vesk
