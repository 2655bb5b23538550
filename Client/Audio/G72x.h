#pragma once

#include <cstdint>

// The G.72x ADPCM coder: G.721 (32 kbit/s, 4-bit codes) and G.723 (24 kbit/s, 3-bit codes; 40 kbit/s, 5-bit codes),
// the fixed-point algorithms ITU-T G.726 gives for these rates, with the synchronous tandem adjustment of A-law and
// mu-law output. All state is the caller's G72xState, one per channel and direction, so coders of different
// channels run on any threads; unpack_input alone keeps process-wide state (one user at a time).

// The coding of the samples the coder takes and gives.
enum G72xCoding : int {
    G72X_ULAW = 1,   // mu-law codes
    G72X_ALAW = 2,   // A-law codes
    G72X_LINEAR = 3, // 16-bit linear samples
};

// Coder state; the fields hold the G.726 variables of the same names.
struct G72xState {
    int64_t yl;    // locked (steady-state) step-size multiplier, with 6 more fraction bits than yu
    int16_t yu;    // unlocked step-size multiplier
    int16_t dms;   // short-term average of F(I)
    int16_t dml;   // long-term average of F(I)
    int16_t ap;    // speed-control parameter
    int16_t a[2];  // pole predictor coefficients
    int16_t b[6];  // zero predictor coefficients
    int16_t pk[2]; // signs of the last two partial reconstructed signals (1: negative)
    // The last six quantized differences and the last two reconstructed signals in floating form:
    // sign << 10 | 4-bit exponent << 6 | 6-bit mantissa.
    int16_t dq[6];
    int16_t sr[2];
    uint8_t td; // tone detector flag
};

void g72x_init_state(G72xState* state);

// Encoders take one sample in the coding asked for and return its code, or -1 for an unknown coding (the state
// stays untouched). Decoders take one code and return the sample in the coding asked for; for an unknown coding
// they update the state as usual and return -1.
int g721_encoder(int sample, int coding, G72xState* state);
int g721_decoder(int code, int coding, G72xState* state);
int g723_24_encoder(int sample, int coding, G72xState* state);
int g723_24_decoder(int code, int coding, G72xState* state);
int g723_40_encoder(int sample, int coding, G72xState* state);
int g723_40_decoder(int code, int coding, G72xState* state);

// The blocks of the coder. Signals are on the coder's 14-bit scale; y is the mixed step-size multiplier (1/512 of
// log2 units); dq is a quantized difference as a 16-bit sign-magnitude word (bit 15 the sign).

// FMULT: an adaptive predictor coefficient (14 fraction bits) times a signal in floating form, on the scale of SEZI.
int fmult(int an, int srn);
// The zero predictor's sum SEZI (twice the signal estimate's zero part), 16-bit.
int predictor_zero(G72xState* state);
// The pole predictor's two products, to be added to SEZI.
int predictor_pole(G72xState* state);
// MIX: the step-size multiplier for this sample.
int step_size(G72xState* state);
// LOG, SUBTB, QUAN: the code of the difference d, with `table` the `size` decision levels of a rate. A difference
// in the lowest interval gives the all-ones code of either sign.
int quantize(int d, int y, const short* table, int size);
// ADDA, ANTILOG: the quantized difference (sign-magnitude) of a code's normalized log magnitude; sign is non-zero
// for a negative code.
int reconstruct(int sign, int dqln, int y);
// The state's update after one sample: scale factor, predictor coefficients, tone and transition detectors,
// adaptation speed and delay lines. code_size is the code's bits; wi and fi the code's W(I) (1/16 units) and F(I);
// sr the reconstructed signal and dqsez the partial one (dq plus the zero predictor's estimate).
void update(int code_size, int y, int wi, int fi, int dq, int sr, int dqsez, G72xState* state);
// SYNC: the A-law or mu-law code of the reconstructed signal sr, moved by one step where coding it again would not
// give code i; sign is the code's sign bit (4, 8 or 16) and table the rate's decision levels.
int tandem_adjust_alaw(int sr, int se, int y, int i, int sign, const short* table);
int tandem_adjust_ulaw(int sr, int se, int y, int i, int sign, const short* table);

// Reads the next 3-bit code word, least significant bits first, from `data` of `length` bytes into `code`: 1 when
// more bits are held, 0 when none, -1 (code 0) when the buffer is used up; then the next call starts a new buffer
// at its first byte. Bits left over from one buffer come first in the next. Process-wide state: one buffer at a
// time, one thread.
int unpack_input(unsigned char* code, unsigned char* data, int length);
