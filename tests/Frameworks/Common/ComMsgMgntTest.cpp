/*
 * Checks the management message family: each class's identifier and body format, the XML body each
 * one writes, and what it gets back from that body or from hand-written text. BodyOf gives the
 * written body, RoundTrip writes a message and reads it into a fresh one, and Receive reads text
 * into an existing message, giving 0 on success. Several cases show fields that a class does not
 * write, which therefore come back at their defaults after a round trip.
 */
#include "Frameworks/Common/ComMsg/Messages/Mgnt/ComMsgMgnt.h"

#include "tests/Frameworks/Common/CatalogXml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Vesk;
using namespace VeskTest;

// Collects each class's identifier and body format in the order the types are listed.
TEST(MgntMessages, IdentifiersAndBodyForms) {
    const auto identities =
        VeskTest::Identities<ComMsgMgntDeviceResource, ComMsgMgntLiveQuality, ComMsgMgntRecQuality,
                             ComMsgMgntGetLogField, ComMsgMgntGetLogFieldReply, ComMsgMgntGetLogMsg,
                             ComMsgMgntGetLogMsgReply, ComMsgMgntRecStartStreaming, ComMsgMgntRecStopStreaming,
                             ComMsgMgntRecResumeStreaming, ComMsgMgntRecPauseStreaming, ComMsgMgntSetDeviceMotionZone,
                             ComMsgMgntSetRecServerResource>();
    // Must list the classes in the same order as the Identities call above, one pair each.
    const decltype(identities) expected = {
        {0x3e000001, BodyFormatXml}, {0x3e000002, BodyFormatXml}, {0x3e000003, BodyFormatXml},
        {0x1e000004, BodyFormatXml}, {0x2e000004, BodyFormatXml}, {0x1e000005, BodyFormatXml},
        {0x2e000005, BodyFormatXml}, {0x3e000006, BodyFormatXml}, {0x3e000007, BodyFormatXml},
        {0x3e000008, BodyFormatXml}, {0x3e000009, BodyFormatXml}, {0x3e00000a, BodyFormatXml},
        {0x3e00000c, BodyFormatXml},
    };
    EXPECT_EQ(identities, expected);
}

TEST(MgntMessages, DeviceResourcesByChannelKind) {
    ComMsgMgntSetRecServerResource sent;
    sent.DeviceId = A;
    sent.Name = "Front";
    sent.VideoInIds = {B, C};
    sent.AudioInIds = {C};
    sent.AlarmOutIds = {GuidNone};
    // A nil identifier in a set is written as an empty Id, and reading that back inserts GuidNone
    // again, so AlarmOutIds survives the round trip.
    EXPECT_EQ(BodyOf(sent), "<MgntSetRecServerResource><Device Id=\"" + IdA + "\" Name=\"Front\"><VideoIn Id=\"" + IdB +
                                "\"/><VideoIn Id=\"" + IdC + "\"/><AudioIn Id=\"" + IdC +
                                "\"/><AlarmOut Id=\"\"/></Device></MgntSetRecServerResource>");
    auto got = RoundTrip(sent);
    EXPECT_EQ(got->DeviceId, A);
    EXPECT_EQ(got->Name, "Front");
    EXPECT_EQ(got->VideoInIds, sent.VideoInIds);
    EXPECT_EQ(got->AudioInIds, sent.AudioInIds);
    EXPECT_EQ(got->AlarmOutIds, sent.AlarmOutIds);
    EXPECT_TRUE(got->VideoOutIds.empty());

    ComMsgMgntDeviceResource plain;
    plain.DeviceId = B;
    plain.VideoOutIds = {A};
    // With no name set the Device element carries no Name attribute.
    EXPECT_EQ(BodyOf(plain), "<MgntDeviceResource><Device Id=\"" + IdB + "\"><VideoOut Id=\"" + IdA +
                                 "\"/></Device></MgntDeviceResource>");
    EXPECT_EQ(RoundTrip(plain)->VideoOutIds, plain.VideoOutIds);

    ComMsgMgntDeviceResource second;
    // A first child other than Device leaves the body untouched, though the read still reports
    // success.
    ASSERT_EQ(Receive(second, "<MgntDeviceResource><Other/><Device Id=\"" + IdA + "\"><VideoIn Id=\"" + IdB +
                                  "\"/></Device></MgntDeviceResource>"),
              0u);
    EXPECT_EQ(second.DeviceId, GuidNone);
    EXPECT_TRUE(second.VideoInIds.empty());
}

TEST(MgntMessages, QualitiesKeyedByVideoInput) {
    ComMsgMgntRecQuality rec;
    rec.Qualities[A] = new VideoQuality{A, 7, B, 25, 1, 0x90000000, 1920, 1080};
    // BitRate 0x90000000 is 2415919104, written through its low 32 bits signed as 2415919104 -
    // 4294967296 = -1879048192; FrameRate is printed with six decimals.
    EXPECT_EQ(BodyOf(rec), "<RecQuality><VideoIn Id=\"" + IdA + "\" Flags=\"7\" CodecId=\"" + IdB +
                               "\" FrameRate=\"25.000000\" BitRateMode=\"1\" BitRate=\"-1879048192\" "
                               "VideoResWidth=\"1920\" VideoResHeight=\"1080\"/></RecQuality>");
    auto gotRec = RoundTrip(rec);
    ASSERT_EQ(gotRec->Qualities.size(), 1u);
    EXPECT_EQ(gotRec->Qualities.at(A)->Flags, 7u);
    EXPECT_EQ(gotRec->Qualities.at(A)->BitRate, 0x90000000u);
    EXPECT_EQ(gotRec->Qualities.at(A)->VideoResHeight, 1080);

    ComMsgMgntLiveQuality live;
    live.Qualities[A] = new VideoQuality{A, 7, B, 12.5, 2, 512, 704, 480};
    // The live-quality class does not write Flags, so the value 7 is lost and reads back as 0.
    EXPECT_EQ(BodyOf(live).find("Flags"), std::string::npos);
    auto gotLive = RoundTrip(live);
    EXPECT_EQ(gotLive->Qualities.at(A)->Flags, 0u);
    EXPECT_EQ(gotLive->Qualities.at(A)->FrameRate, 12.5);

    ComMsgMgntRecQuality twice;
    // Two entries for the same video input keep one record, holding the later BitRate.
    ASSERT_EQ(Receive(twice, "<RecQuality><VideoIn Id=\"" + IdA + "\" BitRate=\"1\"/><VideoIn Id=\"" + IdA +
                                 "\" BitRate=\"2\"/></RecQuality>"),
              0u);
    ASSERT_EQ(twice.Qualities.size(), 1u);
    EXPECT_EQ(twice.Qualities.at(A)->BitRate, 2u);
}

TEST(MgntMessages, LogFieldRequestAndReply) {
    ComMsgMgntGetLogField request;
    request.ClientSessionId = 18446744073709551ULL;
    // The 64-bit session identifier is written in full as decimal text.
    EXPECT_EQ(BodyOf(request), "<MgntGetLogField><LogField ClientSessionId=\"18446744073709551\"/></MgntGetLogField>");
    EXPECT_EQ(RoundTrip(request)->ClientSessionId, request.ClientSessionId);

    ComMsgMgntGetLogFieldReply reply;
    reply.ClientSessionId = 31;
    // An empty field list still writes an empty LogField element, and a field is written Name
    // before Type.
    EXPECT_EQ(BodyOf(reply), "<GetLogFieldReply><ClientSession Id=\"31\"/><LogField/></GetLogFieldReply>");
    reply.Fields.push_back(new LogField{"int", "Channel"});
    EXPECT_EQ(BodyOf(reply), "<GetLogFieldReply><ClientSession Id=\"31\"/><LogField><Field Name=\"Channel\" "
                             "Type=\"int\"/></LogField></GetLogFieldReply>");
    auto got = RoundTrip(reply);
    EXPECT_EQ(got->ClientSessionId, 31u);
    ASSERT_EQ(got->Fields.size(), 1u);
    EXPECT_EQ(got->Fields.front()->Type, "int");
}

TEST(MgntMessages, LogSearchCarriesTheClientSessionInsteadOfTheServer) {
    ComMsgMgntGetLogMsg request;
    request.ServerId = A;
    request.ClientSessionId = 31;
    request.OnlyCount = 1;
    request.SearchQuery = "q";
    EXPECT_EQ(BodyOf(request),
              "<MgntGetLogMsg><LogMsg ClientSessionId=\"31\" SearchQuery=\"q\" OnlyCount=\"1\"/></MgntGetLogMsg>");
    auto got = RoundTrip(request);
    EXPECT_EQ(got->ServerId, GuidNone);
    EXPECT_EQ(got->ClientSessionId, 31u);
    EXPECT_EQ(got->SearchQuery, "q");

    ComMsgMgntGetLogMsgReply reply;
    reply.ClientSessionId = 31;
    reply.Count = 1;
    reply.Mode = 3;
    auto* record = new MsgBodyLogMsg;
    record->Type = 9;
    record->Parmas = "Alarm";
    reply.LogMsgs.push_back(record);
    const std::string body = BodyOf(reply);
    // Children go in the order session, records, count; the reply's Mode is not among them and so
    // reads back as 0.
    EXPECT_EQ(VeskTest::ChildNames(body), (std::vector<std::string>{"ClientSession", "LogMsg", "Count"}));
    // A record left at defaults writes time zero as the 1970 epoch text and an empty Address.
    EXPECT_EQ(body.rfind("<GetLogMsgReply><ClientSession Id=\"31\"/><LogMsg Time=\"1970-1-1T0:0:0.0Z\" Side=\"0\" "
                         "Address=\"\" Type=\"9\" Result=\"0\" Parmas=\"Alarm\"/><Count>1</Count>",
                         0),
              0u)
        << body;
    auto gotReply = RoundTrip(reply);
    EXPECT_EQ(gotReply->ClientSessionId, 31u);
    EXPECT_EQ(gotReply->Count, 1u);
    EXPECT_EQ(gotReply->Mode, 0);
    ASSERT_EQ(gotReply->LogMsgs.size(), 1u);
    EXPECT_EQ(gotReply->LogMsgs.front()->Parmas, "Alarm");

    // The same root as the system family's reply: the header's identifier decides which class reads it.
    ComMsgGetLogMsgReply plain;
    ASSERT_EQ(Receive(plain, body), 0u);
    EXPECT_EQ(plain.Count, 1u);
    EXPECT_EQ(plain.LogMsgs.size(), 1u);
}

TEST(MgntMessages, PlaybackStartPostAsTheWindowProgramSendsIt) {
    ComMsgMgntRecStartStreaming sent;
    sent.MediaRoute = 52;
    sent.ClientSessionId = 31;
    sent.StreamDir = 1;
    sent.VideoStreams = {StreamId{A, 0}};
    // StartTime 1393977600 seconds is written as midnight of the sample day, EndTime as the sample
    // instant.
    sent.StartTime = 1393977600;
    sent.EndTime = VeskTest::SampleSeconds;
    sent.RecType = 2;
    sent.Speed = 4;
    // Speed is not written, so it comes back as 0; FlowId is written even when left at 0.
    EXPECT_EQ(BodyOf(sent), "<MgntRecStartStreaming><ClientSessionId>31</ClientSessionId><StreamDir>1</StreamDir>"
                            "<FlowId>0</FlowId><VideoStreams><Stream AvId=\"" +
                                IdA +
                                "\" FormatId=\"0\"/></VideoStreams><AudioStreams/><TimeRange "
                                "StartTime=\"2014-3-5T0:0:0.0Z\" EndTime=\"2014-3-5T7:8:9.0Z\"/><RecType Type=\"2\"/>"
                                "</MgntRecStartStreaming>");
    auto got = RoundTrip(sent);
    EXPECT_EQ(got->ClientSessionId, 31u);
    EXPECT_EQ(got->StreamDir, 1);
    EXPECT_EQ(got->VideoStreams, sent.VideoStreams);
    EXPECT_EQ(got->StartTime, sent.StartTime);
    EXPECT_EQ(got->EndTime, sent.EndTime);
    EXPECT_EQ(got->RecType, 2u);
    EXPECT_EQ(got->Speed, 0u);
}

TEST(MgntMessages, StreamGroupsEndAtTheirAllElement) {
    ComMsgMgntRecStartStreaming all;
    all.AllVideoStreams = 1;
    // With the all-streams flag set, only the AllVideoStreams element is written and the listed
    // streams are dropped, so the read copy's set is empty.
    all.VideoStreams = {StreamId{A, 0}, StreamId{B, 1}, StreamId{C, 2}};
    const std::string body = BodyOf(all);
    EXPECT_NE(body.find("<VideoStreams><AllVideoStreams/></VideoStreams>"), std::string::npos) << body;
    auto got = RoundTrip(all);
    EXPECT_EQ(got->AllVideoStreams, 1u);
    EXPECT_TRUE(got->VideoStreams.empty());

    ComMsgMgntRecStopStreaming stop;
    ASSERT_EQ(Receive(stop, "<MgntRecStopStreaming><FlowId>300</FlowId><VideoStreams><Stream AvId=\"" + IdA +
                                "\" FormatId=\"1\"/><AllVideoStreams/><Stream AvId=\"" + IdB +
                                "\"/></VideoStreams><ClientSessionId>7</ClientSessionId></MgntRecStopStreaming>"),
              0u);
    EXPECT_EQ(stop.AllVideoStreams, 1u);
    // Reading stops at AllVideoStreams: the stream before it is kept with FormatId 1, the one
    // after it is ignored.
    EXPECT_EQ(stop.VideoStreams, (std::set<StreamId>{StreamId{A, 1}}));
    // The expected 44 is 300 - 256, the low byte of the text's value.
    EXPECT_EQ(stop.FlowId, 44);
    EXPECT_EQ(stop.ClientSessionId, 7u);

    ComMsgMgntRecStopStreaming sentStop;
    sentStop.ClientSessionId = 31;
    sentStop.AllAudioStreams = 1;
    // An empty video set writes an empty VideoStreams element; the audio group holds only its all
    // element.
    EXPECT_EQ(BodyOf(sentStop), "<MgntRecStopStreaming><ClientSessionId>31</ClientSessionId><FlowId>0</FlowId>"
                                "<VideoStreams/><AudioStreams><AllAudioStreams/></AudioStreams>"
                                "</MgntRecStopStreaming>");
}

TEST(MgntMessages, PauseAndResumeNameTheFlow) {
    ComMsgMgntRecPauseStreaming pause;
    pause.ClientSessionId = 31;
    pause.FlowId = 2;
    EXPECT_EQ(BodyOf(pause), "<MgntRecPauseStreaming><ClientSessionId>31</ClientSessionId><FlowId>2</FlowId>"
                             "</MgntRecPauseStreaming>");
    EXPECT_EQ(RoundTrip(pause)->FlowId, 2);

    ComMsgMgntRecResumeStreaming resume;
    resume.ClientSessionId = 5;
    auto got = RoundTrip(resume);
    EXPECT_EQ(got->ClientSessionId, 5u);
    // A resume message refuses a body whose root is the pause message's, even though the fields
    // match.
    EXPECT_EQ(Receive(*got, "<MgntRecPauseStreaming><FlowId>1</FlowId></MgntRecPauseStreaming>"), 1u);
}

TEST(MgntMessages, MotionZonesOfAVideoInput) {
    ComMsgMgntSetDeviceMotionZone sent;
    sent.VideoInId = A;
    EXPECT_EQ(BodyOf(sent),
              "<MgntSetDeviceMotionZone><VideoInId>" + IdA + "</VideoInId><MotionZoneList/></MgntSetDeviceMotionZone>");
    MotionZone zone;
    zone.RegionType = MotionZone::RegionWindows;
    zone.Sensitivity = 4;
    zone.WindowList.push_back({1, 2, 3, 4});
    sent.MotionZoneList.push_back(zone);
    EXPECT_EQ(BodyOf(sent), "<MgntSetDeviceMotionZone><VideoInId>" + IdA +
                                "</VideoInId><MotionZoneList><Zone RegionType=\"2\" Sensitivity=\"4\"><WindowList>"
                                "<Window Left=\"1\" Top=\"2\" Right=\"3\" Bottom=\"4\"/></WindowList></Zone>"
                                "</MotionZoneList></MgntSetDeviceMotionZone>");
    auto got = RoundTrip(sent);
    EXPECT_EQ(got->VideoInId, A);
    EXPECT_EQ(got->MotionZoneList, sent.MotionZoneList);
}

} // namespace
