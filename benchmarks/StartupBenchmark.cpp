// Start-up: the time from starting Velmora (an empty device book) to its window being shown, against a bare Qt window
// started and measured the same way, in alternating order. Needs a display of its own: run it by hand under
// tests/run-with-xvfb, in a Release build.
//
// A run starts the program with a home folder of its own, waits for the first top-level window to be mapped (the X
// server's MapNotify), notes the time and the CPU time the program used until then, and ends the program. The first
// run of each is not counted (it creates the device book and warms the caches). Aim: Velmora within 1.3 x the bare
// window.
//
// Usage: bench_Startup [--runs N] [--velmora PATH] [--other PATH]   (PATH: another build's program, in its bundle;
// --other measures it as a third program in the same turns, for a before and after)

#include "ProcStat.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMapWaitMs = 60000;

struct Program {
    const char* name;
    std::string path;
    std::string home;
    std::vector<double> seconds;
    std::vector<double> cpu;
};

// Waits for the first top-level window that is mapped; false after the time limit or when the connection fails.
bool WaitForMap(xcb_connection_t* connection, Clock::time_point deadline) {
    const int fd = xcb_get_file_descriptor(connection);
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                                !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
            std::free(event);
            if (mapped)
                return true;
        }
        if (xcb_connection_has_error(connection))
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd wait{fd, POLLIN, 0};
        poll(&wait, 1, static_cast<int>(left));
    }
}

// One start of the program; false when it showed no window.
bool Measure(xcb_connection_t* connection, xcb_window_t root, Program& program, bool counted) {
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    // Events of an earlier run are not this run's.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        std::free(event);

    std::vector<std::string> settings;
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "HOME=", 5) != 0 && std::strncmp(*variable, "DBUS_SESSION_BUS_ADDRESS=", 25) != 0)
            settings.emplace_back(*variable);
    settings.push_back("HOME=" + program.home);
    settings.push_back("QT_QPA_PLATFORM=xcb");
    std::vector<char*> env;
    for (auto& setting : settings)
        env.push_back(setting.data());
    env.push_back(nullptr);
    char* argv[] = {program.path.data(), nullptr};

    // The programs' own messages are not the benchmark's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto started = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.path.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "%s did not start\n", program.path.c_str());
        return false;
    }
    const bool shown = WaitForMap(connection, started + std::chrono::milliseconds(kMapWaitMs));
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const double cpu = BenchProc::StatSeconds("/proc/" + std::to_string(pid) + "/stat");
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (!shown) {
        std::fprintf(stderr, "%s showed no window\n", program.name);
        return false;
    }
    if (counted) {
        program.seconds.push_back(seconds);
        program.cpu.push_back(cpu);
    }
    return true;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Report(const Program& program) {
    std::printf("%-8s to window: median %.3f s  min %.3f s  max %.3f s;  cpu until then: median %.3f s\n", program.name,
                Median(program.seconds), *std::min_element(program.seconds.begin(), program.seconds.end()),
                *std::max_element(program.seconds.begin(), program.seconds.end()), Median(program.cpu));
}

} // namespace

int main(int argc, char** argv) {
    int runs = 10;
    std::string program = VESK_VELMORA;
    std::string other;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--velmora") == 0)
            program = argv[i + 1];
        else if (std::strcmp(argv[i], "--other") == 0)
            other = argv[i + 1];
    }

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no display: run under tests/run-with-xvfb\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;

    // Each program has a home of its own; Velmora's first start makes its empty device book there.
    std::vector<Program> programs = {{"bare", VESK_BARE_WINDOW, "", {}, {}}, {"velmora", program, "", {}, {}}};
    if (!other.empty())
        programs.push_back({"other", other, "", {}, {}});
    bool ok = true;
    for (Program& each : programs) {
        char home[] = "/tmp/velmora-startup-XXXXXX";
        ok = ok && mkdtemp(home) != nullptr;
        each.home = home;
    }
    for (Program& each : programs)
        ok = ok && Measure(connection, root, each, false);
    // Each round in another order, so that none always starts right after the same one.
    for (int run = 0; ok && run < runs; ++run)
        for (size_t k = 0; ok && k < programs.size(); ++k)
            ok = Measure(connection, root, programs[(run + k) % programs.size()], true);
    for (const Program& each : programs)
        if (!each.home.empty() && std::system(("rm -rf '" + each.home + "'").c_str()) != 0)
            std::fprintf(stderr, "could not remove %s\n", each.home.c_str());
    xcb_disconnect(connection);
    if (!ok)
        return 1;
    std::printf("== start to a shown window, %d runs each, in turn (load: see uptime)\n", runs);
    for (const Program& each : programs)
        Report(each);
    const Program& bare = programs[0];
    for (size_t k = 1; k < programs.size(); ++k)
        std::printf("ratio    %s / bare: %.2f (time), %.2f (cpu)\n", programs[k].name,
                    Median(programs[k].seconds) / Median(bare.seconds), Median(programs[k].cpu) / Median(bare.cpu));
    return 0;
}
