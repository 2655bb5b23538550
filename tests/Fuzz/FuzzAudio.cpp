// Audio codes from a recorder into the client's decoders: G.711 A-law and mu-law (16-bit, scaled and the stream
// codec) and the G.72x ADPCM decoders with the 3-bit code reader.

#include "tests/Fuzz/FuzzCheck.h"
#include "tests/Fuzz/FuzzInput.h"
#include "tests/Fuzz/FuzzTargets.h"

#include "Client/Audio/G711.h"
#include "Client/Audio/G711NativeRange.h"
#include "Client/Audio/G711uCodec.h"
#include "Client/Audio/G72x.h"

#include <QBuffer>
#include <QByteArray>

#include <cmath>
#include <string>
#include <vector>

namespace VeskFuzz {

namespace {

constexpr int kSampleMin = -32768;
constexpr int kSampleMax = 32767;

enum class AudioCoder : std::uint8_t { G711, G711Stream, G721, G723_24, G723_40, Packed3Bit, Encoders, Count };

bool IsSample(int value) {
    return value >= kSampleMin && value <= kSampleMax;
}

// Linear output of the G.72x decoders: the 16-bit reconstructed signal shifted left by 2. For code sequences no
// encoder makes it leaves the 16-bit range; that is the coder's arithmetic, and a caller that plays it clamps.
bool IsReconstructed(int value) {
    return value % 4 == 0 && IsSample(value / 4);
}

// Every code gives a 16-bit sample that encodes back to the same code; the scaled routines agree with the 16-bit
// ones, also for samples made of two code bytes.
void G711Codes(const std::vector<std::uint8_t>& codes) {
    for (std::uint8_t code : codes) {
        const int alaw = alaw2linear(code);
        const int ulaw = ulaw2linear(code);
        VESK_FUZZ_CHECK(IsSample(alaw) && IsSample(ulaw));
        VESK_FUZZ_CHECK(linear2alaw(alaw) == code);
        // Both signs of mu-law's zero give 0, which encodes as the positive one.
        VESK_FUZZ_CHECK(ulaw == 0 || linear2ulaw(ulaw) == code);
        VESK_FUZZ_CHECK(G711NativeRange::alaw2linear(code) == alaw && G711NativeRange::ulaw2linear(code) == ulaw);
        VESK_FUZZ_CHECK(alaw2linear(alaw2ulaw(code)) * alaw >= 0 && ulaw2linear(ulaw2alaw(code)) * ulaw >= 0);
    }
    for (std::size_t i = 0; i + 1 < codes.size(); i += 2) {
        const auto pcm = static_cast<short>(codes[i] | codes[i + 1] << 8);
        VESK_FUZZ_CHECK(G711NativeRange::linear2alaw(pcm) == linear2alaw(pcm));
        VESK_FUZZ_CHECK(G711NativeRange::linear2ulaw(pcm) == linear2ulaw(pcm));
    }
}

void StreamCodes(const std::vector<std::uint8_t>& codes) {
    QBuffer in;
    in.setData(reinterpret_cast<const char*>(codes.data()), static_cast<int>(codes.size()));
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    G711uCodec codec(0);
    VESK_FUZZ_CHECK(codec.decode(in, out) == static_cast<int>(codes.size()));
    const QByteArray samples = out.data();
    VESK_FUZZ_CHECK(samples.size() == 2 * static_cast<int>(codes.size()));
    for (std::size_t n = 0; n < codes.size(); ++n) {
        const auto sample = static_cast<short>(static_cast<unsigned char>(samples[2 * static_cast<int>(n)]) |
                                               static_cast<unsigned char>(samples[2 * static_cast<int>(n) + 1]) << 8);
        VESK_FUZZ_CHECK(sample == ulaw2linear(codes[n]));
    }
}

using DecodeFunction = int (*)(int, int, G72xState*);

// A channel's codes through one decoder, in the coding the recorder's stream asks for: linear output is the
// reconstructed signal, codes stay octets, an unknown coding gives -1.
void AdpcmCodes(DecodeFunction decode, int coding, const std::vector<std::uint8_t>& codes) {
    G72xState state;
    g72x_init_state(&state);
    for (std::uint8_t code : codes) {
        const int out = decode(code, coding, &state);
        if (coding == G72X_LINEAR)
            VESK_FUZZ_CHECK(IsReconstructed(out));
        else if (coding == G72X_ALAW || coding == G72X_ULAW)
            VESK_FUZZ_CHECK(out >= 0 && out <= 0xFF);
        else
            VESK_FUZZ_CHECK(out == -1);
    }
}

// The packed 3-bit codes of a buffer, least significant bits first, then the end of the buffer.
void PackedCodes(std::vector<std::uint8_t> codes) {
    G72xState state;
    g72x_init_state(&state);
    std::size_t count = 0;
    unsigned char code = 0;
    for (int more; (more = unpack_input(&code, codes.data(), static_cast<int>(codes.size()))) >= 0;) {
        VESK_FUZZ_CHECK(code < 8);
        VESK_FUZZ_CHECK(IsReconstructed(g723_24_decoder(code, G72X_LINEAR, &state)));
        ++count;
    }
    VESK_FUZZ_CHECK(code == 0);
    // Bits of earlier buffers may come first; each byte of this one gives its bits once.
    VESK_FUZZ_CHECK(count <= (codes.size() * 8 + 2 * 3) / 3);
}

// The other direction, for the talk-back audio: samples (two bytes each) or codes in the coding asked for into each
// coder, every code within its width, and decoded again into a sample.
void Encoders(int coding, const std::vector<std::uint8_t>& bytes) {
    const struct {
        int bits;
        DecodeFunction encode;
        DecodeFunction decode;
    } coders[] = {
        {4, g721_encoder, g721_decoder}, {3, g723_24_encoder, g723_24_decoder}, {5, g723_40_encoder, g723_40_decoder}};
    for (const auto& coder : coders) {
        G72xState encoder;
        G72xState decoder;
        g72x_init_state(&encoder);
        g72x_init_state(&decoder);
        const std::size_t step = coding == G72X_LINEAR ? 2 : 1;
        for (std::size_t i = 0; i + step <= bytes.size(); i += step) {
            const int sample = step == 2 ? static_cast<short>(bytes[i] | bytes[i + 1] << 8) : bytes[i];
            const int code = coder.encode(sample, coding, &encoder);
            if (coding != G72X_LINEAR && coding != G72X_ALAW && coding != G72X_ULAW) {
                VESK_FUZZ_CHECK(code == -1);
                continue;
            }
            VESK_FUZZ_CHECK(code >= 0 && code < (1 << coder.bits));
            VESK_FUZZ_CHECK(IsReconstructed(coder.decode(code, G72X_LINEAR, &decoder)));
        }
    }
}

} // namespace

int AudioDecode(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const std::uint8_t pick = in.Byte();
    const int coding = in.Byte() % 5;
    const std::vector<std::uint8_t> codes = in.Rest();
    switch (static_cast<AudioCoder>(pick % static_cast<std::uint8_t>(AudioCoder::Count))) {
    case AudioCoder::G711:
        G711Codes(codes);
        break;
    case AudioCoder::G711Stream:
        StreamCodes(codes);
        break;
    case AudioCoder::G721:
        AdpcmCodes(g721_decoder, coding, codes);
        break;
    case AudioCoder::G723_24:
        AdpcmCodes(g723_24_decoder, coding, codes);
        break;
    case AudioCoder::G723_40:
        AdpcmCodes(g723_40_decoder, coding, codes);
        break;
    case AudioCoder::Packed3Bit:
        PackedCodes(codes);
        break;
    case AudioCoder::Encoders:
        Encoders(coding, codes);
        break;
    case AudioCoder::Count:
        break;
    }
    return 0;
}

std::vector<Seed> AudioSeeds() {
    // A spoken-level tone of half a second at 8 kHz, through each encoder into its decoder's input.
    std::vector<int> tone(4000);
    for (std::size_t n = 0; n < tone.size(); ++n)
        tone[n] = static_cast<int>(12000 * std::sin(n * 2 * M_PI * 440 / 8000));
    std::vector<Seed> seeds;
    const struct {
        AudioCoder decoder;
        const char* name;
        int (*encode)(int, int, G72xState*);
    } coders[] = {{AudioCoder::G721, "g721", g721_encoder},
                  {AudioCoder::G723_24, "g723_24", g723_24_encoder},
                  {AudioCoder::G723_40, "g723_40", g723_40_encoder}};
    for (const auto& coder : coders) {
        for (int coding : {G72X_ULAW, G72X_ALAW, G72X_LINEAR}) {
            G72xState state;
            g72x_init_state(&state);
            SeedBytes seed;
            seed.Byte(static_cast<std::uint8_t>(coder.decoder)).Byte(static_cast<std::uint8_t>(coding));
            for (int sample : tone)
                seed.Byte(static_cast<std::uint8_t>(coder.encode(sample, G72X_LINEAR, &state)));
            seeds.push_back(
                Seed{"audio_decode", std::string(coder.name) + "_coding" + std::to_string(coding), seed.bytes});
        }
    }
    SeedBytes alaw;
    SeedBytes ulaw;
    SeedBytes packed;
    alaw.Byte(static_cast<std::uint8_t>(AudioCoder::G711)).Byte(0);
    ulaw.Byte(static_cast<std::uint8_t>(AudioCoder::G711Stream)).Byte(0);
    packed.Byte(static_cast<std::uint8_t>(AudioCoder::Packed3Bit)).Byte(0);
    for (int sample : tone) {
        alaw.Byte(linear2alaw(sample));
        ulaw.Byte(linear2ulaw(sample));
    }
    G72xState state;
    g72x_init_state(&state);
    unsigned int bits = 0;
    int held = 0;
    for (std::size_t n = 0; n < 800; ++n) {
        bits |= static_cast<unsigned int>(g723_24_encoder(tone[n], G72X_LINEAR, &state)) << held;
        for (held += 3; held >= 8; held -= 8, bits >>= 8)
            packed.Byte(static_cast<std::uint8_t>(bits));
    }
    SeedBytes samples;
    samples.Byte(static_cast<std::uint8_t>(AudioCoder::Encoders)).Byte(G72X_LINEAR);
    for (std::size_t n = 0; n < 800; ++n)
        samples.Number<std::int16_t>(static_cast<std::int16_t>(tone[n]));
    seeds.push_back(Seed{"audio_decode", "encoders_tone", samples.bytes});
    seeds.push_back(Seed{"audio_decode", "g711_alaw_tone", alaw.bytes});
    seeds.push_back(Seed{"audio_decode", "g711_ulaw_stream", ulaw.bytes});
    seeds.push_back(Seed{"audio_decode", "g723_24_packed", packed.bytes});
    return seeds;
}

} // namespace VeskFuzz
