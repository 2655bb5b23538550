#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrHostResolver.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <netdb.h>
#include <sys/socket.h>

namespace Vesk {

namespace {

// A stop is noticed within this slice.
constexpr std::chrono::milliseconds kCancelSlice{50};

// The first IPv4 address getaddrinfo gives for host with these flags.
bool FirstIpv4(const std::string& host, int flags, in_addr& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    bool resolved = false;
    for (const addrinfo* entry = found; entry && !resolved; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr) {
            address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
            resolved = true;
        }
    }
    freeaddrinfo(found);
    return resolved;
}

std::mutex& LookupLock() {
    static std::mutex lock;
    return lock;
}

// Guarded by LookupLock; empty for the system's lookup.
DvrHostResolver::Lookup& ReplacedLookup() {
    static DvrHostResolver::Lookup lookup;
    return lookup;
}

// One lookup, shared by its thread and the caller, who may have left when the answer comes.
struct PendingLookup {
    std::mutex lock;
    std::condition_variable answered;
    bool done = false;  // guarded by lock
    bool found = false; // guarded by lock
    in_addr address{};  // guarded by lock
};

} // namespace

bool DvrHostResolver::SystemLookup(const std::string& host, in_addr& address) {
    return FirstIpv4(host, 0, address);
}

void DvrHostResolver::SetLookup(Lookup lookup) {
    std::lock_guard<std::mutex> guard(LookupLock());
    ReplacedLookup() = std::move(lookup);
}

bool DvrHostResolver::Resolve(const std::string& host, in_addr& address, Clock::time_point deadline,
                              const std::atomic<bool>* cancel) {
    if (host.empty() || host.find('\0') != std::string::npos)
        return false;
    // An address needs no name server.
    if (FirstIpv4(host, AI_NUMERICHOST, address))
        return true;
    Lookup lookup;
    {
        std::lock_guard<std::mutex> guard(LookupLock());
        lookup = ReplacedLookup();
    }
    if (!lookup)
        lookup = SystemLookup;

    // getaddrinfo cannot be interrupted: it runs on a thread of its own, which outlives a caller that gives up.
    auto pending = std::make_shared<PendingLookup>();
    try {
        std::thread([pending, lookup = std::move(lookup), host] {
            in_addr found{};
            const bool ok = lookup(host, found);
            std::lock_guard<std::mutex> guard(pending->lock);
            pending->done = true;
            pending->found = ok;
            pending->address = found;
            pending->answered.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    std::unique_lock<std::mutex> guard(pending->lock);
    while (!pending->done) {
        if (cancel && cancel->load())
            return false;
        const auto now = Clock::now();
        if (now >= deadline)
            return false;
        pending->answered.wait_for(guard, std::min<Clock::duration>(deadline - now, kCancelSlice));
    }
    if (!pending->found)
        return false;
    address = pending->address;
    return true;
}

} // namespace Vesk
