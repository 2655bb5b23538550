#pragma once

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace VeskSim {

// One RTSP request as the simulator received it: the raw text and what was parsed from it.
struct SimRtspRequest {
    int connection = 0; // counts the simulator's RTSP connections from 1
    std::string raw;    // the request's bytes up to and including its empty line
    std::string method;
    std::string uri; // as sent
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
    int cseq = -1;                                // -1 without a readable CSeq header
    std::map<std::string, std::string> params;    // the PLAY query's keys (the final "/" of the last value dropped)
    std::chrono::steady_clock::time_point logged; // when the simulator took it

    // Parses raw; false when the request line is malformed.
    bool Parse();
    // The value of the first header of that name (case-insensitive), or nullptr.
    const std::string* Header(const std::string& name) const;
    std::string Param(const std::string& key) const;
};

} // namespace VeskSim
