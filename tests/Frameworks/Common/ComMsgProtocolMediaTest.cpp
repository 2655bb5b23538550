/*
 * Tests the media streaming messages by writing each one to its XML body or full wire bytes and
 * reading it back, through the shared round-trip helpers. StreamId values come from the small
 * builders below, and expected XML is put together from the same channel numbers, so the writer's
 * output can be checked text for text. Beyond simple round trips, the tests pin down the reading
 * rules: an All element ends its group, stream sets drop duplicates, repeated scalars keep the
 * later value, flags are cleared before reading, and a wrong root element makes the read return 1.
 */
#include "Frameworks/Common/ComMsg/Messages/Media/ComMsgProtocolMedia.h"

#include "tests/Frameworks/Common/MsgRoundTrip.h"
#include "tests/Frameworks/Common/ResourceIds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Vesk;
using VeskTest::IdText;
using VeskTest::MakeId;
using VeskTest::ProtocolContent;
using VeskTest::ReadContent;
using VeskTest::RoundTrip;

// Builds a stream key from a channel number turned into an identifier by MakeId and a one-byte
// format number.
StreamId Stream(unsigned char n, unsigned char format) {
    StreamId id;
    id.AvId = MakeId(n);
    id.FormatId = format;
    return id;
}

// Gives the exact element text the writer is expected to produce for Stream(n, format), with the
// identifier text first and the format second.
std::string StreamXml(unsigned char n, int format) {
    return "<Stream AvId=\"" + IdText(n) + "\" FormatId=\"" + std::to_string(format) + "\"/>";
}

// Ordering compares AvId first and FormatId only when the channels match, so format 9 on channel 1
// still sorts before format 0 on channel 2; std::set ordering of the stream groups depends on
// this.
TEST(StreamId, OrdersByChannelThenFormat) {
    EXPECT_LT(Stream(1, 9), Stream(2, 0));
    EXPECT_LT(Stream(1, 1), Stream(1, 200));
    EXPECT_FALSE(Stream(1, 1) < Stream(1, 1));
    EXPECT_EQ(Stream(1, 1), Stream(1, 1));
    EXPECT_NE(Stream(1, 1), Stream(1, 2));
}

// When AllVideoStreams and AllAudioStreams are set, each group holds only its All element and the
// listed Stream(1, 0) is neither written nor read back.
TEST(ComMsgStopStreaming, AllFormsWriteTheirAllElementsAndComeBack) {
    ComMsgStopStreaming stop;
    EXPECT_EQ(stop.MsgId, 0x11000002u);
    stop.MediaRoute = 51;
    stop.FlowId = 3;
    stop.AllVideoStreams = 1;
    stop.AllAudioStreams = 1;
    stop.VideoStreams = {Stream(1, 0)};
    EXPECT_EQ(ProtocolContent(stop), "<StopStreaming><FlowId>3</FlowId><VideoStreams><AllVideoStreams/></VideoStreams>"
                                     "<AudioStreams><AllAudioStreams/></AudioStreams></StopStreaming>");
    // MediaRoute is missing from the XML body and is instead checked at byte 4 of the marshalled
    // header.
    const VeskTest::Bytes wire = VeskTest::MarshalToBytes(stop);
    EXPECT_EQ(wire[4], 51) << "the media type travels in the header";
    auto back = RoundTrip(stop);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->MediaRoute, 51);
    EXPECT_EQ(back->FlowId, 3);
    EXPECT_EQ(back->AllVideoStreams, 1u);
    EXPECT_EQ(back->AllAudioStreams, 1u);
    EXPECT_TRUE(back->VideoStreams.empty());
    EXPECT_TRUE(back->AudioStreams.empty());
}

// Reading the video group stops at AllVideoStreams, so Stream(1, 2) is kept and Stream(2, 0) after
// it is lost; the two identical audio streams collapse into one set entry and the unknown Other
// element is skipped.
TEST(ComMsgStopStreaming, AllElementEndsItsGroup) {
    ComMsgStopStreaming stop;
    EXPECT_EQ(ReadContent(stop, "<StopStreaming><FlowId>300</FlowId><VideoStreams>" + StreamXml(1, 2) +
                                    "<AllVideoStreams/>" + StreamXml(2, 0) + "</VideoStreams><AudioStreams>" +
                                    StreamXml(3, 1) + StreamXml(3, 1) + "<Other/></AudioStreams></StopStreaming>"),
              0u);
    // FlowId keeps only one byte: 300 reads as 300 - 256 = 44.
    EXPECT_EQ(stop.FlowId, 44) << "one byte";
    EXPECT_EQ(stop.AllVideoStreams, 1u);
    EXPECT_EQ(stop.VideoStreams, (std::set<StreamId>{Stream(1, 2)}));
    EXPECT_EQ(stop.AllAudioStreams, 0u);
    EXPECT_EQ(stop.AudioStreams, (std::set<StreamId>{Stream(3, 1)}));
    ComMsgStopStreaming wrong;
    // A root element of another message is rejected with a return of 1.
    EXPECT_EQ(ReadContent(wrong, "<StartStreaming/>"), 1u);
    ComMsgStopStreaming malformed;
    // An AvId that cannot be parsed as an identifier also fails the whole read with 1.
    EXPECT_EQ(ReadContent(malformed, "<StopStreaming><VideoStreams><Stream AvId=\"1234\"/></VideoStreams>"
                                     "</StopStreaming>"),
              1u);
}

// Fixes the element order as StreamDir, FlowId, the two stream groups, TimeRange and RecType;
// streams come out in set order, so Stream(1, 0) precedes Stream(2, 1) even though it was listed
// second.
TEST(ComMsgStartStreaming, WritesEveryFieldButSpeedInItsOrder) {
    ComMsgStartStreaming start;
    EXPECT_EQ(start.MsgId, 0x11000001u);
    start.FlowId = 1;
    start.StreamDir = 2;
    start.VideoStreams = {Stream(2, 1), Stream(1, 0)};
    start.AudioStreams = {Stream(3, 0)};
    // Milliseconds are written without zero padding, so 1394003049005 shows as "9.5" seconds, as
    // the expected text below has it.
    start.StartTime = 1394003049005LL;
    start.EndTime = 1394183100000LL;
    // RecType is written as a signed 32-bit number, so 4294967295 appears as -1 and still reads
    // back unchanged.
    start.RecType = 4294967295u;
    // Speed has no element, so it comes back as 0 after the round trip.
    start.Speed = 8;
    EXPECT_EQ(ProtocolContent(start), "<StartStreaming><StreamDir>2</StreamDir><FlowId>1</FlowId><VideoStreams>" +
                                          StreamXml(1, 0) + StreamXml(2, 1) + "</VideoStreams><AudioStreams>" +
                                          StreamXml(3, 0) +
                                          "</AudioStreams><TimeRange StartTime=\"2014-3-5T7:4:9.5Z\" "
                                          "EndTime=\"2014-3-7T9:5:0.0Z\"/><RecType Type=\"-1\"/></StartStreaming>");
    auto back = RoundTrip(start);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->FlowId, 1);
    EXPECT_EQ(back->StreamDir, 2);
    EXPECT_EQ(back->VideoStreams, start.VideoStreams);
    EXPECT_EQ(back->AudioStreams, start.AudioStreams);
    EXPECT_EQ(back->AllVideoStreams, 0u);
    EXPECT_EQ(back->StartTime, start.StartTime);
    EXPECT_EQ(back->EndTime, start.EndTime);
    EXPECT_EQ(back->RecType, 4294967295u);
    EXPECT_EQ(back->Speed, 0u) << "the speed is not carried";
}

// With AllVideoStreams set the video set is hidden. An empty audio group is still written as a
// self-closed element, and zero times are written as the 1970 epoch, not left out.
TEST(ComMsgStartStreaming, AllVideoFlagHidesTheSetAndEmptyGroupsStay) {
    ComMsgStartStreaming start;
    start.AllVideoStreams = 1;
    start.VideoStreams = {Stream(1, 0), Stream(2, 0)};
    EXPECT_EQ(ProtocolContent(start), "<StartStreaming><StreamDir>0</StreamDir><FlowId>0</FlowId><VideoStreams>"
                                      "<AllVideoStreams/></VideoStreams><AudioStreams/><TimeRange "
                                      "StartTime=\"1970-1-1T0:0:0.0Z\" EndTime=\"1970-1-1T0:0:0.0Z\"/>"
                                      "<RecType Type=\"0\"/></StartStreaming>");
    auto back = RoundTrip(start);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->AllVideoStreams, 1u);
    EXPECT_TRUE(back->VideoStreams.empty());
}

// A time without the trailing Z reads as 0 and overwrites the preset 5 rather than leaving it.
// Elements are accepted in any order, since TimeRange comes before FlowId here.
TEST(ComMsgStartStreaming, TimesWithoutZReadAsZero) {
    ComMsgStartStreaming start;
    start.StartTime = 5;
    EXPECT_EQ(ReadContent(start, "<StartStreaming><TimeRange StartTime=\"2014-3-5T7:4:9.5\" "
                                 "EndTime=\"2014-3-5T7:4:9.5Z\"/><FlowId>1</FlowId><FlowId>2</FlowId>"
                                 "</StartStreaming>"),
              0u);
    EXPECT_EQ(start.StartTime, 0);
    EXPECT_EQ(start.EndTime, 1394003049005LL);
    EXPECT_EQ(start.FlowId, 2) << "a repeated scalar takes the later value";
}

// Resume and pause bodies carry only FlowId. 255 is the largest value that fits the one byte
// FlowId keeps.
TEST(FlowIdRequests, ResumeAndPauseCarryTheirFlow) {
    ComMsgResumeStreaming resume;
    EXPECT_EQ(resume.MsgId, 0x11000003u);
    resume.FlowId = 7;
    EXPECT_EQ(ProtocolContent(resume), "<ResumeStreaming><FlowId>7</FlowId></ResumeStreaming>");
    auto resumed = RoundTrip(resume);
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->FlowId, 7);
    ComMsgPauseStreaming pause;
    EXPECT_EQ(pause.MsgId, 0x11000004u);
    pause.FlowId = 255;
    EXPECT_EQ(ProtocolContent(pause), "<PauseStreaming><FlowId>255</FlowId></PauseStreaming>");
    auto paused = RoundTrip(pause);
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->FlowId, 255);
    // A pause message given a resume root fails with 1, so each FlowId request checks its own root
    // name.
    EXPECT_EQ(ReadContent(pause, "<ResumeStreaming/>"), 1u);
}

// The talk and server flags are written as empty elements. AudioOuts come out in set order, so the
// output for MakeId(1) precedes the one for MakeId(2).
TEST(TwoWayAudio, FlagsAreEmptyElementsAndOutputsFollowUnlessAllAreMeant) {
    ComMsgStart2wayAudioStreaming start;
    EXPECT_EQ(start.MsgId, 0x110000c9u);
    start.StartTalk = 1;
    start.SendToAllAudioOuts = 0;
    start.AudioOuts = {MakeId(2), MakeId(1)};
    EXPECT_EQ(ProtocolContent(start), "<Start2wayAudioStreaming><StartTalk/><AudioOut Id=\"" + IdText(1) +
                                          "\"/><AudioOut Id=\"" + IdText(2) + "\"/></Start2wayAudioStreaming>");
    auto back = RoundTrip(start);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->StartTalk, 1u);
    // SendToServer was never set, so it reads back as 0 from the missing element.
    EXPECT_EQ(back->SendToServer, 0u);
    EXPECT_EQ(back->AudioOuts, start.AudioOuts);

    // Once SendToAllAudioOuts is set, the AudioOut list is dropped from the body in favour of the
    // single flag element.
    start.SendToServer = 1;
    start.SendToAllAudioOuts = 1;
    EXPECT_EQ(ProtocolContent(start),
              "<Start2wayAudioStreaming><StartTalk/><SendToServer/><SendToAllAudioOuts/></Start2wayAudioStreaming>");

    ComMsgStop2wayAudioStreaming stop;
    EXPECT_EQ(stop.MsgId, 0x110000cau);
    stop.StopSendServer = 1;
    stop.AudioOuts = {MakeId(3)};
    EXPECT_EQ(ProtocolContent(stop),
              "<Stop2wayAudioStreaming><StopSendServer/><AudioOut Id=\"" + IdText(3) + "\"/></Stop2wayAudioStreaming>");
    auto stopped = RoundTrip(stop);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->StopSendServer, 1u);
    EXPECT_EQ(stopped->AudioOuts, stop.AudioOuts);

    // Flags are cleared before reading: an absent element means 0.
    ComMsgStop2wayAudioStreaming read;
    read.StopTalk = 1;
    // The unknown Other child is skipped without failing the read.
    EXPECT_EQ(ReadContent(read, "<Stop2wayAudioStreaming><StopSendAllAudioOuts/><Other/></Stop2wayAudioStreaming>"),
              0u);
    EXPECT_EQ(read.StopTalk, 0u);
    EXPECT_EQ(read.StopSendAllAudioOuts, 1u);
    // Reusing the same object with the start root fails with 1.
    EXPECT_EQ(ReadContent(read, "<Start2wayAudioStreaming/>"), 1u);
}

// The stop reply is self-closed with no End flag and gains an End element once the flag is set.
TEST(TwoWayAudio, StopReplyCarriesItsEndFlag) {
    ComMsgStop2wayAudioStreamingReply reply;
    EXPECT_EQ(reply.MsgId, 0x210000cau);
    EXPECT_EQ(ProtocolContent(reply), "<Stop2wayAudioStreamingReply/>");
    reply.End = 1;
    EXPECT_EQ(ProtocolContent(reply), "<Stop2wayAudioStreamingReply><End/></Stop2wayAudioStreamingReply>");
    auto back = RoundTrip(reply);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->End, 1u);
    // The start reply is the 24-byte header alone, and bytes 8 to 11 hold MsgId high byte first:
    // 0x21 at byte 8 and 0xc9 at byte 11, matching 0x210000c9.
    const VeskTest::Bytes startReply = VeskTest::MarshalToBytes(ComMsgStart2wayAudioStreamingReply());
    ASSERT_EQ(startReply.size(), 24u);
    EXPECT_EQ(startReply[8], 0x21);
    EXPECT_EQ(startReply[11], 0xc9);
}

// The live path writes Path and its stream group. The search path writes Path before FlowId, gives
// LastPresentationTime as element text in the same time format as TimeRange, and gives RecServerId
// as identifier text.
TEST(StreamingPaths, LiveAndSearchPathsComeBack) {
    ComMsgSetLiveStreamingPath live;
    EXPECT_EQ(live.MsgId, 0x1100012du);
    live.Path = 1;
    live.VideoStreams = {Stream(1, 2)};
    EXPECT_EQ(ProtocolContent(live), "<SetLiveStreamingPath><Path>1</Path><VideoStreams>" + StreamXml(1, 2) +
                                         "</VideoStreams></SetLiveStreamingPath>");
    auto liveBack = RoundTrip(live);
    ASSERT_TRUE(liveBack);
    EXPECT_EQ(liveBack->Path, 1u);
    EXPECT_EQ(liveBack->VideoStreams, live.VideoStreams);

    ComMsgSetSearchStreamingPath search;
    EXPECT_EQ(search.MsgId, 0x1100012eu);
    search.FlowId = 2;
    search.Path = 0;
    search.LastPresentationTime = 1394003049005LL;
    search.RecServerId = MakeId(9);
    EXPECT_EQ(ProtocolContent(search), "<SetSearchStreamingPath><Path>0</Path><FlowId>2</FlowId>"
                                       "<LastPresentationTime>2014-3-5T7:4:9.5Z</LastPresentationTime><RecServerId>" +
                                           IdText(9) + "</RecServerId></SetSearchStreamingPath>");
    auto searchBack = RoundTrip(search);
    ASSERT_TRUE(searchBack);
    EXPECT_EQ(searchBack->FlowId, 2);
    EXPECT_EQ(searchBack->Path, 0u);
    EXPECT_EQ(searchBack->LastPresentationTime, 1394003049005LL);
    EXPECT_EQ(searchBack->RecServerId, MakeId(9));

    // Path carries its low 32 bits as a signed number.
    live.Path = 0x100000001UL;
    // 0x100000001 keeps only its low 32 bits, which are 1.
    EXPECT_NE(ProtocolContent(live).find("<Path>1</Path>"), std::string::npos);
    ComMsgSetSearchStreamingPath bad;
    // An identifier text that does not parse fails the read with 1.
    EXPECT_EQ(ReadContent(bad, "<SetSearchStreamingPath><RecServerId>nope</RecServerId></SetSearchStreamingPath>"), 1u);
}

} // namespace
