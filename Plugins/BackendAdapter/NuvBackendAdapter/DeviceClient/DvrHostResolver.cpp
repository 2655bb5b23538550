#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrHostResolver.h"

#include <condition_variable>
#include <map>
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
constexpr std::chrono::milliseconds kStopSlice{50};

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

// The answer of one lookup, shared by its thread and every caller that waits for it.
struct Answer {
    bool done = false;
    bool found = false;
    in_addr address{};
};

// The lookups in hand, under one lock.
struct Names {
    std::mutex lock;
    std::condition_variable answered;
    DvrHostResolver::Lookup lookup; // empty for the system's
    std::map<std::string, std::shared_ptr<Answer>> pending;
};

// Never destroyed: a lookup thread may finish while the process ends.
Names& TheNames() {
    static Names* names = new Names;
    return *names;
}

bool Stopped(const std::atomic<bool>* flag) {
    return flag && flag->load();
}

// The lookup thread: asks, then hands the answer to whoever waits.
void LookUp(const std::string& host, const DvrHostResolver::Lookup& lookup, const std::shared_ptr<Answer>& answer) {
    in_addr address{};
    const bool found = lookup(host, address);
    Names& names = TheNames();
    {
        std::lock_guard<std::mutex> guard(names.lock);
        answer->done = true;
        answer->found = found;
        answer->address = address;
        auto it = names.pending.find(host);
        if (it != names.pending.end() && it->second == answer)
            names.pending.erase(it);
    }
    names.answered.notify_all();
}

} // namespace

bool DvrHostResolver::SystemLookup(const std::string& host, in_addr& address) {
    return FirstIpv4(host, 0, address);
}

void DvrHostResolver::SetLookup(Lookup lookup) {
    Names& names = TheNames();
    std::lock_guard<std::mutex> guard(names.lock);
    names.lookup = std::move(lookup);
    // Callers already waiting keep their lookup; later ones start a new one.
    names.pending.clear();
}

bool DvrHostResolver::Resolve(const std::string& host, in_addr& address, const std::atomic<bool>* stop,
                              const std::atomic<bool>* otherStop) {
    if (host.empty() || host.find('\0') != std::string::npos)
        return false;
    // An address needs no name server.
    if (FirstIpv4(host, AI_NUMERICHOST, address))
        return true;

    Names& names = TheNames();
    std::unique_lock<std::mutex> guard(names.lock);
    std::shared_ptr<Answer> answer;
    auto pending = names.pending.find(host);
    if (pending != names.pending.end()) {
        answer = pending->second;
    } else {
        // getaddrinfo cannot be interrupted: it runs on a thread of its own, which outlives a caller that stops.
        answer = std::make_shared<Answer>();
        Lookup lookup = names.lookup ? names.lookup : Lookup(SystemLookup);
        try {
            std::thread(LookUp, host, std::move(lookup), answer).detach();
        } catch (const std::system_error&) {
            return false;
        }
        names.pending.emplace(host, answer);
    }
    while (!answer->done) {
        if (Stopped(stop) || Stopped(otherStop))
            return false;
        names.answered.wait_for(guard, kStopSlice);
    }
    if (!answer->found)
        return false;
    address = answer->address;
    return true;
}

} // namespace Vesk
