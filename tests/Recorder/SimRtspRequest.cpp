#include "tests/Recorder/SimRtspRequest.h"

#include "tests/Recorder/SimText.h"

#include <algorithm>
#include <cstdlib>

namespace VeskSim {

bool SimRtspRequest::Parse() {
    std::size_t lineEnd = raw.find("\r\n");
    if (lineEnd == std::string::npos)
        return false;
    // The client's OPTIONS puts two blanks before the version.
    std::string line = raw.substr(0, lineEnd);
    std::size_t first = line.find(' ');
    std::size_t versionAt = line.rfind(' ');
    if (first == std::string::npos || versionAt <= first)
        return false;
    method = line.substr(0, first);
    uri = Trim(line.substr(first + 1, versionAt - first - 1));
    version = line.substr(versionAt + 1);
    if (method.empty() || uri.empty() || version != "RTSP/1.0")
        return false;

    std::size_t pos = lineEnd + 2;
    while (pos < raw.size()) {
        std::size_t end = raw.find("\r\n", pos);
        if (end == std::string::npos || end == pos)
            break;
        std::string header = raw.substr(pos, end - pos);
        std::size_t colon = header.find(':');
        if (colon != std::string::npos)
            headers.emplace_back(Trim(header.substr(0, colon)), Trim(header.substr(colon + 1)));
        pos = end + 2;
    }
    if (const std::string* value = Header("CSeq")) {
        if (!value->empty() && std::all_of(value->begin(), value->end(), [](char c) { return c >= '0' && c <= '9'; }))
            cseq = std::atoi(value->c_str());
    }

    std::size_t query = uri.find('?');
    if (query != std::string::npos) {
        std::string text = uri.substr(query + 1);
        if (!text.empty() && text.back() == '/')
            text.pop_back();
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('&', start);
            if (end == std::string::npos)
                end = text.size();
            std::string pair = text.substr(start, end - start);
            std::size_t equals = pair.find('=');
            params.emplace(pair.substr(0, equals), equals == std::string::npos ? "" : pair.substr(equals + 1));
            start = end + 1;
        }
    }
    return true;
}

const std::string* SimRtspRequest::Header(const std::string& name) const {
    for (const auto& header : headers) {
        if (EqualsNoCase(header.first, name))
            return &header.second;
    }
    return nullptr;
}

std::string SimRtspRequest::Param(const std::string& key) const {
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

} // namespace VeskSim
