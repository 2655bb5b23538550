#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace VeskSim {

// A sim-recorder program running in a process of its own on free ports, ended (SIGTERM, then waited for) with this
// object. Used by one thread.
class SimRecorderProcess {
public:
    SimRecorderProcess() = default;
    ~SimRecorderProcess();
    SimRecorderProcess(const SimRecorderProcess&) = delete;
    SimRecorderProcess& operator=(const SimRecorderProcess&) = delete;

    // Starts the program with the arguments (the port among them, 0 for free ones) and reads the HTTP port from the
    // line it prints once it listens; false when it did not start or printed no port within 20 s.
    bool Start(const std::string& program, const std::vector<std::string>& arguments);
    int HttpPort() const { return httpPort; }
    pid_t Pid() const { return pid; }

private:
    pid_t pid = -1;
    int httpPort = 0;
};

} // namespace VeskSim
