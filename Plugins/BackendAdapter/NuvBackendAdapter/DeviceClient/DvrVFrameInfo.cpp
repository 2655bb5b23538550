/*
 * Turns the recorder's 24 wire bytes into a frame header whose two 32-bit numbers are in host
 * order.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrVFrameInfo.h"

#include <cstring>

namespace Vesk {

namespace {

uint32_t ReadLe32(const unsigned char* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

} // namespace

DvrVFrameInfo DvrVFrameInfo::FromBytes(const unsigned char* bytes) {
    DvrVFrameInfo info;
    // The raw copy sets every byte field; size and seconds are then reread little-endian.
    std::memcpy(&info, bytes, sizeof info);
    info.size = ReadLe32(bytes + offsetof(DvrVFrameInfo, size));
    info.seconds = ReadLe32(bytes + offsetof(DvrVFrameInfo, seconds));
    return info;
}

} // namespace Vesk
