#include "Frameworks/Common/ResourceRecServer.h"

namespace Vesk {

ResourceRecServer::ResourceRecServer() = default;

ResourceRecServer::~ResourceRecServer() = default;

void ResourceRecServer::Clone(ResourceRecServer& destination) const {
    destination.RecServerType = RecServerType;
    destination.Id = Id;
    destination.Name = Name;
    destination.ReservedText1 = ReservedText1;
    destination.ReservedText2 = ReservedText2;
    destination.ReservedNumber = ReservedNumber;
    destination.Devices = Devices;
    VideoOuts.AppendCopiesTo(destination.VideoOuts);
    AudioIns.AppendCopiesTo(destination.AudioIns);
    AudioOuts.AppendCopiesTo(destination.AudioOuts);
}

int ResourceRecServer::HasChild() const {
    return !Devices.empty() || !VideoOuts.empty() || !AudioIns.empty() || !AudioOuts.empty() ? 1 : 0;
}

} // namespace Vesk
