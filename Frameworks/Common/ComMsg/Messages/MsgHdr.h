#pragma once

#include <cstddef>

namespace Vesk {

// The 24-byte header in front of every message: host order in memory, big-endian on the wire (the single bytes and
// the last two bytes as they are).
struct __attribute__((packed)) MsgHdr {
    unsigned short Magic;
    unsigned short Version;
    unsigned char MediaRoute;
    unsigned char BodyFormat;
    unsigned short Reserved0;
    unsigned int MsgId;
    unsigned int Result;
    unsigned int BodyLength;
    unsigned short Reserved1;
    unsigned char Reserved2[2];
};

inline constexpr unsigned long MsgHdrSize = 24;
inline constexpr unsigned short MsgHdrMagic = 0x0119;
inline constexpr unsigned short MsgHdrVersion = 1;
inline constexpr unsigned char MsgHdrMediaRoute = 1;
// The routes of stream messages and streaming requests: live, playback and backup streams.
inline constexpr unsigned char MediaRouteLive = 51;
inline constexpr unsigned char MediaRoutePlayback = 52;
inline constexpr unsigned char MediaRouteBackup = 53;
// Values of BodyFormat: no body or a binary one, or an XML document.
inline constexpr unsigned char BodyFormatBinary = 1;
inline constexpr unsigned char BodyFormatXml = 2;

static_assert(sizeof(MsgHdr) == MsgHdrSize, "the header is 24 bytes on the wire");
static_assert(offsetof(MsgHdr, Magic) == 0 && offsetof(MsgHdr, Version) == 2 && offsetof(MsgHdr, MediaRoute) == 4 &&
                  offsetof(MsgHdr, BodyFormat) == 5 && offsetof(MsgHdr, Reserved0) == 6 &&
                  offsetof(MsgHdr, MsgId) == 8 && offsetof(MsgHdr, Result) == 12 &&
                  offsetof(MsgHdr, BodyLength) == 16 && offsetof(MsgHdr, Reserved1) == 20 &&
                  offsetof(MsgHdr, Reserved2) == 22,
              "header fields at their wire offsets");

} // namespace Vesk
