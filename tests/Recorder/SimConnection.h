#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace VeskSim {

// One accepted TCP connection of the simulator, with reads and writes bounded by a deadline and by the server's
// stop flag. Used only by the connection thread that serves it.
class SimConnection {
public:
    using Clock = std::chrono::steady_clock;

    enum class ReadResult { Data, Closed, TimedOut, Stopped, Failed };

    SimConnection(int fd, const std::atomic<bool>& stopping);
    ~SimConnection();
    SimConnection(const SimConnection&) = delete;
    SimConnection& operator=(const SimConnection&) = delete;

    // Appends what arrives (at most maxBytes) to data.
    ReadResult Read(std::string& data, Clock::time_point deadline, std::size_t maxBytes = 4096);
    // Sends all of data; false when the peer went away, the deadline passed or the server stops.
    bool Write(const std::string& data, Clock::time_point deadline);
    // Waits; false when the server began to stop meanwhile.
    bool Pause(std::chrono::milliseconds duration);
    // Discards incoming bytes until the peer closes, the deadline passes or the server stops.
    void WaitForPeerClose(Clock::time_point deadline);
    void ShutdownWrite();
    // Closes with a reset instead of the orderly close, as a recorder whose process died.
    void Reset();
    void Close();
    bool Stopping() const;
    std::uint16_t LocalPort() const;

private:
    ReadResult WaitReadable(Clock::time_point deadline);

    int fd;
    const std::atomic<bool>& stopping;
};

} // namespace VeskSim
