/*
 * Runs NuvH264DvrHttpService's time-zone read and event-log search against the simulated recorder.
 * Each search first posts the datetime setup request to learn the zone and daylight flag, then
 * sends a GET for search.eventlog carrying the window, nine kind switches and a sort order. The
 * answer is parsed into a DvrLog block, which the caller frees with ReleaseDvrLog. Faults set
 * through SimHttpFault replace an answer body or reject the credentials. The tests compare the
 * parsed entries, the last error and the raw requests the simulator recorded.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrHttpService.h"

#include "DeviceTestSupport.h"

#include <memory>
#include <string>
#include <vector>

using namespace DeviceTest;
using namespace Vesk;
using VeskSim::SimHttpFault;
using VeskSim::SimHttpFaultMode;
using VeskSim::SimRecorderState;

namespace {

constexpr long kPacificDstStart = 1362911400; // 2013-03-10 10:30:00 UTC, 03:30 Pacific daylight time
constexpr int kPacific = 4;
constexpr int kAlarmType = 14;
constexpr int kMotionType = 15;
// Nine low bits, one per kind switch in the query.
constexpr int kAllKinds = 0x1FF;
// Any sort order other than kNewestFirst is sent as logsort=1 (see the case with order 7), and
// newest first is sent as logsort=0.
constexpr int kNewestFirst = 1;
constexpr int kOldestFirst = 0;

// Lets unique_ptr free a returned block through ReleaseDvrLog rather than delete.
struct ReleaseLog {
    void operator()(DvrLog* log) const { ReleaseDvrLog(log); }
};
using LogBlock = std::unique_ptr<DvrLog, ReleaseLog>;

// The switches text holds one character per kind, paired by position with kNames, so "110000000"
// turns on only alarmvent and motionevent.
std::string EventLogQuery(long start, long end, const std::string& switches, const char* logsort) {
    static const char* const kNames[] = {"alarmvent",  "motionevent", "recordevent", "setupevent", "smartevent",
                                         "vlossevent", "systemevent", "netevent",    "ipcamevent"};
    std::string query = "api=search.eventlog&start_time=" + std::to_string(start) +
                        "&start_time_msec=0&end_time=" + std::to_string(end) + "&end_time_msec=0";
    for (std::size_t i = 0; i < switches.size(); ++i)
        query += std::string("&") + kNames[i] + "=" + switches[i];
    return query + "&logsort=" + logsort;
}

class EventLogSearchTest : public RecorderTest {
protected:
    // Runs the search; the block, if any, is released by the test. The search must always set the caller's pointer.
    bool Search(long start, long end, int sortOrder, long mask, int maxCount, LogBlock& block) {
        // A sentinel on the stack: if the service leaves the pointer on it, the EXPECT_NE fails
        // and the block is kept null, so the stack object is never released.
        DvrLog unset{};
        DvrLog* log = &unset;
        bool ok = service.GetEventLog(Info(), start, end, sortOrder, mask, &log, maxCount);
        EXPECT_NE(&unset, log);
        block.reset(log == &unset ? nullptr : log);
        return ok;
    }

    void Entries(const std::vector<SimRecorderState::LogEntry>& entries) {
        sim.Update([&](SimRecorderState& state) { state.eventLog = entries; });
    }

    void CustomSearchAnswer(const std::string& body) {
        SimHttpFault fault;
        fault.mode = SimHttpFaultMode::CustomBody;
        fault.api = "search.eventlog";
        fault.body = body;
        sim.SetHttpFault(fault);
    }

    NuvH264DvrHttpService service;
};

TEST_F(EventLogSearchTest, TimeZoneIsReadFromTheDateTimePage) {
    sim.Update([](SimRecorderState& state) {
        state.timeZone = 9;
        state.dst = 1;
    });
    // Both fields are preset to -7 so the test can tell which ones the read wrote.
    DvrTimeZone zone{-7, -7};
    ASSERT_TRUE(service.GetDvrTimezone(Info(), zone));
    EXPECT_EQ(kOk, service.GetLastError());
    EXPECT_EQ(9, zone.index);
    EXPECT_EQ(1, zone.dst);
    EXPECT_EQ(std::vector<std::string>{CgiPost("api=get_setup.system.datetime")}, RawRequests());

    // The answer carries dst but no timezone: the read fails, yet dst is already written as 1
    // while the index keeps its preset.
    SimHttpFault fault;
    fault.mode = SimHttpFaultMode::CustomBody;
    fault.body = "return_code=0\r\ndst=1\r\n";
    sim.SetHttpFault(fault);
    DvrTimeZone partial{-7, -7};
    EXPECT_FALSE(service.GetDvrTimezone(Info(), partial));
    EXPECT_EQ(kFailed, service.GetLastError());
    EXPECT_EQ(1, partial.dst);
    EXPECT_EQ(-7, partial.index);
}

// Only the zone table's indexes, written as plain numbers, are zones; anything else would be taken for the host's own
// zone, or for zone 0.
TEST_F(EventLogSearchTest, TimeZoneOutsideTheTableIsRefused) {
    const struct {
        const char* text;
        bool taken;
        int index;
    } cases[] = {
        {"0", true, 0},
        {"44", true, 44},
        {"45", false, 0},
        {"-1", false, 0},
        {"-99999", false, 0},
        {"2147483647", false, 0},
        {"4294967296", false, 0},
        {"-2147483648", false, 0},
        {"99999999999", false, 0},
        {"x", false, 0},
        {"", false, 0},
        {"07", true, 7},
        {"12x", false, 0},
        {" 12", false, 0},
        {"+12", false, 0},
        {"1.5", false, 0},
        {"0x1", false, 0},
    };
    // Each case replaces the datetime answer. The cases show that only plain decimal digits within
    // 0..44 are taken, leading zeros included ("07" gives 7), and that signs, spaces, hex,
    // fractions and overflowing values are refused.
    for (const auto& c : cases) {
        SimHttpFault fault;
        fault.mode = SimHttpFaultMode::CustomBody;
        fault.body = std::string("return_code=0\r\ndst=1\r\ntimezone=") + c.text + "\r\n";
        sim.SetHttpFault(fault);
        DvrTimeZone zone{-7, -7};
        EXPECT_EQ(c.taken, service.GetDvrTimezone(Info(), zone)) << c.text;
        EXPECT_EQ(c.taken ? kOk : kFailed, service.GetLastError()) << c.text;
        EXPECT_EQ(c.taken ? c.index : -7, zone.index) << c.text;
        EXPECT_EQ(1, zone.dst) << c.text;
        // The event-log search reads the zone first and gives up with it.
        LogBlock block;
        // A zone that is refused makes the whole search fail before the log is asked for.
        if (!c.taken) {
            EXPECT_FALSE(Search(0, 60, kOldestFirst, kAllKinds, 100, block)) << c.text;
        }
    }
}

TEST_F(EventLogSearchTest, EntriesComeBackInRecorderLocalTime) {
    sim.Update([](SimRecorderState& state) {
        state.timeZone = kPacific;
        state.dst = 1;
    });
    // Entry fields are time, milliseconds, type, channel, subType and text, as the expected table
    // below pairs them. The second entry lies one hour before the first.
    Entries({{kPacificDstStart, 250, kAlarmType, 3, 4, "admin"}, {kPacificDstStart - 3600, 5, kMotionType, 0, 1, ""}});
    LogBlock block;
    ASSERT_TRUE(Search(kPacificDstStart - 7200, kPacificDstStart + 60, kOldestFirst, kAllKinds, 100, block));
    EXPECT_EQ(kOk, service.GetLastError());
    ASSERT_TRUE(block);
    // The block's reserved words must come back zero.
    EXPECT_EQ(0u, block->reserved[0] | block->reserved[1]);
    ASSERT_EQ(2, block->count);
    const DvrLogUnit* units = DvrLogEntries(block.get());

    // Oldest first: 01:30 standard time, then 03:30 daylight time after the clocks went forward.
    struct Expected {
        int hour;
        int millisecond;
        int type, channel, subType;
        const char* text;
    };
    const Expected expected[] = {{1, 5, kMotionType, 0, 1, ""}, {3, 250, kAlarmType, 3, 4, "admin"}};
    for (int i = 0; i < 2; ++i) {
        const auto& unit = units[i];
        const auto& e = expected[i];
        EXPECT_EQ(2013, unit.time.year);
        EXPECT_EQ(3, unit.time.month);
        EXPECT_EQ(10, unit.time.day);
        EXPECT_EQ(e.hour, unit.time.hour) << i;
        EXPECT_EQ(30, unit.time.minute);
        EXPECT_EQ(0, unit.time.second);
        EXPECT_EQ(e.millisecond, unit.time.millisecond);
        EXPECT_EQ(kPacific, unit.time.zone);
        EXPECT_EQ(1, unit.time.dst);
        EXPECT_EQ(e.type, unit.type);
        EXPECT_EQ(e.channel, unit.channel);
        EXPECT_EQ(e.subType, unit.subType);
        EXPECT_STREQ(e.text, unit.text);
        // Every parsed unit gets param -1 and spare 0, whatever the answer held.
        EXPECT_EQ(-1, unit.param);
        EXPECT_EQ(0, unit.spare);
    }

    // Exactly two requests go out. All kinds give nine "1" switches, and oldest first gives
    // logsort=1.
    const std::vector<std::string> expectedRequests = {
        CgiPost("api=get_setup.system.datetime"),
        CgiGet(EventLogQuery(kPacificDstStart - 7200, kPacificDstStart + 60, "111111111", "1"))};
    EXPECT_EQ(expectedRequests, RawRequests());
}

// The mask bits map from the lowest upward onto the switches left to right. Bits above the ninth
// are ignored, so 0x3FF sends the same nine switches as 0x1FF.
TEST_F(EventLogSearchTest, QueryCarriesTheKindSwitchesAndTheOrder) {
    Entries({{kNow - 20, 0, kAlarmType, 0, 0, "old"}, {kNow - 10, 0, kMotionType, 1, 0, "new"}});
    struct Case {
        long mask;
        int sortOrder;
        const char* switches;
        const char* logsort;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {3, kNewestFirst, "110000000", "0", {"new", "old"}},
        {3, kOldestFirst, "110000000", "1", {"old", "new"}},
        {1, 7, "100000000", "1", {"old"}},
        {2, kNewestFirst, "010000000", "0", {"new"}},
        {0x100, kNewestFirst, "000000001", "0", {}},
        {0x3FF, kOldestFirst, "111111111", "1", {"old", "new"}},
    };
    for (const auto& c : cases) {
        sim.ClearHttpRequests();
        LogBlock block;
        ASSERT_TRUE(Search(kNow - 60, kNow, c.sortOrder, c.mask, 100, block)) << c.switches;
        ASSERT_TRUE(block);
        std::vector<std::string> texts;
        for (int i = 0; i < block->count; ++i)
            texts.push_back(DvrLogEntries(block.get())[i].text);
        EXPECT_EQ(c.texts, texts) << c.switches;
        // The requests are cleared per case, so each search must send exactly the datetime read
        // and one search.
        ASSERT_EQ(2u, sim.HttpRequests().size());
        EXPECT_EQ(CgiGet(EventLogQuery(kNow - 60, kNow, c.switches, c.logsort)), sim.HttpRequests()[1].raw);
    }
}

TEST_F(EventLogSearchTest, CountIsCappedByTheCallerAndNothingFoundIsAnEmptyBlock) {
    std::vector<SimRecorderState::LogEntry> many;
    for (int i = 0; i < 250; ++i)
        many.push_back({kNow - 1000 + i, 0, kAlarmType, i % 16, 0, "e" + std::to_string(i)});
    Entries(many);
    LogBlock block;
    // With 250 entries and a cap of 100, oldest first keeps e0 through e99.
    ASSERT_TRUE(Search(kNow - 2000, kNow, kOldestFirst, kAllKinds, 100, block));
    ASSERT_EQ(100, block->count);
    EXPECT_STREQ("e0", DvrLogEntries(block.get())[0].text);
    EXPECT_STREQ("e99", DvrLogEntries(block.get())[99].text);
    // The spare entry behind the last stays zero.
    EXPECT_EQ(0, DvrLogEntries(block.get())[100].time.year);

    struct Case {
        const char* name;
        long start;
        int maxCount;
        Result result;
    };
    // Each of these ends in success and a block with zero entries rather than no block.
    const Case cases[] = {
        {"nothing in the window", kNow + 10, 100, kOk},
        {"negative cap counts as none", kNow - 2000, -5, kOk},
        {"zero cap", kNow - 2000, 0, kOk},
    };
    for (const auto& c : cases) {
        LogBlock empty;
        ASSERT_TRUE(Search(c.start, kNow + 20, kOldestFirst, kAllKinds, c.maxCount, empty)) << c.name;
        ASSERT_TRUE(empty) << c.name;
        EXPECT_EQ(0, empty->count) << c.name;
        EXPECT_EQ(c.result, service.GetLastError()) << c.name;
    }
}

// A log value is split as type.channel.subType and then text. A single number becomes both the
// type and the whole text, later dots stay in the text, and text longer than 63 characters is cut
// to 63.
TEST_F(EventLogSearchTest, LogValuesSplitIntoTypeChannelSubTypeAndText) {
    struct Case {
        std::string value;
        int type, channel, subType;
        std::string text;
    };
    const Case cases[] = {
        {"12.3.4.admin", 12, 3, 4, "admin"},
        {"7", 7, 0, 0, "7"},
        {"12.3", 12, 3, 0, ""},
        {"12.3.4", 12, 3, 4, ""},
        {"5.1.2.a.b.c", 5, 1, 2, "a.b.c"},
        {"9.0.0." + std::string(100, 't'), 9, 0, 0, std::string(63, 't')},
        {"-1.-2.-3.negative", -1, -2, -3, "negative"},
    };
    // result_count is the number of cases, and each logN is paired with a dateN.
    std::string body = "return_code=0\r\nresult_count=" + std::to_string(std::size(cases)) + "\r\n";
    for (std::size_t k = 0; k < std::size(cases); ++k)
        body += "log" + std::to_string(k) + "=" + cases[k].value + "\r\ndate" + std::to_string(k) + "=1394182800.7\r\n";
    CustomSearchAnswer(body);
    LogBlock block;
    ASSERT_TRUE(Search(kNow - 60, kNow, kOldestFirst, kAllKinds, 100, block));
    ASSERT_EQ(static_cast<int>(std::size(cases)), block->count);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const auto& unit = DvrLogEntries(block.get())[k];
        const auto& c = cases[k];
        EXPECT_EQ(c.type, unit.type) << c.value;
        EXPECT_EQ(c.channel, unit.channel) << c.value;
        EXPECT_EQ(c.subType, unit.subType) << c.value;
        EXPECT_EQ(c.text, std::string(unit.text)) << c.value;
        EXPECT_EQ(7, unit.time.millisecond) << c.value;
        EXPECT_EQ(9, unit.time.hour) << c.value; // zone 13: GMT
    }
}

TEST_F(EventLogSearchTest, FailedSearchHandsBackNoBlock) {
    struct Case {
        const char* name;
        std::string body; // empty: the time-zone read fails instead
        Result result;
    };
    const Case cases[] = {
        {"an entry without its date",
         "return_code=0\r\nresult_count=3\r\nlog0=1.0.0.a\r\ndate0=1.0\r\nlog1=1.0.0.b\r\nlog2=1.0.0.c\r\n"
         "date2=1.0\r\n",
         kFailed},
        {"no count", "return_code=0\r\nlog0=1.0.0.a\r\ndate0=1.0\r\n", kFailed},
        {"refused", "return_code=3\r\n", kInvalidArgument},
        {"a count no answer can hold", "return_code=0\r\nresult_count=2147483647\r\n", kFailed},
        {"a log value whose numbers are none", "return_code=0\r\nresult_count=1\r\nlog0=x.y.z.w\r\ndate0=1.0\r\n",
         kFailed},
        {"time zone unreadable", "", kNotAuthorised},
    };
    for (const auto& c : cases) {
        if (c.body.empty()) {
            SimHttpFault fault;
            fault.mode = SimHttpFaultMode::RejectCredentials;
            fault.api = "get_setup.system.datetime";
            sim.SetHttpFault(fault);
        } else {
            CustomSearchAnswer(c.body);
        }
        sim.ClearHttpRequests();
        LogBlock block;
        auto start = Clock::now();
        // A cap of 2147483647 together with a huge result_count must still fail within 3 s rather
        // than build a vast block.
        EXPECT_FALSE(Search(kNow - 60, kNow, kOldestFirst, kAllKinds, 2147483647, block)) << c.name;
        EXPECT_LT(Seconds(Clock::now() - start), 3.0) << c.name;
        EXPECT_FALSE(block) << c.name;
        EXPECT_EQ(c.result, service.GetLastError()) << c.name;
        // A zone read that fails stops after one request; every other case sends both requests.
        EXPECT_EQ(c.body.empty() ? 1u : 2u, sim.HttpRequests().size()) << c.name;
    }
    // A null place for the block is refused with kInvalidArgument.
    DvrLog** none = nullptr;
    EXPECT_FALSE(service.GetEventLog(Info(), 0, 1, 0, kAllKinds, none, 10));
    EXPECT_EQ(kInvalidArgument, service.GetLastError());
}

} // namespace
