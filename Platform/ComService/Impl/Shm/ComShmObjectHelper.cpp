#include "Platform/ComService/Impl/Shm/ComShmObjectHelper.h"

#include "Bases/Event.h"
#include "Bases/Mutex.h"
#include "Bases/Shm.h"

#include <limits>

namespace Vesk {

bool ComShmObjectHelper::RemoveAbandoned(const std::string& blockName, const std::string& lockName,
                                         const std::string& eventName) {
    Shm left;
    if (!left.Open(blockName.c_str(), 0))
        return false;
    if (!left.IsAbandoned()) {
        left.Release();
        return false;
    }
    VeskSemaphore::RemoveNamed(lockName.c_str());
    VeskSemaphore::RemoveNamed(eventName.c_str());
    left.Close();
    return true;
}

bool ComShmObjectHelper::Create(const std::string& blockName, const std::string& lockName, const std::string& eventName,
                                uint64_t size, Shm& block, Mutex& lock, Event& event) {
    if (size > std::numeric_limits<uint32_t>::max())
        return false;
    const uint32_t bytes = static_cast<uint32_t>(size);
    if (!block.Create(bytes, blockName.c_str(), 0, 1)) {
        if (!RemoveAbandoned(blockName, lockName, eventName) || !block.Create(bytes, blockName.c_str(), 0, 1))
            return false;
    }
    VeskSemaphore::RemoveNamed(lockName.c_str());
    VeskSemaphore::RemoveNamed(eventName.c_str());
    if (!lock.Create(lockName.c_str()) || !event.Create(1, 0, eventName.c_str())) {
        Close(block, lock, event);
        return false;
    }
    return true;
}

bool ComShmObjectHelper::OpenBlock(const std::string& blockName, uint64_t minSize, Shm& block) {
    if (!block.Open(blockName.c_str(), 0))
        return false;
    if (block.GetSize() < minSize) {
        block.Release();
        return false;
    }
    return true;
}

bool ComShmObjectHelper::OpenLockAndEvent(const std::string& lockName, const std::string& eventName, Mutex& lock,
                                          Event& event) {
    // Only what exists: an owner removes its lock and event before its block, and one made again here in between
    // would be left behind, as the opener only releases what it opened.
    if (lock.GetHandle().OpenExisting(lockName.c_str()) &&
        event.GetHandle().GetSemaphore().OpenExisting(eventName.c_str()))
        return true;
    lock.Release();
    event.Release();
    return false;
}

bool ComShmObjectHelper::IsPresent(const std::string& blockName, const std::string& lockName,
                                   const std::string& eventName) {
    Shm probe;
    if (!probe.Open(blockName.c_str(), 0))
        return false;
    probe.Release();
    return !RemoveAbandoned(blockName, lockName, eventName);
}

void ComShmObjectHelper::Close(Shm& block, Mutex& lock, Event& event) {
    lock.Close();
    event.Close();
    block.Close();
}

void ComShmObjectHelper::Release(Shm& block, Mutex& lock, Event& event) {
    lock.Release();
    event.Release();
    block.Release();
}

} // namespace Vesk
