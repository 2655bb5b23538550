/*
 * Checks the fixed 24-byte message header of ComMsgHdr on the wire. Marshal writes the fields most
 * significant byte first at fixed offsets and leaves the object's own fields in host order.
 * Unmarshal and UnmarshalMsgHdr copy host-order bytes as they stand and refuse short or null
 * input. MarshalMsgHdr followed by a body in a SerialBuffer and then MarshalCompletion fills in
 * the body length and converts only the header's bytes.
 */
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"

#include "Bases/SerialBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Copies the marshalled buffer into a vector and frees the original with delete[] through the
// unique_ptr.
Bytes MarshalToBytes(const Vesk::ComMsg& message) {
    unsigned char* data = nullptr;
    unsigned long length = 0;
    EXPECT_EQ(message.Marshal(data, length), 0u);
    std::unique_ptr<unsigned char[]> owned(data);
    return Bytes(data, data + length);
}

// One header setup and the exact bytes Marshal must produce for it.
struct HeaderCase {
    const char* name;
    unsigned int msgId;
    unsigned char mediaRoute;
    unsigned int result;
    Bytes wire;
};

// Lets gtest name a failing case by its name rather than dumping the struct's bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class ComMsgHdrLayout : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ComMsgHdrLayout, MarshalsToTheseBytes) {
    const HeaderCase& c = GetParam();
    Vesk::ComMsgHdr message(c.msgId);
    message.MediaRoute = c.mediaRoute;
    message.Result = c.result;
    EXPECT_EQ(MarshalToBytes(message), c.wire);
}

// Per the cases, the identifier lands at offsets 8 to 11 and the result at 12 to 15, most
// significant byte first; the route sits at offset 4 (52 gives 0x34).
INSTANTIATE_TEST_SUITE_P(
    Table, ComMsgHdrLayout,
    ::testing::Values(
        HeaderCase{"Reply", 0x20030008, 1, 0, {0x01, 0x19, 0x00, 0x01, 0x01, 0x01, 0x00, 0x00, 0x20, 0x03, 0x00, 0x08,
                                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        HeaderCase{"ReplyWithResult127", 0x20030008, 1, 127, {0x01, 0x19, 0x00, 0x01, 0x01, 0x01, 0x00, 0x00,
                                                              0x20, 0x03, 0x00, 0x08, 0x00, 0x00, 0x00, 0x7F,
                                                              0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        HeaderCase{"RequestOnPlaybackRoute", 0x11000001, 52, 0, {0x01, 0x19, 0x00, 0x01, 0x34, 0x01, 0x00, 0x00,
                                                                 0x11, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
                                                                 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        HeaderCase{"AllBytesOfTheResult", 0x3E000102, 1, 0x01020304, {0x01, 0x19, 0x00, 0x01, 0x01, 0x01, 0x00, 0x00,
                                                                      0x3E, 0x00, 0x01, 0x02, 0x01, 0x02, 0x03, 0x04,
                                                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

TEST(ComMsgHdr, ConstructorSetsTheFixedValues) {
    Vesk::ComMsgHdr message(0x10010001);
    const Vesk::MsgHdr* header = message.GetMsgHdr();
    EXPECT_EQ(header->Magic, 0x0119);
    EXPECT_EQ(header->Version, 1);
    EXPECT_EQ(header->MediaRoute, 1);
    EXPECT_EQ(header->BodyFormat, 1);
    EXPECT_EQ(header->MsgId, 0x10010001u);
    EXPECT_EQ(header->Result, 0u);
    EXPECT_EQ(header->BodyLength, 0u);
}

// Marshalling twice must give equal bytes, which holds only if Marshal does not leave the object
// byte-swapped.
TEST(ComMsgHdr, MarshallingTwiceGivesTheSameBytesAndLeavesTheObjectInHostOrder) {
    Vesk::ComMsgHdr message(0x20010001);
    message.Result = 1201;
    const Bytes first = MarshalToBytes(message);
    EXPECT_EQ(MarshalToBytes(message), first);
    EXPECT_EQ(message.Magic, 0x0119);
    EXPECT_EQ(message.MsgId, 0x20010001u);
    EXPECT_EQ(message.Result, 1201u);
}

// Request 0x10010001 and reply 0x20010001 differ only in the high nibble of byte 8, so that byte
// is compared on its low nibble alone.
TEST(ComMsgHdr, RequestAndReplyDifferOnlyInTheKindNibble) {
    const Bytes request = MarshalToBytes(Vesk::ComMsgHdr(0x10010001));
    const Bytes reply = MarshalToBytes(Vesk::ComMsgHdr(0x20010001));
    ASSERT_EQ(request.size(), reply.size());
    for (size_t i = 0; i < request.size(); ++i) {
        if (i == 8)
            EXPECT_EQ(request[i] & 0x0F, reply[i] & 0x0F);
        else
            EXPECT_EQ(request[i], reply[i]) << "byte " << i;
    }
}

// Bytes are copied from another object's memory without conversion, and Unmarshal must reproduce
// those 24 bytes exactly; the six 0xEE bytes after the header do not make it fail.
TEST(ComMsgHdr, UnmarshalTakesHostOrderBytesAsTheyAre) {
    Vesk::ComMsgHdr source(0x2000A003);
    source.MediaRoute = 51;
    source.Result = 1203;
    source.BodyLength = 5;
    unsigned char bytes[30];
    std::memset(bytes, 0xEE, sizeof bytes);
    std::memcpy(bytes, source.GetMsgHdr(), 24);

    Vesk::ComMsgHdr target(0);
    EXPECT_EQ(target.Unmarshal(bytes, sizeof bytes), 0u);
    EXPECT_EQ(std::memcmp(target.GetMsgHdr(), source.GetMsgHdr(), 24), 0);
}

// Unmarshal returns 1 for fewer than 24 bytes, a null pointer or zero length, and the target keeps
// its identifier.
TEST(ComMsgHdr, UnmarshalRefusesShortOrMissingInputAndChangesNothing) {
    Vesk::ComMsgHdr source(0x20030008);
    unsigned char bytes[24];
    std::memcpy(bytes, source.GetMsgHdr(), 24);
    Vesk::ComMsgHdr target(0x10000001);
    EXPECT_EQ(target.Unmarshal(bytes, 23), 1u);
    EXPECT_EQ(target.Unmarshal(nullptr, 24), 1u);
    EXPECT_EQ(target.Unmarshal(bytes, 0), 1u);
    EXPECT_EQ(target.MsgId, 0x10000001u);
}

// Unlike Unmarshal, UnmarshalMsgHdr returns 0 on failure and 1 on success, and it moves the cursor
// and count only on success.
TEST(ComMsgHdr, UnmarshalMsgHdrMovesTheCursorOnlyOnSuccess) {
    Vesk::ComMsgHdr source(0x20030008);
    unsigned char bytes[40] = {};
    std::memcpy(bytes, source.GetMsgHdr(), 24);
    Vesk::ComMsgHdr target(0);

    unsigned char* cursor = bytes;
    unsigned long remaining = 23;
    EXPECT_EQ(target.UnmarshalMsgHdr(cursor, remaining), 0);
    EXPECT_EQ(cursor, bytes);
    EXPECT_EQ(remaining, 23u);
    unsigned char* none = nullptr;
    remaining = 40;
    EXPECT_EQ(target.UnmarshalMsgHdr(none, remaining), 0);
    EXPECT_EQ(remaining, 40u);

    EXPECT_EQ(target.UnmarshalMsgHdr(cursor, remaining), 1);
    EXPECT_EQ(cursor, bytes + 24);
    // After one header, 40 - 24 = 16 bytes remain.
    EXPECT_EQ(remaining, 16u);
    EXPECT_EQ(target.MsgId, 0x20030008u);
}

// MarshalMsgHdr reserves the 24-byte header; MarshalCompletion then writes the body length and
// converts the header fields, and the body bytes appended after it stay as they were.
TEST(ComMsgHdr, MarshalCompletionSetsTheBodyLengthAndConvertsOnlyTheHeader) {
    Vesk::ComMsgHdr message(0x11000002);
    Vesk::SerialBuffer buffer;
    EXPECT_EQ(message.MarshalMsgHdr(buffer), 1);
    const unsigned char body[5] = {1, 2, 3, 4, 5};
    buffer.AddBuffer(body, sizeof body, 1);
    message.MarshalCompletion(buffer);
    const unsigned char* wire = buffer.GetBuffer();
    ASSERT_EQ(buffer.GetSize(), 29u);
    // Body length 5 appears big-endian at offsets 16 to 19 once completion has run.
    EXPECT_EQ(Bytes(wire + 16, wire + 20), (Bytes{0, 0, 0, 5}));
    EXPECT_EQ(Bytes(wire + 8, wire + 12), (Bytes{0x11, 0, 0, 0x02}));
    EXPECT_EQ(Bytes(wire + 24, wire + 29), (Bytes{1, 2, 3, 4, 5}));

    Vesk::SerialBuffer empty;
    // Completion on a buffer that holds no header leaves it empty.
    message.MarshalCompletion(empty);
    EXPECT_EQ(empty.GetSize(), 0u);
}

} // namespace
