/*
 * Runs the G.726 ADPCM blocks for three code widths, each described by a Rate record of decision
 * levels and per-code tables. Encoding and decoding follow one path per sample: estimate the
 * signal from the predictors, mix the step size, quantize the difference or take the given code,
 * reconstruct the quantized difference, then update the caller's G72xState. Both sides run update
 * on the same codes, so an encoder's and a decoder's states stay equal. The 3-bit code reader
 * keeps its position in file-scope variables.
 */
#include "Client/Audio/G72x.h"

#include "Client/Audio/G711.h"

#include <cstdlib>

namespace {

// Powers of two, to find the exponent of a magnitude.
constexpr short power2[15] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384};

// Quantizer decision levels (normalized log2 magnitudes, 1/128 units) of each rate.
constexpr short qtab_721[7] = {-124, 80, 178, 246, 300, 349, 400};
// Each rate has 2^(bits-1) - 1 levels (7, 3 and 15), so quantize's all-ones code, 2 * levels + 1,
// is 15, 7 or 31.
constexpr short qtab_723_24[3] = {8, 218, 331};
constexpr short qtab_723_40[15] = {-122, -16, 68, 139, 198, 250, 298, 339, 378, 413, 445, 475, 502, 528, 553};

// By code: the inverse quantizer's normalized log magnitude (-2048 for none), the scale-factor multiplier W(I)
// (1/16 units) and the speed-control value F(I).
namespace g721 {
// The entries mirror around the middle because quantize gives a negative difference the code
// allOnes - i, so both signs of one magnitude read the same value.
constexpr short _dqlntab[16] = {-2048, 4, 135, 213, 273, 323, 373, 425, 425, 373, 323, 273, 213, 135, 4, -2048};
constexpr short _witab[16] = {-12, 18, 41, 64, 112, 198, 355, 1122, 1122, 355, 198, 112, 64, 41, 18, -12};
constexpr short _fitab[16] = {0, 0, 0, 1, 1, 1, 3, 7, 7, 3, 1, 1, 1, 0, 0, 0};
} // namespace g721

namespace g723_24 {
constexpr short _dqlntab[8] = {-2048, 135, 273, 373, 373, 273, 135, -2048};
constexpr short _witab[8] = {-4, 30, 137, 582, 582, 137, 30, -4};
constexpr short _fitab[8] = {0, 1, 2, 7, 7, 2, 1, 0};
} // namespace g723_24

namespace g723_40 {
constexpr short _dqlntab[32] = {-2048, -66, 28,  104, 169, 224, 274, 318, 358, 395, 429, 459, 488, 514, 539, 566,
                                566,   539, 514, 488, 459, 429, 395, 358, 318, 274, 224, 169, 104, 28,  -66, -2048};
constexpr short _witab[32] = {14,  14,  24,  39,  40,  41,  58,  100, 141, 179, 219, 280, 358, 440, 529, 696,
                              696, 529, 440, 358, 280, 219, 179, 141, 100, 58,  41,  40,  39,  24,  14,  14};
constexpr short _fitab[32] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 6,
                              6, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
} // namespace g723_40

struct Rate {
    int bits;
    const short* decisionLevels;
    int levels;
    const short* dqln;
    const short* wi;
    const short* fi;
};

constexpr Rate kRate32{4, qtab_721, 7, g721::_dqlntab, g721::_witab, g721::_fitab};
constexpr Rate kRate24{3, qtab_723_24, 3, g723_24::_dqlntab, g723_24::_witab, g723_24::_fitab};
constexpr Rate kRate40{5, qtab_723_40, 15, g723_40::_dqlntab, g723_40::_witab, g723_40::_fitab};

constexpr int kSignMagnitudeSign = 0x8000;
constexpr int kMagnitudeMask = 0x7FFF;
constexpr int kFloatSign = 1 << 10;
constexpr int kFloatZeroMantissa = 32;
constexpr int kYuMin = 544;
constexpr int kYuMax = 5120;
// With 14 fraction bits, 12288 is 0.75 (the limit on |a2|) and 15360 is 0.9375 (the bound on |a1|
// + a2).
constexpr int kA2Limit = 12288;
constexpr int kA1Bound = 15360;
constexpr int kToneA2 = -11776;
constexpr int kSpeedUnlocked = 256;
constexpr int kSpeedLowY = 1536;

// The variables the standard keeps 16 bits wide wrap as it does.
int wrap16(int value) {
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

// The number of powers of two not above the magnitude: its bit length below 32768.
int exponentOf(int magnitude) {
    // Examples: 0 gives 0, 5 gives 3 (1, 2 and 4 lie at or below it), and 32767 gives 15.
    int exponent = 0;
    while (exponent < 15 && magnitude >= power2[exponent])
        ++exponent;
    return exponent;
}

int clamp(int value, int low, int high) {
    return value < low ? low : (value > high ? high : value);
}

// FLOATA and FLOATB: a sign and a 15-bit magnitude in the predictors' floating form.
int16_t toFloat(bool negative, int magnitude) {
    const int exponent = exponentOf(magnitude);
    // The mantissa keeps the six top bits, with the leading one at bit 5. Magnitude 5 has exponent
    // 3 and mantissa 40, so the word is 3 << 6 | 40 = 232. Callers pass at most 15 bits.
    const int mantissa = magnitude != 0 ? (magnitude << 6) >> exponent : kFloatZeroMantissa;
    return static_cast<int16_t>((negative ? kFloatSign : 0) | (exponent << 6) | mantissa);
}

int signedDq(int dq) {
    return (dq & kSignMagnitudeSign) ? -(dq & kMagnitudeMask) : (dq & kMagnitudeMask);
}

// The signal estimate: SEZ (zero part) and SE, both on the 14-bit scale.
struct Estimate {
    int sez;
    int se;
};

Estimate estimate(G72xState* state) {
    const int sezi = predictor_zero(state);
    // The pole sum is added before the wrap, and halving turns SEI and SEZI into SE and SEZ.
    const int sei = wrap16(sezi + predictor_pole(state));
    return {sezi >> 1, sei >> 1};
}

int signBit(const Rate& rate) {
    // This is 8 for 4-bit codes, 4 for 3-bit and 16 for 5-bit; codes with it set stand for
    // negative differences.
    return 1 << (rate.bits - 1);
}

int encodeSample(int sample, int coding, G72xState* state, const Rate& rate) {
    int linear = 0;
    switch (coding) {
    case G72X_ULAW:
        linear = ulaw2linear(static_cast<unsigned char>(sample));
        break;
    case G72X_ALAW:
        linear = alaw2linear(static_cast<unsigned char>(sample));
        break;
    case G72X_LINEAR:
        linear = sample;
        break;
    default:
        // An unknown coding returns before the state is read or changed.
        return -1;
    }
    // Dropping two bits puts the 16-bit sample on the coder's 14-bit scale.
    const int sl = linear >> 2;
    const Estimate e = estimate(state);
    const int y = step_size(state);
    const int i = quantize(wrap16(sl - e.se), y, rate.decisionLevels, rate.levels);
    const int dq = reconstruct(i & signBit(rate), rate.dqln[i], y);
    const int sr = wrap16(e.se + signedDq(dq));
    // dq plus the zero part gives the partial signal, whose sign drives the pole coefficients'
    // update.
    update(rate.bits, y, rate.wi[i], rate.fi[i], dq, sr, wrap16(signedDq(dq) + e.sez), state);
    return i;
}

int decodeCode(int code, int coding, G72xState* state, const Rate& rate) {
    // Bits above the rate's width are dropped, so the table index stays below 2^bits.
    const int i = code & ((1 << rate.bits) - 1);
    const Estimate e = estimate(state);
    const int y = step_size(state);
    const int dq = reconstruct(i & signBit(rate), rate.dqln[i], y);
    const int sr = wrap16(e.se + signedDq(dq));
    update(rate.bits, y, rate.wi[i], rate.fi[i], dq, sr, wrap16(signedDq(dq) + e.sez), state);
    switch (coding) {
    case G72X_ULAW:
        return tandem_adjust_ulaw(sr, e.se, y, i, signBit(rate), rate.decisionLevels);
    case G72X_ALAW:
        return tandem_adjust_alaw(sr, e.se, y, i, signBit(rate), rate.decisionLevels);
    case G72X_LINEAR:
        return sr * 4;
    default:
        return -1;
    }
}

// SYNC's comparison: codes XOR their sign bit run in the order of the differences they stand for. True when the
// code of the re-encoded sample lies below code i, so the sample must go one step up.
bool belowCode(int reencoded, int i, int sign) {
    // Example with sign 8: code 3 becomes 11 and code 5 becomes 13, so 3 lies below 5. Negative
    // codes 8 to 15 become 0 to 7, below every positive one.
    return (reencoded ^ sign) < (i ^ sign);
}

// Process-wide state of the 3-bit code reader.
unsigned int in_buffer = 0;
int in_bits = 0;
int enc_cnt = 0;

constexpr int kPackedBits = 3;

} // namespace

void g72x_init_state(G72xState* state) {
    // 34816 is 544 << 6, so yl starts equal to yu once yl's six extra fraction bits are counted.
    state->yl = 34816;
    state->yu = kYuMin;
    state->dms = 0;
    state->dml = 0;
    state->ap = 0;
    for (int16_t& a : state->a)
        a = 0;
    for (int16_t& b : state->b)
        b = 0;
    for (int16_t& pk : state->pk)
        pk = 0;
    for (int16_t& dq : state->dq)
        dq = kFloatZeroMantissa;
    for (int16_t& sr : state->sr)
        sr = kFloatZeroMantissa;
    state->td = 0;
}

int g721_encoder(int sample, int coding, G72xState* state) {
    return encodeSample(sample, coding, state, kRate32);
}

int g721_decoder(int code, int coding, G72xState* state) {
    return decodeCode(code, coding, state, kRate32);
}

int g723_24_encoder(int sample, int coding, G72xState* state) {
    return encodeSample(sample, coding, state, kRate24);
}

int g723_24_decoder(int code, int coding, G72xState* state) {
    return decodeCode(code, coding, state, kRate24);
}

int g723_40_encoder(int sample, int coding, G72xState* state) {
    return encodeSample(sample, coding, state, kRate40);
}

int g723_40_decoder(int code, int coding, G72xState* state) {
    return decodeCode(code, coding, state, kRate40);
}

// Example: an = 8192 (0.5) gives anMantissa 32 with exponent 12. With srn = 232 (the floating 5),
// the exponent sum is 15 and the mantissa is (40 * 32 + 48) >> 4 = 83. Shifting right by 4 gives
// 5, which is the product 2.5 on SEZI's doubled scale.
int fmult(int an, int srn) {
    const bool anNegative = an < 0;
    const int anMagnitude = (anNegative ? -(an >> 2) : an >> 2) & 0x1FFF;
    const int anExponent = exponentOf(anMagnitude);
    const int anMantissa = anMagnitude != 0 ? (anMagnitude << 6) >> anExponent : kFloatZeroMantissa;
    const bool srNegative = (srn & kFloatSign) != 0;
    const int exponent = anExponent + ((srn >> 6) & 0xF);
    const int mantissa = ((srn & 0x3F) * anMantissa + 48) >> 4;
    const int magnitude = exponent > 19 ? (mantissa << (exponent - 19)) & kMagnitudeMask : mantissa >> (19 - exponent);
    return anNegative != srNegative ? -magnitude : magnitude;
}

int predictor_zero(G72xState* state) {
    int sum = 0;
    for (int n = 0; n < 6; ++n)
        sum += fmult(state->b[n], state->dq[n]);
    return wrap16(sum);
}

int predictor_pole(G72xState* state) {
    return fmult(state->a[1], state->sr[1]) + fmult(state->a[0], state->sr[0]);
}

int step_size(G72xState* state) {
    if (state->ap >= kSpeedUnlocked)
        return state->yu;
    // This is yl on yu's scale; the result moves from it toward yu by weight / 64. Example: yl
    // 34816 (544), yu 1000 and ap 128 give weight 32 and 544 + ((456 * 32) >> 6) = 772.
    const int locked = static_cast<int>(state->yl >> 6);
    const int difference = state->yu - locked;
    const int weight = state->ap >> 2;
    // The weighted difference is truncated towards zero.
    if (difference > 0)
        return locked + ((difference * weight) >> 6);
    if (difference < 0)
        return locked - ((-difference * weight) >> 6);
    return locked;
}

int quantize(int d, int y, const short* table, int size) {
    const int magnitude = std::abs(d);
    // The log of |d| takes its exponent from |d| >> 1 and keeps seven mantissa bits; y >> 2
    // normalizes it. Example: d = 100 and y = 544 give exponent 6, mantissa 72 and dln = 768 + 72
    // - 136 = 704. That is above all seven 4-bit levels, so the code is 7; d = -100 gives 8.
    const int exponent = exponentOf(magnitude >> 1);
    const int mantissa = ((magnitude << 7) >> exponent) & 0x7F;
    const int dln = (exponent << 7) + mantissa - (y >> 2);
    int i = 0;
    while (i < size && dln >= table[i])
        ++i;
    const int allOnes = (size << 1) + 1;
    if (d < 0)
        return allOnes - i;
    return i == 0 ? allOnes : i;
}

int reconstruct(int sign, int dqln, int y) {
    // Example: dqln 425 and y 544 give dql 561, exponent 4, mantissa 177 and magnitude (177 << 7)
    // >> 10 = 22. A dqln of -2048 gives a zero magnitude for any y below 8192.
    const int dql = dqln + (y >> 2);
    if (dql < 0)
        return sign ? kSignMagnitudeSign : 0;
    const int exponent = (dql >> 7) & 0xF;
    const int mantissa = 128 + (dql & 0x7F);
    const int magnitude = (mantissa << 7) >> (14 - exponent);
    return sign ? kSignMagnitudeSign | magnitude : magnitude;
}

void update(int code_size, int y, int wi, int fi, int dq, int sr, int dqsez, G72xState* state) {
    const int dqMagnitude = dq & kMagnitudeMask;
    const bool dqNegative = (dq & kSignMagnitudeSign) != 0;
    const int pk0 = dqsez < 0 ? 1 : 0;

    // TRANS, on the previous yl and td: a transition that ends a tone resets the predictors.
    const int ylInteger = static_cast<int>(state->yl >> 15);
    const int ylFraction = static_cast<int>(state->yl >> 10) & 0x1F;
    // With the initial yl of 34816, the integer part is 1 and the fraction is 2. The threshold is
    // then 34 << 1 = 68, and dqThreshold is (68 + 34) >> 1 = 51, three quarters of it.
    const int threshold = ylInteger > 9 ? 31 << 10 : (32 + ylFraction) << ylInteger;
    const int dqThreshold = (threshold + (threshold >> 1)) >> 1;
    const bool transition = state->td != 0 && dqMagnitude > dqThreshold;

    // FILTD, LIMB, FILTE: the unlocked and the locked scale factor.
    state->yu = static_cast<int16_t>(clamp(y + ((wi * 32 - y) >> 5), kYuMin, kYuMax));
    // yl moves 1/64 of the way toward the new yu << 6, so yl 34816 with yu 544 stays put.
    state->yl += state->yu + ((-state->yl) >> 6);

    int a2p = 0;
    if (transition) {
        state->a[0] = state->a[1] = 0;
        for (int16_t& b : state->b)
            b = 0;
    } else {
        const bool partialZero = dqsez == 0;
        // Each flag is 1 where the partial signal's sign differs from that of the last or the
        // second-last sample.
        const int pks1 = pk0 ^ state->pk[0];
        const int pks2 = pk0 ^ state->pk[1];

        // UPA2, LIMC.
        int a2t = state->a[1] - (state->a[1] >> 7);
        if (!partialZero) {
            const int fa1 = clamp(state->a[0], -8191, 8191) * 4;
            const int fa = pks1 ? fa1 : -fa1;
            a2t += ((pks2 ? -16384 : 16384) + fa) >> 7;
        }
        a2p = clamp(a2t, -kA2Limit, kA2Limit);

        // UPA1, LIMD.
        int a1t = state->a[0] - (state->a[0] >> 8);
        if (!partialZero)
            a1t += pks1 ? -192 : 192;
        // The bound on a1 uses the new a2: an a2p of 12288 holds |a1| to 3072.
        const int a1Bound = kA1Bound - a2p;
        state->a[0] = static_cast<int16_t>(clamp(a1t, -a1Bound, a1Bound));
        state->a[1] = static_cast<int16_t>(a2p);

        // UPB: the leak is 2^-9 at 40 kbit/s, 2^-8 otherwise.
        const int leakShift = code_size == 5 ? 9 : 8;
        for (int n = 0; n < 6; ++n) {
            int bt = state->b[n] - (state->b[n] >> leakShift);
            // When dq is zero, the coefficients only leak. Otherwise each gains 128 when the new
            // difference's sign matches the stored one and loses 128 when it does not.
            if (dqMagnitude != 0)
                bt += dqNegative == ((state->dq[n] & kFloatSign) != 0) ? 128 : -128;
            state->b[n] = static_cast<int16_t>(wrap16(bt));
        }
    }

    // Delay lines.
    for (int n = 5; n > 0; --n)
        state->dq[n] = state->dq[n - 1];
    state->dq[0] = toFloat(dqNegative, dqMagnitude);
    const int sr16 = wrap16(sr);
    state->sr[1] = state->sr[0];
    state->sr[0] = toFloat(sr16 < 0, sr16 < 0 ? (-sr16) & kMagnitudeMask : sr16);
    state->pk[1] = state->pk[0];
    state->pk[0] = static_cast<int16_t>(pk0);

    // TONE.
    state->td = !transition && a2p < kToneA2 ? 1 : 0;

    // FILTA, FILTB, SUBTC, FILTC: the adaptation speed.
    state->dms = static_cast<int16_t>(state->dms + ((fi * 512 - state->dms) >> 5));
    state->dml = static_cast<int16_t>(state->dml + ((fi * 2048 - state->dml) >> 7));
    if (transition) {
        state->ap = kSpeedUnlocked;
    } else {
        // This reads the td just set. Fast pulls ap 1/16 of the way toward 512, and slow pulls it
        // 1/16 toward 0.
        const bool fast =
            y < kSpeedLowY || state->td != 0 || std::abs(state->dms * 4 - state->dml) >= (state->dml >> 3);
        state->ap = static_cast<int16_t>(state->ap + (((fast ? 512 : 0) - state->ap) >> 4));
    }
}

int tandem_adjust_alaw(int sr, int se, int y, int i, int sign, const short* table) {
    // This is the A-law code of sr on the 16-bit scale. It is kept when its sample, requantized
    // against se with sign - 1 levels (7 for 4-bit codes), gives code i again.
    const int sp = linear2alaw(sr * 4);
    const int dx = (alaw2linear(static_cast<unsigned char>(sp)) >> 2) - se;
    const int id = quantize(dx, y, table, sign - 1);
    if (id == i)
        return sp;
    // Step along the A-law codes in sample order: sign bit set is positive, the rest the magnitude.
    const int bits = sp ^ 0x55;
    const bool positive = (bits & 0x80) != 0;
    int magnitude = bits & 0x7F;
    if (belowCode(id, i, sign)) {
        // Stepping up means a larger positive magnitude, capped at 0x7F, or a smaller negative
        // one.
        if (positive)
            magnitude = magnitude < 0x7F ? magnitude + 1 : magnitude;
        else if (magnitude > 0)
            --magnitude;
        else
            return 0xD5; // -1 step up is +1
        return ((positive ? 0x80 : 0) | magnitude) ^ 0x55;
    }
    if (!positive)
        magnitude = magnitude < 0x7F ? magnitude + 1 : magnitude;
    else if (magnitude > 0)
        --magnitude;
    else
        return 0x55; // +1 step down is -1
    return ((positive ? 0x80 : 0) | magnitude) ^ 0x55;
}

int tandem_adjust_ulaw(int sr, int se, int y, int i, int sign, const short* table) {
    const int sp = linear2ulaw(sr * 4);
    const int dx = (ulaw2linear(static_cast<unsigned char>(sp)) >> 2) - se;
    const int id = quantize(dx, y, table, sign - 1);
    if (id == i)
        return sp;
    // Mu-law codes run 0x00 (most negative) up to 0x7F (-0), then 0xFF (+0) down to 0x80 (most positive); both
    // zeros stand for the same sample, so a step across zero skips the other one.
    if (belowCode(id, i, sign)) {
        if (sp & 0x80)
            return sp > 0x80 ? sp - 1 : sp;
        // Stepping up from -0 (0x7F) goes to 0xFE, the first positive step past +0.
        return sp < 0x7F ? sp + 1 : 0xFE;
    }
    if (sp & 0x80)
        return sp < 0xFF ? sp + 1 : 0x7E;
    return sp > 0 ? sp - 1 : sp;
}

int unpack_input(unsigned char* code, unsigned char* data, int length) {
    // When fewer than three bits are held, the next byte is loaded above them. From an empty
    // start, the bits held after each code run 5, 2, 7, 4, 1, 6, 3, 0, so three bytes give eight
    // codes and the eighth returns 0.
    if (in_bits < kPackedBits) {
        if (enc_cnt >= length) {
            // Only the byte index restarts; the held bits carry over to the next buffer.
            enc_cnt = 0;
            *code = 0;
            return -1;
        }
        in_buffer |= static_cast<unsigned int>(data[enc_cnt++]) << in_bits;
        in_bits += 8;
    }
    *code = static_cast<unsigned char>(in_buffer & ((1u << kPackedBits) - 1));
    in_buffer >>= kPackedBits;
    in_bits -= kPackedBits;
    return in_bits > 0 ? 1 : 0;
}
