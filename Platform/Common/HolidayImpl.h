#pragma once

#include "Platform/Common/Holiday.h"

#include <list>

namespace Vesk {

// The holiday calendar: rules in the order they were added, the first rule that counts on a date decides. One thread
// at a time.
class HolidayImpl : public Holiday {
public:
    HolidayImpl();
    ~HolidayImpl() override;

    int IsHoliday(const long long& time) override;
    int IsHoliday(const SysTime& time) override;
    int IsHoliday(short year, short month, short day) override;
    int GetHolidayList(short year, short month, std::set<Date>& out) override;
    int AddHolidayRule(const HolidayRule& rule) override;
    void Clear() override;
    int AddSpecialDay(short year, short month, short day) override;
    int AddEveryDay(const Duration& duration) override;
    int AddEveryMonth(short day, const Duration* duration) override;
    int AddEveryDayOfWeek(short dayOfWeek, const Duration* duration) override;
    int AddEveryWeekOfMonth(unsigned long week, short dayOfWeek, const Duration* duration) override;
    int AddEveryYear(short month, short day, const Duration* duration) override;

private:
    std::list<HolidayRule> m_rules;
};

} // namespace Vesk
