#pragma once

#include "Bases/VeskSemaphore.h"

#include <semaphore.h>

#include <string>

namespace Vesk {

// A POSIX named semaphore, shared by every process that opens the same name. Thread rules as VeskSemaphore.
class VeskSemaphore::SemNamed : public VeskSemaphore::SemImpl {
public:
    explicit SemNamed(const char* name);
    ~SemNamed() override;

    int Create(SemInitState initialCount) override;
    // Opens the semaphore of the name only when it exists, with its count; 0, holding nothing, when it does not.
    int OpenExisting();
    int Destroy() override;
    bool Wait() override;
    bool TryWait() override;
    bool TimedWait(uint32_t ms) override;
    bool Post() override;
    bool GetSemCounts(int& count) override;

    // Closes the handle and leaves the name in the system.
    void Release();
    // Removes the name from the system; true when it was there.
    static bool Unlink(const std::string& name);

    // The system's name for an engine name: one leading '/' and no other '/'. '%' and '/' are escaped as %25 and
    // %2F, and a leading '.' as %2E (so "." and ".." stay usable); different names stay different.
    static std::string SystemName(const std::string& name);

private:
    sem_t* m_handle = nullptr;
    std::string m_name;
};

} // namespace Vesk
