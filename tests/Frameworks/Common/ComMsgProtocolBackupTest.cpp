/*
 * Checks the backup size estimation request and its reply through the shared catalog XML helpers.
 * BodyOf gives the written body, and RoundTrip writes a message and reads it back. Receive reads a
 * body string into an existing message and returns 0 when accepted and 1 for a wrong root or an
 * unreadable identifier. Times are kept in milliseconds and written as text with a fraction and a
 * final Z.
 */
#include "Frameworks/Common/ComMsg/Messages/Backup/ComMsgProtocolBackup.h"

#include "tests/Frameworks/Common/CatalogXml.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

using VeskTest::A;
using VeskTest::B;
using VeskTest::BodyOf;
using VeskTest::C;
using VeskTest::IdA;
using VeskTest::IdB;
using VeskTest::Receive;
using VeskTest::RoundTrip;

namespace {

// The extra 123 milliseconds appear as the .123 fraction in the written time.
constexpr long long StartMs = VeskTest::SampleSeconds * 1000 + 123;
// One hour later, so the written end hour is one more than the start hour.
constexpr long long EndMs = StartMs + 3600 * 1000;

} // namespace

TEST(ComMsgProtocolBackup, Identifiers) {
    using namespace Vesk;
    // Both messages use the XML body format, and the request and reply identifiers differ only in
    // their leading digit.
    const std::vector<std::pair<unsigned int, unsigned char>> expected = {{0x10090001, BodyFormatXml},
                                                                          {0x20090001, BodyFormatXml}};
    EXPECT_EQ((VeskTest::Identities<ComMsgGetBackupDataSizeEstimation, ComMsgGetBackupDataSizeEstimationReply>()),
              expected);
}

TEST(ComMsgProtocolBackup, RequestXmlAndRoundTrip) {
    Vesk::ComMsgGetBackupDataSizeEstimation sent;
    sent.Avs = {B, A};
    sent.StartTime = StartMs;
    sent.EndTime = EndMs;
    // 0xFFFFFFFF is written as -1 and read back unsigned.
    sent.RecType = 0xFFFFFFFF;
    sent.BackupEstType = 2;
    // The sources come out sorted, with IdA written first, although B was listed first.
    EXPECT_EQ(BodyOf(sent), "<GetBackupDataSizeEstimation><Avs><Av Id=\"" + IdA + "\"/><Av Id=\"" + IdB +
                                "\"/></Avs><TimeRange StartTime=\"2014-3-5T7:8:9.123Z\" "
                                "EndTime=\"2014-3-5T8:8:9.123Z\"/><RecInfo RecType=\"-1\" "
                                "BackupEstType=\"2\"/></GetBackupDataSizeEstimation>");
    auto got = RoundTrip(sent);
    EXPECT_EQ(got->AllAvs, 0u);
    EXPECT_EQ(got->Avs, sent.Avs);
    EXPECT_EQ(got->StartTime, StartMs);
    EXPECT_EQ(got->EndTime, EndMs);
    EXPECT_EQ(got->RecType, 0xFFFFFFFFu);
    EXPECT_EQ(got->BackupEstType, 2u);

    // Every source: the listed ones are not written and do not come back.
    Vesk::ComMsgGetBackupDataSizeEstimation all;
    // With AllAvs set, the source list is replaced by a single AllAvs element.
    all.AllAvs = 1;
    all.Avs = {A, B, C};
    EXPECT_NE(BodyOf(all).find("<Avs><AllAvs/></Avs>"), std::string::npos);
    got = RoundTrip(all);
    EXPECT_EQ(got->AllAvs, 1u);
    EXPECT_TRUE(got->Avs.empty());
}

TEST(ComMsgProtocolBackup, RequestReading) {
    struct Case {
        const char* name;
        std::string avs;
        unsigned int all;
        std::set<Vesk::Guid> ids;
    };
    const std::string av = "<Av Id=\"" + IdA + "\"/>";
    const std::vector<Case> cases = {
        {"items before the all item stay, later ones are not read", av + "<AllAvs/><Av Id=\"" + IdB + "\"/>", 1, {A}},
        {"a repeated source is one member", av + av, 0, {A}},
        {"an empty or nil identifier adds nothing",
         "<Av Id=\"\"/><Av Id=\"00000000-0000-0000-0000-000000000000\"/>",
         0,
         {}},
        {"every Id attribute of an item counts", "<Av Id=\"" + IdA + "\" Id2=\"x\"/><Other/>", 0, {A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vesk::ComMsgGetBackupDataSizeEstimation got;
        // The body already holds one source before reading, so the cases show that reading only
        // adds to it.
        got.Avs = {C};
        ASSERT_EQ(Receive(got, "<GetBackupDataSizeEstimation><Avs>" + c.avs +
                                   "</Avs><TimeRange StartTime=\"2014-3-5T7:8:9.123\"/>"
                                   "</GetBackupDataSizeEstimation>"),
                  0u);
        std::set<Vesk::Guid> expected = c.ids;
        // Reading adds to what the body held.
        expected.insert(C);
        EXPECT_EQ(got.AllAvs, c.all);
        EXPECT_EQ(got.Avs, expected);
        // A time without the final Z reads as 0.
        EXPECT_EQ(got.StartTime, 0);
    }

    Vesk::ComMsgGetBackupDataSizeEstimation wrong;
    // A reply root given to the request is refused with 1.
    EXPECT_EQ(Receive(wrong, "<GetBackupDataSizeEstimationReply/>"), 1u);
    Vesk::ComMsgGetBackupDataSizeEstimation malformed;
    // An identifier that cannot be parsed fails the whole read with 1.
    EXPECT_EQ(Receive(malformed, "<GetBackupDataSizeEstimation><Avs><Av Id=\"zz\"/></Avs>"
                                 "</GetBackupDataSizeEstimation>"),
              1u);
}

TEST(ComMsgProtocolBackup, ReplyKeeps64BitSizes) {
    Vesk::ComMsgGetBackupDataSizeEstimationReply sent;
    // 6000000000 does not fit in 32 bits, so the sizes must be 64-bit, and -1 stays signed.
    sent.NormalSize = 6000000000;
    sent.EventSize = -1;
    EXPECT_EQ(BodyOf(sent), "<GetBackupDataSizeEstimationReply><BackupDataSize NormalSize=\"6000000000\" "
                            "EventSize=\"-1\"/></GetBackupDataSizeEstimationReply>");
    auto got = RoundTrip(sent);
    EXPECT_EQ(got->NormalSize, 6000000000);
    EXPECT_EQ(got->EventSize, -1);

    // Only a first child named BackupDataSize is read.
    Vesk::ComMsgGetBackupDataSizeEstimationReply other;
    other.NormalSize = 5;
    // Other comes first, so BackupDataSize is skipped: NormalSize keeps its 5 and EventSize its
    // initial 0.
    EXPECT_EQ(Receive(other, "<GetBackupDataSizeEstimationReply><Other/><BackupDataSize NormalSize=\"7\"/>"
                             "</GetBackupDataSizeEstimationReply>"),
              0u);
    EXPECT_EQ(other.NormalSize, 5);
    EXPECT_EQ(other.EventSize, 0);
    Vesk::ComMsgGetBackupDataSizeEstimationReply wrong;
    // The request root given to the reply is refused with 1.
    EXPECT_EQ(Receive(wrong, "<GetBackupDataSizeEstimation/>"), 1u);
}
