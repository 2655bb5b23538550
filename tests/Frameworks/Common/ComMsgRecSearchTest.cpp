/*
 * Tests the recording search messages by comparing their XML bodies with literal text and reading
 * them back through the catalogue helpers. The tests cover identifiers, times in seconds,
 * milliseconds or engine time, timelines, calendars, events, volumes and single-record replies.
 * The two kinds of selection read differently: an input group stops at AllAvs, while a server
 * group goes on after AllRecServers and drops nil servers. Owned child records are pushed in as
 * raw pointers, and the round trip is expected to rebuild them field by field.
 */
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecSearch.h"

#include "tests/Frameworks/Common/CatalogXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Vesk;
using namespace VeskTest;

// 2014-03-05T00:00:00Z in seconds since 1970, and the sample time as engine time.
const long long DayStart = 1393977600;
// SampleEngineTime is the sample's milliseconds plus a fixed offset. The calendar and event
// messages use this engine time, while the size, period and confirm messages take the plain
// milliseconds SampleSeconds * 1000 + 12, and both give SampleText.
const long long SampleEngineTime = VeskTest::SampleSeconds * 1000 + 12 + 11644473600000LL;
// The 12 milliseconds are written without padding as ".12".
const std::string SampleText = "2014-3-5T7:8:9.12Z";

TEST(RecSearchMessages, IdentifiersAndBodyForms) {
    const auto identities =
        VeskTest::Identities<ComMsgGetRecType, ComMsgGetRecTypeReply, ComMsgGetRecCalendar, ComMsgGetRecCalendarReply,
                             ComMsgGetRecTimeline, ComMsgGetRecTimelineReply, ComMsgGetRecEvent, ComMsgGetRecEventReply,
                             ComMsgGetRecStorage, ComMsgGetRecStorageReply, ComMsgGetRecSize, ComMsgGetRecSizeReply,
                             ComMsgGetRecDays, ComMsgGetRecDaysReply, ComMsgGetRecPeriod, ComMsgGetRecPeriodReply,
                             ComMsgGetRecMode, ComMsgGetRecModeReply, ComMsgSetRecStorage, ComMsgSetRecStorageReply,
                             ComMsgConfirmRecData, ComMsgConfirmRecDataReply>();
    std::vector<std::pair<unsigned int, unsigned char>> expected;
    // Codes 1 to 11 give request and reply pairs, and only the reply of code 0x0a is binary; this
    // relies on the template list keeping request, reply order.
    for (unsigned int code = 1; code <= 11; ++code) {
        expected.push_back({0x10080000 + code, BodyFormatXml});
        expected.push_back({0x20080000 + code, code == 0x0a ? BodyFormatBinary : BodyFormatXml});
    }
    EXPECT_EQ(identities, expected);
}

TEST(RecSearchMessages, DayTimelineRequestAsTheWindowProgramBuildsIt) {
    ComMsgGetRecTimeline sent;
    // The timeline request takes seconds, as DayStart shows. An empty input group is still
    // written, and an EndTime of 0 is written as the 1970 epoch.
    sent.StartTime = DayStart;
    EXPECT_EQ(BodyOf(sent), "<GetRecTimeline><Avs/><TimeRange StartTime=\"2014-3-5T0:0:0.0Z\" "
                            "EndTime=\"1970-1-1T0:0:0.0Z\"/><RecType Type=\"0\"/></GetRecTimeline>");
    auto got = RoundTrip(sent);
    EXPECT_EQ(got->StartTime, DayStart);
    EXPECT_EQ(got->EndTime, 0);
    EXPECT_EQ(got->AllAvs, 0);
    EXPECT_TRUE(got->Avs.empty());
}

TEST(RecSearchMessages, TimelineReplyKeepsSpansButNotTheRawText) {
    ComMsgGetRecTimelineReply sent;
    auto* stream = new MsgBodyTimelineStream;
    stream->AvId = A;
    stream->FormatId = 3;
    // RawTimeline is filled but neither written nor read; only the Timeline spans travel.
    stream->RawTimeline = "1" + std::string(143, '0');
    stream->Timelines.push_back(new MsgBodyTimeline{DayStart, DayStart + 600, 2});
    // RecType 0x80000000 is written signed as -2147483648 and reads back unchanged.
    stream->Timelines.push_back(new MsgBodyTimeline{DayStart + 1200, DayStart + 1800, 0x80000000});
    sent.Streams.push_back(stream);
    // A default stream is appended so that the reply also holds a second stream; the round trip
    // below expects two.
    sent.Streams.push_back(new MsgBodyTimelineStream);
    const std::string body = BodyOf(sent);
    // Only the text up to the first stream's closing tag is compared.
    EXPECT_EQ(body.substr(0, body.find("</Stream>")),
              "<GetRecTimelineReply><Stream AvId=\"" + IdA +
                  "\" FormatId=\"3\"><Timeline StartTime=\"2014-3-5T0:0:0.0Z\" EndTime=\"2014-3-5T0:10:0.0Z\" "
                  "RecType=\"2\"/><Timeline StartTime=\"2014-3-5T0:20:0.0Z\" EndTime=\"2014-3-5T0:30:0.0Z\" "
                  "RecType=\"-2147483648\"/>");

    auto got = RoundTrip(sent);
    ASSERT_EQ(got->Streams.size(), 2u);
    const MsgBodyTimelineStream& first = *got->Streams.front();
    EXPECT_EQ(first.AvId, A);
    EXPECT_EQ(first.FormatId, 3);
    EXPECT_EQ(first.RawTimeline, "");
    ASSERT_EQ(first.Timelines.size(), 2u);
    EXPECT_EQ(first.Timelines.front()->EndTime, DayStart + 600);
    EXPECT_EQ(first.Timelines.back()->RecType, 0x80000000u);

    ComMsgGetRecTimelineReply partial;
    // FormatId keeps one byte, so 300 reads as 44; the missing AvId and EndTime attributes leave
    // the identifier empty and EndTime at 0.
    ASSERT_EQ(Receive(partial, "<GetRecTimelineReply><Stream FormatId=\"300\"><Timeline StartTime=\"2014-3-5T0:0:0.0Z\""
                               "/></Stream></GetRecTimelineReply>"),
              0u);
    ASSERT_EQ(partial.Streams.size(), 1u);
    EXPECT_EQ(partial.Streams.front()->FormatId, 44);
    EXPECT_EQ(partial.Streams.front()->Timelines.front()->StartTime, DayStart);
    EXPECT_EQ(partial.Streams.front()->Timelines.front()->EndTime, 0);
}

// One reading case for the input selection: its label, the children placed before RecType, and the
// expected flag and set.
struct SelectionCase {
    const char* name;
    std::string children;
    int allAvs;
    std::set<Guid> avs;
};

TEST(RecSearchMessages, InputSelectionStopsAtAllAvs) {
    // In the second case the walk stops at AllAvs, so only A is read; in the third the empty Id
    // adds GuidNone and Other is skipped.
    const SelectionCase cases[] = {
        {"empty", "<Avs/>", 0, {}},
        {"av, all, av", "<Avs><Av Id=\"" + IdA + "\"/><AllAvs/><Av Id=\"" + IdB + "\"/></Avs>", 1, {A}},
        {"empty identifier adds nil", "<Avs><Av Id=\"\"/><Other Id=\"" + IdB + "\"/></Avs>", 0, {GuidNone}},
    };
    for (const SelectionCase& c : cases) {
        ComMsgGetRecDays got;
        ASSERT_EQ(Receive(got, "<GetRecDays>" + c.children + "<RecType Type=\"5\"/></GetRecDays>"), 0u) << c.name;
        EXPECT_EQ(got.AllAvs, c.allAvs) << c.name;
        EXPECT_EQ(got.Avs, c.avs) << c.name;
        // The rest of the body is read after the selection ended.
        EXPECT_EQ(got.RecType, 5u) << c.name;
    }

    ComMsgGetRecType all;
    all.AllAvs = 1;
    all.Avs = {A, B};
    // GetRecType has no Avs wrapper: its inputs sit directly under the root, and AllAvs hides the
    // listed inputs on writing.
    EXPECT_EQ(BodyOf(all), "<GetRecType><AllAvs/></GetRecType>");
    ComMsgGetRecType read;
    // AllAvs as first child ends the walk, so the Av after it is not read.
    ASSERT_EQ(Receive(read, "<GetRecType><AllAvs/><Av Id=\"" + IdA + "\"/></GetRecType>"), 0u);
    EXPECT_EQ(read.AllAvs, 1);
    EXPECT_TRUE(read.Avs.empty());

    ComMsgGetRecType listed;
    listed.Avs = {B, A};
    EXPECT_EQ(BodyOf(listed), "<GetRecType><Av Id=\"" + IdA + "\"/><Av Id=\"" + IdB + "\"/></GetRecType>");
    EXPECT_EQ(RoundTrip(listed)->Avs, listed.Avs);
}

TEST(RecSearchMessages, ServerSelectionGoesOnAfterAllAndSkipsNilServers) {
    ComMsgGetRecStorage got;
    // The server group reads a ServerId attribute and keeps going after AllRecServers. The empty
    // Id, the all-zero Id and the RecServer without the attribute add nothing, so only A and B
    // remain.
    ASSERT_EQ(Receive(got, "<GetRecStorage><RecServers><AllRecServers/><RecServer ServerId=\"" + IdA +
                               "\"/><RecServer ServerId=\"" + IdB +
                               "\"/><RecServer ServerId=\"\"/><RecServer ServerId=\"00000000-0000-0000-0000-"
                               "000000000000\"/><RecServer/></RecServers></GetRecStorage>"),
              0u);
    EXPECT_EQ(got.AllRecServers, 1);
    EXPECT_EQ(got.RecServers, (std::set<Guid>{A, B}));

    ComMsgGetRecStorage listed;
    listed.RecServers = {C};
    EXPECT_EQ(BodyOf(listed),
              "<GetRecStorage><RecServers><RecServer ServerId=\"" + IdC + "\"/></RecServers></GetRecStorage>");
    // With no servers the RecServers group is still written, self-closed.
    EXPECT_EQ(BodyOf(ComMsgGetRecStorage()), "<GetRecStorage><RecServers/></GetRecStorage>");

    // The mode request shares the root of the volume request.
    ComMsgGetRecMode mode;
    mode.AllRecServers = 1;
    // The mode request is written under the GetRecStorage root.
    EXPECT_EQ(BodyOf(mode), "<GetRecStorage><RecServers><AllRecServers/></RecServers></GetRecStorage>");
    EXPECT_EQ(RoundTrip(mode)->AllRecServers, 1);
    ComMsgGetRecMode wrongRoot;
    // Its own name GetRecMode is rejected as a root with 1, and the flag stays 0.
    EXPECT_EQ(Receive(wrongRoot, "<GetRecMode><RecServers><AllRecServers/></RecServers></GetRecMode>"), 1u);
    EXPECT_EQ(wrongRoot.AllRecServers, 0);
}

TEST(RecSearchMessages, CalendarRequestAndReply) {
    ComMsgGetRecCalendar request;
    request.Avs = {A};
    request.StartTime = SampleEngineTime;
    request.TimeZone.Bias = -540;
    request.TimeZone.StandardDate.nMonth = 10;
    // Engine time is written in the same text as the other times; the nMonth of 10 shows as the
    // middle number of StandardDate.
    EXPECT_EQ(BodyOf(request), "<GetRecCalendar><Avs><Av Id=\"" + IdA + "\"/></Avs><TimeRange StartTime=\"" +
                                   SampleText +
                                   "\" EndTime=\"\"/><TimeZone Bias=\"-540\" StandardDate=\"0-10-0\" "
                                   "StandardBias=\"0\" DayLightDate=\"0-0-0\" DayLightBias=\"0\"/></GetRecCalendar>");
    // Engine time 0 lies before 1970, which the time text does not carry: it travels as an empty text, read as 0.
    auto gotRequest = RoundTrip(request);
    EXPECT_EQ(gotRequest->StartTime, SampleEngineTime);
    // The unset EndTime reads back as 0 from its empty text.
    EXPECT_EQ(gotRequest->EndTime, 0);
    EXPECT_EQ(gotRequest->TimeZone.Bias, -540);

    ComMsgGetRecCalendarReply reply;
    reply.RecCalendars.push_back(new MsgBodyRecCalendar{2014, 3, 5, 1});
    reply.RecCalendars.push_back(new MsgBodyRecCalendar{2014, 3, 6, 0});
    // An empty Avs group is still written. Dates are year-month-day without padding, and Recorded
    // is true or false.
    EXPECT_EQ(BodyOf(reply), "<GetRecCalendarReply><Avs/><RecCalendar Date=\"2014-3-5\" Recorded=\"true\"/>"
                             "<RecCalendar Date=\"2014-3-6\" Recorded=\"false\"/></GetRecCalendarReply>");
    reply.Avs = {A, B};
    auto got = RoundTrip(reply);
    EXPECT_EQ(got->Avs, reply.Avs);
    ASSERT_EQ(got->RecCalendars.size(), 2u);
    EXPECT_EQ(got->RecCalendars.front()->Day, 5u);
    EXPECT_EQ(got->RecCalendars.front()->Recorded, 1);
    EXPECT_EQ(got->RecCalendars.back()->Recorded, 0);

    ComMsgGetRecCalendarReply odd;
    // In the reply the input group goes on past AllAvs: A after it is still read, and the expected
    // Avs set holds only A.
    ASSERT_EQ(Receive(odd, "<GetRecCalendarReply><Avs><AllAvs/><Av Id=\"" + IdA +
                               "\"/></Avs><RecCalendar Date=\"2014\" Recorded=\"TRUE\"/></GetRecCalendarReply>"),
              0u);
    EXPECT_EQ(odd.Avs, (std::set<Guid>{A}));
    ASSERT_EQ(odd.RecCalendars.size(), 1u);
    // A date of only "2014" fills the year and leaves the month at 0; "TRUE" does not read as
    // recorded.
    EXPECT_EQ(odd.RecCalendars.front()->Year, 2014u);
    EXPECT_EQ(odd.RecCalendars.front()->Month, 0u);
    EXPECT_EQ(odd.RecCalendars.front()->Recorded, 0);
}

TEST(RecSearchMessages, EventRequestAndReplyInEngineTime) {
    ComMsgGetRecEvent request;
    request.AvId = A;
    request.StartTime = SampleEngineTime;
    // 86400000 milliseconds is one day, so EndTime is written as the 6th at the same time of day.
    request.EndTime = SampleEngineTime + 86400000;
    request.RecType = 4;
    request.RequiredCount = 96;
    EXPECT_EQ(BodyOf(request), "<GetRecEvent><Av Id=\"" + IdA + "\"/><TimeRange StartTime=\"" + SampleText +
                                   "\" EndTime=\"2014-3-6T7:8:9.12Z\"/><RecType Type=\"4\"/><RequiredCount "
                                   "Count=\"96\"/></GetRecEvent>");
    auto gotRequest = RoundTrip(request);
    EXPECT_EQ(gotRequest->EndTime, request.EndTime);
    EXPECT_EQ(gotRequest->RequiredCount, 96u);

    ComMsgGetRecEventReply reply;
    reply.AvId = A;
    auto* event = new MsgBodyRecEvent;
    event->AvId = B;
    event->FormatId = 1;
    event->StartTime = SampleEngineTime;
    // 900000 milliseconds is 15 minutes, which moves 7:8 to 7:23 in the expected EndTime.
    event->EndTime = SampleEngineTime + 900000;
    event->RecType = 1048576;
    // LinkedAvs are written in set order as LinkedAv elements inside the Event.
    event->LinkedAvs = {A, C};
    reply.Events.push_back(event);
    EXPECT_EQ(BodyOf(reply), "<GetRecEventReply><Av Id=\"" + IdA + "\"/><Event AvId=\"" + IdB +
                                 "\" FormatId=\"1\" StartTime=\"" + SampleText +
                                 "\" EndTime=\"2014-3-5T7:23:9.12Z\" RecType=\"1048576\"><LinkedAv Id=\"" + IdA +
                                 "\"/><LinkedAv Id=\"" + IdC + "\"/></Event></GetRecEventReply>");
    auto got = RoundTrip(reply);
    EXPECT_EQ(got->AvId, A);
    ASSERT_EQ(got->Events.size(), 1u);
    EXPECT_EQ(got->Events.front()->EndTime, event->EndTime);
    EXPECT_EQ(got->Events.front()->LinkedAvs, event->LinkedAvs);
}

TEST(RecSearchMessages, VolumesWithTheirInputs) {
    ComMsgGetRecStorageReply sent;
    auto* all = new MsgBodyRecVolume;
    all->RecServerId = A;
    all->VolumeId = B;
    all->RecType = 1;
    all->VolumeSize = 5000000000000ULL;
    all->VolumePath = "/mnt/disk 1";
    // With AllAvs set, the listed input C is not written, and the volume's Avs comes back empty.
    all->AllAvs = 1;
    all->Avs = {C};
    sent.Volumes.push_back(all);
    auto* three = new MsgBodyRecVolume;
    three->Avs = {A, B, C};
    sent.Volumes.push_back(three);
    const std::string body = BodyOf(sent);
    // Adding 13, the length of "</RecStorage>", keeps the closing tag in the compared text.
    EXPECT_EQ(body.substr(0, body.find("</RecStorage>") + 13),
              "<GetRecStorageReply><RecStorage RecServerId=\"" + IdA + "\" VolumeId=\"" + IdB +
                  "\" RecType=\"1\" VolumeSize=\"5000000000000\" VolumePath=\"/mnt/disk 1\"><Avs><AllAvs/></Avs>"
                  "</RecStorage>");
    auto got = RoundTrip(sent);
    ASSERT_EQ(got->Volumes.size(), 2u);
    EXPECT_EQ(got->Volumes.front()->AllAvs, 1);
    EXPECT_TRUE(got->Volumes.front()->Avs.empty());
    EXPECT_EQ(got->Volumes.front()->VolumeSize, 5000000000000ULL);
    EXPECT_EQ(got->Volumes.front()->VolumePath, "/mnt/disk 1");
    EXPECT_EQ(got->Volumes.back()->Avs, three->Avs);

    ComMsgSetRecStorage request;
    request.Volumes.push_back(new MsgBodyRecVolume);
    // A default volume writes empty text for its identifiers, zeros for its numbers and a
    // self-closed Avs group.
    EXPECT_EQ(BodyOf(request), "<SetRecStorage><RecStorage RecServerId=\"\" VolumeId=\"\" RecType=\"0\" "
                               "VolumeSize=\"0\" VolumePath=\"\"><Avs/></RecStorage></SetRecStorage>");
    EXPECT_EQ(RoundTrip(request)->Volumes.size(), 1u);
}

TEST(RecSearchMessages, TypeMapAndRequestsOfTypeAndRange) {
    ComMsgGetRecTypeReply types;
    // 0xFFFFFFFF is written as -1 and reads back as the same unsigned value.
    types.RecTypes = {{A, 1}, {B, 0xFFFFFFFF}};
    EXPECT_EQ(BodyOf(types), "<GetRecTypeReply><Av Id=\"" + IdA + "\" Type=\"1\"/><Av Id=\"" + IdB +
                                 "\" Type=\"-1\"/></GetRecTypeReply>");
    EXPECT_EQ(RoundTrip(types)->RecTypes, types.RecTypes);
    ComMsgGetRecTypeReply later;
    // A later Av with the same Id replaces the earlier type, whatever the order of its attributes.
    ASSERT_EQ(Receive(later, "<GetRecTypeReply><Av Id=\"" + IdA + "\" Type=\"1\"/><Av Type=\"2\" Id=\"" + IdA +
                                 "\"/></GetRecTypeReply>"),
              0u);
    EXPECT_EQ(later.RecTypes, (std::map<Guid, unsigned int>{{A, 2}}));

    ComMsgGetRecSize size;
    size.AllAvs = 1;
    // The size request takes plain milliseconds, and its type travels as a RecInfo element, not
    // RecType.
    size.StartTime = VeskTest::SampleSeconds * 1000 + 12;
    size.RecType = 3;
    EXPECT_EQ(BodyOf(size), "<GetRecSize><Avs><AllAvs/></Avs><TimeRange StartTime=\"" + SampleText +
                                "\" EndTime=\"1970-1-1T0:0:0.0Z\"/><RecInfo RecType=\"3\"/></GetRecSize>");
    EXPECT_EQ(RoundTrip(size)->StartTime, size.StartTime);

    ComMsgGetRecPeriod period;
    period.Avs = {A};
    period.RecType = 2;
    EXPECT_EQ(BodyOf(period), "<GetRecPeriod><Avs><Av Id=\"" + IdA + "\"/></Avs><RecType Type=\"2\"/></GetRecPeriod>");
    EXPECT_EQ(RoundTrip(period)->RecType, 2u);

    ComMsgConfirmRecData confirm;
    confirm.Avs = {B};
    confirm.EndTime = VeskTest::SampleSeconds * 1000 + 12;
    // An unset StartTime is written as the 1970 epoch.
    EXPECT_EQ(BodyOf(confirm), "<ConfirmRecData><Avs><Av Id=\"" + IdB +
                                   "\"/></Avs><TimeRange StartTime=\"1970-1-1T0:0:0.0Z\" EndTime=\"" + SampleText +
                                   "\"/></ConfirmRecData>");
    auto gotConfirm = RoundTrip(confirm);
    EXPECT_EQ(gotConfirm->Avs, confirm.Avs);
    EXPECT_EQ(gotConfirm->EndTime, confirm.EndTime);
}

// Each of these replies holds one record element and reads only its first child.
TEST(RecSearchMessages, RepliesOfOneRecordReadTheirFirstChildOnly) {
    ComMsgGetRecSizeReply size;
    size.NormalSize = -5;
    size.EventSize = 9000000000LL;
    EXPECT_EQ(BodyOf(size), "<GetRecSizeReply><RecSize NormalSize=\"-5\" EventSize=\"9000000000\"/></GetRecSizeReply>");
    EXPECT_EQ(RoundTrip(size)->EventSize, 9000000000LL);
    ComMsgGetRecSizeReply late;
    // With Other first, RecSize is never read and NormalSize stays 0.
    ASSERT_EQ(Receive(late, "<GetRecSizeReply><Other/><RecSize NormalSize=\"7\"/></GetRecSizeReply>"), 0u);
    EXPECT_EQ(late.NormalSize, 0);

    ComMsgGetRecDaysReply days;
    // 3000000000 travels as its low 32 bits, -1294967296, which reads back sign-extended to
    // 0xFFFFFFFFB2D05E00.
    days.Days = 3000000000UL;
    EXPECT_EQ(BodyOf(days), "<GetRecDaysReply><RecDays Days=\"-1294967296\"/></GetRecDaysReply>");
    EXPECT_EQ(RoundTrip(days)->Days, 0xFFFFFFFFB2D05E00UL);

    ComMsgGetRecPeriodReply period;
    period.StartTime = VeskTest::SampleSeconds * 1000 + 12;
    EXPECT_EQ(BodyOf(period), "<GetRecPeriodReply><RecPeriod StartTime=\"" + SampleText +
                                  "\" EndTime=\"1970-1-1T0:0:0.0Z\"/></GetRecPeriodReply>");
    EXPECT_EQ(RoundTrip(period)->StartTime, period.StartTime);

    ComMsgGetRecModeReply mode;
    mode.Mode = 65535;
    mode.State = 2;
    EXPECT_EQ(BodyOf(mode), "<GetRecModeReply><RecMode Mode=\"65535\" State=\"2\"/></GetRecModeReply>");
    EXPECT_EQ(RoundTrip(mode)->Mode, 65535);

    ComMsgConfirmRecDataReply data;
    data.Existed = 1;
    EXPECT_EQ(BodyOf(data), "<ConfirmRecDataReply><RecData Existed=\"true\"/></ConfirmRecDataReply>");
    EXPECT_EQ(RoundTrip(data)->Existed, 1);
    ComMsgConfirmRecDataReply digit;
    // Existed reads as true only from the word true, so the digit 1 reads as 0.
    ASSERT_EQ(Receive(digit, "<ConfirmRecDataReply><RecData Existed=\"1\"/></ConfirmRecDataReply>"), 0u);
    EXPECT_EQ(digit.Existed, 0);
}

} // namespace
