#pragma once

#include <cstdint>
#include <string>

namespace Vesk {

class Event;
class Mutex;
class Shm;

// The named objects of the shared-memory and in-process transports come in sets of three: a block, its lock and its
// event. These make, open, test and end such a set. Any thread; the objects passed belong to the caller's thread.
class ComShmObjectHelper {
public:
    // Creates the set for its owner: the block exclusively (size bytes, zero-filled), then the lock (count one) and
    // the event (manual reset, not signalled). A block left by an owner that ended without removing it (nobody
    // attached, its creator gone) is removed first; a lock or event of the set's names can only be left by such an
    // owner once the block was ours to create, so they are removed too and made anew. False, with nothing held and
    // nothing of another owner touched, when the block exists or an object cannot be made.
    static bool Create(const std::string& blockName, const std::string& lockName, const std::string& eventName,
                       uint64_t size, Shm& block, Mutex& lock, Event& event);
    // Opens the block of the set; false, with nothing held, when it does not exist or is smaller than minSize.
    static bool OpenBlock(const std::string& blockName, uint64_t minSize, Shm& block);
    // Opens the lock and the event of a set whose block exists; false, with neither held, when either is missing
    // (its owner is removing the set) or cannot be opened. Makes neither.
    static bool OpenLockAndEvent(const std::string& lockName, const std::string& eventName, Mutex& lock, Event& event);
    // Whether the set's block exists. A block left by an owner that ended is removed with its lock and event, and
    // does not count.
    static bool IsPresent(const std::string& blockName, const std::string& lockName, const std::string& eventName);
    // Removes the set: the lock and the event first, so that their names are free before the block's name is, and
    // a new owner of the names never loses its objects to this removal.
    static void Close(Shm& block, Mutex& lock, Event& event);
    // Lets go of this process's handles and leaves the objects for their owner.
    static void Release(Shm& block, Mutex& lock, Event& event);

private:
    // Removes the block of that name when its owner left it behind; true when it did.
    static bool RemoveAbandoned(const std::string& blockName, const std::string& lockName,
                                const std::string& eventName);
};

} // namespace Vesk
