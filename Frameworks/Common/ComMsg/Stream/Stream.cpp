#include "Frameworks/Common/ComMsg/Stream/Stream.h"

#include <cstdint>
#include <cstring>

namespace Vesk {

namespace {

// An audio record's codec takes the place of the first video fields.
constexpr std::size_t AudioCodecOffset = 8;
// Every trailer item begins with its tag (2 bytes) and its whole length (4 bytes).
constexpr uint32_t TrailerItemHead = 6;

} // namespace

unsigned long long Stream::GetTotalLength() const {
    return static_cast<unsigned long long>(sizeof(Stream)) + PayloadLength + TrailerLength;
}

Guid Stream::GetAudioCodecId() const {
    Guid codecId;
    std::memcpy(codecId.Bytes, reinterpret_cast<const unsigned char*>(this) + AudioCodecOffset, sizeof codecId.Bytes);
    return codecId;
}

void WriteStreamTrailer(unsigned char* trailer, unsigned short flagTag, unsigned long long requestId) {
    const uint32_t flagLength = TrailerItemHead;
    const uint16_t requestTag = StreamTrailerTagRequestId;
    const uint32_t requestLength = TrailerItemHead + sizeof requestId;
    std::memcpy(trailer, &flagTag, sizeof flagTag);
    std::memcpy(trailer + 2, &flagLength, sizeof flagLength);
    std::memcpy(trailer + flagLength, &requestTag, sizeof requestTag);
    std::memcpy(trailer + flagLength + 2, &requestLength, sizeof requestLength);
    std::memcpy(trailer + flagLength + TrailerItemHead, &requestId, sizeof requestId);
}

bool ReadStreamRequestId(const Stream& record, unsigned long long& requestId) {
    const unsigned char* trailer = record.GetPayload() + record.PayloadLength;
    const uint32_t requestLength = TrailerItemHead + sizeof requestId;
    for (uint32_t at = 0; record.TrailerLength - at >= TrailerItemHead;) {
        uint16_t tag = 0;
        uint32_t length = 0;
        std::memcpy(&tag, trailer + at, sizeof tag);
        std::memcpy(&length, trailer + at + 2, sizeof length);
        if (length < TrailerItemHead || length > record.TrailerLength - at)
            return false;
        if (tag == StreamTrailerTagRequestId && length == requestLength) {
            std::memcpy(&requestId, trailer + at + TrailerItemHead, sizeof requestId);
            return true;
        }
        at += length;
    }
    return false;
}

void Stream::SetAudioCodecId(const Guid& codecId) {
    std::memcpy(reinterpret_cast<unsigned char*>(this) + AudioCodecOffset, codecId.Bytes, sizeof codecId.Bytes);
}

} // namespace Vesk
