/*
 * Checks how ComMsgStream carries one media record behind the 24-byte message header. It covers
 * which record fields are byte-swapped when marshalling, how Unmarshal checks the lengths before
 * keeping a record, and how the request identifier is found in the record's trailer. Records come
 * from VeskTest::NewRecord as one byte array holding an 84-byte frame header, the payload and the
 * trailer, and are released with delete[] on that array. Marshalling writes converted bytes to the
 * wire while the attached record stays in host order. Unmarshal expects the header already in host
 * order; it returns 0 on success, or 1 with StreamData left null.
 */
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"

#include "tests/Frameworks/Common/StreamRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using VeskTest::Bytes;
using VeskTest::RecordShape;

// Reads the wire bytes at an offset of the record (behind the 24-byte message header).
Bytes At(const Bytes& wire, size_t recordOffset, size_t width) {
    // Offset 24 skips the message header, so recordOffset counts from the record's first byte.
    return Bytes(wire.begin() + 24 + recordOffset, wire.begin() + 24 + recordOffset + width);
}

// Gives the bytes in opposite order, which is how a swapped field compares with its host bytes.
Bytes Reversed(Bytes bytes) {
    return Bytes(bytes.rbegin(), bytes.rend());
}

// Which of the record's number fields travel swapped, per media kind and codec form.
struct ConversionCase {
    const char* name;
    // Passed to NewRecord. As the case names show, the first value selects the media kind (1
    // video, 2 audio, 0 other) and the second whether the codec is a Guid (1) or numbers (0);
    // payload and trailer lengths follow.
    RecordShape shape;
    std::vector<std::pair<size_t, size_t>> swapped;
    std::vector<std::pair<size_t, size_t>> kept;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << c.name;
}

class ComMsgStreamConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ComMsgStreamConversion, SwapsExactlyTheFieldsOfItsKind) {
    const ConversionCase& c = GetParam();
    Vesk::ComMsgStream message;
    message.StreamData = VeskTest::NewRecord(c.shape);
    // host is the record's bytes before marshalling. It serves as the reference and also proves
    // that marshalling did not change the record.
    const Bytes host = VeskTest::RecordBytes(message.StreamData);
    const Bytes wire = VeskTest::MarshalToBytes(message);
    // No padding is added: the wire holds the header plus exactly the record's bytes.
    ASSERT_EQ(wire.size(), 24 + host.size());
    for (const auto& field : c.swapped)
        EXPECT_EQ(At(wire, field.first, field.second),
                  Reversed(Bytes(host.begin() + field.first, host.begin() + field.first + field.second)))
            << "offset " << field.first;
    for (const auto& field : c.kept)
        EXPECT_EQ(At(wire, field.first, field.second),
                  Bytes(host.begin() + field.first, host.begin() + field.first + field.second))
            << "offset " << field.first;
    // The attached record stays in host order.
    EXPECT_EQ(VeskTest::RecordBytes(message.StreamData), host);
}

// Ranges swapped for every kind. Offset 70 holds the payload length and offset 74 the trailer
// length, as the refusal cases write them.
const std::vector<std::pair<size_t, size_t>> Always = {{62, 8}, {70, 4}, {74, 4}};
// Ranges copied unchanged for every kind, including the first 16 payload bytes at offset 84.
const std::vector<std::pair<size_t, size_t>> Bytewise = {{0, 8}, {44, 18}, {78, 6}, {84, 16}};

// Returns fields with more appended. fields is taken by value, so the shared tables stay
// unchanged.
std::vector<std::pair<size_t, size_t>> With(std::vector<std::pair<size_t, size_t>> fields,
                                            const std::vector<std::pair<size_t, size_t>>& more) {
    fields.insert(fields.end(), more.begin(), more.end());
    return fields;
}

// In the Guid video form the 16 bytes at offset 19 pass unchanged while offsets 11, 15 and 35
// swap. In the number form, offset 19 swaps as a 4-byte value and offset 35 stays. Audio with a
// Guid and the other kind swap only the common fields, while audio numbers also swap offsets 8, 10
// and 14.
INSTANTIATE_TEST_SUITE_P(
    Table, ComMsgStreamConversion,
    ::testing::Values(ConversionCase{"VideoCodecGuid",
                                     {1, 1, 100, 0},
                                     With(Always, {{11, 4}, {15, 4}, {35, 2}}),
                                     With(Bytewise, {{8, 3}, {19, 16}})},
                      ConversionCase{"VideoCodecNumber",
                                     {1, 0, 100, 0},
                                     With(Always, {{11, 4}, {15, 4}, {19, 4}}),
                                     With(Bytewise, {{8, 3}, {23, 12}, {35, 2}})},
                      ConversionCase{"AudioCodecGuid", {2, 1, 100, 0}, Always, With(Bytewise, {{8, 29}})},
                      ConversionCase{"AudioCodecNumbers",
                                     {2, 0, 100, 0},
                                     With(Always, {{8, 2}, {10, 4}, {14, 2}}),
                                     With(Bytewise, {{16, 21}})},
                      ConversionCase{"OtherKind", {0, 1, 16, 4}, Always, With(Bytewise, {{8, 29}})}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

TEST(ComMsgStream, VideoFrameMarshalsAndUnmarshalsWhole) {
    Vesk::ComMsgStream message;
    // Shape: video, Guid codec, 1000-byte payload, no trailer, giving an 84 + 1000 = 1084-byte
    // body.
    message.StreamData = VeskTest::NewRecord({1, 1, 1000, 0});
    message.MediaRoute = 52;
    message.Result = 0;
    const Bytes wire = VeskTest::MarshalToBytes(message);
    ASSERT_EQ(wire.size(), 24u + 1084u);
    // BodyLength travels big-endian: 1084 is 0x043C.
    EXPECT_EQ(Bytes(wire.begin() + 16, wire.begin() + 20), (Bytes{0x00, 0x00, 0x04, 0x3C}));
    // wire[4] carries MediaRoute.
    EXPECT_EQ(wire[4], 52);
    EXPECT_EQ(wire[5], 1);
    // MsgId 0x31000064 appears most significant byte first.
    EXPECT_EQ(Bytes(wire.begin() + 8, wire.begin() + 12), (Bytes{0x31, 0x00, 0x00, 0x64}));
    // Width 704 = 0x2C0 and Height 480 = 0x1E0 are swapped on the wire, as is the 2-byte field at
    // offset 35.
    EXPECT_EQ(At(wire, 11, 4), (Bytes{0x00, 0x00, 0x02, 0xC0}));
    EXPECT_EQ(At(wire, 15, 4), (Bytes{0x00, 0x00, 0x01, 0xE0}));
    EXPECT_EQ(At(wire, 35, 2), (Bytes{0x00, 0x02}));

    // The parser hands messages over with the header already in host order.
    Bytes received = wire;
    // Overwrites the wire header with the message's host-order header from GetMsgHdr, then sets
    // BodyLength, which must match the bytes handed over.
    std::memcpy(received.data(), message.GetMsgHdr(), 24);
    reinterpret_cast<Vesk::MsgHdr*>(received.data())->BodyLength = 1084;

    Vesk::ComMsgStream copy;
    // Unmarshal undoes the swapping, so the copy's record bytes equal the host bytes that were
    // sent.
    ASSERT_EQ(copy.Unmarshal(received.data(), received.size()), 0u);
    ASSERT_NE(copy.StreamData, nullptr);
    EXPECT_EQ(copy.MsgId, 0x31000064u);
    EXPECT_EQ(copy.MediaRoute, 52);
    EXPECT_EQ(copy.BodyLength, 1084u);
    EXPECT_EQ(VeskTest::RecordBytes(copy.StreamData), VeskTest::RecordBytes(message.StreamData));
    EXPECT_EQ(copy.StreamData->Width, 704u);
    EXPECT_EQ(copy.StreamData->Height, 480u);
    EXPECT_EQ(copy.StreamData->FrameType, 2);
    EXPECT_EQ(copy.StreamData->Time, 13046000000123LL);
    // Unmarshal leaves ZeroPaddingLength zero bytes after the 1084-byte record; this checks that
    // they are all zero.
    const unsigned char* behind = reinterpret_cast<const unsigned char*>(copy.StreamData) + 1084;
    EXPECT_EQ(Bytes(behind, behind + Vesk::ComMsgStream::ZeroPaddingLength),
              Bytes(Vesk::ComMsgStream::ZeroPaddingLength, 0));
}

TEST(ComMsgStream, AudioCodecIdentifierSitsInPlaceOfTheVideoFields) {
    // 84 zeroed bytes: a bare frame header with no payload.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[84]());
    auto* record = reinterpret_cast<Vesk::Stream*>(bytes.get());
    Vesk::Guid codec;
    for (int i = 0; i < 16; ++i)
        codec.Bytes[i] = static_cast<unsigned char>(i + 1);
    record->SetAudioCodecId(codec);
    // The audio codec Guid occupies offsets 8 to 24 of the record.
    EXPECT_EQ(Bytes(bytes.get() + 8, bytes.get() + 24), Bytes(codec.Bytes, codec.Bytes + 16));
    EXPECT_EQ(record->GetAudioCodecId(), codec);
    // The payload starts at offset 84 even with HeaderLength left at 0.
    EXPECT_EQ(record->GetPayload(), bytes.get() + 84);
}

TEST(ComMsgStream, WithoutAValidRecordOnlyTheHeaderGoesOut) {
    Vesk::ComMsgStream none;
    EXPECT_EQ(VeskTest::MarshalToBytes(none).size(), 24u);

    Vesk::ComMsgStream invalid;
    invalid.StreamData = VeskTest::NewRecord({1, 1, 10, 0});
    // HeaderLength 80 differs from the frame header length, so the record counts as invalid. Only
    // the 24-byte header is written, with BodyLength 0.
    invalid.StreamData->HeaderLength = 80;
    const Bytes wire = VeskTest::MarshalToBytes(invalid);
    ASSERT_EQ(wire.size(), 24u);
    EXPECT_EQ(Bytes(wire.begin() + 16, wire.begin() + 20), Bytes(4, 0));
}

// Received bodies whose lengths do not describe the bytes given.
struct LyingCase {
    const char* name;
    long bodyLengthDelta;       // added to the true body length in the header
    long payloadLengthDelta;    // added to the record's payload length
    unsigned int trailerLength; // replaces the record's trailer length when not 0
    long bytesCut;              // bytes taken from the end of what is handed over
    // Written into the record's first byte: 84 is the frame header length, and 83 makes the record
    // not a frame header.
    unsigned char headerLength;
};

void PrintTo(const LyingCase& c, std::ostream* os) {
    *os << c.name;
}

class ComMsgStreamRefuses : public ::testing::TestWithParam<LyingCase> {};

TEST_P(ComMsgStreamRefuses, LengthsThatDoNotFitTheBytes) {
    const LyingCase& c = GetParam();
    Vesk::ComMsgStream source;
    // A valid source: video, Guid codec, 200-byte payload and 8-byte trailer, giving a 292-byte
    // body.
    source.StreamData = VeskTest::NewRecord({1, 1, 200, 8});
    Bytes received = VeskTest::MarshalToBytes(source);
    // As in a received message, the header is in host order; only BodyLength is then changed by
    // the case's delta.
    auto* header = reinterpret_cast<Vesk::MsgHdr*>(received.data());
    std::memcpy(header, source.GetMsgHdr(), 24);
    header->BodyLength = static_cast<unsigned int>(received.size() - 24 + c.bodyLengthDelta);
    unsigned char* record = received.data() + 24;
    record[0] = c.headerLength;
    const unsigned int payload = static_cast<unsigned int>(200 + c.payloadLengthDelta);
    // The payload length is written big-endian at offset 70, as it travels on the wire.
    const unsigned char payloadWire[4] = {
        static_cast<unsigned char>(payload >> 24), static_cast<unsigned char>(payload >> 16),
        static_cast<unsigned char>(payload >> 8), static_cast<unsigned char>(payload)};
    std::memcpy(record + 70, payloadWire, 4);
    if (c.trailerLength) {
        const unsigned char trailerWire[4] = {
            static_cast<unsigned char>(c.trailerLength >> 24), static_cast<unsigned char>(c.trailerLength >> 16),
            static_cast<unsigned char>(c.trailerLength >> 8), static_cast<unsigned char>(c.trailerLength)};
        std::memcpy(record + 74, trailerWire, 4);
    }
    // Handed over in an array of exactly the given size, so that reading past it shows under the sanitizer.
    const size_t given = received.size() - c.bytesCut;
    std::unique_ptr<unsigned char[]> exact(new unsigned char[given]);
    std::memcpy(exact.get(), received.data(), given);

    Vesk::ComMsgStream target;
    // Every lying length must be refused with 1, and no record may be kept.
    EXPECT_EQ(target.Unmarshal(exact.get(), given), 1u);
    EXPECT_EQ(target.StreamData, nullptr);
}

// LengthsThatWrapIn32Bits sets the payload to 200 - 201 = 0xFFFFFFFF and the trailer to 209. 84 +
// 0xFFFFFFFF + 209 wraps in 32 bits to 292, exactly the body length. BodyShorterThanAFrameHeader
// cuts the body to 292 - 252 = 40 bytes, below 84.
INSTANTIATE_TEST_SUITE_P(
    Table, ComMsgStreamRefuses,
    ::testing::Values(LyingCase{"BodyLongerThanTheBytes", 1, 0, 0, 0, 84}, LyingCase{"BytesCutShort", 0, 0, 0, 1, 84},
                      LyingCase{"PayloadLongerThanTheBody", 0, 1, 0, 0, 84},
                      LyingCase{"PayloadShorterThanTheBody", 0, -1, 0, 0, 84},
                      LyingCase{"TrailerBeyondTheBody", 0, 0, 9, 0, 84},
                      LyingCase{"LengthsThatWrapIn32Bits", 0, -201, 209, 0, 84},
                      LyingCase{"HugePayload", 0, 0x7FFFFFFF, 0, 0, 84}, LyingCase{"NotAFrameHeader", 0, 0, 0, 0, 83},
                      LyingCase{"BodyShorterThanAFrameHeader", -(84 + 200 + 8 - 40), 0, 0, 84 + 200 + 8 - 40, 84}),
    [](const ::testing::TestParamInfo<LyingCase>& info) { return std::string(info.param.name); });

// 23 bytes is one byte short of a message header. A null buffer with a non-zero length is refused
// as well.
TEST(ComMsgStream, ShortInputIsRefused) {
    unsigned char bytes[23] = {};
    Vesk::ComMsgStream target;
    EXPECT_EQ(target.Unmarshal(bytes, sizeof bytes), 1u);
    EXPECT_EQ(target.Unmarshal(nullptr, 100), 1u);
    EXPECT_EQ(target.StreamData, nullptr);
}

// A 24-byte header with no body is accepted: a record is created, but its HeaderLength is not the
// frame header length and its MediaKind is 0.
TEST(ComMsgStream, BareHeaderReadsAsARecordWithoutAFrame) {
    Vesk::ComMsgStream source;
    unsigned char bytes[24];
    std::memcpy(bytes, source.GetMsgHdr(), 24);
    Vesk::ComMsgStream target;
    ASSERT_EQ(target.Unmarshal(bytes, sizeof bytes), 0u);
    ASSERT_NE(target.StreamData, nullptr);
    EXPECT_NE(target.StreamData->HeaderLength, Vesk::StreamHeaderLength);
    EXPECT_EQ(target.StreamData->MediaKind, 0);
}

TEST(ComMsgStream, DetachedRecordOutlivesTheMessage) {
    Vesk::Stream* record = nullptr;
    {
        Vesk::ComMsgStream message;
        message.StreamData = VeskTest::NewRecord({1, 1, 64, 0});
        record = message.StreamData;
        // Clearing StreamData before the message is destroyed keeps the message from releasing the
        // record. The record stays readable afterwards and must be freed here with delete[] on the
        // byte array.
        message.StreamData = nullptr;
    }
    EXPECT_EQ(record->Width, 704u);
    delete[] reinterpret_cast<unsigned char*>(record);
}

// The request id is found behind the payload, after any other item; items that run past the trailer give none.
TEST(ComMsgStream, RequestIdIsReadFromTheTrailerItems) {
    // Each item is written as a 2-byte tag, a 4-byte length and, when the length allows, 8 data
    // bytes, all in host order.
    struct Item {
        std::uint16_t tag;
        std::uint32_t length; // as written, counting the tag and length fields
        std::uint64_t data;   // written when the length leaves room for it
    };
    struct Case {
        const char* name;
        std::vector<Item> items;
        unsigned int trailerLength; // 0: the items' own length
        bool found;
        std::uint64_t id;
    };
    // Tag 4 with length 14 is the request id item; tag 1 and tag 2 items of length 6 come before
    // it. The refused cases are a length below 6, a trailer length of 16 that ends inside the 6 +
    // 14 = 20 written bytes, and a length of 0xFFFFFFF0 that runs past the trailer.
    const Case cases[] = {
        {"flag then id", {{1, 6, 0}, {4, 14, 0x1122334455667788ULL}}, 0, true, 0x1122334455667788ULL},
        {"end flag then id", {{2, 6, 0}, {4, 14, 32}}, 0, true, 32},
        {"id alone, padded", {{4, 14, 31}}, 26, true, 31},
        {"no id", {{1, 6, 0}}, 0, false, 0},
        {"id item of another length", {{4, 10, 0}}, 0, false, 0},
        {"item shorter than its head", {{1, 3, 0}, {4, 14, 5}}, 0, false, 0},
        {"id cut by the trailer's end", {{1, 6, 0}, {4, 14, 5}}, 16, false, 0},
        {"item claiming more than the trailer", {{1, 0xFFFFFFF0u, 0}, {4, 14, 5}}, 0, false, 0},
        {"empty trailer", {}, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> trailer;
        for (const Item& item : c.items) {
            const std::size_t at = trailer.size();
            // room is how many bytes the item gets: at least its 6-byte head and at most the 14
            // bytes that hold data. A length of 3 gets 6, and 0xFFFFFFF0 gets 14.
            const std::uint32_t room = std::max<std::uint32_t>(6, std::min<std::uint32_t>(item.length, 14));
            trailer.resize(at + room);
            std::memcpy(trailer.data() + at, &item.tag, sizeof item.tag);
            std::memcpy(trailer.data() + at + 2, &item.length, sizeof item.length);
            if (room >= 14)
                std::memcpy(trailer.data() + at + 6, &item.data, sizeof item.data);
        }
        // A non-zero trailerLength overrides the written size: 26 pads the 14 written bytes with
        // 12 zero bytes, while 16 cuts them short even though the buffer keeps all 20.
        const unsigned int length = c.trailerLength ? c.trailerLength : static_cast<unsigned int>(trailer.size());
        trailer.resize(std::max<std::size_t>(trailer.size(), length));
        // The record gets a trailer area the size of the buffer and is released with delete[]
        // through the custom deleter.
        std::unique_ptr<Vesk::Stream, void (*)(Vesk::Stream*)> record(
            VeskTest::NewRecord({1, 1, 40, static_cast<unsigned int>(trailer.size())}),
            [](Vesk::Stream* r) { delete[] reinterpret_cast<unsigned char*>(r); });
        // The trailer sits directly after the payload.
        if (!trailer.empty())
            std::memcpy(record->GetPayload() + record->PayloadLength, trailer.data(), trailer.size());
        record->TrailerLength = length;
        unsigned long long id = 0;
        EXPECT_EQ(c.found, Vesk::ReadStreamRequestId(*record, id));
        if (c.found) {
            EXPECT_EQ(c.id, id);
        }
    }
    // As the device plug-in writes it.
    std::unique_ptr<Vesk::Stream, void (*)(Vesk::Stream*)> written(
        VeskTest::NewRecord({1, 1, 40, Vesk::StreamTrailerFlagAndRequestIdLength}),
        [](Vesk::Stream* r) { delete[] reinterpret_cast<unsigned char*>(r); });
    // WriteStreamTrailer lays out a search-tag item and request id 77 in
    // StreamTrailerFlagAndRequestIdLength bytes, and ReadStreamRequestId must find the id there.
    Vesk::WriteStreamTrailer(written->GetPayload() + written->PayloadLength, Vesk::StreamTrailerTagSearch, 77);
    unsigned long long id = 0;
    ASSERT_TRUE(Vesk::ReadStreamRequestId(*written, id));
    EXPECT_EQ(77u, id);
}

} // namespace
