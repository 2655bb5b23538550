/*
 * Checks the system-information and log messages against their XML bodies through the shared
 * catalog helpers. Each test builds a message, compares the exact text from BodyOf, and reads it
 * back with RoundTrip. It then feeds hand-written bodies to Receive to pin down how the parser
 * treats repeated, misplaced, missing or out-of-range input. Receive is expected to return 0 when
 * it accepts a body and 1 when it refuses it.
 */
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"

#include "tests/Frameworks/Common/CatalogXml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Vesk;
using namespace VeskTest;

const std::string& ServerText = VeskTest::IdA;
// The extra 12 ms appear as the ".12" fraction in SampleText, so the millisecond part survives the
// text form.
const long long SampleMs = VeskTest::SampleSeconds * 1000 + 12;
const char* const SampleText = "2014-3-5T7:8:9.12Z";

// Fills every record field, including those the reply does not carry, so the round trip can show
// which fields are dropped. The caller's message list takes the returned pointer.
MsgBodyLogMsg* NewLog(signed char side, int type, int result, const std::string& text) {
    auto* record = new MsgBodyLogMsg;
    record->Time = SampleMs;
    record->Side = side;
    record->Address = "10.0.0.7";
    record->Type = type;
    record->Result = result;
    record->Parmas = text;
    record->DateTime = {2014, 3, 5, 9, 8, 9, 12};
    record->Channel = 3;
    record->SubType = 7;
    record->Extra1 = 65535;
    record->Extra2 = 1;
    return record;
}

TEST(SystemInfoMessages, IdentifiersAndBodyForms) {
    const auto identities =
        VeskTest::Identities<ComMsgGetSystemInfo, ComMsgGetSystemInfoReply, ComMsgGetLogField, ComMsgGetLogFieldReply,
                             ComMsgGetLogMsg, ComMsgGetLogMsgReply, ComMsgSetLogMsg, ComMsgSetLogMsgReply,
                             ComMsgSetReboot, ComMsgSetRebootReply, ComMsgSetSystemTime, ComMsgSetSystemTimeReply,
                             ComMsgSetTimeServerSync, ComMsgSetTimeServerSyncReply>();
    // Each request identifier starting 0x100b has a reply twin starting 0x200b with the same low
    // half, and the body form is fixed per message type.
    const decltype(identities) expected = {
        {0x100b0001, BodyFormatBinary}, {0x200b0001, BodyFormatXml},    {0x100b0003, BodyFormatBinary},
        {0x200b0003, BodyFormatXml},    {0x100b0004, BodyFormatXml},    {0x200b0004, BodyFormatXml},
        {0x100b0005, BodyFormatXml},    {0x200b0005, BodyFormatBinary}, {0x100b0006, BodyFormatBinary},
        {0x200b0006, BodyFormatBinary}, {0x100b0007, BodyFormatXml},    {0x200b0007, BodyFormatBinary},
        {0x100b0008, BodyFormatXml},    {0x200b0008, BodyFormatBinary},
    };
    EXPECT_EQ(identities, expected);
}

TEST(SystemInfoMessages, LogSearchRequestAsTheWindowProgramSendsIt) {
    ComMsgGetLogMsg sent;
    sent.OnlyCount = 1;
    sent.SearchQuery = "20150201120004,20150201120007,5,0,0,1111111,100,0,end";
    // An unset ServerId is still written, as an empty attribute, and reads back as GuidNone.
    EXPECT_EQ(BodyOf(sent), "<GetLogMsg><LogMsg ServerId=\"\" SearchQuery=\"" + sent.SearchQuery +
                                "\" OnlyCount=\"1\"/></GetLogMsg>");
    auto got = RoundTrip(sent);
    EXPECT_EQ(got->ServerId, GuidNone);
    EXPECT_EQ(got->SearchQuery, sent.SearchQuery);
    EXPECT_EQ(got->OnlyCount, 1);

    // The last value of each attribute counts.
    ComMsgGetLogMsg twice;
    // The first LogMsg sets ServerId and OnlyCount and the second only overrides SearchQuery, so
    // values from both children survive.
    ASSERT_EQ(Receive(twice, "<GetLogMsg><LogMsg ServerId=\"" + ServerText +
                                 "\" OnlyCount=\"1\" SearchQuery=\"a\"/><LogMsg SearchQuery=\"b\"/></GetLogMsg>"),
              0u);
    EXPECT_EQ(twice.ServerId, GuidOf(ServerText.c_str()));
    EXPECT_EQ(twice.SearchQuery, "b");
    EXPECT_EQ(twice.OnlyCount, 1);
}

TEST(SystemInfoMessages, LogReplyCarriesTheSixRecordFieldsOnly) {
    ComMsgGetLogMsgReply sent;
    sent.Count = 2;
    sent.LogMsgs.push_back(NewLog(-56, 3, -1, "Motion & <more>"));
    sent.LogMsgs.push_back(NewLog(1, 65535, 0, ""));
    sent.Order = 1;
    sent.Mode = 4;
    // Each record is written as six attributes in a fixed order, and XML special characters in
    // Parmas are escaped.
    EXPECT_EQ(BodyOf(sent), std::string("<GetLogMsgReply><Count>2</Count>") + "<LogMsg Time=\"" + SampleText +
                                "\" Side=\"-56\" Address=\"10.0.0.7\" Type=\"3\" Result=\"-1\" "
                                "Parmas=\"Motion &amp; &lt;more&gt;\"/>" +
                                "<LogMsg Time=\"" + SampleText +
                                "\" Side=\"1\" Address=\"10.0.0.7\" Type=\"65535\" Result=\"0\" Parmas=\"\"/>"
                                "</GetLogMsgReply>");

    auto got = RoundTrip(sent);
    EXPECT_EQ(got->Count, 2u);
    // Order and Mode are never written, so a read-back reply holds the defaults even though the
    // sender set 1 and 4.
    EXPECT_EQ(got->Order, 0);
    EXPECT_EQ(got->Mode, 0);
    ASSERT_EQ(got->LogMsgs.size(), 2u);
    const MsgBodyLogMsg& first = *got->LogMsgs.front();
    EXPECT_EQ(first.Time, SampleMs);
    EXPECT_EQ(first.Side, -56);
    EXPECT_EQ(first.Address, "10.0.0.7");
    EXPECT_EQ(first.Type, 3);
    EXPECT_EQ(first.Result, -1);
    EXPECT_EQ(first.Parmas, "Motion & <more>");
    // DateTime, Channel, SubType and the two Extra fields were filled by NewLog but are absent
    // from the body, so they come back empty or zero.
    EXPECT_TRUE(first.DateTime.empty());
    EXPECT_EQ(first.Channel, 0);
    EXPECT_EQ(first.SubType, 0);
    EXPECT_EQ(first.Extra1, 0);
    EXPECT_EQ(first.Extra2, 0);
}

TEST(SystemInfoMessages, LogRecordEdges) {
    ComMsgGetLogMsgReply empty;
    // Count is written even when it is zero and there are no records.
    EXPECT_EQ(BodyOf(empty), "<GetLogMsgReply><Count>0</Count></GetLogMsgReply>");
    auto none = RoundTrip(empty);
    EXPECT_EQ(none->Count, 0u);
    EXPECT_TRUE(none->LogMsgs.empty());

    // Side keeps 8 bits, a time without Z reads as 0, Count is the 32-bit text sign-extended, children in any order.
    ComMsgGetLogMsgReply got;
    ASSERT_EQ(Receive(got, "<GetLogMsgReply><LogMsg Side=\"200\" Time=\"2014-3-5T7:8:9.12\"/><LogMsg/>"
                           "<Count>3000000000</Count></GetLogMsgReply>"),
              0u);
    ASSERT_EQ(got.LogMsgs.size(), 2u);
    EXPECT_EQ(got.LogMsgs.front()->Side, -56);
    EXPECT_EQ(got.LogMsgs.front()->Time, 0);
    // 3000000000 is 0xB2D05E00, which does not fit a signed 32-bit value; read as one it is
    // -1294967296, and widened to 64 bits it becomes 0xFFFFFFFFB2D05E00.
    EXPECT_EQ(got.Count, 0xFFFFFFFFB2D05E00UL);
    EXPECT_NE(BodyOf(got).find("Side=\"-56\""), std::string::npos);
    // Writing back emits the signed forms, so 200 and 3000000000 do not survive a pass through the
    // reader.
    EXPECT_NE(BodyOf(got).find("<Count>-1294967296</Count>"), std::string::npos);

    ComMsgSetLogMsg write;
    write.LogMsgs.push_back(NewLog(2, 4, 5, "Set-up"));
    auto written = RoundTrip(write);
    ASSERT_EQ(written->LogMsgs.size(), 1u);
    EXPECT_EQ(written->LogMsgs.front()->Parmas, "Set-up");
    // This checks that the body starts with the first record, meaning SetLogMsg writes no Count
    // element before its records.
    EXPECT_EQ(BodyOf(write).rfind("<SetLogMsg><LogMsg Time=", 0), 0u);
}

TEST(SystemInfoMessages, SystemInfoReplyLooksAtItsFirstChildOnly) {
    ComMsgGetSystemInfoReply sent;
    sent.Vendor = "Nuv";
    sent.ModelName = "N16";
    sent.SystemName = "DVR";
    sent.SystemSpec = "16ch";
    EXPECT_EQ(BodyOf(sent), "<GetSystemInfoReply><SystemInfo Vendor=\"Nuv\" ModelName=\"N16\" SystemName=\"DVR\" "
                            "SystemSpec=\"16ch\"/></GetSystemInfoReply>");
    auto got = RoundTrip(sent);
    EXPECT_EQ(got->SystemSpec, "16ch");

    ComMsgGetSystemInfoReply late;
    // The Other element comes first, so SystemInfo is never read and every field stays empty.
    ASSERT_EQ(Receive(late, "<GetSystemInfoReply><Other/><SystemInfo Vendor=\"Nuv\"/></GetSystemInfoReply>"), 0u);
    EXPECT_EQ(late.Vendor, "");
    EXPECT_EQ(late.ModelName, "");
}

TEST(SystemInfoMessages, LogFieldsTimeAndTimeServer) {
    ComMsgGetLogFieldReply fields;
    fields.Fields.push_back(new LogField{"int", "Channel"});
    EXPECT_EQ(BodyOf(fields), "<GetLogFieldReply><Field Type=\"int\" Name=\"Channel\"/></GetLogFieldReply>");
    ComMsgGetLogFieldReply partial;
    // A Field without Type reads as an empty string, and the non-Field child adds no entry.
    ASSERT_EQ(Receive(partial, "<GetLogFieldReply><Field Name=\"Text\"/><Other/></GetLogFieldReply>"), 0u);
    ASSERT_EQ(partial.Fields.size(), 1u);
    EXPECT_EQ(partial.Fields.front()->Type, "");
    EXPECT_EQ(partial.Fields.front()->Name, "Text");

    // The system time is engine time: milliseconds since 1601.
    ComMsgSetSystemTime time;
    // Adding 11644473600000 ms produces the same text as the log record built from plain SampleMs,
    // so the two Time fields count from epochs that lie exactly that far apart.
    time.SystemTime = SampleMs + 11644473600000LL;
    EXPECT_EQ(BodyOf(time), std::string("<SetSystemTime><SystemTime>") + SampleText + "</SystemTime></SetSystemTime>");
    EXPECT_EQ(RoundTrip(time)->SystemTime, time.SystemTime);

    ComMsgSetTimeServerSync server;
    server.TimeServer = "pool.ntp.org";
    EXPECT_EQ(BodyOf(server), "<SetTimeServerSync><TimeServer>pool.ntp.org</TimeServer></SetTimeServerSync>");
    EXPECT_EQ(RoundTrip(server)->TimeServer, "pool.ntp.org");

    ComMsgSetTimeServerSync second;
    second.TimeServer = "kept";
    // TimeServer is read only as the first child, so a later one leaves the previous value in
    // place.
    ASSERT_EQ(Receive(second, "<SetTimeServerSync><Other/><TimeServer>x</TimeServer></SetTimeServerSync>"), 0u);
    EXPECT_EQ(second.TimeServer, "kept");
    // An empty TimeServer element also leaves the previous value unchanged rather than clearing
    // it.
    ASSERT_EQ(Receive(second, "<SetTimeServerSync><TimeServer/></SetTimeServerSync>"), 0u);
    EXPECT_EQ(second.TimeServer, "kept");
}

TEST(SystemInfoMessages, WrongRootOrMalformedIdentifierFails) {
    ComMsgGetLogMsg request;
    // A body whose root belongs to another message type is refused.
    EXPECT_EQ(Receive(request, "<GetLogMsgReply><Count>1</Count></GetLogMsgReply>"), 1u);
    // A ServerId that does not parse as an identifier fails the whole body, and the field keeps
    // its GuidNone default.
    EXPECT_EQ(Receive(request, "<GetLogMsg><LogMsg ServerId=\"12-34\"/></GetLogMsg>"), 1u);
    EXPECT_EQ(request.ServerId, GuidNone);
}

} // namespace
