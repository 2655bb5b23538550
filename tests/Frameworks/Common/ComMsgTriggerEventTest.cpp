/*
 * Checks the trigger event message: an Event element with type, emergency flag, time and a source
 * element chosen by the type, followed by a Linkage element for the linked actions. The tests
 * write fully filled messages and read them back, and check which source each type writes and
 * reads. They also cover the reading rules: mismatched or later children are ignored, values are
 * cut to their field width, and an unreadable identifier or a wrong root fails the read.
 */
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerEvent.h"

#include "tests/Frameworks/Common/CatalogXml.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using Vesk::MsgBodyTriggerEvent;
using VeskTest::BodyOf;
using VeskTest::IdA;
using VeskTest::IdB;
using VeskTest::IdC;
using VeskTest::Receive;
using VeskTest::RoundTrip;

namespace {

// Builds one email with every field set; the recipient and password vary so that the two emails
// can be told apart after a round trip.
Vesk::Email MakeEmail(const std::string& to, const std::string& password) {
    Vesk::Email email;
    email.MailServerListRef = 1;
    email.MailServer.HostName = "smtp.example.org";
    email.MailServer.Port = 25;
    email.MailServer.UserId = "dvr";
    email.MailServer.UserPassword = password;
    email.To_EmailAddress = to;
    email.Subject = "Motion";
    email.Image = 1;
    return email;
}

// Fills each kind of linked action; SpotPopupDwellTime 4294967295 shows a 32-bit value written as
// "-1".
Vesk::EventCommon LinkedActions() {
    Vesk::EventCommon actions;
    actions.Beep = 1;
    actions.ScreenPopup = 1;
    actions.ScreenPopupDwellTime = 15;
    actions.LinkedScreenPopup = {VeskTest::A, VeskTest::B};
    actions.SpotPopup = 1;
    actions.SpotPopupDwellTime = 4294967295u;
    actions.LinkedSpotPopup = {VeskTest::C};
    actions.LinkedPtzPreset = {{VeskTest::A, 4}};
    actions.AlarmOuts = {VeskTest::B};
    actions.Emails = {MakeEmail("guard@example.org", "first secret"), MakeEmail("owner@example.org", "second")};
    return actions;
}

} // namespace

TEST(ComMsgTriggerEvent, MotionWithLinkedActionsAndTwoEmailsRoundTrips) {
    Vesk::ComMsgTriggerEvent sent;
    EXPECT_EQ(sent.MsgId, 0x300c0384u);
    sent.Type = MsgBodyTriggerEvent::TypeMotion;
    sent.Emergency = 1;
    sent.Time = 1394183100012LL;
    sent.VideoIn.VideoInId = VeskTest::C;
    sent.VideoIn.State = -1;
    sent.Linkage = LinkedActions();

    // rfind from position 0 matches only at the start, so the body must begin with this text; 12
    // ms is written ".12" and State -1 as "-1".
    const std::string body = BodyOf(sent);
    EXPECT_EQ(body.rfind(std::string("<TriggerEvent><Event Type=\"4\" Emergency=\"1\" Time=\"2014-3-7T9:5:0.12Z\">"
                                     "<Motion><VideoInId>") +
                             IdC +
                             "</VideoInId><State>-1</State></Motion></Event><Linkage Beep=\"1\" Sound=\"0\" "
                             "ScreenPopup=\"1\" ScreenPopupDwellTime=\"15\" SpotPopup=\"1\" "
                             "SpotPopupDwellTime=\"-1\"><LinkedScreenPopup><VideoIn Id=\"",
                         0),
              0u)
        << body;
    // The passwords travel only enciphered.
    EXPECT_EQ(body.find("first secret"), std::string::npos) << body;
    EXPECT_NE(body.find("<Emails><Email "), std::string::npos) << body;

    const auto got = RoundTrip(sent);
    EXPECT_EQ(got->Type, 4u);
    EXPECT_EQ(got->Emergency, 1);
    EXPECT_EQ(got->Time, 1394183100012LL);
    EXPECT_EQ(got->VideoIn.VideoInId, VeskTest::C);
    EXPECT_EQ(got->VideoIn.State, -1);
    // The whole linkage, emails included, must compare equal, so the enciphered password is read
    // back as the plain one.
    EXPECT_EQ(got->Linkage, sent.Linkage);
    ASSERT_EQ(got->Linkage.Emails.size(), 2u);
    EXPECT_EQ(got->Linkage.Emails.front().MailServer.UserPassword, "first secret");
    EXPECT_EQ(got->Linkage.Emails.back().To_EmailAddress, "owner@example.org");
}

TEST(ComMsgTriggerEvent, SourceByType) {
    const struct {
        const char* label;
        unsigned int type;
        const char* sourceElement;
    } cases[] = {
        {"video loss", 1, "VideoLoss"},
        {"alarm input", 3, "AlarmIn"},
        {"motion", 4, "Motion"},
        {"no source", 2, nullptr},
    };
    // Type 1 carries VideoLoss, 3 AlarmIn and 4 Motion; type 2 has no source, so its Event is
    // written with no child and the read leaves VideoIn at its default.
    for (const auto& c : cases) {
        Vesk::ComMsgTriggerEvent sent;
        sent.Type = c.type;
        // The writer chooses the source by type, so only the fields of that source are filled.
        if (c.type == MsgBodyTriggerEvent::TypeAlarmIn) {
            sent.AlarmIn.AlarmInId = VeskTest::A;
            sent.AlarmIn.State = 65535;
        } else {
            sent.VideoIn.VideoInId = VeskTest::A;
            sent.VideoIn.State = 7;
        }
        const std::string body = BodyOf(sent);
        const auto got = RoundTrip(sent);
        if (!c.sourceElement) {
            EXPECT_NE(body.find("<Event Type=\"2\" Emergency=\"0\" Time=\"1970-1-1T0:0:0.0Z\"/>"), std::string::npos)
                << body;
            EXPECT_EQ(got->VideoIn.VideoInId, Vesk::GuidNone) << c.label;
            EXPECT_EQ(got->VideoIn.State, 0) << c.label;
            continue;
        }
        EXPECT_NE(body.find(std::string("<") + c.sourceElement + ">"), std::string::npos) << c.label << body;
        if (c.type == MsgBodyTriggerEvent::TypeAlarmIn) {
            EXPECT_NE(body.find(std::string("<AlarmInId>") + IdA + "</AlarmInId><State>65535</State>"),
                      std::string::npos)
                << body;
            EXPECT_EQ(got->AlarmIn.AlarmInId, VeskTest::A) << c.label;
            EXPECT_EQ(got->AlarmIn.State, 65535) << c.label;
        } else {
            EXPECT_EQ(got->VideoIn.VideoInId, VeskTest::A) << c.label;
            EXPECT_EQ(got->VideoIn.State, 7) << c.label;
        }
    }
}

TEST(ComMsgTriggerEvent, ReadingRules) {
    const std::string a = IdA;
    // A source that does not match the type is not read.
    Vesk::ComMsgTriggerEvent mismatch;
    ASSERT_EQ(Receive(mismatch, "<TriggerEvent><Event Type=\"1\"><Motion><VideoInId>" + a +
                                    "</VideoInId><State>3</State></Motion></Event></TriggerEvent>"),
              0u);
    EXPECT_EQ(mismatch.Type, 1u);
    // VideoInId keeps GuidNone, the value a new message holds, while Type is still taken from the
    // attribute.
    EXPECT_EQ(mismatch.VideoIn.VideoInId, Vesk::GuidNone);

    // Only the first child of Event is the source; an element without text leaves its field.
    Vesk::ComMsgTriggerEvent alarm;
    // The empty State leaves the field, and the second State 65537 keeps its low 16 bits, 1; the
    // VideoLoss child and the Other element before Linkage are not read.
    ASSERT_EQ(Receive(alarm, "<TriggerEvent><Event Type=\"3\"><AlarmIn><AlarmInId>" + a +
                                 "</AlarmInId><State/><State>65537</State></AlarmIn><VideoLoss/></Event><Other/>"
                                 "<Linkage Sound=\"1\"><AlarmOuts><AlarmOut Id=\"" +
                                 a + "\"/></AlarmOuts></Linkage></TriggerEvent>"),
              0u);
    EXPECT_EQ(alarm.AlarmIn.AlarmInId, VeskTest::A);
    EXPECT_EQ(alarm.AlarmIn.State, 1);
    EXPECT_EQ(alarm.Linkage.Sound, 1);
    EXPECT_EQ(alarm.Linkage.AlarmOuts, std::set<Vesk::Guid>{VeskTest::A});

    // Empty linked actions write their six attributes and no list.
    Vesk::ComMsgTriggerEvent empty;
    const std::string tail =
        "<Linkage Beep=\"0\" Sound=\"0\" ScreenPopup=\"0\" ScreenPopupDwellTime=\"0\" SpotPopup=\"0\" "
        "SpotPopupDwellTime=\"0\"/></TriggerEvent>";
    const std::string emptyBody = BodyOf(empty);
    ASSERT_GE(emptyBody.size(), tail.size());
    // Only the end of the body is compared: what follows Event must be the empty Linkage element.
    EXPECT_EQ(emptyBody.substr(emptyBody.size() - tail.size()), tail);

    const struct {
        const char* label;
        std::string body;
    } failures[] = {
        {"root of another name", "<TriggerEvents/>"},
        {"malformed source identifier",
         "<TriggerEvent><Event Type=\"4\"><Motion><VideoInId>nope</VideoInId></Motion></Event></TriggerEvent>"},
        {"malformed linked identifier",
         "<TriggerEvent><Linkage><AlarmOuts><AlarmOut Id=\"nope\"/></AlarmOuts></Linkage></TriggerEvent>"},
    };
    // Each failure body makes Receive report 1: a different root, or an identifier in the source
    // or in a linked list that does not parse.
    for (const auto& f : failures) {
        Vesk::ComMsgTriggerEvent got;
        EXPECT_EQ(Receive(got, f.body), 1u) << f.label;
    }
}
