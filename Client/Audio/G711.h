#pragma once

// G.711 A-law and mu-law on 16-bit samples, as the G.72x coder uses them. Codes are the transmitted octets (A-law
// with its even bits inverted, mu-law inverted). Negative samples are mirrored by one's complement (-1 like 0,
// -32768 like 32767), so every code pair of the two signs covers the same number of samples; magnitudes past the
// last segment give the largest code of the sign. Plain functions without state: any thread.

// The A-law code of a 16-bit sample.
unsigned char linear2alaw(int pcm);
// The 16-bit sample of an A-law code: the middle of its interval.
int alaw2linear(unsigned char code);
// The mu-law code of a 16-bit sample.
unsigned char linear2ulaw(int pcm);
// The 16-bit sample of a mu-law code: the middle of its interval (+0 and -0 both give 0).
int ulaw2linear(unsigned char code);
// Code conversions between the laws through the tables `_a2u` and `_u2a`: a code's sample encoded with the other
// law (so the sign is kept).
unsigned char alaw2ulaw(unsigned char code);
unsigned char ulaw2alaw(unsigned char code);
