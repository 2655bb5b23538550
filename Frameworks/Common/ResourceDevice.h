#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/OwnedRecords.h"
#include "Frameworks/Common/ResourceAlarmIn.h"
#include "Frameworks/Common/ResourceAlarmOut.h"
#include "Frameworks/Common/ResourceAudioIn.h"
#include "Frameworks/Common/ResourceAudioOut.h"
#include "Frameworks/Common/ResourceVideoIn.h"
#include "Frameworks/Common/ResourceVideoOut.h"

#include <list>
#include <string>

namespace Vesk {

// One recorder or camera of the resource tree with its channels, which it owns. Copied only through Clone so that
// no channel gets two owners. Filled by one thread and read after it has been handed over.
class ResourceDevice {
public:
    ResourceDevice();
    virtual ~ResourceDevice();
    ResourceDevice(const ResourceDevice&) = delete;
    ResourceDevice& operator=(const ResourceDevice&) = delete;

    // Copies every field into destination, its identifier included, and appends copies of the channels to the
    // destination's lists.
    void Clone(ResourceDevice& destination) const;

    Guid Id = GuidNone;
    // The recorder's model is Type / 10.
    unsigned int Type = 0;
    unsigned int State = 0;
    std::string Name;
    std::string Address;
    std::string Port;
    std::string UserId;
    // Plain in memory; only its XML form is enciphered.
    std::string UserPassword;
    // Channels in the order they were added; the client numbers channels by it.
    OwnedRecords<std::list<ResourceVideoIn*>> VideoIns;
    OwnedRecords<std::list<ResourceVideoOut*>> VideoOuts;
    OwnedRecords<std::list<ResourceAudioIn*>> AudioIns;
    OwnedRecords<std::list<ResourceAudioOut*>> AudioOuts;
    OwnedRecords<std::list<ResourceAlarmIn*>> AlarmIns;
    OwnedRecords<std::list<ResourceAlarmOut*>> AlarmOuts;
};

} // namespace Vesk
