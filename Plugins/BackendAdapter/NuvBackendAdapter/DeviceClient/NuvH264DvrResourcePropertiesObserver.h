#pragma once

#include "Bases/Guid.h"

#include <cstdint>
#include <set>
#include <string>

namespace Vesk {

// What the resource property store reports: a name, type, state or recording type that is new or changed, and
// devices added or removed. Called on the thread that changed the store, after the store released its lock, so an
// observer may call back into the store. The arguments are valid only during the call; an old name is null for a
// record that the change created.
class NuvH264DvrResourcePropertiesObserver {
public:
    virtual void OnPropertyChangedVideoInName(const Guid& id, const std::string* oldName, const std::string& name) = 0;
    virtual void OnPropertyChangedVideoInType(const Guid& id, const uint32_t& type) = 0;
    virtual void OnPropertyChangedVideoInState(const Guid& id, const uint32_t& state, const int64_t& time) = 0;
    virtual void OnPropertyChangedVideoOutName(const Guid& id, const std::string* oldName, const std::string& name) = 0;
    virtual void OnPropertyChangedVideoOutState(const Guid& id, const uint32_t& state, const int64_t& time) = 0;
    virtual void OnPropertyChangedAudioInName(const Guid& id, const std::string* oldName, const std::string& name) = 0;
    virtual void OnPropertyChangedAudioInState(const Guid& id, const uint16_t& state, const int64_t& time) = 0;
    virtual void OnPropertyChangedAudioOutName(const Guid& id, const std::string* oldName, const std::string& name) = 0;
    virtual void OnPropertyChangedAudioOutState(const Guid& id, const uint16_t& state, const int64_t& time) = 0;
    virtual void OnPropertyChangedAlarmInName(const Guid& id, const std::string* oldName, const std::string& name) = 0;
    virtual void OnPropertyChangedAlarmInState(const Guid& id, const uint16_t& state, const int64_t& time) = 0;
    virtual void OnPropertyChangedAlarmOutName(const Guid& id, const std::string* oldName, const std::string& name) = 0;
    virtual void OnPropertyChangedAlarmOutState(const Guid& id, const uint16_t& state, const int64_t& time) = 0;
    virtual void OnPropertyChangedAvRecType(const Guid& id, const uint32_t& type) = 0;
    virtual void OnPropertyChangedDeviceAdded(const std::set<Guid>& ids) = 0;
    virtual void OnPropertyChangedDeviceRemoved(const std::set<Guid>& ids) = 0;
    virtual void OnPropertyChangedDeviceName(const Guid& id, const std::string* oldName, const std::string& name) = 0;
    virtual void OnPropertyChangedDeviceType(const Guid& id, const uint32_t& type) = 0;
    virtual void OnPropertyChangedDeviceState(const Guid& id, const uint32_t& state, const int64_t& time) = 0;

protected:
    ~NuvH264DvrResourcePropertiesObserver() = default;
};

} // namespace Vesk
