#pragma once

// The entry points of the fuzz targets: each takes one input, runs it through a reader of outside bytes and checks
// what the reader made of it, aborting on a broken invariant. The libFuzzer programs (scripts/fuzz) and the
// regression test of the normal build call the same functions.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace VeskFuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

// The recorder's HTTP answers: the first byte picks the CGI call whose answer the rest is; the read's end,
// percent-decoding and the key reader, then the call's own reader over a loopback connection.
int HttpAnswer(const std::uint8_t* data, std::size_t size);
// RTSP answers read off a connection: the first byte picks the state of the first; each later one is parsed in the
// state the exchange reached, and the requests it sends in between (Digest credentials after a 401) are checked.
int RtspAnswer(const std::uint8_t* data, std::size_t size);
// A stream connection after the PLAY: interleaved packets into device frames and stream frames.
int Interleaved(const std::uint8_t* data, std::size_t size);
// A session's bytes cut into engine messages, in chunks whose size the first byte picks.
int StreamParser(const std::uint8_t* data, std::size_t size);
// The XML body of the message class the first byte picks (any of the framework's), read, written and read again,
// configuration records included.
int MessageXml(const std::uint8_t* data, std::size_t size);
// The body of a capability-tree reply, read, written and read again.
int CapabilityTree(const std::uint8_t* data, std::size_t size);
// A configuration document of the record category the first byte picks, loaded from memory and through the
// configuration manager's file, saved and loaded again.
int ConfigXml(const std::uint8_t* data, std::size_t size);
// Frames for the decoder wrapper: picture size and recorder family from the first bytes, then the frames.
int Decoder(const std::uint8_t* data, std::size_t size);
// The time-zone engine: a recorder's zone index, daylight flag and time, and rule texts of a zone set.
int TimeZone(const std::uint8_t* data, std::size_t size);
// A shared-memory session block whose header the peer process writes, between the owner's and the reader's steps.
int ShmRing(const std::uint8_t* data, std::size_t size);
// The recorder's information script and date-time page as the client reads them.
int RecorderPage(const std::uint8_t* data, std::size_t size);
// An event-log entry's type, number, subtype and parameter text into its display text.
int LogText(const std::uint8_t* data, std::size_t size);
// Recorder audio codes into the G.711 and G.72x decoders.
int AudioDecode(const std::uint8_t* data, std::size_t size);
// The backup writer's inputs: a picture of the size the recorder gives into the MPEG writer, and the device name
// with the chosen folder into the backup file's path.
int BackupWriter(const std::uint8_t* data, std::size_t size);

// A seed input of a target, as the engine or the client writes it.
struct Seed {
    std::string target;
    std::string name;
    std::vector<std::uint8_t> bytes;
};
// Seeds of the message, capability-tree and stream targets.
std::vector<Seed> EngineSeeds();
// Configuration documents of every record category.
std::vector<Seed> ConfigSeeds();
// Zones, times and rule texts of the time-zone engine.
std::vector<Seed> TimeZoneSeeds();
// Session blocks and the steps over them.
std::vector<Seed> ShmSeeds();
// Log entries, and backup pictures, folders and names.
std::vector<Seed> ClientSeeds();
// Audio codes from the encoders.
std::vector<Seed> AudioSeeds();

struct Target {
    const char* name;
    Entry entry;
};

// Test output names a target by its name.
inline void PrintTo(const Target& target, std::ostream* out) {
    *out << target.name;
}

} // namespace VeskFuzz
