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

using Clock = DvrHostResolver::Clock;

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

struct KeptAddress {
    in_addr address{};
    Clock::time_point until;
};

// The lookups in hand and the addresses kept, all under one lock.
struct Names {
    std::mutex lock;
    std::condition_variable answered;
    DvrHostResolver::Lookup lookup; // empty for the system's
    // Changed by SetLookup: an answer of an earlier lookup is not kept.
    unsigned generation = 0;
    std::map<std::string, std::shared_ptr<Answer>> pending;
    std::map<std::string, KeptAddress> kept;
};

// Never destroyed: a lookup thread may finish while the process ends.
Names& TheNames() {
    static Names* names = new Names;
    return *names;
}

bool Stopped(const std::atomic<bool>* flag) {
    return flag && flag->load();
}

// The lookup thread: asks, then hands the answer to whoever waits and keeps a found address.
void LookUp(const std::string& host, const DvrHostResolver::Lookup& lookup, const std::shared_ptr<Answer>& answer,
            unsigned generation) {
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
        if (found && generation == names.generation) {
            const auto now = Clock::now();
            for (auto old = names.kept.begin(); old != names.kept.end();)
                old = old->second.until <= now ? names.kept.erase(old) : std::next(old);
            names.kept[host] = KeptAddress{address, now + DvrHostResolver::AddressKept};
        }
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
    ++names.generation;
    // Callers already waiting keep their lookup; later ones start a new one.
    names.pending.clear();
    names.kept.clear();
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
    auto kept = names.kept.find(host);
    if (kept != names.kept.end()) {
        if (Clock::now() < kept->second.until) {
            address = kept->second.address;
            return true;
        }
        names.kept.erase(kept);
    }
    std::shared_ptr<Answer> answer;
    auto pending = names.pending.find(host);
    if (pending != names.pending.end()) {
        answer = pending->second;
    } else {
        // getaddrinfo cannot be interrupted: it runs on a thread of its own, which outlives a caller that stops.
        answer = std::make_shared<Answer>();
        Lookup lookup = names.lookup ? names.lookup : Lookup(SystemLookup);
        try {
            std::thread(LookUp, host, std::move(lookup), answer, names.generation).detach();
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
