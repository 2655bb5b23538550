#pragma once

// The entry points of the fuzz targets: each takes one input, runs it through a parser of outside bytes and checks
// what the parser made of it, aborting on a broken invariant. The libFuzzer programs (scripts/fuzz) and the
// regression test of the normal build call the same functions.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace VeskFuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

// The recorder's HTTP answers: the read's end, percent-decoding and the key reader.
int HttpAnswer(const std::uint8_t* data, std::size_t size);
// One RTSP answer read off a connection and parsed in the state the first byte picks.
int RtspAnswer(const std::uint8_t* data, std::size_t size);
// A stream connection after the PLAY: interleaved packets into device frames and stream frames.
int Interleaved(const std::uint8_t* data, std::size_t size);
// A session's bytes cut into engine messages, in chunks whose size the first byte picks.
int StreamParser(const std::uint8_t* data, std::size_t size);
// The XML body of a message class the first byte picks, read, written and read again.
int MessageXml(const std::uint8_t* data, std::size_t size);
// A configuration document loaded, saved and loaded again.
int ConfigXml(const std::uint8_t* data, std::size_t size);
// Frames for the decoder wrapper: picture size and recorder family from the first bytes, then the frames.
int Decoder(const std::uint8_t* data, std::size_t size);

// A seed input of a target, as the engine writes it.
struct Seed {
    std::string target;
    std::string name;
    std::vector<std::uint8_t> bytes;
};
// Seeds of the message, stream and configuration targets.
std::vector<Seed> EngineSeeds();

struct Target {
    const char* name;
    Entry entry;
};

// Test output names a target by its name.
inline void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}

} // namespace VeskFuzz
