#include "Client/Audio/G711.h"

#include <array>

namespace {

// Upper ends of the eight segments of a 16-bit magnitude.
constexpr int seg_end[8] = {0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF, 0x3FFF, 0x7FFF};

constexpr int kSegments = 8;
constexpr int kUlawBias = 0x84;
// XOR masks of the transmitted octets by sign: A-law inverts the even bits, mu-law all bits; the sign bit is set
// for positive samples.
constexpr int kAlawPositive = 0xD5;
constexpr int kAlawNegative = 0x55;
constexpr int kUlawPositive = 0xFF;
constexpr int kUlawNegative = 0x7F;

// The segment holding a magnitude; kSegments when past the last.
constexpr int segmentOf(int magnitude) {
    int segment = 0;
    while (segment < kSegments && magnitude > seg_end[segment])
        ++segment;
    return segment;
}

constexpr unsigned char encodeAlaw(int pcm) {
    const int mask = pcm >= 0 ? kAlawPositive : kAlawNegative;
    const int magnitude = pcm >= 0 ? pcm : ~pcm;
    const int segment = segmentOf(magnitude);
    if (segment >= kSegments)
        return static_cast<unsigned char>(0x7F ^ mask);
    // The first two segments share one step size.
    const int mantissa = (magnitude >> (segment == 0 ? 4 : segment + 3)) & 0xF;
    return static_cast<unsigned char>(((segment << 4) | mantissa) ^ mask);
}

constexpr int decodeAlaw(unsigned char code) {
    const int bits = code ^ kAlawNegative;
    const int segment = (bits >> 4) & 0x7;
    int magnitude = ((bits & 0xF) << 4) + 8;
    if (segment > 0)
        magnitude = (magnitude + 0x100) << (segment - 1);
    return (bits & 0x80) ? magnitude : -magnitude;
}

constexpr unsigned char encodeUlaw(int pcm) {
    const int mask = pcm >= 0 ? kUlawPositive : kUlawNegative;
    const int biased = (pcm >= 0 ? pcm : ~pcm) + kUlawBias;
    const int segment = segmentOf(biased);
    if (segment >= kSegments)
        return static_cast<unsigned char>(0x7F ^ mask);
    const int mantissa = (biased >> (segment + 3)) & 0xF;
    return static_cast<unsigned char>(((segment << 4) | mantissa) ^ mask);
}

constexpr int decodeUlaw(unsigned char code) {
    const int bits = ~code & 0xFF;
    const int biased = (((bits & 0xF) << 3) + kUlawBias) << ((bits >> 4) & 0x7);
    return (bits & 0x80) ? kUlawBias - biased : biased - kUlawBias;
}

// Both laws set bit 7 of a code for positive samples; the other seven bits, with the mask removed, are the
// magnitude index (segment and step).
constexpr int magnitudeOfAlaw(unsigned char code) {
    return (code ^ kAlawNegative) & 0x7F;
}

constexpr int magnitudeOfUlaw(unsigned char code) {
    return (code ^ kUlawNegative) & 0x7F;
}

// Conversion tables by magnitude index, made from the positive codes: the conversion is the same for both signs.
constexpr std::array<unsigned char, 128> alawToUlawTable() {
    std::array<unsigned char, 128> table{};
    for (int i = 0; i < 128; ++i)
        table[i] = static_cast<unsigned char>(
            magnitudeOfUlaw(encodeUlaw(decodeAlaw(static_cast<unsigned char>(i ^ kAlawPositive)))));
    return table;
}

constexpr std::array<unsigned char, 128> ulawToAlawTable() {
    std::array<unsigned char, 128> table{};
    for (int i = 0; i < 128; ++i)
        table[i] = static_cast<unsigned char>(
            magnitudeOfAlaw(encodeAlaw(decodeUlaw(static_cast<unsigned char>(i ^ kUlawPositive)))));
    return table;
}

constexpr std::array<unsigned char, 128> _a2u = alawToUlawTable();
constexpr std::array<unsigned char, 128> _u2a = ulawToAlawTable();

} // namespace

unsigned char linear2alaw(int pcm) {
    return encodeAlaw(pcm);
}

int alaw2linear(unsigned char code) {
    return decodeAlaw(code);
}

unsigned char linear2ulaw(int pcm) {
    return encodeUlaw(pcm);
}

int ulaw2linear(unsigned char code) {
    return decodeUlaw(code);
}

unsigned char alaw2ulaw(unsigned char code) {
    return static_cast<unsigned char>((code & 0x80) | ((_a2u[magnitudeOfAlaw(code)] ^ kUlawNegative) & 0x7F));
}

unsigned char ulaw2alaw(unsigned char code) {
    return static_cast<unsigned char>((code & 0x80) | ((_u2a[magnitudeOfUlaw(code)] ^ kAlawNegative) & 0x7F));
}
