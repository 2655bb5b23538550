#include "Frameworks/Common/Watermarker.h"

#include "Bases/CryptoHashMd5.h"
#include "tests/Bases/TempDir.h"
#include "tests/Frameworks/Common/StreamRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using Vesk::Watermarker;
using VeskTest::Bytes;

namespace {

using Code = std::unique_ptr<unsigned char[]>;

Bytes Md5Of(const unsigned char* data, unsigned long length) {
    Vesk::CryptoHashMd5::MD5Digest_struct digest;
    Vesk::CryptoHashMd5::MD5Sum(data, length, &digest);
    return Bytes(digest.bytes, digest.bytes + 16);
}

Bytes Counting(std::size_t length) {
    Bytes data(length);
    for (std::size_t i = 0; i < length; ++i)
        data[i] = static_cast<unsigned char>(i * 31 + i / 256);
    return data;
}

// The data with its code appended.
Bytes Marked(const Bytes& data) {
    Watermarker marker;
    unsigned char* code = nullptr;
    EXPECT_EQ(marker.GetCode(data.data(), data.size(), code), 1);
    Code owner(code);
    Bytes marked = data;
    marked.insert(marked.end(), code, code + 16);
    return marked;
}

template <typename Value> void Put(Bytes& bytes, std::size_t at, Value value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// A trailer with an entry of another type first and then the code entry for the payload.
Bytes TrailerWithCode(const Bytes& code, std::uint16_t codeLength = 16) {
    Bytes trailer(6 + 14 + 24, 0);
    Put<std::uint16_t>(trailer, 0, 2);
    Put<std::uint16_t>(trailer, 6, 4);
    Put<std::uint32_t>(trailer, 8, 14);
    Put<std::uint16_t>(trailer, 20, 2);
    Put<std::uint32_t>(trailer, 22, 24);
    Put<std::uint16_t>(trailer, 26, codeLength);
    std::memcpy(trailer.data() + 28, code.data(), code.size());
    return trailer;
}

// A video frame of 300 payload bytes with the given trailer, allocated at exactly its length.
std::unique_ptr<unsigned char[]> Frame(const Bytes& trailer) {
    Vesk::Stream* record = VeskTest::NewRecord({Vesk::StreamMediaKindVideo, 1, 300, 0});
    std::unique_ptr<unsigned char[]> plain(reinterpret_cast<unsigned char*>(record));
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[84 + 300 + trailer.size()]);
    std::memcpy(bytes.get(), plain.get(), 84 + 300);
    if (!trailer.empty())
        std::memcpy(bytes.get() + 84 + 300, trailer.data(), trailer.size());
    reinterpret_cast<Vesk::Stream*>(bytes.get())->TrailerLength = static_cast<unsigned int>(trailer.size());
    return bytes;
}

const Vesk::Stream* AsFrame(const std::unique_ptr<unsigned char[]>& bytes) {
    return reinterpret_cast<const Vesk::Stream*>(bytes.get());
}

Bytes PayloadCode() {
    auto frame = Frame({});
    return Md5Of(frame.get() + 84, 300);
}

TEST(WatermarkerTest, MarkedDataChecksIntactUntilAByteChanges) {
    Watermarker marker;
    EXPECT_EQ(marker.GetCodeSize(), 16u);
    const Bytes data = Counting(1000);
    Bytes marked = Marked(data);
    EXPECT_EQ(marker.IsDamaged(marked.data(), marked.size()), 0);

    unsigned char* visible = nullptr;
    ASSERT_EQ(marker.GetVisibleCode(marked.data(), marked.size(), visible), 1);
    Code owner(visible);
    EXPECT_EQ(Bytes(visible, visible + 16), Md5Of(data.data(), data.size()));

    for (std::size_t at : {std::size_t{0}, std::size_t{999}, std::size_t{1000}, std::size_t{1015}}) {
        Bytes damaged = marked;
        damaged[at] ^= 1;
        EXPECT_EQ(marker.IsDamaged(damaged.data(), damaged.size()), 1) << at;
    }
    // Too short to hold a code: nothing to check.
    EXPECT_EQ(marker.IsDamaged(marked.data(), 15), 0);
    EXPECT_EQ(marker.GetVisibleCode(marked.data(), 15, visible), 0);
    // Only a code: the code of no data.
    const Bytes onlyCode = Marked({});
    EXPECT_EQ(marker.IsDamaged(onlyCode.data(), onlyCode.size()), 0);
}

TEST(WatermarkerTest, MarkedFilesCheckLikeData) {
    TempDir dir;
    Watermarker marker;
    // Larger than one read piece.
    const Bytes data = Counting(25000);
    WriteFile(dir / "plain", std::string(data.begin(), data.end()));
    unsigned char* code = nullptr;
    ASSERT_EQ(marker.GetCode(dir / "plain", code), 1);
    Code owner(code);
    EXPECT_EQ(Bytes(code, code + 16), Md5Of(data.data(), data.size()));

    const Bytes marked = Marked(data);
    WriteFile(dir / "marked", std::string(marked.begin(), marked.end()));
    EXPECT_EQ(marker.IsDamaged(dir / "marked"), 0);
    unsigned char* visible = nullptr;
    ASSERT_EQ(marker.GetVisibleCode(dir / "marked", visible), 1);
    Code visibleOwner(visible);
    EXPECT_EQ(Bytes(visible, visible + 16), Bytes(code, code + 16));

    Bytes damaged = marked;
    damaged[12345] ^= 0x80;
    WriteFile(dir / "damaged", std::string(damaged.begin(), damaged.end()));
    EXPECT_EQ(marker.IsDamaged(dir / "damaged"), 1);

    // Missing and short files give nothing, and reading never creates a file.
    EXPECT_EQ(marker.IsDamaged(dir / "missing"), 0);
    EXPECT_EQ(marker.GetVisibleCode(dir / "missing", visible), 0);
    EXPECT_EQ(marker.GetCode(dir / "missing", code), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    WriteFile(dir / "short", "fifteen bytes!!");
    EXPECT_EQ(marker.GetVisibleCode(dir / "short", visible), 0);
    EXPECT_EQ(marker.IsDamaged(dir / "short"), 0);
}

TEST(WatermarkerTest, FrameCodeInTheTrailerChecksThePayload) {
    Watermarker marker;
    auto frame = Frame(TrailerWithCode(PayloadCode()));
    EXPECT_EQ(marker.IsDamaged(AsFrame(frame)), 0);
    unsigned char* visible = nullptr;
    ASSERT_EQ(marker.GetVisibleCode(AsFrame(frame), visible), 1);
    Code owner(visible);
    EXPECT_EQ(Bytes(visible, visible + 16), PayloadCode());

    frame[84 + 150] ^= 1;
    EXPECT_EQ(marker.IsDamaged(AsFrame(frame)), 1);
}

TEST(WatermarkerTest, TrailersWithoutAWholeCodeGiveNothing) {
    Bytes wrongLength = TrailerWithCode(PayloadCode(), 15);
    Bytes cut = TrailerWithCode(PayloadCode());
    cut.resize(cut.size() - 1);
    Bytes noEntries = TrailerWithCode(PayloadCode());
    Put<std::uint16_t>(noEntries, 0, 1); // counts only the first entry
    Bytes stuck = TrailerWithCode(PayloadCode());
    Put<std::uint32_t>(stuck, 8, 0); // an entry of size 0 would never move on
    Bytes pastTheEnd = TrailerWithCode(PayloadCode());
    Put<std::uint32_t>(pastTheEnd, 8, 0xfffffff0u);
    Put<std::uint16_t>(pastTheEnd, 0, 60000);
    const Bytes tiny{1, 0, 0, 0, 0};

    Watermarker marker;
    for (const Bytes& trailer : {wrongLength, cut, noEntries, stuck, pastTheEnd, tiny, Bytes{}}) {
        auto frame = Frame(trailer);
        unsigned char* visible = nullptr;
        EXPECT_EQ(marker.GetVisibleCode(AsFrame(frame), visible), 0) << trailer.size();
        EXPECT_EQ(marker.IsDamaged(AsFrame(frame)), 0);
    }

    auto invalid = Frame(TrailerWithCode(PayloadCode()));
    invalid[0] = 83;
    unsigned char* code = nullptr;
    EXPECT_EQ(marker.GetCode(AsFrame(invalid), code), 0);
    EXPECT_EQ(marker.GetVisibleCode(AsFrame(invalid), code), 0);
    EXPECT_EQ(marker.GetCode(static_cast<const Vesk::Stream*>(nullptr), code), 0);
}

} // namespace
