#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace VeskSim {

// One HTTP request as the simulator received it: the raw bytes and what was parsed from them.
struct SimHttpRequest {
    std::string raw; // every byte received on the connection, in order
    std::string method;
    std::string target; // path with any query, as sent
    std::string path;
    std::string query;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::map<std::string, std::string> params; // query keys, then form-body keys; the first of a name wins
    bool complete = false;                     // the whole request arrived and parsed
    bool authorized = false;                   // its Basic credentials matched
    // When the simulator took it.
    std::chrono::steady_clock::time_point logged;

    // Where the head ends (after the empty line), or npos while it has not arrived.
    static std::size_t HeadEnd(const std::string& data);
    // Parses the request line and the headers of raw up to headEnd; false when they are malformed.
    bool ParseHead(std::size_t headEnd);
    // The value of the first header of that name (case-insensitive), or nullptr.
    const std::string* Header(const std::string& name) const;
    // The body length announced by Content-Length (0 without one); false when the header is malformed.
    bool ContentLength(std::size_t& length) const;
    // Fills params from the query and, for a form body, from the body.
    void ParseParams();
    // The value of a parameter, or the empty text.
    std::string Param(const std::string& key) const;
    bool HasParam(const std::string& key) const { return params.count(key) != 0; }
};

} // namespace VeskSim
