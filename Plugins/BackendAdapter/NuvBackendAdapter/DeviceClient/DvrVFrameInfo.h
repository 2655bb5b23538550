#pragma once

#include <cstddef>
#include <cstdint>

namespace Vesk {

// The recorder's 24-byte frame header in front of each frame's bytes, little-endian on the wire; in memory the
// numbers are in host order (FromBytes converts).
struct __attribute__((packed)) DvrVFrameInfo {
    uint8_t channel; // 0-15
    uint8_t codec;   // 6 H.264, 1 Imm5, others Imm5K
    uint8_t reserved0[2];
    uint32_t size; // frame bytes behind the header, over all packets of the frame
    uint8_t type;  // DvrFrameType
    uint8_t ticks; // sub-second part of the time in 5 ms steps
    uint8_t resolution;
    uint8_t frameRate;
    uint32_t seconds; // since 1970-01-01 UTC, as the recorder counts
    uint8_t reserved1[4];
    uint8_t gop; // GOP number
    uint8_t reserved2[3];

    // The header from its 24 wire bytes.
    static DvrVFrameInfo FromBytes(const unsigned char* bytes);
};

inline constexpr std::size_t DvrVFrameInfoSize = 24;
// Largest frame the recorder sends.
inline constexpr uint32_t DvrMaxFrameSize = 8388608;
// Channels above this end reception.
inline constexpr uint8_t DvrMaxFrameChannel = 16;

// Frame types of the header.
enum DvrFrameType : uint8_t {
    DvrFrameVideo = 0,    // a picture that is not a key frame
    DvrFrameVideoKey = 1, // a key frame
    DvrFrameTypeThree = 3,
    DvrFrameTypeFour = 4,
    DvrFrameTypeFive = 5,
    DvrFrameEnd = 8, // end of a recorded stream
    DvrFrameTypeNine = 9,
    DvrFrameAudio = 10,
    DvrFrameOverwrite = 14, // the recorder overwrote the recording being played
};

inline constexpr uint8_t DvrCodecH264 = 6;
inline constexpr uint8_t DvrCodecImm5 = 1;

static_assert(sizeof(DvrVFrameInfo) == DvrVFrameInfoSize, "the frame header is 24 bytes");
static_assert(offsetof(DvrVFrameInfo, size) == 4 && offsetof(DvrVFrameInfo, type) == 8 &&
                  offsetof(DvrVFrameInfo, resolution) == 10 && offsetof(DvrVFrameInfo, seconds) == 12 &&
                  offsetof(DvrVFrameInfo, gop) == 20,
              "frame header fields at their wire offsets");

} // namespace Vesk
