/*
 * Spawns the sim-recorder program as a child whose standard output goes to a pipe, then reads the
 * child's first printed line to learn its HTTP port. The destructor ends a started child with
 * SIGTERM and waits for it, so the child never outlives the object. HttpPort only means something
 * after Start returned true.
 */
#include "tests/Recorder/SimRecorderProcess.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace VeskSim {

namespace {

constexpr int kStartTimeoutMs = 20000;

} // namespace

bool SimRecorderProcess::Start(const std::string& program, const std::vector<std::string>& arguments) {
    // A second Start while a child runs is refused, so the object only ever tracks one child.
    if (pid > 0)
        return false;
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the pipe's write end, and the read end is closed so
    // that only the parent holds it.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so that read sees end-of-file if the child exits without
    // printing.
    close(out[1]);
    if (spawned != 0) {
        pid = -1;
        close(out[0]);
        return false;
    }
    // "sim-recorder: HTTP on 127.0.0.1:<port>, ..."
    std::string line;
    pollfd wait{out[0], POLLIN, 0};
    char c;
    // Bytes are read one at a time so nothing past the first newline is taken. The 20 s timeout
    // applies to the wait for each byte, not to the whole line.
    while (line.find('\n') == std::string::npos && poll(&wait, 1, kStartTimeoutMs) > 0 && read(out[0], &c, 1) == 1)
        line += c;
    close(out[0]);
    const std::size_t at = line.find("127.0.0.1:");
    if (at == std::string::npos)
        return false;
    httpPort = std::atoi(line.c_str() + at + std::strlen("127.0.0.1:"));
    return httpPort > 0;
}

SimRecorderProcess::~SimRecorderProcess() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace VeskSim
