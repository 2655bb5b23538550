#include "Platform/Common/HolidayImpl.h"

#include "Bases/Date.h"
#include "Bases/Time.h"

#include <cstring>

namespace Vesk {

namespace {

constexpr long long DaysPerWeek = 7;
constexpr long long MonthsPerYear = 12;
constexpr int Saturday = 6;
constexpr int Sunday = 0;
constexpr std::uint64_t WeeksPerMonth = 5;
constexpr short DaysPerMonthMost = 31;
// Every year may hold the day; a 29 February only a leap year, at most eight years apart.
constexpr long long SearchDays = 8 * 366 + DaysPerWeek;
// Beyond the last year a date can have: a limit there limits nothing.
constexpr long long LastYear = 32767;

// Days since 1970-01-01 of a proleptic Gregorian date, for any year.
long long DayNumber(long long year, long long month, long long day) {
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    long long year;
    long long month;
    long long day;
};

CivilDate FromDayNumber(long long number) {
    number += 719468;
    const long long era = (number >= 0 ? number : number - 146096) / 146097;
    const long long dayOfEra = number - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shifted = (5 * dayOfYear + 2) / 153;
    const long long month = shifted < 10 ? shifted + 3 : shifted - 9;
    return {yearOfEra + era * 400 + (month <= 2), month, dayOfYear - (153 * shifted + 2) / 5 + 1};
}

// 0 = Sunday; 1970-01-01 was a Thursday.
int DayOfWeek(long long number) {
    const long long weekday = (number + 4) % DaysPerWeek;
    return static_cast<int>(weekday < 0 ? weekday + DaysPerWeek : weekday);
}

long long DayNumber(const Holiday::Date& date) {
    return DayNumber(date.Year, date.Month, date.Day);
}

long long MonthLength(long long year, long long month) {
    return static_cast<long long>(GetDays(static_cast<unsigned long>(year), static_cast<unsigned long>(month)));
}

bool IsValid(short year, short month, short day) {
    return year >= 1 && month >= 1 && month <= MonthsPerYear && day >= 1 && day <= MonthLength(year, month);
}

// The day number of the first day from start on (at most SearchDays later) that fits; -1 when none does.
template <typename Fits> long long FirstFrom(long long start, Fits fits) {
    for (long long number = start; number <= start + SearchDays; ++number)
        if (fits(number, FromDayNumber(number)))
            return number;
    return -1;
}

// Start's month moved on by count months, Start's day kept within that month's length.
long long MonthsOn(const Holiday::Date& start, std::uint64_t count) {
    const long long months = static_cast<long long>(start.Year) * MonthsPerYear + (start.Month - 1);
    const long long target = months + static_cast<long long>(count);
    const long long year = target / MonthsPerYear;
    const long long month = target % MonthsPerYear + 1;
    const long long length = MonthLength(year, month);
    return DayNumber(year, month, start.Day < length ? start.Day : length);
}

// The day number of the rule's last occurrence counted from its start, or false when it lies beyond every date.
bool LastOccurrence(const Holiday::HolidayRule& rule, long long& last) {
    const Holiday::Duration& duration = rule.Duration;
    const std::uint64_t steps = duration.DurationTimes > 1 ? duration.DurationTimes - 1 : 0;
    const long long start = DayNumber(duration.Start);
    const long long dayLimit = DayNumber(LastYear + 1, 1, 1) - start;
    switch (rule.RepeatType) {
    case Holiday::RepeatEveryDay:
        if (steps > static_cast<std::uint64_t>(dayLimit))
            return false;
        last = start + static_cast<long long>(steps);
        return true;
    case Holiday::RepeatEveryDayOfWeek:
        if (steps > static_cast<std::uint64_t>(dayLimit / DaysPerWeek))
            return false;
        last = FirstFrom(start + DaysPerWeek * static_cast<long long>(steps),
                         [&](long long number, const CivilDate&) { return DayOfWeek(number) == rule.Date.DayOfWeek; });
        return true;
    case Holiday::RepeatEveryWeekOfMonth:
    case Holiday::RepeatEveryMonth:
        if (steps > static_cast<std::uint64_t>((LastYear + 1 - duration.Start.Year) * MonthsPerYear))
            return false;
        last = FirstFrom(MonthsOn(duration.Start, steps), [&](long long number, const CivilDate& date) {
            if (rule.RepeatType == Holiday::RepeatEveryMonth)
                return date.day == rule.Date.Day;
            return DayOfWeek(number) == rule.Date.DayOfWeek &&
                   static_cast<std::uint64_t>((date.day - 1) / DaysPerWeek + 1) == rule.RepeatTimes;
        });
        return true;
    case Holiday::RepeatEveryYear: {
        const bool leapDay = rule.Date.Month == 2 && rule.Date.Day == 29;
        const std::uint64_t yearsPerStep = leapDay ? 4 : 1;
        if (steps > static_cast<std::uint64_t>(LastYear + 1 - duration.Start.Year) / yearsPerStep)
            return false;
        const long long year = duration.Start.Year + static_cast<long long>(steps * yearsPerStep);
        const long long length = MonthLength(year, duration.Start.Month);
        last =
            FirstFrom(DayNumber(year, duration.Start.Month, duration.Start.Day < length ? duration.Start.Day : length),
                      [&](long long, const CivilDate& date) {
                          return date.month == rule.Date.Month && date.day == rule.Date.Day;
                      });
        return true;
    }
    default:
        return false;
    }
}

bool Matches(const Holiday::HolidayRule& rule, const Holiday::Date& date, int dayOfWeek) {
    switch (rule.RepeatType) {
    case Holiday::RepeatSpecialDay:
        return date.Year == rule.Date.Year && date.Month == rule.Date.Month && date.Day == rule.Date.Day;
    case Holiday::RepeatEveryDay:
        return true;
    case Holiday::RepeatEveryDayOfWeek:
        return dayOfWeek == rule.Date.DayOfWeek;
    case Holiday::RepeatEveryWeekOfMonth:
        return dayOfWeek == rule.Date.DayOfWeek &&
               static_cast<std::uint64_t>((date.Day - 1) / DaysPerWeek + 1) == rule.RepeatTimes;
    case Holiday::RepeatEveryMonth:
        return date.Day == rule.Date.Day;
    case Holiday::RepeatEveryYear:
        return date.Month == rule.Date.Month && date.Day == rule.Date.Day;
    default:
        return false;
    }
}

// Rules that can never match have no last occurrence to look for.
bool CanOccur(const Holiday::HolidayRule& rule) {
    switch (rule.RepeatType) {
    case Holiday::RepeatEveryDayOfWeek:
        return rule.Date.DayOfWeek >= Sunday && rule.Date.DayOfWeek <= Saturday;
    case Holiday::RepeatEveryWeekOfMonth:
        return rule.Date.DayOfWeek >= Sunday && rule.Date.DayOfWeek <= Saturday && rule.RepeatTimes >= 1 &&
               rule.RepeatTimes <= WeeksPerMonth;
    case Holiday::RepeatEveryMonth:
        return rule.Date.Day >= 1 && rule.Date.Day <= DaysPerMonthMost;
    case Holiday::RepeatEveryYear:
        return IsValid(2000, rule.Date.Month, rule.Date.Day);
    default:
        return true;
    }
}

bool WithinLimits(const Holiday::HolidayRule& rule, const Holiday::Date& date) {
    const Holiday::Duration& duration = rule.Duration;
    if (duration.StartType == Holiday::StartAtStart) {
        if (date < duration.Start)
            return false;
        if (duration.EndType == Holiday::EndAfterTimes) {
            // A start that is no date has no occurrences to count.
            if (!IsValid(duration.Start.Year, duration.Start.Month, duration.Start.Day))
                return false;
            long long last = 0;
            if (LastOccurrence(rule, last) && (last < 0 || DayNumber(date) > last))
                return false;
        }
    }
    return duration.EndType != Holiday::EndAtEnd || date <= duration.End;
}

bool Counts(const Holiday::HolidayRule& rule, const Holiday::Date& date, int dayOfWeek) {
    if (!Matches(rule, date, dayOfWeek))
        return false;
    if (rule.RepeatType != Holiday::RepeatSpecialDay && (!CanOccur(rule) || !WithinLimits(rule, date)))
        return false;
    if (dayOfWeek == Saturday && (rule.Flags & Holiday::FlagNotOnSaturday))
        return false;
    return !(dayOfWeek == Sunday && (rule.Flags & Holiday::FlagNotOnSunday));
}

} // namespace

bool Holiday::Date::operator<(const Date& other) const {
    if (Year != other.Year)
        return Year < other.Year;
    if (Month != other.Month)
        return Month < other.Month;
    return Day < other.Day;
}

Holiday::HolidayRule::HolidayRule() {
    Clear();
}

void Holiday::HolidayRule::Clear() {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

bool Holiday::HolidayRule::operator==(const HolidayRule& other) const {
    const auto sameDay = [](const Holiday::Date& a, const Holiday::Date& b) {
        return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day;
    };
    // End and DurationTimes share their storage and are compared as one.
    return sameDay(Date, other.Date) && RepeatType == other.RepeatType && RepeatTimes == other.RepeatTimes &&
           Duration.StartType == other.Duration.StartType && Duration.EndType == other.Duration.EndType &&
           sameDay(Duration.Start, other.Duration.Start) &&
           std::memcmp(&Duration.End, &other.Duration.End, sizeof(Duration.End)) == 0 && Flags == other.Flags;
}

Holiday::~Holiday() = default;

HolidayImpl::HolidayImpl() = default;

HolidayImpl::~HolidayImpl() = default;

int HolidayImpl::IsHoliday(const long long& time) {
    SysTime local{};
    if (!TimeToLocalSysTime(time, local))
        return 0;
    return IsHoliday(local);
}

int HolidayImpl::IsHoliday(const SysTime& time) {
    return IsHoliday(time.nYear, time.nMonth, time.nDay);
}

int HolidayImpl::IsHoliday(short year, short month, short day) {
    if (!IsValid(year, month, day))
        return 0;
    const int dayOfWeek = DayOfWeek(DayNumber(year, month, day));
    const Date date{year, month, static_cast<std::int16_t>(dayOfWeek), day};
    for (const HolidayRule& rule : m_rules)
        if (Counts(rule, date, dayOfWeek))
            return 1;
    return 0;
}

int HolidayImpl::GetHolidayList(short year, short month, std::set<Date>& out) {
    out.clear();
    if (year < 1 || month < 1 || month > MonthsPerYear)
        return 0;
    const short length = static_cast<short>(MonthLength(year, month));
    for (short day = 1; day <= length; ++day)
        if (IsHoliday(year, month, day))
            out.insert(Date{year, month, static_cast<std::int16_t>(DayOfWeek(DayNumber(year, month, day))), day});
    return out.empty() ? 0 : 1;
}

int HolidayImpl::AddHolidayRule(const HolidayRule& rule) {
    m_rules.push_back(rule);
    return 1;
}

void HolidayImpl::Clear() {
    m_rules.clear();
}

int HolidayImpl::AddSpecialDay(short year, short month, short day) {
    HolidayRule rule;
    rule.RepeatType = RepeatSpecialDay;
    rule.Date.Year = year;
    rule.Date.Month = month;
    rule.Date.Day = day;
    rule.Date.DayOfWeek = static_cast<std::int16_t>(DayOfWeek(DayNumber(year, month, day)));
    return AddHolidayRule(rule);
}

int HolidayImpl::AddEveryDay(const Duration& duration) {
    HolidayRule rule;
    rule.RepeatType = RepeatEveryDay;
    rule.Duration = duration;
    return AddHolidayRule(rule);
}

int HolidayImpl::AddEveryMonth(short day, const Duration* duration) {
    HolidayRule rule;
    rule.RepeatType = RepeatEveryMonth;
    rule.Date.Day = day;
    if (duration)
        rule.Duration = *duration;
    return AddHolidayRule(rule);
}

int HolidayImpl::AddEveryDayOfWeek(short dayOfWeek, const Duration* duration) {
    HolidayRule rule;
    rule.RepeatType = RepeatEveryDayOfWeek;
    rule.Date.DayOfWeek = dayOfWeek;
    if (duration)
        rule.Duration = *duration;
    return AddHolidayRule(rule);
}

int HolidayImpl::AddEveryWeekOfMonth(unsigned long week, short dayOfWeek, const Duration* duration) {
    HolidayRule rule;
    rule.RepeatType = RepeatEveryWeekOfMonth;
    rule.RepeatTimes = week;
    rule.Date.DayOfWeek = dayOfWeek;
    if (duration)
        rule.Duration = *duration;
    return AddHolidayRule(rule);
}

int HolidayImpl::AddEveryYear(short month, short day, const Duration* duration) {
    HolidayRule rule;
    rule.RepeatType = RepeatEveryYear;
    rule.Date.Month = month;
    rule.Date.Day = day;
    if (duration)
        rule.Duration = *duration;
    return AddHolidayRule(rule);
}

Result CreateHoliday(Holiday*& out) {
    out = new HolidayImpl;
    return ResultCode::Ok;
}

Result DestroyHoliday(Holiday*& holiday) {
    delete dynamic_cast<HolidayImpl*>(holiday);
    return ResultCode::Ok;
}

} // namespace Vesk
