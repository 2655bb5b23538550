#pragma once

// G.711 A-law and mu-law on short samples, worked on the laws' native ranges: a 13-bit A-law and a 14-bit mu-law
// magnitude. Gives the same codes and samples as the 16-bit routines of G711.h (same sign rule). Plain functions
// without state: any thread.
namespace G711NativeRange {

// The A-law code of a 16-bit sample, from its 13-bit magnitude (shifted right by 3).
unsigned char linear2alaw(short pcm);
// The mu-law code of a 16-bit sample, from its 14-bit magnitude (shifted right by 2, clipped at 8159, biased by 33).
unsigned char linear2ulaw(short pcm);
// The 16-bit sample of a code.
short alaw2linear(unsigned char code);
short ulaw2linear(unsigned char code);

} // namespace G711NativeRange
