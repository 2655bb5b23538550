/*
 * Checks the conversions between text and times, dates and zone records used by the XML message
 * code. A time is a count of milliseconds since 1970 in UTC. Each time test runs under every zone
 * in Zones through ScopedTimeZone, so the host's local zone must not shift a result, and times
 * written by TimeToValue must read back through ValueToTime unchanged. Date tests cover the
 * year-month-day text and SysTime forms. The fixture reads and writes zone attributes through the
 * XML reader and writer, and the last test cuts text into a small wide-character buffer.
 */
#include "Frameworks/Common/ComMsg/Xml/ComMsgTimeHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgStringHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include "tests/Bases/ScopedEnvironment.h"
#include "tests/Platform/Common/WrittenXml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>

namespace {

using Vesk::ComMsgTimeHelper;

// Non-UTC zones, one east and one west of Greenwich with daylight saving: a conversion through the host's zone
// would move the time.
const char* const Zones[] = {"UTC0", "JST-9", "EST5EDT,M3.2.0,M11.1.0", "NZST-12NZDT,M9.5.0,M4.1.0/3"};

// One reading case: the text, the milliseconds since 1970 UTC it should give, and the expected
// return, 1 for read and 0 for refused.
struct TimeCase {
    const char* text;
    long long time;
    int result;
};
// The digits after the dot are a count of milliseconds, not a fraction: ".5" and ".005" both give
// 5 ms, so the first two cases agree.
const TimeCase TimeCases[] = {
    {"2014-3-5T7:4:9.5Z", 1394003049005LL, 1},
    {"2014-03-05T07:04:09.005Z", 1394003049005LL, 1},
    {"2014-3-7T9:5:0.0Z", 1394183100000LL, 1},
    {"1970-1-1T0:0:0.0Z", 0, 1},
    {"2014-3-5T7:4:9.5", 0, 0},                          // no Z
    {"", 0, 0},                                          // nothing
    {"2014-3-5T7:4Z", 1394003040000LL, 1},               // numbers not reached count as 0
    {"1969-12-31T23:59:59.0Z", 0, 0},                    // before 1970
    {"2147483647-1-1T0:0:0.0Z", 0, 0},                   // beyond the engine time
    {"32767-12-31T23:59:59.999Z", 971890963199999LL, 1}, // the last time the writer can write
    {"32768-1-1T0:0:0.0Z", 0, 0},                        // one the writer cannot write back
    {"32767-12-31T23:59:60.0Z", 0, 0},                   // fields that roll over into that year
};

TEST(ComMsgTimeHelper, DateTimeTextsGiveUtcTimesInEveryHostZone) {
    for (const char* zone : Zones) {
        ScopedTimeZone tz(zone);
        for (const TimeCase& c : TimeCases) {
            // 77 is never an expected value, so each case also proves the output is written;
            // refused texts leave 0 in it.
            long long time = 77;
            EXPECT_EQ(ComMsgTimeHelper::ValueToTime(c.text, time), c.result) << zone << " " << c.text;
            EXPECT_EQ(time, c.time) << zone << " " << c.text;
        }
    }
}

TEST(ComMsgTimeHelper, WrittenTimesReadBackInEveryHostZone) {
    // The millisecond parts are 0, 5, 60, 999 and 123, so short and full millisecond counts must
    // both survive the round trip.
    const long long times[] = {0, 1394003049005LL, 1388631845060LL, 1404172800999LL, 4102444799123LL};
    for (const char* zone : Zones) {
        ScopedTimeZone tz(zone);
        for (long long time : times) {
            std::string text;
            ASSERT_EQ(ComMsgTimeHelper::TimeToValue(time, text), 1);
            long long back = -1;
            EXPECT_EQ(ComMsgTimeHelper::ValueToTime(text, back), 1) << text;
            EXPECT_EQ(back, time) << zone << " " << text;
        }
        std::string text;
        ComMsgTimeHelper::TimeToValue(1388631845060LL, text);
        // 1388631845060 ms is 2014-01-02 03:04:05.060 UTC; the 60 ms are written as ".60", which
        // the reader takes back as 60 ms.
        EXPECT_EQ(text, "2014-1-2T3:4:5.60Z") << "no leading zeros, in UTC";
    }
}

TEST(ComMsgTimeHelper, EveryTimeReadIsWrittenBackAsTheSameTime) {
    // Texts at the edge of what the reader accepts; any it refuses are skipped, and any it accepts
    // must write and read back to the same number, whatever odd fields they held.
    for (const char* text : {"32767-12-31T23:59:59.999Z", "32768-1-1T0:0:0.0Z", "99999-1-1T0:0:0.0Z",
                             "2014-3-5T7:4:9.99999Z", "1970-1-1T0:0:0.-1Z"}) {
        long long time = 0;
        if (ComMsgTimeHelper::ValueToTime(text, time) == 0)
            continue;
        std::string written;
        ASSERT_EQ(ComMsgTimeHelper::TimeToValue(time, written), 1) << text;
        long long back = -1;
        EXPECT_EQ(ComMsgTimeHelper::ValueToTime(written, back), 1) << written;
        EXPECT_EQ(back, time) << text;
    }
}

TEST(ComMsgTimeHelper, TimeThatCannotBeBrokenDownLeavesTheText) {
    std::string text = "kept";
    // -1 ms cannot be broken into date fields here, so TimeToValue reports 0 and must not touch
    // the text.
    EXPECT_EQ(ComMsgTimeHelper::TimeToValue(-1, text), 0);
    EXPECT_EQ(text, "kept");
}

TEST(ComMsgTimeHelper, DatesKeepTheirNumbers) {
    struct DateCase {
        const char* text;
        unsigned long year, month, day;
    };
    // Missing fields come back as 0 and an unreadable text as all zeros, with 1 returned in every
    // case; the year -1 comes back as 4294967295, the unsigned 32-bit form of -1.
    const DateCase cases[] = {
        {"2014-12-31", 2014, 12, 31},   {"2014", 2014, 0, 0}, {"0-10-5", 0, 10, 5},
        {"-1-2-3", 4294967295UL, 2, 3}, {"x", 0, 0, 0},
    };
    for (const DateCase& c : cases) {
        // 9 is not expected anywhere, so fields the text does not reach must be set to 0, not left
        // as they were.
        unsigned long year = 9, month = 9, day = 9;
        EXPECT_EQ(ComMsgTimeHelper::ValueToDate(c.text, year, month, day), 1);
        EXPECT_EQ(year, c.year) << c.text;
        EXPECT_EQ(month, c.month) << c.text;
        EXPECT_EQ(day, c.day) << c.text;
    }
    std::string text;
    ComMsgTimeHelper::DateToValue(2014, 1, 2, text);
    EXPECT_EQ(text, "2014-1-2");
    // 0x100000002 keeps only its low 32 bits, 2, and 4294967295 read as signed 32 bits is -1.
    ComMsgTimeHelper::DateToValue(4294967295UL, 0x100000002UL, 3, text);
    EXPECT_EQ(text, "-1-2-3") << "the low 32 bits, signed";

    Vesk::SysTime date;
    // Each byte 0x11 makes any 16-bit field the date reader leaves alone read 0x1111.
    std::memset(&date, 0x11, sizeof(date));
    ComMsgTimeHelper::ValueToDateSysTime("2015-6", date);
    EXPECT_EQ(date.nYear, 2015);
    EXPECT_EQ(date.nMonth, 6);
    EXPECT_EQ(date.nDay, 0);
    EXPECT_EQ(date.nHour, 0x1111) << "other fields untouched";
    ComMsgTimeHelper::DateSysTimeToValue(date, text);
    // The missing day was stored as 0 and is written back as 0.
    EXPECT_EQ(text, "2015-6-0");
}

class TimeZoneXml : public ::testing::Test {
protected:
    // Wraps the attributes in a Zone element under a Vesk root and returns the reader's root
    // element, or null when the text does not parse.
    Vesk::XmlReader::Element* Load(const std::string& attributes) {
        const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Vesk><Zone " + attributes + "/></Vesk>";
        if (!reader.Load(xml.data(), xml.size()))
            return nullptr;
        return reader.GetRootElement();
    }

    // A zone zeroed byte by byte and then given a few nonzero fields, so the tests can see which
    // fields a read changes; zeroing first makes the memcmp checks compare equal padding too.
    static Vesk::TimeZone Filled() {
        Vesk::TimeZone zone;
        std::memset(&zone, 0, sizeof(zone));
        zone.Bias = 60;
        std::wcscpy(zone.StandardName, L"Old");
        zone.StandardDate.nMonth = 11;
        zone.StandardBias = 1;
        zone.DaylightBias = -60;
        return zone;
    }

    Vesk::VeskXmlReader reader;
};

TEST_F(TimeZoneXml, BiasAloneChangesOnlyTheBias) {
    Vesk::TimeZone zone = Filled();
    Vesk::TimeZone expected = Filled();
    // Other is not a zone attribute and is ignored, and fields with no attribute keep their
    // earlier values, so only Bias differs from the copy.
    ComMsgTimeHelper::ReadTimeZone(reader, Load("Bias=\"-540\" Other=\"x\""), zone);
    expected.Bias = -540;
    EXPECT_EQ(std::memcmp(&zone, &expected, sizeof(zone)), 0);
}

TEST_F(TimeZoneXml, EveryAttributeIsRead) {
    Vesk::TimeZone zone = Filled();
    // Dates go through the date reader: "0-10-5" fills month and day, and "0-3" leaves the day 0.
    ComMsgTimeHelper::ReadTimeZone(reader,
                                   Load("Bias=\"-60\" StandardName=\"Central European\" StandardBias=\"0\" "
                                        "StandardDate=\"0-10-5\" DayLightName=\"CEST\" DayLightBias=\"-60\" "
                                        "DayLightDate=\"0-3\""),
                                   zone);
    EXPECT_EQ(zone.Bias, -60);
    EXPECT_STREQ(zone.StandardName, L"Central European");
    EXPECT_EQ(zone.StandardBias, 0);
    EXPECT_EQ(zone.StandardDate.nMonth, 10);
    EXPECT_EQ(zone.StandardDate.nDay, 5);
    EXPECT_STREQ(zone.DaylightName, L"CEST");
    EXPECT_EQ(zone.DaylightBias, -60);
    EXPECT_EQ(zone.DaylightDate.nMonth, 3);
    EXPECT_EQ(zone.DaylightDate.nDay, 0);
}

TEST_F(TimeZoneXml, LongNamesAreCutToTheirField) {
    Vesk::TimeZone zone = Filled();
    // 200 characters, far more than either name field holds, for both names.
    const std::string longName(200, 'N');
    // The bytes behind the name field stay as they were: nothing is written past it.
    const Vesk::SysTime dateBefore = zone.StandardDate;
    ComMsgTimeHelper::ReadTimeZone(reader, Load("StandardName=\"" + longName + "\" DayLightName=\"" + longName + "\""),
                                   zone);
    // 31 characters remain in each name, leaving room for the terminator.
    EXPECT_EQ(std::wcslen(zone.StandardName), 31u);
    EXPECT_EQ(std::wcslen(zone.DaylightName), 31u);
    EXPECT_EQ(std::wstring(zone.StandardName), std::wstring(31, L'N'));
    EXPECT_EQ(std::memcmp(&zone.StandardDate, &dateBefore, sizeof(dateBefore)), 0);
    EXPECT_EQ(zone.DaylightBias, -60);
}

TEST_F(TimeZoneXml, WriterPutsTheAttributesInOrderWithoutNames) {
    Vesk::TimeZone zone = Filled();
    zone.Bias = -540;
    // Year 0 with a month and day is written as "0-10-5", the form the reader parses back.
    zone.StandardDate.nYear = 0;
    zone.StandardDate.nMonth = 10;
    zone.StandardDate.nDay = 5;
    zone.DaylightDate.nYear = 0;
    zone.DaylightDate.nMonth = 4;
    zone.DaylightDate.nDay = 1;
    Vesk::VeskXmlWriter writer;
    ASSERT_EQ(writer.BeginDocument(), 1);
    ASSERT_TRUE(writer.BeginElement("Zone"));
    ComMsgTimeHelper::WriteTimeZone(writer, zone);
    writer.EndElement();
    writer.EndDocument();
    const std::string xml = WrittenXml(writer);
    // The writer emits the bias and the two dates with their biases, in this order, and leaves
    // both names out.
    EXPECT_NE(xml.find("<Zone Bias=\"-540\" StandardDate=\"0-10-5\" StandardBias=\"1\" DayLightDate=\"0-4-1\" "
                       "DayLightBias=\"-60\"/>"),
              std::string::npos)
        << xml;

    Vesk::TimeZone back;
    std::memset(&back, 0, sizeof(back));
    // A name set beforehand shows whether a read touches names absent from the written text.
    std::wcscpy(back.StandardName, L"Mine");
    ASSERT_TRUE(reader.Load(xml.data(), xml.size()));
    ComMsgTimeHelper::ReadTimeZone(reader, reader.GetRootElement(), back);
    EXPECT_EQ(back.Bias, -540);
    EXPECT_EQ(back.StandardBias, 1);
    EXPECT_EQ(back.DaylightBias, -60);
    EXPECT_EQ(back.StandardDate.nMonth, 10);
    EXPECT_EQ(back.DaylightDate.nDay, 1);
    EXPECT_STREQ(back.StandardName, L"Mine") << "names do not travel";
}

TEST(ComMsgStringHelper, WideTextIsCutToTheCapacityWithItsTerminator) {
    // Room for three characters and the terminator; filling with 'x' first shows that the
    // terminator is written.
    wchar_t out[4];
    std::wmemset(out, L'x', 4);
    Vesk::ComMsgStringHelper::ValueToWideString("abcdef", out);
    EXPECT_STREQ(out, L"abc");
    Vesk::ComMsgStringHelper::ValueToWideString("", out);
    EXPECT_STREQ(out, L"");
}

} // namespace
