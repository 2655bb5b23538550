#pragma once

#include <cstddef>

// The English texts of the recorder's coded log entries (type, subtype, number, parameter text), from one fixed
// catalogue. Pure: any thread.

// Room for the longest catalogue text with its number; the caller adds the parameter text's length and its zero.
inline constexpr std::size_t kLogMessageRoom = 64;

// Writes the text of one entry, zero-terminated and cut to fit, into out of outSize bytes; out stays as it is when
// the catalogue has no text for (type, subtype). n is the number a text shows (the caller passes channel + 1); the
// parameter text (zero-terminated, null reads as empty) is only ever copied, never read as a format. extra is not
// read.
void GetLogMessage(int type, int n, int subtype, int extra, const char* param, char* out, std::size_t outSize);
