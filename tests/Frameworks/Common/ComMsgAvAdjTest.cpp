/*
 * Tests the adjustment messages of the audio-video protocol: VideoAdjCmdConvertor's mapping
 * between command codes and names, the identifiers and body formats of the messages, and how video
 * adjustment groups and audio volume maps are written to and read from XML content. Adj derives
 * the limits of each adjustment from its value, so one number per adjustment checks all five
 * fields after a round trip. RoundTrip, ProtocolContent and ReadContent come from the shared
 * family checks: they marshal, show the written content, and read given content into a message.
 */
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgProtocolAv.h"
#include "Frameworks/Common/ComMsg/Xml/VideoAdjCmdConvertor.h"

#include "tests/Frameworks/Common/FamilyChecks.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using VeskTest::IdText;
using VeskTest::MakeId;
using VeskTest::ProtocolContent;
using VeskTest::ReadContent;
using VeskTest::RoundTrip;

namespace {

// For Adj(4, -7): min is 7, max is −14, and default is −7 / 2 = −3, because integer division
// truncates toward zero.
std::unique_ptr<Vesk::MsgBodyVideoAdj> Adj(unsigned short command, int value) {
    auto adj = std::make_unique<Vesk::MsgBodyVideoAdj>();
    adj->Command = command;
    adj->Value = value;
    adj->MinValue = -value;
    adj->MaxValue = value * 2;
    adj->DefaultValue = value / 2;
    return adj;
}

// One input group whose identifier is MakeId(n), with one adjustment per (command, value) pair, in
// the order given.
std::unique_ptr<Vesk::MsgBodyVideoInAdj> VideoIn(unsigned char n, std::vector<std::pair<unsigned short, int>> adjs) {
    auto record = std::make_unique<Vesk::MsgBodyVideoInAdj>();
    record->VideoInId = MakeId(n);
    for (const auto& [command, value] : adjs)
        record->Adjs.Append(Adj(command, value));
    return record;
}

using AdjRow = std::vector<int>;

// Command, value, minimum, maximum and default of each adjustment.
std::vector<AdjRow> Rows(const std::list<Vesk::MsgBodyVideoAdj*>& adjs) {
    std::vector<AdjRow> rows;
    for (const Vesk::MsgBodyVideoAdj* adj : adjs)
        rows.push_back({adj->Command, adj->Value, adj->MinValue, adj->MaxValue, adj->DefaultValue});
    return rows;
}

// The attributes are in the order the writer uses (AdjName, Value, MinValue, MaxValue,
// DefaultValue), since the tests compare exact text.
std::string VideoAdjXml(const char* name, int value, int min, int max, int def) {
    return std::string("<VideoAdj AdjName=\"") + name + "\" Value=\"" + std::to_string(value) + "\" MinValue=\"" +
           std::to_string(min) + "\" MaxValue=\"" + std::to_string(max) + "\" DefaultValue=\"" + std::to_string(def) +
           "\"/>";
}

} // namespace

TEST(VideoAdjCmdConvertor, TableBothWays) {
    struct Case {
        unsigned short code;
        const char* name;
    };
    // Code 5 has no name; the loop below checks that both directions fail for it.
    const std::vector<Case> table = {{1, "Brightness"}, {2, "Contrast"}, {3, "Saturation"}, {4, "Hue"}, {6, "AGC"}};
    for (const Case& c : table) {
        std::string name;
        unsigned short code = 0;
        EXPECT_TRUE(Vesk::VideoAdjCmdConvertor::CodeToName(c.code, name));
        EXPECT_EQ(name, c.name);
        EXPECT_TRUE(Vesk::VideoAdjCmdConvertor::NameToCode(c.name, code));
        EXPECT_EQ(code, c.code);
    }
    // Unknown keys leave the output alone; names are exact.
    for (unsigned short missing : {0, 5, 7}) {
        std::string name = "kept";
        EXPECT_FALSE(Vesk::VideoAdjCmdConvertor::CodeToName(missing, name));
        EXPECT_EQ(name, "kept");
    }
    // Names are case-sensitive: "brightness" and "Agc" miss, and so does the empty name, and the
    // code stays 77.
    for (const char* missing : {"brightness", "Agc", ""}) {
        unsigned short code = 77;
        EXPECT_FALSE(Vesk::VideoAdjCmdConvertor::NameToCode(missing, code));
        EXPECT_EQ(code, 77);
    }
}

TEST(ComMsgAvAdj, IdentifiersAndRequests) {
    using namespace Vesk;
    // Each Get request is checked with its message identifier, its element name, the element for
    // all inputs and the element for one input.
    VeskTest::CheckAllOrIdsRequest<ComMsgGetVideoInAdj>(0x10030009, "GetVideoInAdj", "AllVideoIns", "VideoIn");
    VeskTest::CheckAllOrIdsRequest<ComMsgGetAudioInAdj>(0x1003000C, "GetAudioInAdj", "AllAudioIns", "AudioIn");
    VeskTest::CheckAllOrIdsRequest<ComMsgGetAudioOutAdj>(0x1003000E, "GetAudioOutAdj", "AllAudioOuts", "AudioOut");
    const std::vector<std::pair<unsigned int, unsigned char>> identities = {
        {ComMsgGetVideoInAdjReply().MsgId, ComMsgGetVideoInAdjReply().BodyFormat},
        {ComMsgSetVideoInAdj().MsgId, ComMsgSetVideoInAdj().BodyFormat},
        {ComMsgGetAudioInAdjReply().MsgId, ComMsgGetAudioInAdjReply().BodyFormat},
        {ComMsgSetAudioInAdj().MsgId, ComMsgSetAudioInAdj().BodyFormat},
        {ComMsgGetAudioOutAdjReply().MsgId, ComMsgGetAudioOutAdjReply().BodyFormat},
        {ComMsgSetAudioOutAdj().MsgId, ComMsgSetAudioOutAdj().BodyFormat}};
    // Each reply identifier is its request's with 0x1 in the top four bits replaced by 0x2, e.g.
    // 0x10030009 becomes 0x20030009, and each Set reply likewise becomes 0x2003000A, 0x2003000D
    // and 0x2003000F.
    const std::vector<std::pair<unsigned int, unsigned char>> expected = {
        {0x20030009, BodyFormatXml}, {0x1003000A, BodyFormatXml}, {0x2003000C, BodyFormatXml},
        {0x1003000D, BodyFormatXml}, {0x2003000E, BodyFormatXml}, {0x1003000F, BodyFormatXml}};
    EXPECT_EQ(identities, expected);
    // The header-only replies are 24 bytes on the wire.
    EXPECT_EQ(VeskTest::MarshalToBytes(ComMsgSetVideoInAdjReply()).size(), 24u);
    EXPECT_EQ(ComMsgSetVideoInAdjReply().MsgId, 0x2003000Au);
    EXPECT_EQ(VeskTest::MarshalToBytes(ComMsgSetAudioInAdjReply()).size(), 24u);
    EXPECT_EQ(ComMsgSetAudioInAdjReply().MsgId, 0x2003000Du);
    EXPECT_EQ(VeskTest::MarshalToBytes(ComMsgSetAudioOutAdjReply()).size(), 24u);
    EXPECT_EQ(ComMsgSetAudioOutAdjReply().MsgId, 0x2003000Fu);
}

TEST(ComMsgAvAdj, VideoReplyLeavesOutUnnamedCodes) {
    Vesk::ComMsgGetVideoInAdjReply sent;
    // Code 5 has no name, so the {5, 9} adjustment is left out of the written reply, and only
    // Brightness comes back.
    sent.VideoInAdjs.Append(VideoIn(1, {{1, 40}, {5, 9}}));
    EXPECT_EQ(ProtocolContent(sent), "<GetVideoInAdjReply><VideoIn Id=\"" + IdText(1) + "\">" +
                                         VideoAdjXml("Brightness", 40, -40, 80, 20) +
                                         "</VideoIn></GetVideoInAdjReply>");
    auto got = RoundTrip(sent);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->VideoInAdjs.size(), 1u);
    EXPECT_EQ(got->VideoInAdjs.front()->VideoInId, MakeId(1));
    EXPECT_EQ(Rows(got->VideoInAdjs.front()->Adjs), (std::vector<AdjRow>{{1, 40, -40, 80, 20}}));
}

TEST(ComMsgAvAdj, SetVideoRoundTrips) {
    Vesk::ComMsgSetVideoInAdj all;
    all.All = 1;
    // Added in the order AGC (6), Contrast (2), Hue (4); they are written in that same order, not
    // sorted by code.
    all.AllAdjs.Append(Adj(6, 3));
    all.AllAdjs.Append(Adj(2, 10));
    all.AllAdjs.Append(Adj(4, -7));
    all.VideoInAdjs.Append(VideoIn(1, {{1, 1}}));
    // With All set, only the AllVideoIns group is written, and the listed input 1 is dropped, as
    // the empty VideoInAdjs after the round trip shows.
    EXPECT_EQ(ProtocolContent(all), "<SetVideoInAdj><AllVideoIns>" + VideoAdjXml("AGC", 3, -3, 6, 1) +
                                        VideoAdjXml("Contrast", 10, -10, 20, 5) + VideoAdjXml("Hue", -7, 7, -14, -3) +
                                        "</AllVideoIns></SetVideoInAdj>");
    auto got = RoundTrip(all);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->All, 1);
    EXPECT_EQ(Rows(got->AllAdjs), Rows(all.AllAdjs));
    EXPECT_TRUE(got->VideoInAdjs.empty());

    Vesk::ComMsgSetVideoInAdj listed;
    listed.VideoInAdjs.Append(VideoIn(2, {{3, 5}, {1, 6}}));
    listed.VideoInAdjs.Append(VideoIn(1, {{2, 7}, {6, 8}}));
    // Input 2 comes before input 1 in the message and keeps that place after the round trip.
    got = RoundTrip(listed);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->All, 0);
    ASSERT_EQ(got->VideoInAdjs.size(), 2u);
    // Document order, not identifier order.
    auto second = std::next(got->VideoInAdjs.begin());
    EXPECT_EQ(got->VideoInAdjs.front()->VideoInId, MakeId(2));
    EXPECT_EQ(Rows(got->VideoInAdjs.front()->Adjs), Rows(listed.VideoInAdjs.front()->Adjs));
    EXPECT_EQ((*second)->VideoInId, MakeId(1));
    EXPECT_EQ(Rows((*second)->Adjs), Rows(listed.VideoInAdjs.back()->Adjs));
}

TEST(ComMsgAvAdj, ReadingDropsItemsWithoutUsableNames) {
    // Of the four items, only Saturation survives: the item with no AdjName, the wrong-case name
    // and the Other element are dropped.
    const std::string id1 = IdText(1);
    const std::string items = "<VideoAdj Value=\"1\"/><VideoAdj AdjName=\"brightness\" Value=\"2\"/>"
                              "<VideoAdj AdjName=\"Saturation\" Value=\"3\"/><Other/>";
    Vesk::ComMsgSetVideoInAdj set;
    ASSERT_EQ(ReadContent(set, "<SetVideoInAdj><VideoIn>" + items + "</VideoIn><VideoIn Id=\"\">" + items +
                                   "</VideoIn><VideoIn Id=\"" + id1 + "\">" + items + "</VideoIn><AllVideoIns>" +
                                   items + "</AllVideoIns><VideoIn Id=\"" + IdText(2) + "\"/></SetVideoInAdj>"),
              0u);
    // Groups without an input are dropped with their items; the all group ends the walk.
    ASSERT_EQ(set.VideoInAdjs.size(), 1u);
    EXPECT_EQ(set.VideoInAdjs.front()->VideoInId, MakeId(1));
    // The kept item has 0 for all three limits, because the text carries none of them.
    EXPECT_EQ(Rows(set.VideoInAdjs.front()->Adjs), (std::vector<AdjRow>{{3, 3, 0, 0, 0}}));
    EXPECT_EQ(set.All, 1);
    EXPECT_EQ(Rows(set.AllAdjs), (std::vector<AdjRow>{{3, 3, 0, 0, 0}}));

    Vesk::ComMsgGetVideoInAdjReply reply;
    ASSERT_EQ(ReadContent(reply, "<GetVideoInAdjReply><VideoIn Id=\"" + id1 + "\"/></GetVideoInAdjReply>"), 0u);
    // A group with no adjustment is still an entry.
    ASSERT_EQ(reply.VideoInAdjs.size(), 1u);
    EXPECT_TRUE(reply.VideoInAdjs.front()->Adjs.empty());

    Vesk::ComMsgGetVideoInAdjReply malformed;
    // An identifier that cannot be parsed makes the whole read answer 1.
    EXPECT_EQ(ReadContent(malformed, "<GetVideoInAdjReply><VideoIn Id=\"zz\"/></GetVideoInAdjReply>"), 1u);
    Vesk::ComMsgSetVideoInAdj wrong;
    // A Set message refuses content whose element is a Get reply.
    EXPECT_EQ(ReadContent(wrong, "<GetVideoInAdjReply/>"), 1u);
}

TEST(ComMsgAvAdj, SetVolumesBothForms) {
    struct Case {
        const char* element;
        const char* all;
        const char* item;
    };
    const std::vector<Case> cases = {{"SetAudioInAdj", "AllAudioIns", "AudioIn"},
                                     {"SetAudioOutAdj", "AllAudioOuts", "AudioOut"}};
    // A generic lambda, so the same steps run on both Set messages with their own element names.
    auto check = [](auto& sent, const Case& c) {
        SCOPED_TRACE(c.element);
        const std::string element = c.element;
        sent.All = 1;
        sent.Volume = 70;
        sent.Volumes = {{MakeId(1), 5}};
        // With All set, one item without Id carries the shared volume, and the Volumes map is
        // neither written nor read back.
        EXPECT_EQ(ProtocolContent(sent),
                  "<" + element + "><" + c.all + "><" + c.item + " Volume=\"70\"/></" + c.all + "></" + element + ">");
        auto got = RoundTrip(sent);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->All, 1);
        EXPECT_EQ(got->Volume, 70u);
        EXPECT_TRUE(got->Volumes.empty());

        // Negative volumes keep their sign, the 64-bit one sign-extended.
        sent.Volume = static_cast<unsigned long long>(-5ll);
        got = RoundTrip(sent);
        ASSERT_TRUE(got);
        EXPECT_EQ(static_cast<long long>(got->Volume), -5);

        sent.All = 0;
        sent.Volumes = {{MakeId(2), -5}, {MakeId(1), 30}};
        // The items are written in key order, input 1 before input 2, though 2 was listed first.
        EXPECT_EQ(ProtocolContent(sent), "<" + element + "><" + c.item + " Id=\"" + IdText(1) + "\" Volume=\"30\"/><" +
                                             c.item + " Id=\"" + IdText(2) + "\" Volume=\"-5\"/></" + element + ">");
        got = RoundTrip(sent);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->All, 0);
        EXPECT_EQ(got->Volumes, sent.Volumes);
    };
    Vesk::ComMsgSetAudioInAdj in;
    check(in, cases[0]);
    Vesk::ComMsgSetAudioOutAdj out;
    check(out, cases[1]);
}

TEST(ComMsgAvAdj, VolumeItemsWithoutIdentifierDoNotOverwriteTheEntryBefore) {
    const std::string id1 = IdText(1);
    const std::string id2 = IdText(2);
    // The second item has no identifier, the fourth one an empty one: neither may land on the entry before it.
    const std::string items = "<AudioIn Id=\"" + id1 + "\" Volume=\"10\"/><AudioIn Volume=\"99\"/><AudioIn Id=\"" +
                              id2 + "\"/><AudioIn Id=\"\" Volume=\"77\"/>";
    // Input 2 has no Volume attribute of its own yet is expected at 99, the volume of the item
    // without an identifier before it; the item with an empty Id and its 77 leave no entry.
    const std::map<Vesk::Guid, int> expected = {{MakeId(1), 10}, {MakeId(2), 99}};

    Vesk::ComMsgGetAudioInAdjReply reply;
    ASSERT_EQ(ReadContent(reply, "<GetAudioInAdjReply>" + items + "</GetAudioInAdjReply>"), 0u);
    // The Get reply and the Set message give the same map, so both messages read volume items by
    // the same rule.
    EXPECT_EQ(reply.Volumes, expected);
    Vesk::ComMsgSetAudioInAdj set;
    ASSERT_EQ(ReadContent(set, "<SetAudioInAdj>" + items + "</SetAudioInAdj>"), 0u);
    EXPECT_EQ(set.Volumes, expected);

    Vesk::ComMsgGetAudioOutAdjReply outReply;
    outReply.Volumes = {{MakeId(3), -1}, {MakeId(1), 2}};
    // Written in key order: input 1 first, then input 3 with its negative volume.
    EXPECT_EQ(ProtocolContent(outReply), "<GetAudioOutAdjReply><AudioOut Id=\"" + id1 +
                                             "\" Volume=\"2\"/><AudioOut Id=\"" + IdText(3) +
                                             "\" Volume=\"-1\"/></GetAudioOutAdjReply>");
    auto got = RoundTrip(outReply);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Volumes, outReply.Volumes);
}
