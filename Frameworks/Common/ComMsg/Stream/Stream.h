#pragma once

#include "Bases/Guid.h"

#include <cstddef>

namespace Vesk {

// One media frame: this 84-byte header, then PayloadLength bytes of payload and TrailerLength bytes of trailer, in
// one array allocated with new unsigned char[]. Numbers are in host order in memory; identifiers keep their stored
// byte order. A record belongs to one holder at a time.
struct __attribute__((packed)) Stream {
    unsigned char HeaderLength;
    unsigned char MediaKind;
    unsigned char Direction;
    unsigned char State;
    unsigned char CodecForm;
    unsigned char Reserved0[3];
    // Video fields; an audio record holds its codec in bytes 8 to 23 instead (GetAudioCodecId).
    unsigned char VideoStandard;
    unsigned char PictureStructure;
    unsigned char PictureFlags;
    unsigned int Width;
    unsigned int Height;
    // With CodecForm 0, a codec number in the first four bytes.
    Guid VideoCodecId;
    unsigned short FrameType;
    unsigned char Reserved1[7];
    unsigned char StreamIndex;
    Guid SourceId;
    unsigned char SourceFormatId;
    // Milliseconds since 1601-01-01 00:00 UTC.
    long long Time;
    unsigned int PayloadLength;
    unsigned int TrailerLength;
    unsigned char FrameRate;
    unsigned char Reserved2[5];

    // Header, payload and trailer.
    unsigned long long GetTotalLength() const;
    unsigned char* GetPayload() { return reinterpret_cast<unsigned char*>(this) + sizeof(Stream); }
    const unsigned char* GetPayload() const { return reinterpret_cast<const unsigned char*>(this) + sizeof(Stream); }
    // The codec identifier of an audio record with CodecForm 1.
    Guid GetAudioCodecId() const;
    void SetAudioCodecId(const Guid& codecId);
};

// The header length every valid record starts with.
inline constexpr unsigned char StreamHeaderLength = 84;

inline constexpr unsigned char StreamMediaKindVideo = 1;
inline constexpr unsigned char StreamMediaKindAudio = 2;
inline constexpr unsigned char StreamDirectionForward = 1;
inline constexpr unsigned char StreamDirectionBackward = 2;
inline constexpr unsigned char StreamStateFrame = 2;
inline constexpr unsigned char StreamStateEnd = 3;
// CodecForm: the codec as numbers, or as an identifier.
inline constexpr unsigned char StreamCodecFormNumbers = 0;
inline constexpr unsigned char StreamCodecFormGuid = 1;
inline constexpr unsigned short StreamFrameTypeUnknown = 0;
inline constexpr unsigned short StreamFrameTypeKey = 2;
inline constexpr unsigned short StreamFrameTypeOther = 3;

// The trailer is a list of items, each a 16-bit tag, a 32-bit length that counts the tag, the length and the data,
// then the data.
inline constexpr unsigned short StreamTrailerTagSearch = 1;
inline constexpr unsigned short StreamTrailerTagEnd = 2;
inline constexpr unsigned short StreamTrailerTagRequestId = 4;
// A flag item (search frame or end of stream, no data) followed by the client's request id.
inline constexpr unsigned int StreamTrailerFlagAndRequestIdLength = 6 + 14;
// Writes those two items at trailer, which holds at least StreamTrailerFlagAndRequestIdLength bytes.
void WriteStreamTrailer(unsigned char* trailer, unsigned short flagTag, unsigned long long requestId);
// The request id item of the record's trailer, which lies behind its payload; false when the trailer holds none or
// its items do not fit in it. The caller has checked that header, payload and trailer are all there.
bool ReadStreamRequestId(const Stream& record, unsigned long long& requestId);

static_assert(sizeof(Stream) == StreamHeaderLength, "the frame header is 84 bytes");
static_assert(offsetof(Stream, MediaKind) == 1 && offsetof(Stream, Direction) == 2 && offsetof(Stream, State) == 3 &&
                  offsetof(Stream, CodecForm) == 4 && offsetof(Stream, VideoStandard) == 8 &&
                  offsetof(Stream, PictureStructure) == 9 && offsetof(Stream, PictureFlags) == 10 &&
                  offsetof(Stream, Width) == 11 && offsetof(Stream, Height) == 15 &&
                  offsetof(Stream, VideoCodecId) == 19 && offsetof(Stream, FrameType) == 35 &&
                  offsetof(Stream, StreamIndex) == 44 && offsetof(Stream, SourceId) == 45 &&
                  offsetof(Stream, SourceFormatId) == 61 && offsetof(Stream, Time) == 62 &&
                  offsetof(Stream, PayloadLength) == 70 && offsetof(Stream, TrailerLength) == 74 &&
                  offsetof(Stream, FrameRate) == 78 && offsetof(Stream, Reserved2) == 79,
              "frame header fields at their wire offsets");

} // namespace Vesk
