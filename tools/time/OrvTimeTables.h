#pragma once

#include <cstdint>

// One row of the standard-time, 2007 and pre-2007 zone tables.
struct OrvTimeZoneInfo {
    int32_t hour; // size of the zone's UTC offset, without sign
    int32_t minute;
    const char* name;
    const char* rule; // TZ text as the engine reads it
};

// One row of the per-year table: one rule for each year from 2008 to 2037.
struct OrvTimeZoneInfo2008 {
    int32_t hour;
    int32_t minute;
    const char* name;
    const char* rules[30];
};

// The built-in zone tables. They are immutable and shared by every engine object; the per-year
// table is built on first use (thread-safe static initialisation), the others are constant data.
class OrvTimeTables {
public:
    static constexpr int ZONE_COUNT = 45;
    static constexpr int PRE2007_ZONE_COUNT = 35;
    static constexpr int FIRST_RULE_YEAR = 2008;
    static constexpr int LAST_RULE_YEAR = 2037;
    static constexpr int RULE_YEAR_COUNT = LAST_RULE_YEAR - FIRST_RULE_YEAR + 1;
    // Values up to these instants (seconds since 1970) are read with the pre-2007 and the 2007 table: the last
    // seconds of 2006 and of 2007 in UTC+9. Local fields choose by their own year.
    static constexpr long LAST_PRE2007_VALUE = 1167577199;
    static constexpr long LAST_2007_VALUE = 1199113199;

    // ZONE_COUNT rows: the zone's standard offset alone, under its display name.
    static const OrvTimeZoneInfo* standardTime();
    // ZONE_COUNT rows: daylight rules used for the year 2007.
    static const OrvTimeZoneInfo* table2007();
    // PRE2007_ZONE_COUNT rows: daylight rules used for the years before 2007.
    static const OrvTimeZoneInfo* tablePre2007();
    // ZONE_COUNT rows: daylight rules for each year from 2008 to 2037.
    static const OrvTimeZoneInfo2008* table2008();
};
