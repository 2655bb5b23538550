#include "Frameworks/Common/Watermarker.h"

#include "Bases/CryptoHashMd5.h"
#include "Frameworks/Common/ComMsg/Stream/Stream.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace Vesk {

namespace {

using Digest = CryptoHashMd5::MD5Digest_struct;

// Trailer of a frame: a u16 entry count, then from byte 6 the entries, each a u16 type and a u32 size counted from
// the entry's start. The code entry holds a u16 code length at its byte 6 and the code from its byte 8.
constexpr std::uint64_t TrailerEntriesOffset = 6;
constexpr std::uint64_t EntryHeaderSize = 6;
constexpr std::uint16_t EntryTypeCode = 2;
constexpr std::uint64_t CodeLengthOffset = 6;
constexpr std::uint64_t CodeOffset = 8;
constexpr std::size_t FileReadSize = 10240;

unsigned char* NewCode(const unsigned char* code) {
    unsigned char* out = new unsigned char[Watermarker::CodeSize];
    std::memcpy(out, code, Watermarker::CodeSize);
    return out;
}

template <typename Value> Value ReadAt(const unsigned char* bytes) {
    Value value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

bool IsValidFrame(const Stream* frame) {
    return frame && frame->HeaderLength == StreamHeaderLength;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Digests the first length bytes of the file, or all of it when length is negative; false on a read error or when
// the file is shorter.
bool DigestFile(std::FILE* file, long long length, Digest& digest) {
    CryptoHashMd5::MD5Context context;
    CryptoHashMd5::MD5Init(&context);
    unsigned char piece[FileReadSize];
    long long left = length;
    while (length < 0 || left > 0) {
        const std::size_t want =
            length < 0 || left > static_cast<long long>(FileReadSize) ? FileReadSize : static_cast<std::size_t>(left);
        const std::size_t got = std::fread(piece, 1, want, file);
        CryptoHashMd5::MD5Update(&context, piece, static_cast<unsigned long>(got));
        left -= static_cast<long long>(got);
        if (got < want)
            break;
    }
    CryptoHashMd5::MD5Final(&digest, &context);
    return !std::ferror(file) && (length < 0 || left == 0);
}

// The file's size, or -1.
long long FileSize(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    return std::fseek(file, 0, SEEK_SET) == 0 ? size : -1;
}

bool ReadVisibleCode(std::FILE* file, unsigned char* code) {
    return std::fseek(file, -static_cast<long>(Watermarker::CodeSize), SEEK_END) == 0 &&
           std::fread(code, 1, Watermarker::CodeSize, file) == Watermarker::CodeSize;
}

} // namespace

Watermarker::Watermarker() = default;

Watermarker::~Watermarker() = default;

unsigned long Watermarker::GetCodeSize() const {
    return CodeSize;
}

int Watermarker::GetCode(const unsigned char* data, unsigned long len, unsigned char*& out) {
    if (!data && len > 0)
        return 0;
    static const unsigned char nothing = 0;
    Digest digest;
    CryptoHashMd5::MD5Sum(data ? data : &nothing, len, &digest);
    out = NewCode(digest.bytes);
    return 1;
}

int Watermarker::GetCode(const Stream* frame, unsigned char*& out) {
    if (!IsValidFrame(frame))
        return 0;
    return GetCode(frame->GetPayload(), frame->PayloadLength, out);
}

int Watermarker::GetCode(const std::string& path, unsigned char*& out) {
    File file(std::fopen(path.c_str(), "rb"));
    Digest digest;
    if (!file || !DigestFile(file.get(), -1, digest))
        return 0;
    out = NewCode(digest.bytes);
    return 1;
}

int Watermarker::GetVisibleCode(const unsigned char* data, unsigned long len, unsigned char*& out) {
    if (!data || len < CodeSize)
        return 0;
    out = NewCode(data + len - CodeSize);
    return 1;
}

int Watermarker::GetVisibleCode(const Stream* frame, unsigned char*& out) {
    if (!IsValidFrame(frame) || frame->TrailerLength <= 5)
        return 0;
    const unsigned char* trailer = frame->GetPayload() + frame->PayloadLength;
    const std::uint64_t trailerLength = frame->TrailerLength;
    const std::uint16_t count = ReadAt<std::uint16_t>(trailer);
    std::uint64_t entry = TrailerEntriesOffset;
    for (std::uint16_t i = 0; i < count && entry + EntryHeaderSize <= trailerLength; ++i) {
        const std::uint16_t type = ReadAt<std::uint16_t>(trailer + entry);
        const std::uint32_t size = ReadAt<std::uint32_t>(trailer + entry + 2);
        if (type == EntryTypeCode) {
            // The first code entry decides; it must hold a whole code inside the trailer.
            if (size < CodeOffset + CodeSize || entry + CodeOffset + CodeSize > trailerLength ||
                ReadAt<std::uint16_t>(trailer + entry + CodeLengthOffset) != CodeSize)
                return 0;
            out = NewCode(trailer + entry + CodeOffset);
            return 1;
        }
        // An entry shorter than its own header would never move on.
        if (size < EntryHeaderSize)
            return 0;
        entry += size;
    }
    return 0;
}

int Watermarker::GetVisibleCode(const std::string& path, unsigned char*& out) {
    File file(std::fopen(path.c_str(), "rb"));
    unsigned char code[CodeSize];
    if (!file || !ReadVisibleCode(file.get(), code))
        return 0;
    out = NewCode(code);
    return 1;
}

int Watermarker::IsDamaged(const Stream* frame) {
    unsigned char* kept = nullptr;
    unsigned char* computed = nullptr;
    if (!GetVisibleCode(frame, kept))
        return 0;
    std::unique_ptr<unsigned char[]> keptOwner(kept);
    if (!GetCode(frame, computed))
        return 0;
    std::unique_ptr<unsigned char[]> computedOwner(computed);
    return std::memcmp(kept, computed, CodeSize) != 0 ? 1 : 0;
}

int Watermarker::IsDamaged(const unsigned char* data, unsigned long len) {
    if (!data || len < CodeSize)
        return 0;
    // The code covers the bytes before it, never itself.
    Digest digest;
    CryptoHashMd5::MD5Sum(data, len - CodeSize, &digest);
    return std::memcmp(digest.bytes, data + len - CodeSize, CodeSize) != 0 ? 1 : 0;
}

int Watermarker::IsDamaged(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return 0;
    const long long size = FileSize(file.get());
    Digest digest;
    unsigned char code[CodeSize];
    if (size < static_cast<long long>(CodeSize) || !DigestFile(file.get(), size - CodeSize, digest) ||
        !ReadVisibleCode(file.get(), code))
        return 0;
    return std::memcmp(digest.bytes, code, CodeSize) != 0 ? 1 : 0;
}

} // namespace Vesk
