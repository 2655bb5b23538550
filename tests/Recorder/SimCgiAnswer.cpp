#include "tests/Recorder/SimCgiAnswer.h"

#include <cstdio>

namespace VeskSim {

SimCgiAnswer::SimCgiAnswer(unsigned returnCode) : returnCode(returnCode) {
    char line[32];
    std::snprintf(line, sizeof line, "return_code=%x\r\n", returnCode);
    body = line;
}

void SimCgiAnswer::Add(const std::string& key, const std::string& value) {
    body += key;
    body += '=';
    body += Encode(value);
    body += "\r\n";
}

void SimCgiAnswer::Add(const std::string& key, std::int64_t value) {
    Add(key, std::to_string(value));
}

std::string SimCgiAnswer::Encode(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : value) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == '%' || byte < 0x20 || byte == 0x7F) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace VeskSim
