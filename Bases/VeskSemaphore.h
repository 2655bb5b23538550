#pragma once

#include <cstdint>
#include <memory>

namespace Vesk {

// Counting semaphore, named (shared between processes) or unnamed (in-process). Its operations may be called from
// any thread; Create, Destroy and Release are the owner's and must not race a wait.
class VeskSemaphore {
public:
    // Time-out that waits without limit; 0 tries once without waiting.
    static constexpr uint32_t Infinite = 0xFFFFFFFFu;

    enum SemInitState { SemInitZero = 0, SemInitOne = 1 };

    class SemImpl {
    public:
        virtual ~SemImpl() = default;
        virtual int Create(SemInitState initialCount) = 0;
        virtual int Destroy() = 0;
        virtual bool Wait() = 0;
        virtual bool TryWait() = 0;
        virtual bool TimedWait(uint32_t ms) = 0;
        virtual bool Post() = 0;
        virtual bool GetSemCounts(int& count) = 0;
    };
    class SemNamed;
    class SemUnnamed;

    VeskSemaphore();
    virtual ~VeskSemaphore();
    VeskSemaphore(const VeskSemaphore&) = delete;
    VeskSemaphore& operator=(const VeskSemaphore&) = delete;

    // A name makes a semaphore of the system shared by every process that names it; a null name an in-process one.
    // The flag is accepted for its callers and changes nothing. Fails when one is already held, and then leaves it.
    int Create(SemInitState initialCount, const char* name, int flag);
    // Opens the named semaphore of the system only when it exists, so that no name its owner removed is made again.
    // Fails, holding nothing, when one is already held, the name is null or empty, or no semaphore has that name.
    int OpenExisting(const char* name);
    // Deletes the implementation; a named one is also removed from the system. Returns 1.
    int Destroy();
    // Closes this process's handle and leaves a named semaphore in the system for its other holders. Returns 1.
    int Release();
    // Removes a named semaphore from the system by its name, whoever holds it; the holders keep their handles on the
    // old one and a later open by the name makes a new one. 1 when a semaphore of that name was removed.
    static int RemoveNamed(const char* name);
    // ms 0 tries once, Infinite waits without limit.
    bool Wait(uint32_t ms);
    // Unnamed: wakes every thread waiting now and leaves nothing for a later waiter. Named: count plus one.
    bool Post();
    // Count plus one, one waiter wakes (or the next one passes): the release of a count-one lock.
    bool PostOne();
    bool IsCreated() const;
    bool GetSemCounts(int& count);

    // The in-process implementation, or null; lets an event keep its flag under the semaphore's own lock.
    SemUnnamed* GetUnnamed() const;

private:
    std::unique_ptr<SemImpl> m_impl;
};

} // namespace Vesk
