/*
 * Checks the stream parser that turns byte chunks into messages, using a fixture that holds the
 * parser, a reassembly buffer, an observer and a broken flag. Feed hands each chunk to the parser
 * together with the same buffer. Bytes of an unfinished message therefore wait there between
 * calls, and most tests check the buffer size after feeding. The parameterised table checks the
 * quick answer from the leading magic bytes. The other tests cover splits, unknown or unreadable
 * messages, garbage that breaks the stream, the body length limit and buffer growth.
 */
#include "Frameworks/Common/ComMsg/Stream/ComMsgParserProtocol.h"

#include "tests/Frameworks/Common/ParserFixture.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <ostream>
#include <string>

namespace {

using VeskTest::Bytes;
using VeskTest::IdOf;
using VeskTest::MsgIdPing;
using VeskTest::MsgList;

// One table row: a chunk, whether IsParsable must accept it, and a name used both as the test name
// and as the printed value.
struct ParsableCase {
    const char* name;
    Bytes chunk;
    bool parsable;
};

// Lets gtest print a failing case by its name instead of dumping the byte vector.
void PrintTo(const ParsableCase& c, std::ostream* os) {
    *os << c.name;
}

class ParsableChunks : public VeskTest::ParserFixture, public ::testing::WithParamInterface<ParsableCase> {};

TEST_P(ParsableChunks, AnswerFromTheMagicBytes) {
    const ParsableCase& c = GetParam();
    const unsigned long length = c.chunk.size();
    // data() of an empty vector is not guaranteed to be null, so the empty case passes null
    // explicitly with length 0.
    EXPECT_EQ(parser.IsParsable(service, sessionId, c.chunk.empty() ? nullptr : c.chunk.data(), length), c.parsable);
}

// Only the leading bytes decide: 0x01 then 0x19 is parsable, and a lone 0x01 may still become a
// header, so it is accepted too.
INSTANTIATE_TEST_SUITE_P(
    Table, ParsableChunks,
    ::testing::Values(ParsableCase{"Magic", {0x01, 0x19}, true},
                      ParsableCase{"MagicAndMore", {0x01, 0x19, 0x00, 0x00, 0x7F}, true},
                      ParsableCase{"Swapped", {0x19, 0x01}, false}, ParsableCase{"Empty", {}, false},
                      ParsableCase{"FirstMagicByteAlone", {0x01}, true}, ParsableCase{"OtherByteAlone", {0x19}, false},
                      ParsableCase{"SecondByteWrong", {0x01, 0x18}, false}),
    [](const ::testing::TestParamInfo<ParsableCase>& info) { return std::string(info.param.name); });

using ComMsgParserProtocolTest = VeskTest::ParserFixture;

// A non-zero length with no data must be refused rather than read.
TEST_F(ComMsgParserProtocolTest, NullDataIsNotParsable) {
    const unsigned long length = 2;
    EXPECT_FALSE(parser.IsParsable(service, sessionId, nullptr, length));
}

// Without a factory the ping is neither made nor kept, and the answer flag is set to false.
TEST_F(ComMsgParserProtocolTest, WithoutAFactoryNothingIsParsedOrKept) {
    parser.SetMsgFactory(nullptr);
    bool answer = true;
    const Bytes ping = PingWire();
    EXPECT_TRUE(Feed(ping.data(), ping.size(), &answer).empty());
    EXPECT_FALSE(answer);
    EXPECT_EQ(buffer.GetSize(), 0u);
}

TEST_F(ComMsgParserProtocolTest, TwoMessagesInOneChunkComeOutInOrderAndEmptyTheBuffer) {
    // The third field of StreamWire is the payload length, 300 here, and the fourth is the trailer
    // length, 0 here.
    const Bytes stream = VeskTest::StreamWire({1, 1, 300, 0});
    const MsgList made = Feed(Join({PingWire(7), stream}));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(IdOf(made[0]), MsgIdPing);
    EXPECT_EQ(dynamic_cast<VeskTest::TestPingMsg&>(*made[0]).Result, 7u);
    EXPECT_EQ(IdOf(made[1]), Vesk::MsgIdStream);
    EXPECT_EQ(dynamic_cast<Vesk::ComMsgStream&>(*made[1]).StreamData->PayloadLength, 300u);
    EXPECT_EQ(buffer.GetSize(), 0u);
    // The observer is told of each made message, and the last one it saw is the stream, the second
    // in order.
    EXPECT_EQ(observer.Count, 2);
    EXPECT_EQ(observer.LastSessionId, sessionId);
    EXPECT_EQ(observer.LastMessage, made[1].get());
}

TEST_F(ComMsgParserProtocolTest, ChunksOfTenTenAndTheRestGiveTheMessageAtTheEnd) {
    const Bytes wire = VeskTest::StreamWire({1, 1, 50, 0});
    // Neither ten-byte chunk covers the 24-byte header, so nothing can be made yet.
    EXPECT_TRUE(Feed(wire.data(), 10).empty());
    EXPECT_TRUE(Feed(wire.data() + 10, 10).empty());
    // The waiting header is still as it came.
    ASSERT_EQ(buffer.GetSize(), 20u);
    EXPECT_EQ(Bytes(buffer.GetBuffer(), buffer.GetBuffer() + 20), Bytes(wire.begin(), wire.begin() + 20));
    const MsgList made = Feed(wire.data() + 20, wire.size() - 20);
    ASSERT_EQ(made.size(), 1u);
    const auto& stream = dynamic_cast<Vesk::ComMsgStream&>(*made[0]);
    EXPECT_EQ(stream.Magic, 0x0119);
    // BodyLength is 84 plus the payload: 84 + 50 = 134.
    EXPECT_EQ(stream.BodyLength, 84u + 50u);
    EXPECT_EQ(stream.MediaRoute, 51);
    EXPECT_EQ(stream.StreamData->Width, 704u);
}

// Three messages split in two at every byte boundary, and fed one byte at a time.
TEST_F(ComMsgParserProtocolTest, EverySplitOfAStreamGivesTheSameMessages) {
    const Bytes wire = Join({PingWire(1), VeskTest::StreamWire({1, 1, 37, 5}), PingWire(3)});
    // split runs from 0 up to the full size, so an empty first or an empty last chunk is covered
    // too.
    for (size_t split = 0; split <= wire.size(); ++split) {
        SCOPED_TRACE("split at " + std::to_string(split));
        MsgList made = Feed(wire.data(), split);
        MsgList rest = Feed(wire.data() + split, wire.size() - split);
        for (auto& message : rest)
            made.push_back(std::move(message));
        ASSERT_EQ(made.size(), 3u);
        EXPECT_EQ(dynamic_cast<VeskTest::TestPingMsg&>(*made[0]).Result, 1u);
        EXPECT_EQ(dynamic_cast<Vesk::ComMsgStream&>(*made[1]).StreamData->TrailerLength, 5u);
        EXPECT_EQ(dynamic_cast<VeskTest::TestPingMsg&>(*made[2]).Result, 3u);
        EXPECT_EQ(buffer.GetSize(), 0u);
    }
    // Feeding one byte at a time goes through every partial header and body state in turn.
    MsgList made;
    for (unsigned char byte : wire) {
        MsgList one = Feed(&byte, 1);
        for (auto& message : one)
            made.push_back(std::move(message));
    }
    EXPECT_EQ(made.size(), 3u);
}

TEST_F(ComMsgParserProtocolTest, UnknownIdentifierIsSkippedAndTheNextMessageParsed) {
    // The unknown message is skipped by its stated length, so the ping right behind it is still
    // found.
    const MsgList made = Feed(Join({HeaderWire(VeskTest::MsgIdUnknown, 40), PingWire(9)}));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(dynamic_cast<VeskTest::TestPingMsg&>(*made[0]).Result, 9u);
    // Only the ping reaches the observer, and the skipped unknown message adds nothing to the
    // count.
    EXPECT_EQ(observer.Count, 1);
    EXPECT_EQ(buffer.GetSize(), 0u);
}

TEST_F(ComMsgParserProtocolTest, MessageThatCannotReadItsBytesIsDroppedAndTheNextParsed) {
    // A stream frame whose payload length does not fit its body, then one that throws while reading.
    Bytes lying = VeskTest::StreamWire({1, 1, 20, 0});
    // 24 + 73 = 97 is a body offset past the 24-byte header, and writing 21 there against the 20
    // written makes the lengths disagree.
    lying[24 + 73] = 21;
    const MsgList made = Feed(Join({lying, HeaderWire(VeskTest::MsgIdThrowing, 3), PingWire(4)}));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(dynamic_cast<VeskTest::TestPingMsg&>(*made[0]).Result, 4u);
    // A count of 3 means the observer heard of all three messages, the two dropped ones included.
    EXPECT_EQ(observer.Count, 3);
    EXPECT_EQ(buffer.GetSize(), 0u);
}

TEST_F(ComMsgParserProtocolTest, ChunkShorterThanAHeaderWaits) {
    const Bytes ping = PingWire();
    bool answer = true;
    // 23 bytes are one short of a header, so the answer is false but the stream does not break and
    // all 23 bytes are kept.
    EXPECT_TRUE(Feed(ping.data(), 23, &answer).empty());
    EXPECT_FALSE(answer);
    EXPECT_FALSE(broken);
    EXPECT_EQ(buffer.GetSize(), 23u);
    // The 24th byte is enough to finish this ping.
    EXPECT_EQ(Feed(ping.data() + 23, 1).size(), 1u);
}

TEST_F(ComMsgParserProtocolTest, BytesThatBeginNoHeaderBreakTheStream) {
    const Bytes garbage = {0x18, 0x19, 0x01, 0x00, 0x01, 0x01, 0x18, 0x77, 0x01};
    // Nothing after the fault is looked for, not even the messages behind it.
    EXPECT_TRUE(Feed(Join({garbage, PingWire(5), garbage, garbage, PingWire(6)})).empty());
    // A break also empties the buffer.
    EXPECT_TRUE(broken);
    EXPECT_EQ(buffer.GetSize(), 0u);

    // The messages before the fault are kept.
    const MsgList made = Feed(Join({PingWire(7), garbage, PingWire(8)}));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(dynamic_cast<VeskTest::TestPingMsg&>(*made[0]).Result, 7u);
    // broken describes the last feed: the garbage after ping 7 breaks the stream again, and ping 8
    // behind it is not read.
    EXPECT_TRUE(broken);
    EXPECT_EQ(buffer.GetSize(), 0u);
}

TEST_F(ComMsgParserProtocolTest, AWrongByteIsKnownAsSoonAsItComes) {
    struct Case {
        Bytes chunk;
        bool broken;
    };
    // Each case starts from an empty buffer. A wrong byte breaks the stream at once, while a
    // prefix that can still become a header is kept whole.
    const Case cases[] = {{{0x18}, true}, {{0x01}, false}, {{0x01, 0x18}, true}, {{0x01, 0x19, 0x00}, false}};
    for (const Case& c : cases) {
        buffer.Clear();
        EXPECT_TRUE(Feed(c.chunk).empty());
        EXPECT_EQ(broken, c.broken) << c.chunk.size() << " bytes";
        EXPECT_EQ(buffer.GetSize(), c.broken ? 0u : c.chunk.size());
    }
}

TEST_F(ComMsgParserProtocolTest, FirstMagicByteAtTheEndOfGarbageIsNotKeptForTheNextChunk) {
    // Forty bytes of 0x33 end in 0x01, which on its own would look like the start of the magic.
    Bytes garbage(40, 0x33);
    garbage.back() = 0x01;
    EXPECT_TRUE(Feed(garbage).empty());
    EXPECT_TRUE(broken);
    EXPECT_EQ(buffer.GetSize(), 0u);
    // The rest of a message that began in the garbage begins no header by itself.
    const Bytes ping = PingWire(8);
    // Without its first byte the ping starts with 0x19, which is valid only after a kept 0x01.
    EXPECT_TRUE(Feed(ping.data() + 1, ping.size() - 1).empty());
    EXPECT_TRUE(broken);
    EXPECT_EQ(buffer.GetSize(), 0u);
}

TEST_F(ComMsgParserProtocolTest, BodyLongerThanTheLimitIsRefusedAndNotWaitedFor) {
    Bytes oversized = HeaderWire(MsgIdPing, 0);
    // Offsets 16 to 19 hold the body length, most significant byte first, and here the limit plus
    // one is written there.
    const unsigned long tooLong = Vesk::ComMsgParserProtocol::MaxBodyLength + 1;
    oversized[16] = static_cast<unsigned char>(tooLong >> 24);
    oversized[17] = static_cast<unsigned char>(tooLong >> 16);
    oversized[18] = static_cast<unsigned char>(tooLong >> 8);
    oversized[19] = static_cast<unsigned char>(tooLong);
    EXPECT_TRUE(Feed(Join({oversized, PingWire(2)})).empty());
    EXPECT_TRUE(broken);
    EXPECT_EQ(buffer.GetSize(), 0u);
    // The header alone is enough to know it.
    EXPECT_TRUE(Feed(Bytes(oversized.begin(), oversized.begin() + 24)).empty());
    EXPECT_TRUE(broken);
    EXPECT_EQ(buffer.GetSize(), 0u);
}

TEST_F(ComMsgParserProtocolTest, BodyOfTheLimitIsWaitedFor) {
    const Bytes header = HeaderWire(VeskTest::MsgIdUnknown, 0);
    Bytes wire = header;
    // The limit itself is accepted: the header waits, then a body of exactly that many bytes
    // completes an unknown message, which is skipped.
    const unsigned long limit = Vesk::ComMsgParserProtocol::MaxBodyLength;
    wire[16] = static_cast<unsigned char>(limit >> 24);
    wire[17] = static_cast<unsigned char>(limit >> 16);
    wire[18] = static_cast<unsigned char>(limit >> 8);
    wire[19] = static_cast<unsigned char>(limit);
    EXPECT_TRUE(Feed(wire).empty());
    EXPECT_EQ(buffer.GetSize(), 24u);
    const Bytes body(limit, 0x01);
    EXPECT_TRUE(Feed(body).empty());
    EXPECT_FALSE(broken);
    EXPECT_EQ(buffer.GetSize(), 0u);
    // The stream is not broken afterwards, so a following ping is made.
    EXPECT_EQ(Feed(PingWire(1)).size(), 1u);
}

TEST_F(ComMsgParserProtocolTest, GarbageNeverPilesUpInTheBuffer) {
    Bytes chunk(4096);
    // A fixed linear congruential generator gives the same random chunks on every run.
    unsigned int state = 12345;
    int breaks = 0;
    for (int round = 0; round < 256; ++round) {
        for (auto& byte : chunk) {
            state = state * 1103515245u + 12345u;
            byte = static_cast<unsigned char>(state >> 16);
        }
        Feed(chunk);
        // A random header may wait for its body, never for more than one message; a break leaves nothing.
        ASSERT_LE(buffer.GetSize(), 24 + Vesk::ComMsgParserProtocol::MaxBodyLength);
        if (broken) {
            ++breaks;
            ASSERT_EQ(buffer.GetSize(), 0u);
        }
    }
    // At least one of the 256 random chunks must break the stream.
    EXPECT_GT(breaks, 0);
    // After a break the buffer holds nothing of the garbage: whole messages are parsed at once.
    ASSERT_TRUE(broken);
    // broken reflects only the last feed, so a clean ping after a break is parsed and clears the
    // flag.
    EXPECT_EQ(Feed(PingWire(11)).size(), 1u);
    EXPECT_FALSE(broken);
}

TEST_F(ComMsgParserProtocolTest, PlainParseEmptiesTheBufferOfABrokenStreamToo) {
    std::list<Vesk::ComMsg*> made;
    const Bytes wire = Join({PingWire(3), Bytes(100, 0x55)});
    // Parse still returns true when the 100 bytes of 0x55 after the ping break the stream, and it
    // empties the buffer all the same.
    EXPECT_TRUE(parser.Parse(service, sessionId, wire.data(), wire.size(), buffer, made));
    ASSERT_EQ(made.size(), 1u);
    // The test frees the raw pointer that Parse put in the list by wrapping it in a unique_ptr.
    const std::unique_ptr<Vesk::ComMsg> ping(made.front());
    EXPECT_EQ(buffer.GetSize(), 0u);
}

TEST_F(ComMsgParserProtocolTest, ManySmallMessagesInOneChunk) {
    std::vector<Bytes> parts;
    for (unsigned int i = 0; i < 5000; ++i)
        parts.push_back(PingWire(i));
    // 5000 pings in a single chunk must all come out from one call, in the order they were sent.
    const MsgList made = Feed(Join(parts));
    ASSERT_EQ(made.size(), 5000u);
    for (unsigned int i = 0; i < 5000; ++i)
        ASSERT_EQ(dynamic_cast<VeskTest::TestPingMsg&>(*made[i]).Result, i);
    EXPECT_EQ(buffer.GetSize(), 0u);
}

TEST_F(ComMsgParserProtocolTest, BufferStorageStaysNearTheLargestMessage) {
    // The frame carries a 100 KiB payload and is fed in 1024-byte pieces, the whole frame twenty
    // times over.
    const Bytes frame = VeskTest::StreamWire({1, 1, 100 * 1024, 0});
    size_t made = 0;
    for (int repeat = 0; repeat < 20; ++repeat)
        for (size_t at = 0; at < frame.size(); at += 1024)
            made += Feed(frame.data() + at, std::min<size_t>(1024, frame.size() - at)).size();
    EXPECT_EQ(made, 20u);
    // GetMaxSize is the largest storage the buffer ever reached, and it must stay within twice one
    // frame instead of growing with the repeats.
    EXPECT_LE(buffer.GetMaxSize(), 2 * frame.size());
}

} // namespace
