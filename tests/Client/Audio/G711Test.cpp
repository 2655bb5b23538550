#include "Client/Audio/G711.h"
#include "Client/Audio/G711NativeRange.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

enum class Law { Alaw, Ulaw };

const char* name(Law law) {
    return law == Law::Alaw ? "A-law" : "mu-law";
}

int decode(Law law, unsigned char code) {
    return law == Law::Alaw ? alaw2linear(code) : ulaw2linear(code);
}

unsigned char encode(Law law, int sample) {
    return law == Law::Alaw ? linear2alaw(sample) : linear2ulaw(sample);
}

// G.711 code words at the ends of segments and of the range, with their samples on the 16-bit scale (A-law values
// times 8, mu-law values times 4).
struct CodeWord {
    Law law;
    unsigned char code;
    int sample;
};

const CodeWord kCodeWords[] = {
    // A-law: segments 0 and 1 step 16, then doubling; even bits inverted, bit 7 set for positive.
    {Law::Alaw, 0xD5, 8},
    {Law::Alaw, 0xD4, 24},
    {Law::Alaw, 0xDA, 248},
    {Law::Alaw, 0xC5, 264},
    {Law::Alaw, 0xCA, 504},
    {Law::Alaw, 0xF5, 528},
    {Law::Alaw, 0xBA, 16128},
    {Law::Alaw, 0xA5, 16896},
    {Law::Alaw, 0xAA, 32256},
    {Law::Alaw, 0x55, -8},
    {Law::Alaw, 0x54, -24},
    {Law::Alaw, 0x5A, -248},
    {Law::Alaw, 0x45, -264},
    {Law::Alaw, 0x2A, -32256},
    // Mu-law: all bits inverted, +0 and -0.
    {Law::Ulaw, 0xFF, 0},
    {Law::Ulaw, 0xFE, 8},
    {Law::Ulaw, 0xF0, 120},
    {Law::Ulaw, 0xEF, 132},
    {Law::Ulaw, 0xE0, 372},
    {Law::Ulaw, 0xDF, 396},
    {Law::Ulaw, 0x90, 15996},
    {Law::Ulaw, 0x8F, 16764},
    {Law::Ulaw, 0x80, 32124},
    {Law::Ulaw, 0x7F, 0},
    {Law::Ulaw, 0x7E, -8},
    {Law::Ulaw, 0x70, -120},
    {Law::Ulaw, 0x6F, -132},
    {Law::Ulaw, 0x00, -32124},
};

// Samples on both sides of decision levels, at segment ends, the range ends and zero, with their codes.
struct Decision {
    Law law;
    int sample;
    unsigned char code;
};

const Decision kDecisions[] = {
    {Law::Alaw, 0, 0xD5},      {Law::Alaw, 15, 0xD5},     {Law::Alaw, 16, 0xD4},     {Law::Alaw, 255, 0xDA},
    {Law::Alaw, 256, 0xC5},    {Law::Alaw, 511, 0xCA},    {Law::Alaw, 512, 0xF5},    {Law::Alaw, 16383, 0xBA},
    {Law::Alaw, 16384, 0xA5},  {Law::Alaw, 32767, 0xAA},  {Law::Alaw, 40000, 0xAA}, // past the range: the largest code
    {Law::Alaw, -1, 0x55},     {Law::Alaw, -16, 0x55},    {Law::Alaw, -17, 0x54},    {Law::Alaw, -256, 0x5A},
    {Law::Alaw, -257, 0x45},   {Law::Alaw, -32768, 0x2A}, {Law::Alaw, -40000, 0x2A}, {Law::Ulaw, 0, 0xFF},
    {Law::Ulaw, 3, 0xFF},      {Law::Ulaw, 4, 0xFE},      {Law::Ulaw, 123, 0xF0},    {Law::Ulaw, 124, 0xEF},
    {Law::Ulaw, 379, 0xE0},    {Law::Ulaw, 380, 0xDF},    {Law::Ulaw, 16251, 0x90},  {Law::Ulaw, 16252, 0x8F},
    {Law::Ulaw, 32635, 0x80},  {Law::Ulaw, 32767, 0x80},  {Law::Ulaw, 40000, 0x80},  {Law::Ulaw, -1, 0x7F},
    {Law::Ulaw, -4, 0x7F},     {Law::Ulaw, -5, 0x7E},     {Law::Ulaw, -124, 0x70},   {Law::Ulaw, -125, 0x6F},
    {Law::Ulaw, -32768, 0x00}, {Law::Ulaw, -40000, 0x00},
};

TEST(G711, CodeWordsDecodeToTheirSamplesAndBack) {
    for (const CodeWord& word : kCodeWords) {
        SCOPED_TRACE(testing::Message() << name(word.law) << " code 0x" << std::hex << int(word.code));
        EXPECT_EQ(decode(word.law, word.code), word.sample);
        // -0 encodes as +0; every other sample as its own code.
        if (!(word.law == Law::Ulaw && word.code == 0x7F)) {
            EXPECT_EQ(encode(word.law, word.sample), word.code);
        }
    }
}

TEST(G711, SamplesEncodeByTheDecisionLevels) {
    for (const Decision& decision : kDecisions) {
        SCOPED_TRACE(testing::Message() << name(decision.law) << " sample " << decision.sample);
        EXPECT_EQ(encode(decision.law, decision.sample), decision.code);
    }
}

// The quantizer is symmetric on 16-bit samples (x and ~x differ in the sign bit only), monotonic, and gives back
// the code of every sample it decodes to.
TEST(G711, EncodingIsSymmetricMonotonicAndInvertsDecoding) {
    for (Law law : {Law::Alaw, Law::Ulaw}) {
        SCOPED_TRACE(name(law));
        int previous = decode(law, encode(law, -32768));
        for (int x = -32768; x <= 32767; ++x) {
            const unsigned char code = encode(law, x);
            if (x >= 0) {
                ASSERT_EQ(encode(law, ~x), code ^ 0x80) << "sample " << x;
            }
            const int sample = decode(law, code);
            ASSERT_GE(sample, previous) << "sample " << x;
            previous = sample;
        }
        for (int code = 0; code < 256; ++code) {
            if (law == Law::Ulaw && code == 0x7F)
                continue;
            ASSERT_EQ(encode(law, decode(law, static_cast<unsigned char>(code))), code) << "code " << code;
        }
    }
}

TEST(G711, NativeRangeRoutinesMatchTheSixteenBitOnes) {
    for (int x = -32768; x <= 32767; ++x) {
        ASSERT_EQ(G711NativeRange::linear2alaw(static_cast<short>(x)), linear2alaw(x)) << "sample " << x;
        ASSERT_EQ(G711NativeRange::linear2ulaw(static_cast<short>(x)), linear2ulaw(x)) << "sample " << x;
    }
    for (int code = 0; code < 256; ++code) {
        ASSERT_EQ(G711NativeRange::alaw2linear(static_cast<unsigned char>(code)),
                  alaw2linear(static_cast<unsigned char>(code)));
        ASSERT_EQ(G711NativeRange::ulaw2linear(static_cast<unsigned char>(code)),
                  ulaw2linear(static_cast<unsigned char>(code)));
    }
}

TEST(G711, ConversionsKeepTheSignAndLandOnTheNearbyCode) {
    struct Conversion {
        bool fromAlaw;
        unsigned char from;
        unsigned char to;
    };
    const Conversion conversions[] = {
        {true, 0xD5, 0xFE},                       // +8 is a mu-law code too
        {true, 0x55, 0x7E},                       // -8
        {true, 0xAA, 0x80},                       // the largest A-law sample is past mu-law's last: its largest code
        {true, 0x2A, 0x00},  {false, 0xFF, 0xD5}, // +0 has no A-law code: the smallest positive one
        {false, 0x7F, 0x55},                      // -0: the smallest negative one
        {false, 0x80, 0xAA},                      // 32124 lies in A-law's last step
        {false, 0x00, 0x2A}, {false, 0xEF, 0xDD}, // 132 lies in the A-law step from 128 to 143
    };
    for (const Conversion& c : conversions) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << int(c.from));
        EXPECT_EQ(c.fromAlaw ? alaw2ulaw(c.from) : ulaw2alaw(c.from), c.to);
    }
    for (int code = 0; code < 256; ++code) {
        const auto from = static_cast<unsigned char>(code);
        EXPECT_EQ(alaw2ulaw(from) & 0x80, code & 0x80);
        EXPECT_EQ(ulaw2alaw(from) & 0x80, code & 0x80);
        // On the small steps, where mu-law is the finer law, A-law to mu-law and back is exact.
        if (std::abs(alaw2linear(from)) < 256) {
            EXPECT_EQ(ulaw2alaw(alaw2ulaw(from)), from) << "code " << code;
        }
    }
}

} // namespace
