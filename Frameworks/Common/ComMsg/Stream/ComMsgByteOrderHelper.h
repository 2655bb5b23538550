#pragma once

#include "Bases/Endian.h"

#include <cstring>

namespace Vesk {

// Byte-order work on wire bytes at any alignment. The conversions swap between host and network order, so one
// call serves both directions.
class ComMsgByteOrderHelper {
public:
    static unsigned short Load16(const unsigned char* at) {
        unsigned short value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    static unsigned int Load32(const unsigned char* at) {
        unsigned int value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    static unsigned long long Load64(const unsigned char* at) {
        unsigned long long value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    static void Store16(unsigned char* at, unsigned short value) { std::memcpy(at, &value, sizeof value); }
    static void Store32(unsigned char* at, unsigned int value) { std::memcpy(at, &value, sizeof value); }
    static void Store64(unsigned char* at, unsigned long long value) { std::memcpy(at, &value, sizeof value); }

    static unsigned short LoadNetwork16(const unsigned char* at) { return Endian::ntoh16(Load16(at)); }
    static unsigned int LoadNetwork32(const unsigned char* at) {
        return static_cast<unsigned int>(Endian::ntoh32(Load32(at)));
    }

    static void Convert16(unsigned char* at) { Store16(at, Endian::hton16(Load16(at))); }
    static void Convert32(unsigned char* at) { Store32(at, static_cast<unsigned int>(Endian::hton32(Load32(at)))); }
    static void Convert64(unsigned char* at) { Store64(at, Endian::hton64(Load64(at))); }

    // The header's 16- and 32-bit fields; MediaRoute, BodyFormat and the last two bytes stay.
    static void ConvertMsgHdr(unsigned char* header);
};

} // namespace Vesk
