#pragma once

#include "Bases/SysTime.h"

#include <cstring>
#include <set>

namespace Vesk {

// A holiday calendar: an ordered list of rules, each a special day or a day that repeats, optionally limited to a
// start date and a number of repetitions or an end date. The rule record is also what the configuration records
// keep. A calendar belongs to one thread at a time.
class Holiday {
public:
    struct Date {
        short Year;
        short Month;
        short DayOfWeek; // 0 = Sunday
        short Day;

        // By year, month and day; the day of the week takes no part.
        bool operator<(const Date& other) const {
            if (Year != other.Year)
                return Year < other.Year;
            if (Month != other.Month)
                return Month < other.Month;
            return Day < other.Day;
        }
        bool operator>(const Date& other) const { return other < *this; }
        bool operator<=(const Date& other) const { return !(other < *this); }
        bool operator>=(const Date& other) const { return !(*this < other); }
    };

    struct Duration {
        // 1: the rule starts at Start; anything else: no start limit.
        unsigned int StartType;
        // 2: DurationTimes repetitions from Start; 3: ends at End; anything else: no end limit.
        unsigned int EndType;
        Date Start;
        // One storage, two views: EndType chooses which one counts.
        union {
            Date End;
            unsigned long long DurationTimes;
        };
    };

    struct HolidayRule {
        Holiday::Date Date;
        // 0 special day, 1 every day, 2 every week, 3 every month in a week, 4 every month, 5 every year.
        unsigned int RepeatType;
        unsigned long long RepeatTimes;
        Holiday::Duration Duration;
        // Bit 0: not on Saturdays; bit 1: not on Sundays.
        unsigned long long Flags;

        HolidayRule() { Clear(); }
        void Clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

        // Every member counts except the days of the week of the rule's date and of its start; the end storage
        // counts as a whole.
        bool operator==(const HolidayRule& other) const {
            return Date.Year == other.Date.Year && Date.Month == other.Date.Month && Date.Day == other.Date.Day &&
                   RepeatType == other.RepeatType && RepeatTimes == other.RepeatTimes &&
                   Duration.StartType == other.Duration.StartType && Duration.EndType == other.Duration.EndType &&
                   Duration.Start.Year == other.Duration.Start.Year &&
                   Duration.Start.Month == other.Duration.Start.Month &&
                   Duration.Start.Day == other.Duration.Start.Day &&
                   Duration.DurationTimes == other.Duration.DurationTimes && Flags == other.Flags;
        }
        bool operator!=(const HolidayRule& other) const { return !(*this == other); }
    };

    virtual ~Holiday() = default;

    virtual int IsHoliday(const long long& time) = 0;
    virtual int IsHoliday(const SysTime& time) = 0;
    virtual int IsHoliday(short year, short month, short day) = 0;
    virtual int GetHolidayList(short year, short month, std::set<Date>& out) = 0;
    virtual int AddHolidayRule(const HolidayRule& rule) = 0;
    virtual void Clear() = 0;
    virtual int AddSpecialDay(short year, short month, short day) = 0;
    virtual int AddEveryDay(const Duration& duration) = 0;
    virtual int AddEveryMonth(short day, const Duration* duration) = 0;
    virtual int AddEveryDayOfWeek(short dayOfWeek, const Duration* duration) = 0;
    virtual int AddEveryWeekOfMonth(unsigned long week, short dayOfWeek, const Duration* duration) = 0;
    virtual int AddEveryYear(short month, short day, const Duration* duration) = 0;
};

} // namespace Vesk
