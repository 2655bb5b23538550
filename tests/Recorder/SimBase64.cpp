#include "tests/Recorder/SimBase64.h"

#include <cstdint>

namespace VeskSim {

namespace {

int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

bool SimDecodeBase64(const std::string& text, std::string& out) {
    out.clear();
    if (text.size() % 4 != 0)
        return false;
    for (std::size_t at = 0; at < text.size(); at += 4) {
        bool last = at + 4 == text.size();
        int padding = 0;
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            char c = text[at + i];
            int sextet = SextetOf(c);
            if (c == '=' && last && i >= 2 && (i == 3 || text[at + 3] == '=')) {
                ++padding;
                sextet = 0;
            } else if (sextet < 0 || padding > 0) {
                return false;
            }
            group = group << 6 | static_cast<std::uint32_t>(sextet);
        }
        out += static_cast<char>(group >> 16 & 0xFF);
        if (padding < 2)
            out += static_cast<char>(group >> 8 & 0xFF);
        if (padding < 1)
            out += static_cast<char>(group & 0xFF);
    }
    return true;
}

} // namespace VeskSim
