#include "Frameworks/Common/ResourceDevice.h"

namespace Vesk {

ResourceDevice::ResourceDevice() = default;

ResourceDevice::~ResourceDevice() = default;

void ResourceDevice::Clone(ResourceDevice& destination) const {
    // The identifier travels with the copy: a device record without it names no device.
    destination.Id = Id;
    destination.Type = Type;
    destination.State = State;
    destination.Name = Name;
    destination.Address = Address;
    destination.Port = Port;
    destination.UserId = UserId;
    destination.UserPassword = UserPassword;
    VideoIns.AppendCopiesTo(destination.VideoIns);
    VideoOuts.AppendCopiesTo(destination.VideoOuts);
    AudioIns.AppendCopiesTo(destination.AudioIns);
    AudioOuts.AppendCopiesTo(destination.AudioOuts);
    AlarmIns.AppendCopiesTo(destination.AlarmIns);
    AlarmOuts.AppendCopiesTo(destination.AlarmOuts);
}

} // namespace Vesk
