/*
 * Checks the audio and video input requests and replies: their identifiers, element names and
 * value texts through shared checks, plus the status reply in detail. CheckAllOrIdsRequest takes a
 * request type with its identifier, root, all-items and item element names. CheckIdValueReply also
 * takes a member pointer, a sample value, the text it must be written as, and a second value.
 * MakeId and IdText give an identifier and its text from a small number.
 */
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"

#include "tests/Frameworks/Common/FamilyChecks.h"
#include "tests/Frameworks/Common/MsgRoundTrip.h"
#include "tests/Frameworks/Common/ResourceIds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Vesk;
using VeskTest::CheckAllOrIdsRequest;
using VeskTest::CheckIdValueReply;
using VeskTest::IdText;
using VeskTest::MakeId;
using VeskTest::ProtocolContent;
using VeskTest::ReadContent;
using VeskTest::RoundTrip;

TEST(AvRequests, WriteReadAndRoundTripByTheirElementNames) {
    CheckAllOrIdsRequest<ComMsgGetVideoInName>(0x10030004, "GetVideoInName", "AllVideoIns", "VideoIn");
    CheckAllOrIdsRequest<ComMsgGetVideoInType>(0x10030005, "GetVideoInType", "AllVideoIns", "VideoIn");
    CheckAllOrIdsRequest<ComMsgGetVideoInState>(0x10030006, "GetVideoInState", "AllVideoIns", "VideoIn");
    CheckAllOrIdsRequest<ComMsgGetVideoInStatus>(0x10030007, "GetVideoInStatus", "AllVideoIns", "VideoIn");
    CheckAllOrIdsRequest<ComMsgGetAudioInName>(0x1003000B, "GetAudioInName", "AllAudioIns", "AudioIn");
}

TEST(AvReplies, WriteReadAndRoundTripByTheirElementNames) {
    // The ampersand in the name must be escaped in the written attribute.
    CheckIdValueReply<ComMsgGetVideoInNameReply>(0x20030004, "GetVideoInNameReply", "VideoIn", "Name",
                                                 &MsgBodyGetVideoInNameReply::Names, std::string("Door & Gate"),
                                                 "Door &amp; Gate", std::string("Yard"));
    // 4294967295 is written as -1, so the 32-bit value is written signed, yet it reads back whole.
    CheckIdValueReply<ComMsgGetVideoInTypeReply>(0x20030005, "GetVideoInTypeReply", "VideoIn", "Type",
                                                 &MsgBodyGetVideoInTypeReply::Types, 4294967295u, "-1", 3000000000u);
    // 3000000000 - 4294967296 = -1294967296 is the text written for this State.
    CheckIdValueReply<ComMsgGetVideoInStateReply>(0x20030006, "GetVideoInStateReply", "VideoIn", "State",
                                                  &MsgBodyGetVideoInStateReply::States, 3000000000u, "-1294967296", 7u);
    CheckIdValueReply<ComMsgGetAudioInNameReply>(0x2003000B, "GetAudioInNameReply", "AudioIn", "Name",
                                                 &MsgBodyGetAudioInNameReply::Names, std::string("Mic"), "Mic",
                                                 std::string(""));
}

TEST(AvReplies, TypesKeepAll32Bits) {
    ComMsgGetVideoInTypeReply type;
    // The unsigned text 3000000000 reads back as given instead of being clipped to a signed range.
    EXPECT_EQ(ReadContent(type, "<GetVideoInTypeReply><VideoIn Id=\"" + IdText(1) +
                                    "\" Type=\"3000000000\"/></GetVideoInTypeReply>"),
              0u);
    EXPECT_EQ(type.Types[MakeId(1)], 3000000000u);
}

TEST(ComMsgGetVideoInStatusReply, WritesEachRecordInIdentifierOrderAndOwnsThem) {
    ComMsgGetVideoInStatusReply reply;
    EXPECT_EQ(reply.MsgId, 0x20030007u);
    // The map holds raw record pointers. Id 2 is inserted before id 1 to show that the writing
    // order follows the identifiers.
    reply.Status[MakeId(2)] = new MsgBodyVideoInStatus{1, 2, 3};
    reply.Status[MakeId(1)] = new MsgBodyVideoInStatus{4294967295u, 0, 9};
    EXPECT_EQ(ProtocolContent(reply), "<GetVideoInStatusReply><VideoIn Id=\"" + IdText(1) +
                                          "\" Type=\"-1\" State=\"0\" RecType=\"9\"/><VideoIn Id=\"" + IdText(2) +
                                          "\" Type=\"1\" State=\"2\" RecType=\"3\"/></GetVideoInStatusReply>");
    auto back = RoundTrip(reply);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Status.size(), 2u);
    EXPECT_EQ(back->Status[MakeId(1)]->Type, 4294967295u);
    EXPECT_EQ(back->Status[MakeId(2)]->RecType, 3u);

    // A replaced record is freed (leak detection); missing values read as 0.
    ComMsgGetVideoInStatusReply read;
    // The second VideoIn with the same Id replaces the first record, so Type falls back to 0 and
    // only RecType 7 is set.
    EXPECT_EQ(ReadContent(read, "<GetVideoInStatusReply><VideoIn Id=\"" + IdText(1) +
                                    "\" Type=\"5\" State=\"6\"/><VideoIn Id=\"" + IdText(1) +
                                    "\" RecType=\"7\"/></GetVideoInStatusReply>"),
              0u);
    ASSERT_EQ(read.Status.size(), 1u);
    EXPECT_EQ(read.Status[MakeId(1)]->Type, 0u);
    EXPECT_EQ(read.Status[MakeId(1)]->RecType, 7u);
}

} // namespace
