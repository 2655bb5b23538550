#include "ProcStat.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <vector>

namespace BenchProc {

double StatSeconds(const std::string& path) {
    std::ifstream stat(path);
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Fields after the name: state, ppid, ..., utime (14th field) and stime (15th).
    std::vector<std::string> fields;
    std::string field;
    for (char c : line.substr(close + 2)) {
        if (c == ' ') {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    if (fields.size() < 13)
        return -1;
    return (std::stod(fields[11]) + std::stod(fields[12])) / sysconf(_SC_CLK_TCK);
}

pid_t XServer() {
    DIR* proc = opendir("/proc");
    if (!proc)
        return -1;
    pid_t found = -1;
    while (dirent* entry = readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.find("(Xvfb)") == std::string::npos)
            continue;
        const size_t close = line.rfind(')');
        const std::string rest = line.substr(close + 2);
        const size_t space = rest.find(' ');
        if (space != std::string::npos && std::stol(rest.substr(space + 1)) == getppid())
            found = static_cast<pid_t>(std::stol(entry->d_name));
    }
    closedir(proc);
    return found;
}

} // namespace BenchProc
