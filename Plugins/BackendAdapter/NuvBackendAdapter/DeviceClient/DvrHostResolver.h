#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include <netinet/in.h>

namespace Vesk {

// The recorder's host as an IPv4 address, with a time limit and a stop flag: a name server that does not answer
// never holds a call, a stop or a close. A dotted address is read at once; a name is looked up on a thread of its
// own, whose answer is dropped when it comes after the caller gave up. Any thread may call.
class DvrHostResolver {
public:
    using Clock = std::chrono::steady_clock;
    // The system's lookup of a name: its first IPv4 address, or false.
    using Lookup = std::function<bool(const std::string& host, in_addr& address)>;

    // The first IPv4 address of host, by deadline; false when the name does not resolve, the deadline passes or the
    // cancel flag (looked at every 50 ms) is set.
    static bool Resolve(const std::string& host, in_addr& address, Clock::time_point deadline,
                        const std::atomic<bool>* cancel = nullptr);

    // Replaces the system's lookup of names (not of dotted addresses) for the calls that begin after it; an empty
    // lookup brings the system's back. For tests that stand in for a name server.
    static void SetLookup(Lookup lookup);

    // The system's lookup (getaddrinfo), blocking for as long as the name server takes.
    static bool SystemLookup(const std::string& host, in_addr& address);
};

} // namespace Vesk
