#include "Client/Audio/G72x.h"
#include "Client/Audio/G711.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Encoder = int (*)(int, int, G72xState*);
using Decoder = int (*)(int, int, G72xState*);

// The three rates with the signal-to-noise ratio each keeps on a steady tone once adapted (G.726 gives about 6 dB
// per bit of code; the bounds leave 5 dB below what these coders reach).
struct Coder {
    const char* name;
    Encoder encode;
    Decoder decode;
    double minSnrDb;
};

const Coder kCoders[] = {
    {"24 kbit/s", g723_24_encoder, g723_24_decoder, 20.0},
    {"32 kbit/s", g721_encoder, g721_decoder, 28.0},
    {"40 kbit/s", g723_40_encoder, g723_40_decoder, 34.0},
};

const char* codingName(int coding) {
    return coding == G72X_ULAW ? "mu-law" : coding == G72X_ALAW ? "A-law" : "linear";
}

// A 16-bit sample in the coding asked for, and back.
int toCoding(int sample, int coding) {
    return coding == G72X_ULAW ? linear2ulaw(sample) : coding == G72X_ALAW ? linear2alaw(sample) : sample;
}

int fromCoding(int value, int coding) {
    const auto code = static_cast<unsigned char>(value);
    return coding == G72X_ULAW ? ulaw2linear(code) : coding == G72X_ALAW ? alaw2linear(code) : value;
}

int tone(int n, double hz, double amplitude) {
    return static_cast<int>(std::lround(amplitude * std::sin(2.0 * M_PI * hz * n / 8000.0)));
}

// A signal that keeps the coder adapting: two tones under a changing envelope, with noise.
std::vector<int> speechLike(int samples) {
    std::vector<int> signal;
    uint32_t noise = 12345;
    for (int n = 0; n < samples; ++n) {
        noise = noise * 1103515245u + 12345u;
        const double envelope = 0.55 + 0.45 * std::sin(n / 700.0);
        const double value = envelope * (tone(n, 310, 6000) + tone(n, 1870, 2500)) + int((noise >> 16) % 801) - 400;
        signal.push_back(static_cast<int>(value));
    }
    return signal;
}

bool sameState(const G72xState& a, const G72xState& b) {
    bool same = a.yl == b.yl && a.yu == b.yu && a.dms == b.dms && a.dml == b.dml && a.ap == b.ap && a.td == b.td;
    for (int n = 0; n < 2; ++n)
        same = same && a.a[n] == b.a[n] && a.pk[n] == b.pk[n] && a.sr[n] == b.sr[n];
    for (int n = 0; n < 6; ++n)
        same = same && a.b[n] == b.b[n] && a.dq[n] == b.dq[n];
    return same;
}

constexpr int kCodings[] = {G72X_ULAW, G72X_ALAW, G72X_LINEAR};
// The first 100 ms are the coder's adaptation.
constexpr int kAdaptation = 800;

TEST(G72x, InitialStateHoldsTheStartValues) {
    G72xState state;
    g72x_init_state(&state);
    EXPECT_EQ(state.yl, 34816);
    EXPECT_EQ(state.yu, 544);
    EXPECT_EQ(state.dms, 0);
    EXPECT_EQ(state.dml, 0);
    EXPECT_EQ(state.ap, 0);
    EXPECT_EQ(state.td, 0);
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(state.a[n], 0);
        EXPECT_EQ(state.pk[n], 0);
        EXPECT_EQ(state.sr[n], 32);
    }
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(state.b[n], 0);
        EXPECT_EQ(state.dq[n], 32);
    }
}

// Every rate and coding codes tones within its signal-to-noise bound, measured against the coder's own input (the
// G.711 samples for the companded codings); a faster rate codes the same tone better.
TEST(G72x, TonesStayWithinTheSignalToNoiseBound) {
    struct Tone {
        double hz;
        double amplitude;
    };
    const Tone tones[] = {{440, 4000}, {1000, 10000}, {2500, 1000}, {300, 20000}};
    for (const Tone& t : tones) {
        for (int coding : kCodings) {
            double previousSnr = 0;
            for (const Coder& coder : kCoders) {
                SCOPED_TRACE(testing::Message() << coder.name << " " << codingName(coding) << " " << t.hz << " Hz");
                G72xState encoder;
                G72xState decoder;
                g72x_init_state(&encoder);
                g72x_init_state(&decoder);
                double signal = 0;
                double noise = 0;
                for (int n = 0; n < 8000; ++n) {
                    const int input = toCoding(tone(n, t.hz, t.amplitude), coding);
                    const int code = coder.encode(input, coding, &encoder);
                    ASSERT_GE(code, 0);
                    const int output = coder.decode(code, coding, &decoder);
                    if (n < kAdaptation)
                        continue;
                    const double reference = fromCoding(input, coding);
                    const double error = reference - fromCoding(output, coding);
                    signal += reference * reference;
                    noise += error * error;
                }
                const double snr = 10.0 * std::log10(signal / noise);
                EXPECT_GE(snr, coder.minSnrDb);
                EXPECT_GT(snr, previousSnr);
                previousSnr = snr;
            }
        }
    }
}

// Synchronous tandem coding: decoding to A-law or mu-law and coding the result again gives the same codes, which
// the decoder's tandem adjustment ensures where plain G.711 coding of its output would not. The decoder also tracks
// the encoder's state exactly.
TEST(G72x, TandemCodingGivesTheSameCodes) {
    const std::vector<int> signal = speechLike(16000);
    for (int coding : {G72X_ULAW, G72X_ALAW}) {
        int adjusted = 0;
        for (const Coder& coder : kCoders) {
            SCOPED_TRACE(testing::Message() << coder.name << " " << codingName(coding));
            G72xState first;
            G72xState decoder;
            G72xState linearDecoder;
            G72xState second;
            for (G72xState* state : {&first, &decoder, &linearDecoder, &second})
                g72x_init_state(state);
            for (size_t n = 0; n < signal.size(); ++n) {
                const int code = coder.encode(toCoding(signal[n], coding), coding, &first);
                const int output = coder.decode(code, coding, &decoder);
                const int linear = coder.decode(code, G72X_LINEAR, &linearDecoder);
                if (output != toCoding(linear, coding))
                    ++adjusted;
                ASSERT_EQ(coder.encode(output, coding, &second), code) << "sample " << n;
            }
            EXPECT_TRUE(sameState(first, decoder));
        }
        EXPECT_GT(adjusted, 0) << codingName(coding);
    }
}

TEST(G72x, UnknownCodingIsRefused) {
    for (const Coder& coder : kCoders) {
        SCOPED_TRACE(coder.name);
        G72xState state;
        g72x_init_state(&state);
        for (int n = 0; n < 100; ++n)
            coder.encode(tone(n, 700, 5000), G72X_LINEAR, &state);

        // An encoder leaves the state alone.
        const G72xState before = state;
        EXPECT_EQ(coder.encode(1000, 4, &state), -1);
        EXPECT_EQ(coder.encode(1000, 0, &state), -1);
        EXPECT_TRUE(sameState(state, before));

        // A decoder updates it as for any coding, then refuses.
        G72xState twin = state;
        const int linear = coder.decode(3, G72X_LINEAR, &twin);
        EXPECT_EQ(linear % 4, 0);
        EXPECT_EQ(coder.decode(3, 4, &state), -1);
        EXPECT_TRUE(sameState(state, twin));
        EXPECT_FALSE(sameState(state, before));
    }
}

// A steady tone sets the tone detector and unlocks the step size; when the tone then grows much louder, the large
// differences count as a transition, which resets the predictors and the adaptation speed.
TEST(G72x, TransitionAfterAToneResetsThePredictors) {
    for (const Coder& coder : kCoders) {
        SCOPED_TRACE(coder.name);
        G72xState state;
        g72x_init_state(&state);
        int n = 0;
        for (; n < 2000; ++n)
            coder.encode(tone(n, 1900, 4000), G72X_LINEAR, &state);
        ASSERT_EQ(state.td, 1) << "no tone detected";
        ASSERT_NE(state.a[1], 0);
        bool reset = false;
        for (int louder = 0; louder < 12 && !reset; ++louder, ++n) {
            coder.encode(tone(n, 1900, 32000), G72X_LINEAR, &state);
            bool zero = state.a[0] == 0 && state.a[1] == 0;
            for (int16_t b : state.b)
                zero = zero && b == 0;
            reset = zero && state.ap == 256 && state.td == 0;
        }
        EXPECT_TRUE(reset);
    }
}

TEST(G72x, CodeReaderTakesThreeBitWordsLowBitsFirst) {
    // Eight codes packed low bits first: 5 3 7 1 6 0 2 4.
    unsigned char data[] = {0xDD, 0x63, 0x88};
    const unsigned char codes[] = {5, 3, 7, 1, 6, 0, 2, 4};
    for (int n = 0; n < 8; ++n) {
        unsigned char code = 0xFF;
        EXPECT_EQ(unpack_input(&code, data, 3), n < 7 ? 1 : 0) << "word " << n;
        EXPECT_EQ(code, codes[n]) << "word " << n;
    }
    unsigned char code = 0xFF;
    EXPECT_EQ(unpack_input(&code, data, 3), -1);
    EXPECT_EQ(code, 0);
    // The next buffer is read from its first byte.
    unsigned char next[] = {0x06, 0x00, 0x00};
    EXPECT_EQ(unpack_input(&code, next, 3), 1);
    EXPECT_EQ(code, 6);
    int words = 1;
    while (unpack_input(&code, next, 3) >= 0)
        ++words;
    EXPECT_EQ(words, 8);
}

} // namespace
