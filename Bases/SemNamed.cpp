#include "Bases/SemNamed.h"

#include <fcntl.h>

#include <cerrno>
#include <ctime>

namespace Vesk {

namespace {

// Owner-only: the engine's processes run as one user.
constexpr mode_t SemMode = 0600;

} // namespace

VeskSemaphore::SemNamed::SemNamed(const char* name) : m_name(name ? name : "") {}

VeskSemaphore::SemNamed::~SemNamed() {
    Destroy();
}

std::string VeskSemaphore::SemNamed::SystemName(const std::string& name) {
    std::string out = "/";
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '%')
            out += "%25";
        else if (c == '/')
            out += "%2F";
        else if (c == '.' && i == 0)
            out += "%2E";
        else
            out += c;
    }
    return out;
}

int VeskSemaphore::SemNamed::Create(SemInitState initialCount) {
    if (m_name.empty() || m_handle)
        return 0;
    sem_t* handle = sem_open(SystemName(m_name).c_str(), O_CREAT, SemMode, static_cast<unsigned>(initialCount));
    if (handle == SEM_FAILED)
        return 0;
    m_handle = handle;
    return 1;
}

int VeskSemaphore::SemNamed::OpenExisting() {
    if (m_name.empty() || m_handle)
        return 0;
    sem_t* handle = sem_open(SystemName(m_name).c_str(), 0);
    if (handle == SEM_FAILED)
        return 0;
    m_handle = handle;
    return 1;
}

int VeskSemaphore::SemNamed::Destroy() {
    if (!m_handle)
        return 1;
    sem_close(m_handle);
    m_handle = nullptr;
    if (m_name.empty())
        return 0;
    sem_unlink(SystemName(m_name).c_str());
    return 1;
}

bool VeskSemaphore::SemNamed::Unlink(const std::string& name) {
    return sem_unlink(SystemName(name).c_str()) == 0;
}

void VeskSemaphore::SemNamed::Release() {
    if (m_handle)
        sem_close(m_handle);
    m_handle = nullptr;
}

bool VeskSemaphore::SemNamed::Wait() {
    if (!m_handle)
        return false;
    int rc;
    do
        rc = sem_wait(m_handle);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool VeskSemaphore::SemNamed::TryWait() {
    return m_handle && sem_trywait(m_handle) == 0;
}

bool VeskSemaphore::SemNamed::TimedWait(uint32_t ms) {
    if (!m_handle)
        return false;
    if (sem_trywait(m_handle) == 0)
        return true;
    // A monotonic deadline: a change of the wall clock neither cuts nor stretches the wait.
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    int rc;
    do
        rc = sem_clockwait(m_handle, CLOCK_MONOTONIC, &deadline);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool VeskSemaphore::SemNamed::Post() {
    return m_handle && sem_post(m_handle) == 0;
}

bool VeskSemaphore::SemNamed::GetSemCounts(int& count) {
    return m_handle && sem_getvalue(m_handle, &count) == 0;
}

} // namespace Vesk
