#pragma once

#include "Bases/SysTime.h"
#include "Platform/Common/Result.h"

#include <cstdint>
#include <set>

namespace Vesk {

// A calendar of holiday rules: special days and days that repeat every day, week, month or year, optionally limited
// in time and optionally not counting on weekends. A calendar belongs to one thread at a time.
class Holiday {
public:
    struct Date {
        std::int16_t Year;
        std::int16_t Month;     // 1-12
        std::int16_t DayOfWeek; // 0 = Sunday; takes no part in comparisons
        std::int16_t Day;

        bool operator<(const Date& other) const;
        bool operator<=(const Date& other) const { return !(other < *this); }
        bool operator>(const Date& other) const { return other < *this; }
        bool operator>=(const Date& other) const { return !(*this < other); }
    };

    static constexpr std::uint32_t StartAtStart = 1;
    static constexpr std::uint32_t EndAfterTimes = 2;
    static constexpr std::uint32_t EndAtEnd = 3;

    struct Duration {
        std::uint32_t StartType; // StartAtStart, or no start limit
        std::uint32_t EndType;   // EndAfterTimes (with StartAtStart only), EndAtEnd, or no end limit
        Date Start;
        // One storage, read as End with EndAtEnd and as DurationTimes with EndAfterTimes.
        union {
            Date End;
            std::uint64_t DurationTimes;
        };
    };

    enum RepeatTypes : std::uint32_t {
        RepeatSpecialDay = 0,
        RepeatEveryDay = 1,
        RepeatEveryDayOfWeek = 2,
        RepeatEveryWeekOfMonth = 3,
        RepeatEveryMonth = 4,
        RepeatEveryYear = 5,
    };

    static constexpr std::uint64_t FlagNotOnSaturday = 1;
    static constexpr std::uint64_t FlagNotOnSunday = 2;

    struct HolidayRule {
        Holiday::Date Date;
        std::uint32_t RepeatType;
        std::uint64_t RepeatTimes; // the week of the month, 1-5, for RepeatEveryWeekOfMonth
        Holiday::Duration Duration;
        std::uint64_t Flags;

        // Every byte zero: a special day without limits or flags.
        HolidayRule();
        void Clear();
        // The days of the week take no part.
        bool operator==(const HolidayRule& other) const;
        bool operator!=(const HolidayRule& other) const { return !(*this == other); }
    };

    virtual ~Holiday();

    // Milliseconds since 1970, taken as local calendar time.
    virtual int IsHoliday(const long long& time) = 0;
    virtual int IsHoliday(const SysTime& time) = 0;
    // 1 when a rule counts on that date; 0 otherwise and for a date that does not exist.
    virtual int IsHoliday(short year, short month, short day) = 0;
    // Fills out with the holidays of the month; 1 when there are any.
    virtual int GetHolidayList(short year, short month, std::set<Date>& out) = 0;
    // Appends a copy of the rule; 1.
    virtual int AddHolidayRule(const HolidayRule& rule) = 0;
    virtual void Clear() = 0;
    virtual int AddSpecialDay(short year, short month, short day) = 0;
    virtual int AddEveryDay(const Duration& duration) = 0;
    // The rules below take no limits when duration is null.
    virtual int AddEveryMonth(short day, const Duration* duration) = 0;
    virtual int AddEveryDayOfWeek(short dayOfWeek, const Duration* duration) = 0;
    virtual int AddEveryWeekOfMonth(unsigned long week, short dayOfWeek, const Duration* duration) = 0;
    virtual int AddEveryYear(short month, short day, const Duration* duration) = 0;
};

// A new empty calendar in out; 0.
Result CreateHoliday(Holiday*& out);
// Deletes a calendar made by CreateHoliday; 0. The caller's pointer is left as it was.
Result DestroyHoliday(Holiday*& holiday);

} // namespace Vesk
