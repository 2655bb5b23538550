// The window against a recorder slow to answer its pages, as behind a slow link, with live video and the log table
// running: the log poll never queues up ahead of what the user asks for, and the log table still gets every entry
// once.

#include "tests/Client/Shell/WindowTestSupport.h"

#include "Client/Panels/DvrLogViewWidget.h"
#include "Client/Panels/VideoControlBarWidget.h"

#include <QDateTime>
#include <QTableWidget>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace WindowTest {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kDateTimeApi = "get_setup.system.datetime";
constexpr const char* kLogApi = "search.eventlog";
constexpr auto kPollPeriod = 3s;

std::int64_t HostSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

class SlowRecorder : public WindowFixture {
protected:
    void Adjust(VeskSim::SimRecorderState& state) override {
        // The recorder's clock runs, and its log gains an entry every second.
        state.currentTime.reset();
        state.pacedLog.pace = 1;
        state.pacedLog.next = state.Now() + 1;
    }
    void TearDown() override {
        sim.ClearHttpFault();
        WindowFixture::TearDown();
    }

    // Every page the recorder answers takes that long from here on; 0 answers at once again.
    void AnswerPagesIn(milliseconds time) {
        if (time == 0ms)
            sim.ClearHttpFault();
        else
            sim.SetHttpFault(VeskSim::SlowAnswers(time));
    }
    // The window runs on, as a person watches it.
    static void Watch(milliseconds time) {
        WaitUntil([] { return false; }, time);
    }
    // The poll's requests as the recorder took them: its page read ('D', the adapter's GET; the plug-in reads the
    // same page with a POST for the zone) and its log search ('L'), from the request numbered `from` on.
    std::string PollRequests(std::size_t from) const {
        const auto requests = sim.HttpRequests();
        std::string kinds;
        for (std::size_t i = from; i < requests.size(); ++i) {
            if (requests[i].Param("api") == kDateTimeApi && requests[i].method == "GET")
                kinds += 'D';
            else if (requests[i].Param("api") == kLogApi)
                kinds += 'L';
        }
        return kinds;
    }
    // When the adapter read the date-time page after `since`.
    std::vector<Clock::time_point> PageReads(Clock::time_point since) const {
        std::vector<Clock::time_point> reads;
        for (const auto& request : sim.HttpRequests())
            if (request.Param("api") == kDateTimeApi && request.method == "GET" && request.logged > since)
                reads.push_back(request.logged);
        return reads;
    }
    // Changes the live layout as its button does: how long until the recorder had the live stream stopped and
    // started again (the first request of a new RTSP connection); milliseconds::max() when it took over `limit`.
    milliseconds LayoutChange(bool toNine, milliseconds limit) {
        const auto requests = sim.RtspRequests();
        const int connection = requests.empty() ? 0 : requests.back().connection;
        auto* bar = window->findChild<VideoControlBarWidget*>();
        const auto clicked = Clock::now();
        if (toNine)
            bar->OnClickChangeLayout9Btn();
        else
            bar->OnClickChangeLayout4Btn();
        Clock::time_point restarted{};
        WaitUntil(
            [&] {
                for (const auto& request : sim.RtspRequests())
                    if (request.connection > connection) {
                        restarted = request.logged;
                        return true;
                    }
                return false;
            },
            limit);
        return restarted == Clock::time_point{} ? milliseconds::max()
                                                : std::chrono::duration_cast<milliseconds>(restarted - clicked);
    }
    // The recorder-local (here UTC) seconds of every row of the log table.
    std::vector<std::int64_t> LogTableSeconds() {
        auto* table = window->findChild<DvrLogViewWidget*>()->findChild<QTableWidget*>();
        std::vector<std::int64_t> seconds;
        for (int row = 0; row < table->rowCount(); ++row) {
            const QDateTime when = QDateTime::fromString(table->item(row, 0)->text(), "yyyy.M.d H:m:s");
            EXPECT_TRUE(when.isValid()) << table->item(row, 0)->text().toStdString();
            seconds.push_back(QDateTime(when.date(), when.time(), Qt::UTC).toSecsSinceEpoch());
        }
        std::sort(seconds.begin(), seconds.end());
        return seconds;
    }
};

// A minute of a slow recorder, first at 1.5 s an answer and then at 3 s, then a fast one again. At most one poll is
// on its way at any time, so a layout change's stop and restart wait at most for the request in hand and one poll;
// when the pages are fast again nothing of the slow minute is left to run, and the polls go on every three seconds.
// The log table holds every entry of the recorder's log from the first poll to the last, once.
TEST_F(SlowRecorder, LogPollNeverQueuesAheadOfTheUsersStopAndMissesNoEntry) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndWaitForLive());
    auto* table = window->findChild<DvrLogViewWidget*>()->findChild<QTableWidget*>();
    ASSERT_TRUE(WaitUntil([&] { return table->rowCount() > 0; }, kStreamWait)) << "the log poll did not start";
    const std::int64_t slowFrom = HostSeconds();
    const std::size_t slowRequests = sim.HttpRequests().size();

    const struct {
        milliseconds answer;
        milliseconds watched;
    } phases[] = {{1500ms, 35s}, {3000ms, 25s}};
    bool toNine = true;
    for (const auto& phase : phases) {
        SCOPED_TRACE(std::to_string(phase.answer.count()) + " ms an answer");
        AnswerPagesIn(phase.answer);
        Watch(phase.watched);
        // The request in hand (a page read of the adapter or of the plug-in's camera poll) and one poll (its page
        // read, the plug-in's zone read and the log search), with a margin for a loaded machine.
        const milliseconds bound = 5 * phase.answer + 10s;
        const milliseconds restarted = LayoutChange(toNine, 2 * bound);
        toNine = !toNine;
        RecordProperty("restart_ms_at_" + std::to_string(phase.answer.count()), std::to_string(restarted.count()));
        EXPECT_LT(restarted.count(), bound.count()) << "the stop and start waited behind queued polls";
    }
    const std::string slowPolls = PollRequests(slowRequests);

    // Fast again: once the poll in hand has ended, the next ones follow the timer.
    AnswerPagesIn(0ms);
    const auto fastFrom = Clock::now();
    ASSERT_TRUE(WaitUntil([&] { return !PageReads(fastFrom).empty(); }, kStreamWait));
    const auto settled = PageReads(fastFrom).front();
    Watch(5 * kPollPeriod);
    const std::size_t fastPolls = PageReads(settled).size();
    EXPECT_GE(fastPolls, 3u);
    EXPECT_LE(fastPolls, 6u) << "polls queued during the slow minute ran when the pages were fast again";
    const std::int64_t fastUntil = HostSeconds();

    // One poll at a time: each page read of a poll is followed by its log search before the next poll reads (the
    // first search may be that of the poll in hand when the pages became slow).
    const std::string polls = slowPolls.substr(slowPolls.rfind('L', 0) == 0 ? 1 : 0);
    ASSERT_GE(polls.size(), 6u) << slowPolls;
    for (std::size_t i = 0; i < polls.size(); ++i)
        ASSERT_EQ(i % 2 == 0 ? 'D' : 'L', polls[i]) << "at " << i << " of " << slowPolls;

    // Every entry once, from before the slow minute to the polls after it (the last window ends three seconds
    // before the recorder's time, and the last poll may be a tick old).
    const std::vector<std::int64_t> seconds = LogTableSeconds();
    ASSERT_FALSE(seconds.empty());
    for (std::size_t i = 1; i < seconds.size(); ++i)
        ASSERT_EQ(seconds[i - 1] + 1, seconds[i]) << (seconds[i] == seconds[i - 1] ? "a repeated" : "a missing")
                                                  << " entry after " << seconds[i - 1] - slowFrom << " s";
    EXPECT_LE(seconds.front(), slowFrom);
    EXPECT_GE(seconds.back(), fastUntil - 10);
}

} // namespace
} // namespace WindowTest
