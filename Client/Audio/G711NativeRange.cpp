/*
 * Encodes and decodes G.711 on the laws' reduced ranges. A sample's magnitude (the one's
 * complement for negatives) is shifted down to 13 bits for A-law or 14 bits for mu-law. The end
 * tables place it in one of eight segments, and it is coded as segment and four mantissa bits
 * under the sign's XOR mask. Decoding rebuilds the middle of the interval and shifts it back up.
 */
#include "Client/Audio/G711NativeRange.h"

namespace {

// Upper ends of the eight segments of a 13-bit A-law and of a biased 14-bit mu-law magnitude.
constexpr short seg_aend[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
constexpr short seg_uend[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};

constexpr int kSegments = 8;
constexpr int kUlawClip = 8159;
constexpr int kUlawBias = 33;
constexpr int kAlawShift = 3; // 16-bit to 13-bit
constexpr int kUlawShift = 2; // 16-bit to 14-bit

int segmentOf(int magnitude, const short* ends) {
    int segment = 0;
    while (segment < kSegments && magnitude > ends[segment])
        ++segment;
    return segment;
}

} // namespace

namespace G711NativeRange {

unsigned char linear2alaw(short pcm) {
    const int mask = pcm >= 0 ? 0xD5 : 0x55;
    // Example: 1000 >> 3 is 125, which lies in segment 2 (above 63, not above 127); 125 >> 2 is
    // 31, whose low four bits are 15; (0x20 | 0xF) ^ 0xD5 gives 0xFA.
    const int magnitude = (pcm >= 0 ? pcm : ~pcm) >> kAlawShift;
    const int segment = segmentOf(magnitude, seg_aend);
    if (segment >= kSegments)
        return static_cast<unsigned char>(0x7F ^ mask);
    const int mantissa = (magnitude >> (segment == 0 ? 1 : segment)) & 0xF;
    return static_cast<unsigned char>(((segment << 4) | mantissa) ^ mask);
}

unsigned char linear2ulaw(short pcm) {
    const int mask = pcm >= 0 ? 0xFF : 0x7F;
    int magnitude = (pcm >= 0 ? pcm : ~pcm) >> kUlawShift;
    if (magnitude > kUlawClip)
        magnitude = kUlawClip;
    magnitude += kUlawBias;
    const int segment = segmentOf(magnitude, seg_uend);
    if (segment >= kSegments)
        return static_cast<unsigned char>(0x7F ^ mask);
    const int mantissa = (magnitude >> (segment + 1)) & 0xF;
    return static_cast<unsigned char>(((segment << 4) | mantissa) ^ mask);
}

short alaw2linear(unsigned char code) {
    const int bits = code ^ 0x55;
    const int segment = (bits >> 4) & 0x7;
    const int step = ((bits & 0xF) << 1);
    // Tracing 0xFA back: bits 0xAF, segment 2, step 30, (30 + 33) << 1 = 126, times 8 is 1008.
    const int magnitude = segment == 0 ? step + 1 : (step + 33) << (segment - 1);
    return static_cast<short>((bits & 0x80) ? magnitude << kAlawShift : -(magnitude << kAlawShift));
}

short ulaw2linear(unsigned char code) {
    const int bits = ~code & 0xFF;
    const int segment = (bits >> 4) & 0x7;
    const int magnitude = ((((bits & 0xF) << 1) + kUlawBias) << segment) - kUlawBias;
    return static_cast<short>((bits & 0x80) ? -(magnitude << kUlawShift) : magnitude << kUlawShift);
}

} // namespace G711NativeRange
