// What the adapter reads from the recorder's information script and date-time page, the windows of the periodic log
// poll, and the text of the event-log query.

#include "Client/Backend/BackendAdapter.h"
#include "Client/Backend/LogPollWindow.h"
#include "Client/Backend/RecorderPageReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// As the plug-in's pass-through hands an answer back: the text, then zero bytes.
std::string Answer(const std::string& text) {
    return text + std::string(64, '\0');
}

TEST(RecorderPageReader, InformationScriptNeedsAllThreeValues) {
    RecorderPageReader::Info info;
    ASSERT_TRUE(RecorderPageReader::ReadInfoScript(
        Answer("var INFO_MODEL='SIM-DVR-321 \xC3\xA9';\nvar INFO_TIMEZONE='14';\nvar INFO_DST='1';\n"), info));
    EXPECT_EQ(QString::fromUtf8("SIM-DVR-321 \xC3\xA9"), info.model);
    EXPECT_EQ(14, info.timeZone);
    EXPECT_EQ(1, info.dstFlag);

    const char* incomplete[] = {
        "var INFO_TIMEZONE='9';\nvar INFO_DST='0';\n",                    // no model
        "var INFO_MODEL='X';\nvar INFO_DST='0';\n",                       // no zone
        "var INFO_MODEL='X';\nvar INFO_TIMEZONE='9';\nvar INFO_DST='0';", // the last value has no end
    };
    for (const char* text : incomplete) {
        RecorderPageReader::Info kept{"old", 3, 1};
        EXPECT_FALSE(RecorderPageReader::ReadInfoScript(Answer(text), kept)) << text;
        EXPECT_EQ("old", kept.model);
        EXPECT_EQ(3, kept.timeZone);
        EXPECT_EQ(1, kept.dstFlag);
    }
}

TEST(RecorderPageReader, DateTimeValuesAreTakenInOrderUpToTheFirstMissing) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        int found;
        long long currentTime;
        int timeZone;
        int dstFlag;
    };
    const Case cases[] = {
        {"return_code=0\r\ncurr_gmttime=1394182800\r\ntimezone=9\r\ndst=0\r\n", 3, 1394182800, 9, 0},
        {"return_code=0\r\ncurr_gmttime=1394182800\r\ndst=1\r\ntimezone=14\r\n", 3, 1394182800, 14, 1},
        {"return_code=0\r\ncurr_gmttime=1394182800\r\ndst=1\r\n", 1, 1394182800, -5, -5},
        {"return_code=0\r\ntimezone=9\r\ndst=0\r\n", 0, -5, -5, -5},
        {"curr_gmttime=12abc\r\ntimezone= 7\r\ndst=x\r\n", 3, 12, 7, 0},
        // Numbers beyond their fields read as 0: nothing else of them can be trusted.
        {"curr_gmttime=99999999999999999999\r\ntimezone=4294967297\r\ndst=1\r\n", 3, 0, 0, 1},
        // Text behind the first zero byte is not part of the answer.
        {"curr_gmttime=5\r\ntimezone=9\r\n\0dst=1\r\n"s, 2, 5, 9, -5},
    };
    for (const Case& c : cases) {
        RecorderPageReader::DateTime values{-5, -5, -5};
        EXPECT_EQ(c.found, RecorderPageReader::ReadDateTime(Answer(c.text), values)) << c.text;
        EXPECT_EQ(c.currentTime, values.currentTime) << c.text;
        EXPECT_EQ(c.timeZone, values.timeZone) << c.text;
        EXPECT_EQ(c.dstFlag, values.dstFlag) << c.text;
    }
}

TEST(LogPollWindow, EveryRecorderSecondIsAskedForOnceWhateverThePollsTiming) {
    // Recorder times of successive polls: on time, late, early, at once again, on time, then a clock set back.
    struct Poll {
        long long now;
        bool due;
        long long from;
        long long to;
    };
    const long long t = 1394182800;
    const Poll polls[] = {
        {t, true, t - 6, t - 3},
        {t + 3, true, t - 3, t},
        {t + 13, true, t, t + 10},
        {t + 14, true, t + 10, t + 11},
        {t + 14, false, 0, 0},
        {t + 17, true, t + 11, t + 14},
        {t - 100, true, t - 106, t - 103},
        {t - 97, true, t - 103, t - 100},
    };
    LogPollWindow window;
    for (const Poll& poll : polls) {
        long long from = 0;
        long long to = 0;
        const bool due = window.Next(poll.now, from, to);
        EXPECT_EQ(poll.due, due) << poll.now - t;
        if (!due || !poll.due)
            continue;
        EXPECT_EQ(poll.from, from) << poll.now - t;
        EXPECT_EQ(poll.to, to) << poll.now - t;
        window.Taken(to);
    }
}

TEST(LogPollWindow, AWindowNotTakenIsAskedForAgain) {
    const long long t = 1394182800;
    LogPollWindow window;
    long long from = 0;
    long long to = 0;
    ASSERT_TRUE(window.Next(t, from, to));
    window.Taken(to);
    // The request of this poll could not be sent: the next poll covers its seconds too.
    ASSERT_TRUE(window.Next(t + 3, from, to));
    ASSERT_TRUE(window.Next(t + 6, from, to));
    EXPECT_EQ(t - 3, from);
    EXPECT_EQ(t + 3, to);
    // A new connection starts at six seconds back again.
    window.Reset();
    ASSERT_TRUE(window.Next(t + 9, from, to));
    EXPECT_EQ(t + 3, from);
    EXPECT_EQ(t + 6, to);
}

TEST(LogQueryText, FieldsInRecorderLocalTime) {
    // 09:06:00 local time in zone 9 (UTC-3:30, no daylight time) is 12:36:00 UTC on 7 March 2014.
    const long t = 1394195760;
    EXPECT_EQ("20140307090554,20140307090557,9,0,0,1111111,100,0,end",
              BackendAdapter::LogQueryText(t - 6, t - 3, 9, 0, 0, "1111111", 0));
    // Summer time in zone 14 (Berlin) is UTC+2: 7 July 2014 22:30 UTC reads as 8 July 00:30.
    EXPECT_EQ("20140708003000,20140708010000,14,1,1,111111111,100,1,end",
              BackendAdapter::LogQueryText(1404772200, 1404774000, 14, 1, 1, "111111111", 1));
    // The filter is joined in as it stands.
    EXPECT_EQ("19700101000000,19700101000001,13,0,0,%s%n,100,0,end",
              BackendAdapter::LogQueryText(0, 1, 13, 0, 0, "%s%n", 0));
}

} // namespace
