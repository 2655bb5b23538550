#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/OwnedRecords.h"
#include "Frameworks/Common/ResourceAudioIn.h"
#include "Frameworks/Common/ResourceAudioOut.h"
#include "Frameworks/Common/ResourceVideoOut.h"

#include <list>
#include <set>
#include <string>

namespace Vesk {

// A recording server of the resource tree: the devices it records and the channels it owns. Copied only through
// Clone. Filled by one thread and read after it has been handed over.
class ResourceRecServer {
public:
    ResourceRecServer();
    virtual ~ResourceRecServer();
    ResourceRecServer(const ResourceRecServer&) = delete;
    ResourceRecServer& operator=(const ResourceRecServer&) = delete;

    // Copies the fields, replaces the destination's Devices and appends copies of the channels to its lists.
    void Clone(ResourceRecServer& destination) const;
    // 1 when the server holds at least one recorded device or channel, else 0.
    int HasChild() const;

    Guid RecServerType = GuidNone;
    Guid Id = GuidNone;
    std::string Name;
    // Carried by Clone only; no XML form holds them.
    std::string ReservedText1;
    std::string ReservedText2;
    unsigned int ReservedNumber = 0;
    std::set<Guid> Devices;
    OwnedRecords<std::list<ResourceVideoOut*>> VideoOuts;
    OwnedRecords<std::list<ResourceAudioIn*>> AudioIns;
    OwnedRecords<std::list<ResourceAudioOut*>> AudioOuts;
};

} // namespace Vesk
