// Searches in the recorder's recordings and event log through the plug-in, in a recorder zone away from UTC.

#include "AdapterTestSupport.h"

#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecSearch.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"
#include "tools/time/OrvTimeEx.h"

#include <ctime>
#include <list>
#include <map>

namespace {

using namespace AdapterTest;

// The recorder's zone: US Pacific with daylight time, seven hours behind UTC in July.
constexpr int kZone = 4;
// The recorder's daylight flag; together with kZone it puts local midnight of 7 July at 07:00 UTC,
// as the first test asserts.
constexpr int kDaylight = 1;
constexpr long kDayUtc = 1404691200; // 2014-07-07 00:00:00 UTC: how the client names the day
// One day in milliseconds, the unit of engine times.
constexpr long long kDayMs = 86400000;

// UTC seconds of 00:00 on 7 July by the recorder's clock, worked out with its zone and daylight
// flag: kDayUtc + 25200.
long RecorderMidnight() {
    return OrvTimeEx(2014, 7, 7, 0, 0, 0, kZone, kDaylight).getTime();
}

// Turns UTC seconds into engine milliseconds, e.g. Engine(kDayUtc) is 1404691200000 plus
// kEngineEpochOffsetMs.
long long Engine(long seconds) {
    return static_cast<long long>(seconds) * 1000 + kEngineEpochOffsetMs;
}

// Builds a timeline text of count slots, all '0', then writes each mark's digit at its index;
// every index must be below count. With the default 144 slots a day, a slot covers 600 seconds.
std::string Slots(const std::map<int, char>& marks, std::size_t count = 144) {
    std::string slots(count, '0');
    for (const auto& [slot, digit] : marks)
        slots[static_cast<std::size_t>(slot)] = digit;
    return slots;
}

// Sets the recorder's zone and puts recordings and events on the simulator, all placed relative to
// the recorder's local midnight.
class RecordingEndToEnd : public AdapterFixture {
protected:
    void Adjust(VeskSim::SimRecorderState& state) override {
        state.timeZone = kZone;
        state.dst = kDaylight;
        // Timelines are keyed by channel and by the UTC second of the local midnight their day
        // starts at.
        const long midnight = RecorderMidnight();
        state.timeline[0][midnight] = Slots({{0, '1'}, {6, '2'}, {143, '6'}});
        // Channel 2 tests the digit mapping: slots 10 and 11 record, slot 12 holds '0' and slot 13
        // the digit 7.
        state.timeline[2][midnight] = Slots({{10, '5'}, {11, '3'}, {12, '0'}, {13, '7'}});
        // Each entry gives its UTC time, a value that returns as the last DateTime element, the
        // type, channel, subtype and text; the entries are out of time order, and the third falls
        // on the next local day.
        state.eventLog = {
            {midnight + 7200, 250, 14, 0, 1, "sensor 1"},
            {midnight + 3600, 0, 15, 1, 2, "motion"},
            {midnight + 86400 + 60, 0, 14, 0, 1, "the next day"},
        };
    }

    // Asks for the client's 7 July, named by its UTC midnight and a 24-hour span.
    std::unique_ptr<Vesk::ComMsgGetRecTimelineReply> DayTimeline() {
        Vesk::ComMsgGetRecTimeline request;
        request.StartTime = kDayUtc;
        request.EndTime = kDayUtc + 86400;
        Send(request);
        return observer.TakeAs<Vesk::ComMsgGetRecTimelineReply>(Vesk::MsgIdGetRecTimelineReply);
    }

    // Sends one event-log search with the query text exactly as given.
    std::unique_ptr<Vesk::ComMsgGetLogMsgReply> LogPage(const std::string& query) {
        Vesk::ComMsgGetLogMsg request;
        request.SearchQuery = query;
        Send(request);
        return observer.TakeAs<Vesk::ComMsgGetLogMsgReply>(Vesk::MsgIdGetLogMsgReply);
    }
};

TEST_F(RecordingEndToEnd, DayTimelineStartsAtTheRecordersLocalMidnight) {
    const long midnight = RecorderMidnight();
    // 7 * 3600: local midnight is 07:00 UTC.
    ASSERT_EQ(midnight - kDayUtc, 7 * 3600) << "zone 4 with daylight time is UTC-7";
    auto reply = DayTimeline();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Result, kOk);
    ASSERT_EQ(reply->Streams.size(), 4u);

    std::map<Vesk::Guid, const Vesk::MsgBodyTimelineStream*> byInput;
    for (const Vesk::MsgBodyTimelineStream* stream : reply->Streams)
        byInput[stream->AvId] = stream;
    ASSERT_EQ(byInput.count(videoIns[0]), 1u);
    const auto& first = *byInput[videoIns[0]];
    // The raw slot text is passed through as the recorder gave it.
    EXPECT_EQ(first.RawTimeline, Slots({{0, '1'}, {6, '2'}, {143, '6'}}));
    EXPECT_EQ(first.FormatId, 0);
    struct Span {
        long long start, end;
        unsigned int type;
    };
    // Each span is one 600-second slot: slot 0 (digit 1) starts at midnight as kind 2, slot 6
    // (digit 2) at 3600 as kind 3, slot 143 (digit 6) at 85800 as kind 1.
    const Span expected[] = {
        {midnight, midnight + 600, 2}, {midnight + 3600, midnight + 4200, 3}, {midnight + 85800, midnight + 86400, 1}};
    ASSERT_EQ(first.Timelines.size(), std::size(expected));
    auto span = first.Timelines.begin();
    for (const Span& want : expected) {
        EXPECT_EQ((*span)->StartTime, want.start);
        EXPECT_EQ((*span)->EndTime, want.end);
        EXPECT_EQ((*span)->RecType, want.type);
        ++span;
    }

    // Digits 5 and 3 are kinds 5 and 4; "0" and an unknown digit are no recording, and slots are not merged.
    const auto& third = *byInput[videoIns[2]];
    ASSERT_EQ(third.Timelines.size(), 2u);
    EXPECT_EQ(third.Timelines.front()->RecType, 5u);
    // Slot 10 times 600 seconds is 6000; slot 11 starts at 6600.
    EXPECT_EQ(third.Timelines.front()->StartTime, midnight + 6000);
    EXPECT_EQ(third.Timelines.back()->RecType, 4u);
    EXPECT_EQ(third.Timelines.back()->StartTime, midnight + 6600);
    EXPECT_TRUE(byInput[videoIns[1]]->Timelines.empty());
    // A camera with no timeline still gets 144 '0' slots.
    EXPECT_EQ(byInput[videoIns[1]]->RawTimeline, std::string(144, '0'));
}

TEST_F(RecordingEndToEnd, TimelineLeavesOutCamerasTheRecorderNoLongerHas) {
    sim.Update([](VeskSim::SimRecorderState& state) {
        // The recorder now reports two cameras and a channel count of two.
        state.cameras.resize(2);
        state.channelCount = 2;
    });
    auto reply = DayTimeline();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Result, kOk);
    std::set<Vesk::Guid> inputs;
    for (const Vesk::MsgBodyTimelineStream* stream : reply->Streams) {
        inputs.insert(stream->AvId);
        EXPECT_EQ(stream->RawTimeline.size(), 144u);
    }
    // Only the two remaining channels are answered, each with a full 144-slot day.
    EXPECT_EQ(inputs, (std::set<Vesk::Guid>{videoIns[0], videoIns[1]}));

    // A text that does not fit the camera count is refused rather than read in part.
    sim.Update([](VeskSim::SimRecorderState& state) { state.channelCount = 3; });
    reply = DayTimeline();
    ASSERT_NE(reply, nullptr);
    // A channel count of 3 with two timelines fails the whole answer, with no streams at all.
    EXPECT_EQ(reply->Result, kFailed);
    EXPECT_TRUE(reply->Streams.empty());
}

TEST_F(RecordingEndToEnd, EventLogPageCarriesRecorderLocalTimesNewestFirst) {
    // The range is in the recorder's local time; the fifth field 1 comes back as Order 1, newest
    // first, and the eighth field 3 as Mode 3.
    auto reply = LogPage("20140707000000,20140707235959,4,1,1,111111111,100,3,end");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Result, kOk);
    // Two entries: the third event, at 00:01 on 8 July local time, lies outside the range.
    EXPECT_EQ(reply->Count, 2u);
    EXPECT_EQ(reply->Order, 1);
    EXPECT_EQ(reply->Mode, 3);
    ASSERT_EQ(reply->LogMsgs.size(), 2u);
    const Vesk::MsgBodyLogMsg& newest = *reply->LogMsgs.front();
    // midnight + 7200 is 02:00:00 local, and 250 is the last element.
    EXPECT_EQ(newest.DateTime, (std::list<int>{2014, 7, 7, 2, 0, 0, 250}));
    EXPECT_EQ(newest.Type, 14);
    EXPECT_EQ(newest.Channel, 0);
    EXPECT_EQ(newest.SubType, 1);
    EXPECT_EQ(newest.Parmas, "sensor 1");
    // The test pins these values for an entry whose own data does not set them.
    EXPECT_EQ(newest.Extra1, 65535);
    EXPECT_EQ(newest.Extra2, 0);
    EXPECT_EQ(newest.Time, 0);
    // The older entry, at midnight + 3600, is 01:00 local with 0 as its last element.
    EXPECT_EQ(reply->LogMsgs.back()->DateTime, (std::list<int>{2014, 7, 7, 1, 0, 0, 0}));

    // Any other order lists the oldest first; the filter's characters are the event kinds from bit 0.
    reply = LogPage("20140707000000,20140707235959,4,1,0,111111111,100,0,end");
    ASSERT_NE(reply, nullptr);
    ASSERT_EQ(reply->LogMsgs.size(), 2u);
    // With the fifth field 0 the motion entry at 01:00 comes first.
    EXPECT_EQ(reply->LogMsgs.front()->Parmas, "motion");
    // The filter 01 keeps only the motion entry.
    reply = LogPage("20140707000000,20140707235959,4,1,1,01,100,0,end");
    ASSERT_NE(reply, nullptr);
    ASSERT_EQ(reply->LogMsgs.size(), 1u);
    EXPECT_EQ(reply->LogMsgs.front()->Parmas, "motion");

    // A search that finds nothing still answers.
    reply = LogPage("20140708120000,20140708130000,4,1,1,111111111,100,0,end");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Result, kOk);
    // Nothing lies between 12:00 and 13:00 on 8 July, so the count is zero.
    EXPECT_EQ(reply->Count, 0u);
}

TEST_F(RecordingEndToEnd, MalformedLogQueriesAreRefusedWithoutAsking) {
    // The valid form has nine comma-separated pieces; each of these is refused before any search.
    const char* queries[] = {
        "20140707000000,20140707235959,4,1,1,111111111,100",   // seven pieces
        "2014070700,20140707235959,4,1,1,111111111,100,0,end", // a start too short for its fields
        "",
    };
    for (const char* query : queries) {
        auto reply = LogPage(query);
        ASSERT_NE(reply, nullptr) << query;
        EXPECT_EQ(reply->Result, kFailed) << query;
        EXPECT_TRUE(reply->LogMsgs.empty());
    }
    // None of the refused queries may have reached the recorder's event-log API.
    for (const std::string& api : ApisAsked())
        EXPECT_NE(api, "search.eventlog");
}

TEST_F(RecordingEndToEnd, AnEventLogAnswerCutShortIsRefused) {
    // Two entries announced, one given: the search fails part way.
    VeskSim::SimHttpFault fault;
    fault.mode = VeskSim::SimHttpFaultMode::CustomBody;
    fault.api = "search.eventlog";
    // result_count announces two entries, but only log0 and date0 follow.
    fault.body = "return_code=0\r\nresult_count=2\r\nlog0=14.0.1.sensor\r\ndate0=1404723600.0\r\n";
    sim.SetHttpFault(fault);
    auto reply = LogPage("20140707000000,20140707235959,4,1,1,111111111,100,0,end");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Result, kFailed);
    EXPECT_TRUE(reply->LogMsgs.empty());
}

TEST_F(RecordingEndToEnd, CalendarMarksTheDaysWithRecordingsOfTheAskedInputs) {
    Vesk::ComMsgGetRecCalendar request;
    request.Avs = {videoIns[0]};
    // Starts at 6 July 00:00 UTC in engine time and spans three days.
    request.StartTime = Engine(kDayUtc - 86400);
    request.EndTime = request.StartTime + 3 * kDayMs;
    Send(request);
    auto reply = observer.TakeAs<Vesk::ComMsgGetRecCalendarReply>(Vesk::MsgIdGetRecCalendarReply);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Avs, request.Avs);
    ASSERT_EQ(reply->RecCalendars.size(), 3u);
    // The recorder's day runs from 07:00 UTC, so its last slot lies in the next UTC day.
    const int expected[][4] = {{2014, 7, 6, 0}, {2014, 7, 7, 1}, {2014, 7, 8, 1}};
    auto day = reply->RecCalendars.begin();
    for (const auto& want : expected) {
        EXPECT_EQ((*day)->Year, static_cast<unsigned long>(want[0]));
        EXPECT_EQ((*day)->Month, static_cast<unsigned long>(want[1]));
        EXPECT_EQ((*day)->Day, static_cast<unsigned long>(want[2]));
        EXPECT_EQ((*day)->Recorded, want[3]);
        ++day;
    }

    // The second camera recorded nothing.
    request.Avs = {videoIns[1]};
    Send(request);
    reply = observer.TakeAs<Vesk::ComMsgGetRecCalendarReply>(Vesk::MsgIdGetRecCalendarReply);
    ASSERT_NE(reply, nullptr);
    // Whatever days come back, none is marked for the second camera.
    for (const Vesk::MsgBodyRecCalendar* entry : reply->RecCalendars)
        EXPECT_EQ(entry->Recorded, 0);
}

TEST_F(RecordingEndToEnd, RecordEventsCutTheAskedRangeIntoNinetySixSlots) {
    const long midnight = RecorderMidnight();
    Vesk::ComMsgGetRecEvent request;
    request.AvId = videoIns[0];
    // The recorder's local day, given in engine time.
    request.StartTime = Engine(midnight);
    request.EndTime = request.StartTime + kDayMs;
    // Every bit set, so every recording type is returned.
    request.RecType = 0xFFFFFFFF;
    Send(request);
    auto reply = observer.TakeAs<Vesk::ComMsgGetRecEventReply>(Vesk::MsgIdGetRecEventReply);
    ASSERT_NE(reply, nullptr);
    struct Event {
        long start;
        unsigned int type;
    };
    // Slot 0 holds digit 1, slot 4 digit 2 and slot 95 digit 6.
    const Event expected[] = {{midnight, 1}, {midnight + 3600, 16}, {midnight + 85500, 0x100000}};
    ASSERT_EQ(reply->Events.size(), std::size(expected));
    auto event = reply->Events.begin();
    for (const Event& want : expected) {
        EXPECT_EQ((*event)->AvId, videoIns[0]);
        EXPECT_EQ((*event)->StartTime, Engine(want.start));
        // Every event covers exactly one 900-second slot.
        EXPECT_EQ((*event)->EndTime, Engine(want.start + 900));
        EXPECT_EQ((*event)->RecType, want.type);
        ++event;
    }

    // Two days in the same 96 slots: each slot lasts twice as long; a type keeps only its own slots.
    request.EndTime = request.StartTime + 2 * kDayMs;
    // Only type 16 is kept, the slot 4 event; slots now last 1800 seconds, so it spans midnight +
    // 7200 to midnight + 9000.
    request.RecType = 16;
    Send(request);
    reply = observer.TakeAs<Vesk::ComMsgGetRecEventReply>(Vesk::MsgIdGetRecEventReply);
    ASSERT_NE(reply, nullptr);
    ASSERT_EQ(reply->Events.size(), 1u);
    EXPECT_EQ(reply->Events.front()->StartTime, Engine(midnight + 7200));
    EXPECT_EQ(reply->Events.front()->EndTime, Engine(midnight + 9000));

    // An input the store does not know is refused.
    request.AvId = NewId();
    Send(request);
    reply = observer.TakeAs<Vesk::ComMsgGetRecEventReply>(Vesk::MsgIdGetRecEventReply);
    ASSERT_NE(reply, nullptr);
    // A fresh id fails the search instead of returning an empty list.
    EXPECT_EQ(reply->Result, kFailed);
}

} // namespace
