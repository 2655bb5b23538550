/*
 * Tests the recording control messages (emergency recording, scheduled and manual recording, and
 * recording profiles) against the catalogue XML helpers. CheckServerSelection runs one shared set
 * of write and read checks over every message that selects recording servers. The other tests pin
 * down message identifiers and body formats, the all-or-each form of the emergency command, the
 * reading rules for repeated and partial items, and how a profile pointer is replaced on reading.
 */
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecControl.h"

#include "tests/Frameworks/Common/CatalogXml.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using VeskTest::BodyOf;
using VeskTest::IdA;
using VeskTest::IdB;
using VeskTest::Receive;
using VeskTest::RoundTrip;

namespace {

// Builds a profile with every field filled so that the equality check after a round trip covers
// more than the name; 0xff0000 appears in the body as 16711680.
std::unique_ptr<Vesk::RecProfile> MakeProfile(const char* name) {
    auto profile = std::make_unique<Vesk::RecProfile>();
    profile->Name = name;
    profile->Color = 0xff0000;
    profile->ContinuousRecList = {VeskTest::A};
    profile->RecPriority = {3, 1};
    return profile;
}

// A server selection message read from its body and written again.
template <class Msg> void CheckServerSelection(const std::string& root) {
    SCOPED_TRACE(root);
    Msg fresh;
    // With no servers and no flag, the body is the self-closed root.
    EXPECT_EQ(BodyOf(fresh), "<" + root + "/>");

    Msg sent;
    // Servers are written in set order, so A is written before B even though B is listed first.
    sent.RecServers = {VeskTest::B, VeskTest::A};
    EXPECT_EQ(BodyOf(sent),
              "<" + root + "><RecServer Id=\"" + IdA + "\"/><RecServer Id=\"" + IdB + "\"/></" + root + ">");
    EXPECT_EQ(RoundTrip(sent)->RecServers, sent.RecServers);
    // Setting AllRecServers replaces the listed servers with the single flag element.
    sent.AllRecServers = 1;
    EXPECT_EQ(BodyOf(sent), "<" + root + "><AllRecServers/></" + root + ">");

    // All servers ends the walk; an empty Id names the nil identifier; other children are skipped.
    Msg got;
    // The first RecServer keeps A despite its extra attribute, the empty Id adds GuidNone, Other
    // is skipped even though it has an Id, and the RecServer for B after AllRecServers is never
    // read.
    ASSERT_EQ(Receive(got, "<" + root + "><RecServer Id=\"" + IdA + "\" Other=\"1\"/><RecServer Id=\"\"/><Other Id=\"" +
                               IdB + "\"/><AllRecServers/><RecServer Id=\"" + IdB + "\"/></" + root + ">"),
              0u);
    EXPECT_EQ(got.AllRecServers, 1);
    EXPECT_EQ(got.RecServers, (std::set<Vesk::Guid>{Vesk::GuidNone, VeskTest::A}));

    Msg other;
    // A root of another message name fails with 1.
    EXPECT_EQ(Receive(other, "<StartRecording/>"), 1u);
}

} // namespace

TEST(ComMsgRecControl, Identifiers) {
    using namespace Vesk;
    // Identities lists each type's MsgId and body format in template argument order, so the
    // expected vector must alternate request and reply in the same order.
    const auto identities =
        VeskTest::Identities<ComMsgSetEmgRec, ComMsgSetEmgRecReply, ComMsgStartScheduledRec,
                             ComMsgStartScheduledRecReply, ComMsgStopScheduledRec, ComMsgStopScheduledRecReply,
                             ComMsgStartManuallyRec, ComMsgStartManuallyRecReply, ComMsgStopManuallyRec,
                             ComMsgStopManuallyRecReply, ComMsgGetManuallyRec, ComMsgGetManuallyRecReply>();
    std::vector<std::pair<unsigned int, unsigned char>> expected;
    // Codes 0x0c to 0x11 take the request prefix 0x1008 and the reply prefix 0x2008.
    for (unsigned int code = 0x0c; code <= 0x11; ++code) {
        expected.push_back({0x10080000 + code, BodyFormatXml});
        // Only the profile reply carries a body.
        expected.push_back({0x20080000 + code, code == 0x11 ? BodyFormatXml : BodyFormatBinary});
    }
    EXPECT_EQ(identities, expected);
}

TEST(ComMsgRecControl, EmergencyRecordingWritesAllOrEachInput) {
    Vesk::ComMsgSetEmgRec sent;
    // Avs is a map, so inputs are written in key order and A comes first; 65535 is the largest
    // command that fits the unsigned short.
    sent.Avs[VeskTest::B] = 65535;
    sent.Avs[VeskTest::A] = 1;
    EXPECT_EQ(BodyOf(sent), std::string("<SetEmgRec><Av Id=\"") + IdA + "\" Command=\"1\"/><Av Id=\"" + IdB +
                                "\" Command=\"65535\"/></SetEmgRec>");
    EXPECT_EQ(RoundTrip(sent)->Avs, sent.Avs);

    // With the flag set, only the command for all inputs travels.
    sent.AllAvs = 1;
    sent.Command = 2;
    EXPECT_EQ(BodyOf(sent), "<SetEmgRec><AllAvs Command=\"2\"/></SetEmgRec>");
    const auto all = RoundTrip(sent);
    EXPECT_EQ(all->AllAvs, 1);
    EXPECT_EQ(all->Command, 2);
    EXPECT_TRUE(all->Avs.empty());
}

TEST(ComMsgRecControl, EmergencyRecordingReadingRules) {
    const std::string a = IdA;
    const std::string b = IdB;
    // Each case has a label, the body to read, and the expected flag, command and input map.
    const struct {
        const char* label;
        std::string body;
        int allAvs;
        unsigned short command;
        std::map<Vesk::Guid, unsigned short> avs;
    } cases[] = {
        {"inputs before AllAvs stay, those after it are not read",
         "<SetEmgRec><Av Id=\"" + a + "\" Command=\"3\"/><AllAvs Command=\"4\"/><Av Id=\"" + b +
             "\" Command=\"5\"/></SetEmgRec>",
         1,
         4,
         {{VeskTest::A, 3}}},
        {"an input without Command maps to 0 after one with a command",
         "<SetEmgRec><Av Id=\"" + a + "\" Command=\"3\"/><Av Id=\"" + b + "\"/></SetEmgRec>",
         0,
         0,
         {{VeskTest::A, 3}, {VeskTest::B, 0}}},
        {"commands are cut to 16 bits, a later item of the same input replaces",
         "<SetEmgRec><Av Command=\"65536\" Id=\"" + a + "\"/><Av Id=\"" + a + "\" Command=\"65537\"/></SetEmgRec>",
         0,
         0,
         {{VeskTest::A, 1}}},
    };
    // Every case must read with a return of 0; a mismatch reports its label.
    for (const auto& c : cases) {
        Vesk::ComMsgSetEmgRec got;
        ASSERT_EQ(Receive(got, c.body), 0u) << c.label;
        EXPECT_EQ(got.AllAvs, c.allAvs) << c.label;
        EXPECT_EQ(got.Command, c.command) << c.label;
        EXPECT_EQ(got.Avs, c.avs) << c.label;
    }
}

// The same server selection rules hold for all four messages.
TEST(ComMsgRecControl, ServerSelections) {
    CheckServerSelection<Vesk::ComMsgStartScheduledRec>("StartScheduledRec");
    CheckServerSelection<Vesk::ComMsgStopScheduledRec>("StopScheduledRec");
    CheckServerSelection<Vesk::ComMsgStopManuallyRec>("StopManuallyRec");
    CheckServerSelection<Vesk::ComMsgGetManuallyRec>("GetManuallyRec");
}

// Profile is an owning pointer: a message without one writes a self-closed root and reads back
// nullptr.
TEST(ComMsgRecControl, ProfileMessagesOwnAndReplaceTheirProfile) {
    Vesk::ComMsgStartManuallyRec none;
    EXPECT_EQ(BodyOf(none), "<StartManuallyRec/>");
    EXPECT_EQ(RoundTrip(none)->Profile, nullptr);

    Vesk::ComMsgGetManuallyRecReply sent;
    sent.Profile = MakeProfile("Weekend");
    const std::string body = BodyOf(sent);
    // Only the start of the body is compared; the rest of the profile is checked through the
    // equality operator after the round trip.
    EXPECT_EQ(body.rfind("<GetManuallyRecReply><RecProfile Name=\"Weekend\" Color=\"16711680\">", 0), 0u) << body;
    const auto got = RoundTrip(sent);
    ASSERT_NE(got->Profile, nullptr);
    EXPECT_TRUE(*got->Profile == *sent.Profile);

    // Reading a profile replaces the one held; a first child of another name leaves it.
    Vesk::ComMsgStartManuallyRec held;
    held.Profile = MakeProfile("Old");
    // Only the first child is considered: with Other first the RecProfile is ignored and the held
    // "Old" profile stays.
    ASSERT_EQ(Receive(held, "<StartManuallyRec><Other/><RecProfile Name=\"Ignored\"/></StartManuallyRec>"), 0u);
    EXPECT_EQ(held.Profile->Name, "Old");
    // A RecProfile as first child replaces the held profile with a new one. Fields missing from
    // the text, such as ContinuousRecList, are empty and are not carried over from the old
    // profile.
    ASSERT_EQ(Receive(held, "<StartManuallyRec><RecProfile Name=\"New\"/></StartManuallyRec>"), 0u);
    ASSERT_NE(held.Profile, nullptr);
    EXPECT_EQ(held.Profile->Name, "New");
    EXPECT_TRUE(held.Profile->ContinuousRecList.empty());
}
