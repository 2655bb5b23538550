#include "Platform/Common/Holiday.h"

#include "Bases/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using Vesk::Holiday;

namespace {

Holiday::Date D(short year, short month, short day) {
    return Holiday::Date{year, month, 0, day};
}

Holiday::Duration From(Holiday::Date start) {
    Holiday::Duration duration{};
    duration.StartType = Holiday::StartAtStart;
    duration.Start = start;
    return duration;
}

Holiday::Duration Times(Holiday::Date start, std::uint64_t times) {
    Holiday::Duration duration = From(start);
    duration.EndType = Holiday::EndAfterTimes;
    duration.DurationTimes = times;
    return duration;
}

Holiday::Duration Until(Holiday::Date end) {
    Holiday::Duration duration{};
    duration.EndType = Holiday::EndAtEnd;
    duration.End = end;
    return duration;
}

struct Calendar {
    Calendar() {
        Holiday* made = nullptr;
        EXPECT_EQ(Vesk::CreateHoliday(made), 0u);
        holiday.reset(made);
    }
    struct Destroy {
        void operator()(Holiday* holiday) const { Vesk::DestroyHoliday(holiday); }
    };
    std::unique_ptr<Holiday, Destroy> holiday;
};

constexpr short Sunday = 0, Monday = 1, Wednesday = 3, Saturday = 6;

struct RuleCase {
    const char* label;
    void (*add)(Holiday&);
    std::vector<Holiday::Date> holidays;
    std::vector<Holiday::Date> others;
};

const RuleCase RuleCases[] = {
    {"SpecialDayOnlyOnItsDate",
     [](Holiday& h) { h.AddSpecialDay(2010, 5, 5); },
     {D(2010, 5, 5)},
     {D(2011, 5, 5), D(2010, 5, 6), D(2010, 6, 5)}},
    {"SpecialDayIgnoresItsDuration",
     [](Holiday& h) {
         Holiday::HolidayRule rule;
         rule.Date = D(2010, 5, 5);
         rule.Duration = From(D(2011, 1, 1));
         h.AddHolidayRule(rule);
     },
     {D(2010, 5, 5)},
     {}},
    {"SpecialSaturdayNotCountingOnSaturdays",
     [](Holiday& h) {
         Holiday::HolidayRule rule;
         rule.Date = D(2010, 1, 2); // a Saturday
         rule.Flags = Holiday::FlagNotOnSaturday;
         h.AddHolidayRule(rule);
     },
     {},
     {D(2010, 1, 2)}},
    {"EveryDayBetweenStartAndEnd",
     [](Holiday& h) {
         Holiday::Duration duration = From(D(2010, 3, 10));
         duration.EndType = Holiday::EndAtEnd;
         duration.End = D(2010, 3, 12);
         h.AddEveryDay(duration);
     },
     {D(2010, 3, 10), D(2010, 3, 11), D(2010, 3, 12)},
     {D(2010, 3, 9), D(2010, 3, 13)}},
    {"EveryDayForThreeDays",
     [](Holiday& h) { h.AddEveryDay(Times(D(2011, 12, 31), 3)); },
     {D(2011, 12, 31), D(2012, 1, 2)},
     {D(2011, 12, 30), D(2012, 1, 3)}},
    {"EveryDayZeroTimesIsOnce",
     [](Holiday& h) { h.AddEveryDay(Times(D(2011, 12, 31), 0)); },
     {D(2011, 12, 31)},
     {D(2012, 1, 1)}},
    {"EveryMondayThreeTimesFromAWednesday",
     [](Holiday& h) {
         const Holiday::Duration duration = Times(D(2010, 1, 6), 3);
         h.AddEveryDayOfWeek(Monday, &duration);
     },
     {D(2010, 1, 11), D(2010, 1, 18), D(2010, 1, 25)},
     {D(2010, 1, 4), D(2010, 2, 1), D(2010, 1, 6)}},
    {"EveryMondayUntilAnEnd",
     [](Holiday& h) {
         const Holiday::Duration duration = Until(D(2010, 1, 18));
         h.AddEveryDayOfWeek(Monday, &duration);
     },
     {D(1999, 1, 4), D(2010, 1, 18)},
     {D(2010, 1, 25), D(2010, 1, 19)}},
    {"LastSundayOfAMonthInWeekFive",
     [](Holiday& h) { h.AddEveryWeekOfMonth(5, Sunday, nullptr); },
     {D(2010, 1, 31), D(2010, 5, 30), D(2012, 4, 29)},
     {D(2010, 1, 24), D(2010, 2, 28), D(2010, 6, 27)}},
    {"SecondWednesdayTwiceFromMidMonth",
     [](Holiday& h) {
         const Holiday::Duration duration = Times(D(2010, 1, 20), 2);
         h.AddEveryWeekOfMonth(2, Wednesday, &duration);
     },
     {D(2010, 2, 10), D(2010, 3, 10)},
     {D(2010, 1, 13), D(2010, 4, 14)}},
    {"ThirtyFirstOfTheMonthThreeTimes",
     [](Holiday& h) {
         const Holiday::Duration duration = Times(D(2010, 1, 31), 3);
         h.AddEveryMonth(31, &duration);
     },
     {D(2010, 1, 31), D(2010, 3, 31)},
     {D(2010, 5, 31), D(2010, 2, 28), D(2010, 4, 30)}},
    {"LeapDayTwiceEveryFourYears",
     [](Holiday& h) {
         const Holiday::Duration duration = Times(D(2012, 2, 29), 2);
         h.AddEveryYear(2, 29, &duration);
     },
     {D(2012, 2, 29), D(2016, 2, 29)},
     {D(2020, 2, 29), D(2013, 2, 28), D(2013, 3, 1)}},
    {"LeapDaySkipsTheCenturyThatIsNoLeapYear",
     [](Holiday& h) {
         const Holiday::Duration duration = Times(D(2096, 2, 29), 2);
         h.AddEveryYear(2, 29, &duration);
     },
     {D(2096, 2, 29), D(2104, 2, 29)},
     {D(2108, 2, 29), D(2100, 2, 28), D(2100, 3, 1)}},
    {"YearlyChristmasWithoutWeekends",
     [](Holiday& h) {
         Holiday::HolidayRule rule;
         rule.RepeatType = Holiday::RepeatEveryYear;
         rule.Date = D(0, 12, 25);
         rule.Flags = Holiday::FlagNotOnSaturday | Holiday::FlagNotOnSunday;
         h.AddHolidayRule(rule);
     },
     {D(2012, 12, 25), D(2013, 12, 25)},
     {D(2010, 12, 25), D(2011, 12, 25)}},
    {"UnknownRepeatTypeNeverMatches",
     [](Holiday& h) {
         Holiday::HolidayRule rule;
         rule.RepeatType = 6;
         h.AddHolidayRule(rule);
     },
     {},
     {D(2010, 1, 1)}},
};

class HolidayRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(HolidayRuleTest, MatchesItsDatesOnly) {
    Calendar calendar;
    GetParam().add(*calendar.holiday);
    for (const Holiday::Date& date : GetParam().holidays)
        EXPECT_EQ(calendar.holiday->IsHoliday(date.Year, date.Month, date.Day), 1)
            << date.Year << "-" << date.Month << "-" << date.Day;
    for (const Holiday::Date& date : GetParam().others)
        EXPECT_EQ(calendar.holiday->IsHoliday(date.Year, date.Month, date.Day), 0)
            << date.Year << "-" << date.Month << "-" << date.Day;
}

INSTANTIATE_TEST_SUITE_P(Rules, HolidayRuleTest, ::testing::ValuesIn(RuleCases),
                         [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.label; });

TEST(HolidayTest, DatesThatDoNotExistAreNoHolidays) {
    Calendar calendar;
    calendar.holiday->AddEveryDay(Holiday::Duration{});
    EXPECT_EQ(calendar.holiday->IsHoliday(2010, 2, 28), 1);
    for (const Holiday::Date& date : {D(2010, 2, 30), D(2010, 2, 29), D(2010, 13, 1), D(2010, 0, 1), D(2010, 1, 0),
                                      D(2010, 4, 31), D(0, 1, 1), D(-5, 1, 1)})
        EXPECT_EQ(calendar.holiday->IsHoliday(date.Year, date.Month, date.Day), 0) << date.Month << "/" << date.Day;
    EXPECT_EQ(calendar.holiday->IsHoliday(2012, 2, 29), 1);
}

TEST(HolidayTest, MonthListSkipsWeekendsWhenTheRuleSaysSo) {
    Calendar calendar;
    Holiday::HolidayRule rule;
    rule.RepeatType = Holiday::RepeatEveryDay;
    rule.Flags = Holiday::FlagNotOnSaturday | Holiday::FlagNotOnSunday;
    calendar.holiday->AddHolidayRule(rule);

    std::set<Holiday::Date> days{D(1999, 1, 1)};
    ASSERT_EQ(calendar.holiday->GetHolidayList(2010, 2, days), 1);
    EXPECT_EQ(days.size(), 20u); // February 2010 starts on a Monday: four whole weeks
    for (const Holiday::Date& date : days) {
        EXPECT_NE(date.DayOfWeek, Saturday);
        EXPECT_NE(date.DayOfWeek, Sunday);
    }
    EXPECT_EQ(days.begin()->DayOfWeek, Monday);
    EXPECT_EQ(calendar.holiday->GetHolidayList(2010, 13, days), 0);
    EXPECT_TRUE(days.empty());

    calendar.holiday->Clear();
    EXPECT_EQ(calendar.holiday->GetHolidayList(2010, 2, days), 0);
}

TEST(HolidayTest, CalendarTimesAndEngineTimesUseTheDate) {
    Calendar calendar;
    calendar.holiday->AddSpecialDay(2010, 7, 4);
    Vesk::SysTime time{};
    time.nYear = 2010;
    time.nMonth = 7;
    time.nDay = 4;
    time.nHour = 23;
    EXPECT_EQ(calendar.holiday->IsHoliday(time), 1);

    long long engineTime = 0;
    ASSERT_TRUE(Vesk::LocalSysTimeToTime(time, engineTime));
    EXPECT_EQ(calendar.holiday->IsHoliday(engineTime), 1);
    time.nDay = 5;
    ASSERT_TRUE(Vesk::LocalSysTimeToTime(time, engineTime));
    EXPECT_EQ(calendar.holiday->IsHoliday(engineTime), 0);
}

TEST(HolidayTest, RulesCompareByTheirDatesNotTheirWeekdays) {
    Holiday::HolidayRule first;
    first.RepeatType = Holiday::RepeatEveryYear;
    first.Date = D(0, 3, 8);
    Holiday::HolidayRule second = first;
    second.Date.DayOfWeek = 4;
    second.Duration.Start.DayOfWeek = 2;
    EXPECT_TRUE(first == second);
    second.Date.Month = 4;
    EXPECT_TRUE(first != second);

    second = first;
    second.Duration.EndType = Holiday::EndAtEnd;
    EXPECT_NE(first, second);
    first.Duration.EndType = Holiday::EndAtEnd;
    first.Duration.DurationTimes = 5; // the same storage as End
    second.Duration.DurationTimes = 5;
    EXPECT_EQ(first, second);
    second.Duration.End.Day = 9;
    EXPECT_NE(first, second);

    second.Clear();
    EXPECT_EQ(second, Holiday::HolidayRule());
    EXPECT_TRUE(D(2010, 1, 31) < D(2010, 2, 1));
    EXPECT_TRUE(D(2010, 2, 1) >= D(2010, 2, 1));
}

} // namespace
