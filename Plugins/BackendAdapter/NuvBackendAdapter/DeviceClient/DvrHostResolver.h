#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include <netinet/in.h>

namespace Vesk {

// The recorder's host as an IPv4 address. A dotted address is read at once. A name is looked up by the system on a
// thread of its own, for as long as the system takes (its name servers' time-outs bound it); the caller waits only
// until the answer comes or a stop flag is set. Callers of one name share the lookup in hand, so a name server that
// does not answer holds one lookup per name however many calls and stops meet it. Nothing is kept once a lookup has
// answered: the next call asks the system again.
// Threads: any thread may call; the lookups run on threads of their own, which outlive callers that stop waiting.
class DvrHostResolver {
public:
    using Clock = std::chrono::steady_clock;
    // The system's lookup of a name: its first IPv4 address, or false.
    using Lookup = std::function<bool(const std::string& host, in_addr& address)>;

    // The first IPv4 address of host; false when the name does not resolve or a stop flag is set (each looked at
    // every 50 ms). A stopped call leaves the lookup running for the next one.
    static bool Resolve(const std::string& host, in_addr& address, const std::atomic<bool>* stop = nullptr,
                        const std::atomic<bool>* otherStop = nullptr);

    // Replaces the system's lookup of names (not of dotted addresses) for the lookups that begin after it; an empty
    // lookup brings the system's back. For tests that stand in for a name server.
    static void SetLookup(Lookup lookup);

    // The system's lookup (getaddrinfo), blocking for as long as the name servers take.
    static bool SystemLookup(const std::string& host, in_addr& address);
};

} // namespace Vesk
