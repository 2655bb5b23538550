// The recorder requests: the day's time line, event-log searches and the periodic log poll as log rows, refused
// requests, and PTZ commands as the recorder receives them.

#include "tests/Client/Backend/AdapterTestSupport.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <ctime>
#include <map>
#include <ostream>
#include <set>

namespace BackendTest {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kDayStart = 1394150400; // 2014-03-07 00:00:00 UTC, the recorder's midnight (zone 13)

// The date column of a log row for a UTC time (zone 13 is GMT without daylight time).
QString DateText(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    return QString("%1.%2.%3 %4:%5:%6")
        .arg(utc.tm_year + 1900)
        .arg(utc.tm_mon + 1)
        .arg(utc.tm_mday)
        .arg(utc.tm_hour)
        .arg(utc.tm_min)
        .arg(utc.tm_sec);
}

class AdapterRequests : public AdapterFixture {
protected:
    void Adjust(VeskSim::SimRecorderState& state) override {
        state.timeline[0][kDayStart] = std::string(72, '0') + std::string(72, '1');
        state.timeline[2][kDayStart] = std::string(144, '3');
    }

    void Poll() {
        Invoke("GetLogSlot", Q_ARG(long, -1), Q_ARG(long, -1), Q_ARG(int, 0), Q_ARG(int, 0), Q_ARG(QString, ""));
    }
    void SetRecorderTime(std::int64_t now) {
        sim.Update([&](VeskSim::SimRecorderState& state) { state.currentTime = now; });
    }
};

TEST_F(AdapterRequests, TimeLineOfADayHasOneTextPerChannel) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    Invoke("UpdateTimeLine", Q_ARG(int, 2014), Q_ARG(int, 3), Q_ARG(int, 7));
    ASSERT_TRUE(WaitUntil([&] { return signalLog.timeLines.size() == 1; }));
    const QStringList want{QString(72, '0') + QString(72, '1'), QString(144, '0'), QString(144, '3'),
                           QString(144, '0')};
    EXPECT_EQ(want, signalLog.timeLines.front());
    // The date's midnight counted as UTC, with no end.
    const auto asked = CgiRequests("search.timeline");
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(std::to_string(kDayStart), asked.front().Param("start_time"));

    // The recorder's current day, read from its date-time page.
    Invoke("UpdateTimeLine", Q_ARG(int, -1), Q_ARG(int, 0), Q_ARG(int, 0));
    ASSERT_TRUE(WaitUntil([&] { return signalLog.timeLines.size() == 2; }));
    EXPECT_EQ(want, signalLog.timeLines.back());
}

TEST_F(AdapterRequests, RefusedTimeLineIsNotReadAsAnEmptyDay) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    VeskSim::SimHttpFault fault;
    fault.mode = VeskSim::SimHttpFaultMode::WrongReturnCode;
    fault.api = "search.timeline";
    fault.count = 1;
    sim.SetHttpFault(fault);
    Invoke("UpdateTimeLine", Q_ARG(int, 2014), Q_ARG(int, 3), Q_ARG(int, 7));
    Invoke("UpdateTimeLine", Q_ARG(int, 2014), Q_ARG(int, 3), Q_ARG(int, 7));
    // Answers come in the order asked: once the second is in, the first would be too.
    ASSERT_TRUE(WaitUntil([&] { return !signalLog.timeLines.empty(); }));
    ASSERT_TRUE(WaitUntil([&] { return CgiRequests("search.timeline").size() == 2; }));
    EXPECT_EQ(1u, signalLog.timeLines.size());
    EXPECT_EQ(QString(144, '3'), signalLog.timeLines.front().value(2));
}

TEST_F(AdapterRequests, EventLogSearchBecomesRows) {
    sim.Update([](VeskSim::SimRecorderState& state) {
        state.eventLog = {
            {kNow - 50, 0, 14, 1, 1, ""},         // sensor 2 on
            {kNow - 40, 0, 21, 0, 0, "HDD1"},     // disk full
            {kNow - 30, 0, 13, 0, 4, "admin"},    // set-up change with a channel
            {kNow - 20, 0, 28, 0, 9, "10.0.0.7"}, // network
            {kNow - 10, 0, 29, 4, 3, ""},         // IP camera
            {kNow + 10, 0, 16, 0, 0, ""},         // after the search
        };
    });
    ASSERT_NO_FATAL_FAILURE(Connect());
    // Order 0: oldest first.
    Invoke("GetLogSlot", Q_ARG(long, kNow - 60), Q_ARG(long, kNow), Q_ARG(int, 0), Q_ARG(int, 1),
           Q_ARG(QString, "111111111"));
    ASSERT_TRUE(WaitUntil([&] { return !signalLog.searchRows.empty(); }));
    const std::vector<QStringList> want{
        {DateText(kNow - 50), kDeviceName, "2", "SENSOR 2 : ON"},
        {DateText(kNow - 40), kDeviceName, " ", "DISK FULL HDD1 STORAGE"},
        {DateText(kNow - 30), kDeviceName, "1", "SYSTEM SETUP CHANGED : SENSOR EVENT : admin"},
        {DateText(kNow - 20), kDeviceName, " ", "IP CHANGED : 10.0.0.7"},
        {DateText(kNow - 10), kDeviceName, "5", "UNKOWN DEVICE : 5"},
    };
    EXPECT_EQ(want, signalLog.searchRows);
    EXPECT_TRUE(signalLog.logRows.empty()) << "a search's rows are not the poll's";
    // Recorder-local date and time without leading zeros.
    EXPECT_EQ("2014.3.7 8:59:10", signalLog.searchRows.front().value(0));

    // A search whose window holds nothing emits nothing; the next one's rows come alone.
    signalLog.searchRows.clear();
    Invoke("GetLogSlot", Q_ARG(long, kNow - 3600), Q_ARG(long, kNow - 3000), Q_ARG(int, 1), Q_ARG(int, 1),
           Q_ARG(QString, "111111111"));
    Invoke("GetLogSlot", Q_ARG(long, kNow), Q_ARG(long, kNow + 60), Q_ARG(int, 1), Q_ARG(int, 1),
           Q_ARG(QString, "111111111"));
    ASSERT_TRUE(WaitUntil([&] { return !signalLog.searchRows.empty(); }));
    ASSERT_EQ(1u, signalLog.searchRows.size());
    EXPECT_EQ("VIDEO IN : 1", signalLog.searchRows.front().value(3));
}

// The recorder reads a search window's end second as half-open or as inclusive; successive poll windows share it.
struct WindowEnd {
    const char* name;
    bool inclusive;
};

void PrintTo(const WindowEnd& c, std::ostream* out) {
    *out << c.name;
}

class PollWindows : public AdapterRequests, public ::testing::WithParamInterface<WindowEnd> {};

TEST_P(PollWindows, LatePollLosesNoRowAndEarlyPollRepeatsNone) {
    const bool inclusive = GetParam().inclusive;
    // One entry a second around the recorder's time, network and IP-camera entries among them; at two seconds where
    // windows meet, a second entry just like the first, which is shown as often as the recorder has it.
    const std::pair<int, int> kinds[] = {{16, 0}, {28, 9}, {29, 0}, {14, 1}, {17, 0}, {27, 0}};
    const std::set<std::int64_t> twice = {kNow - 3, kNow + 7};
    sim.Update([&](VeskSim::SimRecorderState& state) {
        state.eventLogEndInclusive = inclusive;
        for (std::int64_t t = kNow - 30; t < kNow + 30; ++t) {
            const auto& kind = kinds[(t - kNow + 30) % 6];
            for (std::size_t n = 0; n < (twice.count(t) ? 2u : 1u); ++n)
                state.eventLog.push_back({t, 0, kind.first, 0, kind.second, "p"});
        }
    });
    ASSERT_NO_FATAL_FAILURE(Connect());

    struct Step {
        std::int64_t now;
        bool due; // new entries are due
    };
    // On time, late by seven seconds, early by two, at once again, on time.
    const Step steps[] = {{kNow, true}, {kNow + 10, true}, {kNow + 11, true}, {kNow + 11, false}, {kNow + 14, true}};
    int updates = 0;
    for (const Step& step : steps) {
        SetRecorderTime(step.now);
        Poll();
        if (!step.due)
            continue;
        ++updates;
        ASSERT_TRUE(WaitUntil([&] { return signalLog.logUpdates >= updates; })) << step.now - kNow;
    }
    // Every entry from six seconds before the first poll to three before the last, once each, in order; an inclusive
    // recorder has already given those of the last window's end second as well.
    std::vector<QString> dates;
    for (const QStringList& row : signalLog.logRows)
        dates.push_back(row.value(0));
    std::vector<QString> want;
    for (std::int64_t t = kNow - 6; t < kNow + 11 + (inclusive ? 1 : 0); ++t)
        for (std::size_t n = 0; n < (twice.count(t) ? 2u : 1u); ++n)
            want.push_back(DateText(t));
    EXPECT_EQ(want, dates);
    EXPECT_TRUE(signalLog.searchRows.empty());

    // The poll's query: the recorder was asked for every event kind, each window where the last one ended.
    const auto searches = CgiRequests("search.eventlog");
    const std::vector<std::pair<std::int64_t, std::int64_t>> windows{
        {kNow - 6, kNow - 3}, {kNow - 3, kNow + 7}, {kNow + 7, kNow + 8}, {kNow + 8, kNow + 11}};
    ASSERT_EQ(windows.size(), searches.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(std::to_string(windows[i].first), searches[i].Param("start_time"));
        EXPECT_EQ(std::to_string(windows[i].second), searches[i].Param("end_time"));
        for (const char* kind : {"alarmvent", "motionevent", "recordevent", "setupevent", "smartevent", "vlossevent",
                                 "systemevent", "netevent", "ipcamevent"})
            EXPECT_EQ("1", searches[i].Param(kind)) << kind;
        EXPECT_EQ("1", searches[i].Param("logsort")) << "oldest first";
    }
    // Network and IP-camera entries reached the log table.
    std::set<QString> texts;
    for (const QStringList& row : signalLog.logRows)
        texts.insert(row.value(3));
    EXPECT_TRUE(texts.count("IP CHANGED : p"));
    EXPECT_TRUE(texts.count("DEVICE READY : 1"));
}

INSTANTIATE_TEST_SUITE_P(WindowEnds, PollWindows,
                         ::testing::Values(WindowEnd{"HalfOpen", false}, WindowEnd{"Inclusive", true}),
                         [](const ::testing::TestParamInfo<WindowEnd>& info) { return info.param.name; });

// The main window's ticks: a poll is queued again only once the last one has ended, however it ended: with the
// reply to its log request (a search's reply does not count), refused or not, or without a log request at all.
TEST_F(AdapterRequests, ALogPollIsQueuedAgainOnlyOnceTheLastOneEnded) {
    sim.Update([](VeskSim::SimRecorderState& state) {
        state.eventLog = {{kNow - 50, 0, 14, 1, 1, ""}, {kNow - 5, 0, 14, 1, 0, ""}};
    });
    ASSERT_NO_FATAL_FAILURE(Connect());
    // The search's answer and then the poll's each take a while.
    VeskSim::SimHttpFault slow;
    slow.mode = VeskSim::SimHttpFaultMode::SplitAtBlankLine;
    slow.api = "search.eventlog";
    slow.count = 2;
    slow.splitPause = 3s;
    sim.SetHttpFault(slow);
    Invoke("GetLogSlot", Q_ARG(long, kNow - 60), Q_ARG(long, kNow - 30), Q_ARG(int, 0), Q_ARG(int, 1),
           Q_ARG(QString, "111111111"));
    ASSERT_TRUE(adapter->queueLogPoll());
    EXPECT_FALSE(adapter->queueLogPoll()) << "queued twice";
    ASSERT_TRUE(WaitUntil([&] { return !signalLog.searchRows.empty(); }));
    EXPECT_FALSE(adapter->queueLogPoll()) << "the search's reply ended the poll";
    ASSERT_TRUE(WaitUntil([&] { return adapter->queueLogPoll(); }));
    ASSERT_TRUE(WaitUntil([&] { return signalLog.logUpdates == 1; }));
    EXPECT_EQ(DateText(kNow - 5), signalLog.logRows.at(0).value(0));

    // With the recorder's clock where it was, the polls that follow find nothing to ask for: each ends at its page
    // read.
    ASSERT_TRUE(WaitUntil([&] { return adapter->queueLogPoll(); }));
    ASSERT_TRUE(WaitUntil([&] { return adapter->queueLogPoll(); }));
    EXPECT_EQ(2u, CgiRequests("search.eventlog").size());

    // A log request the recorder refuses ends its poll too.
    VeskSim::SimHttpFault refused;
    refused.mode = VeskSim::SimHttpFaultMode::WrongReturnCode;
    refused.api = "search.eventlog";
    refused.count = 1;
    sim.SetHttpFault(refused);
    SetRecorderTime(kNow + 10);
    ASSERT_TRUE(WaitUntil([&] {
        adapter->queueLogPoll();
        return CgiRequests("search.eventlog").size() == 3;
    }));
    ASSERT_TRUE(WaitUntil([&] { return adapter->queueLogPoll(); }));

    // And so does a poll that finds the recorder disconnected.
    Invoke("ReqDisconnect");
    ASSERT_TRUE(WaitUntil([&] { return !signalLog.disconnects.empty(); }));
    ASSERT_TRUE(WaitUntil([&] { return adapter->queueLogPoll(); }));
    EXPECT_TRUE(WaitUntil([&] { return adapter->queueLogPoll(); }));
    EXPECT_EQ(3u, CgiRequests("search.eventlog").size());
    EXPECT_EQ(1, signalLog.logUpdates);
}

// The Qt messages of debug level, from any thread, while the object lives.
class DebugLines {
public:
    DebugLines() {
        current = this;
        previous = qInstallMessageHandler(&DebugLines::Take);
    }
    ~DebugLines() {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    QStringList Lines() const {
        QMutexLocker locker(&lock);
        return lines;
    }

private:
    static void Take(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg || !current)
            return;
        QMutexLocker locker(&current->lock);
        current->lines.append(text);
    }

    static DebugLines* current;
    QtMessageHandler previous = nullptr;
    mutable QMutex lock;
    QStringList lines;
};

DebugLines* DebugLines::current = nullptr;

// Log texts are the recorder's: the trace on standard error shows their control characters escaped, never raw.
TEST_F(AdapterRequests, LogTextReachesTheTraceWithControlCharactersEscaped) {
    const std::string hostile = "\x1b]0;owned\x07\x1b[2J\rback\\x1b\x7f\x9b"
                                "31m\x01";
    sim.Update([&](VeskSim::SimRecorderState& state) { state.eventLog = {{kNow - 10, 0, 28, 0, 9, hostile}}; });
    ASSERT_NO_FATAL_FAILURE(Connect());
    DebugLines debug;
    Invoke("GetLogSlot", Q_ARG(long, kNow - 60), Q_ARG(long, kNow), Q_ARG(int, 0), Q_ARG(int, 1),
           Q_ARG(QString, "111111111"));
    ASSERT_TRUE(WaitUntil([&] { return !signalLog.searchRows.empty(); }));
    QString trace;
    for (const QString& line : debug.Lines())
        if (line.startsWith("Event Log-------"))
            trace = line;
    ASSERT_FALSE(trace.isEmpty());
    for (const QChar c : trace)
        EXPECT_NE(QChar::Other_Control, c.category()) << trace.toStdString();
    EXPECT_TRUE(trace.endsWith(":\\x1b]0;owned\\x07\\x1b[2J\\x0dback\\x5cx1b\\x7f\\x9b31m\\x01"))
        << trace.toStdString();
}

TEST_F(AdapterRequests, PtzCommandsReachTheRecorderInOrder) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    Invoke("ReqPtzControl", Q_ARG(QString, "cmd=3&param1=5&channel=1"));
    Invoke("ReqPtzControl", Q_ARG(QString, "cmd=0&param1=0&channel=2"));
    // The recorder takes a command before it logs its request.
    ASSERT_TRUE(
        WaitUntil([&] { return sim.State().ptzCommands.size() == 2 && CgiRequests("set_live.live.ptz").size() == 2; }));
    const auto commands = sim.State().ptzCommands;
    EXPECT_EQ(1, commands[0].channel);
    EXPECT_EQ(3, commands[0].cmd);
    EXPECT_EQ(5, commands[0].param1);
    EXPECT_EQ(2, commands[1].channel);
    EXPECT_EQ(0, commands[1].cmd);
    const auto asked = CgiRequests("set_live.live.ptz");
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ("GET", asked[0].method);
    EXPECT_EQ("/cgi-bin/vandel_fcgi.fcgi?api=set_live.live.ptz&cmd=3&param1=5&channel=1", asked[0].target);
}

} // namespace
} // namespace BackendTest
