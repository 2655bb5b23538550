#include "Bases/VeskSemaphore.h"

#include "Bases/SemNamed.h"
#include "Bases/SemUnnamed.h"

namespace Vesk {

VeskSemaphore::VeskSemaphore() = default;

VeskSemaphore::~VeskSemaphore() = default;

int VeskSemaphore::Create(SemInitState initialCount, const char* name, int /*flag*/) {
    if (m_impl)
        return 0;
    std::unique_ptr<SemImpl> impl;
    if (name)
        impl = std::make_unique<SemNamed>(name);
    else
        impl = std::make_unique<SemUnnamed>();
    if (!impl->Create(initialCount))
        return 0; // nothing is held, so the owner may try again
    m_impl = std::move(impl);
    return 1;
}

int VeskSemaphore::OpenExisting(const char* name) {
    if (m_impl || !name)
        return 0;
    auto named = std::make_unique<SemNamed>(name);
    if (!named->OpenExisting())
        return 0;
    m_impl = std::move(named);
    return 1;
}

int VeskSemaphore::Destroy() {
    m_impl.reset();
    return 1;
}

int VeskSemaphore::Release() {
    if (auto* named = dynamic_cast<SemNamed*>(m_impl.get()))
        named->Release();
    m_impl.reset();
    return 1;
}

int VeskSemaphore::RemoveNamed(const char* name) {
    return name && *name && SemNamed::Unlink(name) ? 1 : 0;
}

bool VeskSemaphore::Wait(uint32_t ms) {
    if (!m_impl)
        return false;
    if (ms == 0)
        return m_impl->TryWait();
    if (ms == Infinite)
        return m_impl->Wait();
    return m_impl->TimedWait(ms);
}

bool VeskSemaphore::Post() {
    return m_impl && m_impl->Post();
}

bool VeskSemaphore::PostOne() {
    if (SemUnnamed* unnamed = GetUnnamed())
        return unnamed->PostOne();
    return Post();
}

bool VeskSemaphore::IsCreated() const {
    return m_impl != nullptr;
}

bool VeskSemaphore::GetSemCounts(int& count) {
    return m_impl && m_impl->GetSemCounts(count);
}

VeskSemaphore::SemUnnamed* VeskSemaphore::GetUnnamed() const {
    return dynamic_cast<SemUnnamed*>(m_impl.get());
}

} // namespace Vesk
