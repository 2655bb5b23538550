#pragma once

// CPU times of processes and threads from /proc, for the benchmarks that measure a whole process.

#include <sys/types.h>

#include <string>

namespace BenchProc {

// utime + stime in seconds from a stat file of /proc, or a negative value.
double StatSeconds(const std::string& path);
// The X server that tests/run-with-xvfb started beside this process, or -1.
pid_t XServer();

} // namespace BenchProc
