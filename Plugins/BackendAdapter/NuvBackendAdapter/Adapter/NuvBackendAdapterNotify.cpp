// Changes of the channel store become trigger posts for the client, one entry each. The store calls these on the
// thread that changed it, after releasing its lock; the only lock taken here is the reply queue's.

#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapter.h"

#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerChannel.h"
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerStatus.h"
#include "Platform/ComService/ComMsgFactory.h"

#include <memory>

namespace Vesk {

// Builds one trigger message, sets a single entry in one of its maps and queues it for the reply
// thread. Owner is the class that declares the map field, which Msg must be or derive from for the
// member pointer to apply. Example: a video input renamed to Gate gives
// CreateMsg(MsgIdTriggerVideoInName), then Names[id] = Gate, then a queued message with that one
// entry.
template <class Msg, class Owner, class Map, class Value>
void NuvBackendAdapter::PostTrigger(unsigned int id, Map Owner::*field, const Guid& key, const Value& value) {
    // The factory pointer is read once, so the null check and the CreateMsg call use the same
    // value; with no factory the change is not reported.
    ComMsgFactory* const current = factory;
    if (!current)
        return;
    // Held in a unique_ptr so that a message of the wrong class is freed on the early return
    // below.
    std::unique_ptr<ComMsg> made(current->CreateMsg(id));
    auto* message = dynamic_cast<Msg*>(made.get());
    // No creator, or one of another class: the report is dropped.
    if (!message)
        return;
    // Ownership moves only after the cast succeeded. AddAsyncReplyMsg stores the pointer in a
    // queue item, which deletes it if no observer is there to take it.
    made.release();
    (message->*field)[key] = value;
    // Locks only the reply queue and signals the reply thread, which later hands the message to
    // the observer on that thread.
    AddAsyncReplyMsg(message);
}

// The previous name, passed by pointer, is ignored; only the new one is sent.
void NuvBackendAdapter::OnPropertyChangedVideoInName(const Guid& id, const std::string*, const std::string& name) {
    PostTrigger<ComMsgTriggerVideoInName>(MsgIdTriggerVideoInName, &ComMsgTriggerVideoInName::Names, id, name);
}

// Input type changes are not posted at all.
void NuvBackendAdapter::OnPropertyChangedVideoInType(const Guid&, const uint32_t&) {}

// The third argument is ignored, so the trigger carries the state alone. A covert state written by
// the camera poll is reported through here when the store passes it on.
void NuvBackendAdapter::OnPropertyChangedVideoInState(const Guid& id, const uint32_t& state, const int64_t&) {
    PostTrigger<ComMsgTriggerVideoInState>(MsgIdTriggerVideoInState, &ComMsgTriggerVideoInState::States, id, state);
}

void NuvBackendAdapter::OnPropertyChangedVideoOutName(const Guid& id, const std::string*, const std::string& name) {
    PostTrigger<ComMsgTriggerVideoOutName>(MsgIdTriggerVideoOutName, &ComMsgTriggerVideoOutName::Names, id, name);
}

void NuvBackendAdapter::OnPropertyChangedVideoOutState(const Guid& id, const uint32_t& state, const int64_t&) {
    PostTrigger<ComMsgTriggerVideoOutState>(MsgIdTriggerVideoOutState, &ComMsgTriggerVideoOutState::States, id, state);
}

void NuvBackendAdapter::OnPropertyChangedAudioInName(const Guid& id, const std::string*, const std::string& name) {
    PostTrigger<ComMsgTriggerAudioInName>(MsgIdTriggerAudioInName, &ComMsgTriggerAudioInName::Names, id, name);
}

// Value is deduced from the argument, here a 16-bit state; the map's own element type decides any
// conversion at the assignment.
void NuvBackendAdapter::OnPropertyChangedAudioInState(const Guid& id, const uint16_t& state, const int64_t&) {
    PostTrigger<ComMsgTriggerAudioInState>(MsgIdTriggerAudioInState, &ComMsgTriggerAudioInState::States, id, state);
}

void NuvBackendAdapter::OnPropertyChangedAudioOutName(const Guid& id, const std::string*, const std::string& name) {
    PostTrigger<ComMsgTriggerAudioOutName>(MsgIdTriggerAudioOutName, &ComMsgTriggerAudioOutName::Names, id, name);
}

void NuvBackendAdapter::OnPropertyChangedAudioOutState(const Guid& id, const uint16_t& state, const int64_t&) {
    PostTrigger<ComMsgTriggerAudioOutState>(MsgIdTriggerAudioOutState, &ComMsgTriggerAudioOutState::States, id, state);
}

void NuvBackendAdapter::OnPropertyChangedAlarmInName(const Guid& id, const std::string*, const std::string& name) {
    PostTrigger<ComMsgTriggerAlarmInName>(MsgIdTriggerAlarmInName, &ComMsgTriggerAlarmInName::Names, id, name);
}

void NuvBackendAdapter::OnPropertyChangedAlarmInState(const Guid& id, const uint16_t& state, const int64_t&) {
    PostTrigger<ComMsgTriggerAlarmInState>(MsgIdTriggerAlarmInState, &ComMsgTriggerAlarmInState::States, id, state);
}

void NuvBackendAdapter::OnPropertyChangedAlarmOutName(const Guid& id, const std::string*, const std::string& name) {
    PostTrigger<ComMsgTriggerAlarmOutName>(MsgIdTriggerAlarmOutName, &ComMsgTriggerAlarmOutName::Names, id, name);
}

void NuvBackendAdapter::OnPropertyChangedAlarmOutState(const Guid& id, const uint16_t& state, const int64_t&) {
    PostTrigger<ComMsgTriggerAlarmOutState>(MsgIdTriggerAlarmOutState, &ComMsgTriggerAlarmOutState::States, id, state);
}

void NuvBackendAdapter::OnPropertyChangedAvRecType(const Guid& id, const uint32_t& type) {
    PostTrigger<ComMsgTriggerRecType>(MsgIdTriggerRecType, &ComMsgTriggerRecType::RecTypes, id, type);
}

// Devices added and removed, and input types, are not reported to clients; the store's clearing (also while this
// object is destroyed) lands here.
void NuvBackendAdapter::OnPropertyChangedDeviceAdded(const std::set<Guid>&) {}

void NuvBackendAdapter::OnPropertyChangedDeviceRemoved(const std::set<Guid>&) {}

void NuvBackendAdapter::OnPropertyChangedDeviceName(const Guid& id, const std::string*, const std::string& name) {
    PostTrigger<ComMsgTriggerDeviceName>(MsgIdTriggerDeviceName, &ComMsgTriggerDeviceName::Names, id, name);
}

// Device types are posted, unlike input types.
void NuvBackendAdapter::OnPropertyChangedDeviceType(const Guid& id, const uint32_t& type) {
    PostTrigger<ComMsgTriggerDeviceType>(MsgIdTriggerDeviceType, &ComMsgTriggerDeviceType::Types, id, type);
}

void NuvBackendAdapter::OnPropertyChangedDeviceState(const Guid& id, const uint32_t& state, const int64_t&) {
    PostTrigger<ComMsgTriggerDeviceState>(MsgIdTriggerDeviceState, &ComMsgTriggerDeviceState::States, id, state);
}

} // namespace Vesk
