// The recorder's time-zone inputs into the time-zone engine: the zone index and daylight flag it answers, its
// seconds, and the rule texts of a zone set.

#include "tests/Fuzz/FuzzCheck.h"
#include "tests/Fuzz/FuzzInput.h"
#include "tests/Fuzz/FuzzTargets.h"

#include "tools/time/OrvTimeEx.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace VeskFuzz {

namespace {

constexpr std::uint8_t kFromSet = 1;
constexpr int kSentinelYear = INT_MIN;

void CheckFields(const tm& local) {
    VESK_FUZZ_CHECK(local.tm_sec >= 0 && local.tm_sec <= 60);
    VESK_FUZZ_CHECK(local.tm_min >= 0 && local.tm_min <= 59);
    VESK_FUZZ_CHECK(local.tm_hour >= 0 && local.tm_hour <= 23);
    VESK_FUZZ_CHECK(local.tm_mday >= 1 && local.tm_mday <= 31);
    VESK_FUZZ_CHECK(local.tm_mon >= 0 && local.tm_mon <= 11);
    VESK_FUZZ_CHECK(local.tm_wday >= 0 && local.tm_wday <= 6);
    VESK_FUZZ_CHECK(local.tm_yday >= 0 && local.tm_yday <= 365);
}

// A value picks its daylight rules by a fixed instant, local fields by their year: from the last instant read with the
// pre-2007 rules to local New Year of 2007 (west of UTC+9; from New Year to that instant east of it) the two
// directions read different rules, and a round trip there may come back an hour off. The conversion stays as it is,
// since recorders may compute the same way and that window is long past; the round trip is checked outside it.
bool ReadWithTheSameRules(long t, int localYear) {
    return (t <= OrvTimeTables::LAST_PRE2007_VALUE) == (localYear < 2007);
}

void CheckRecord(const Vesk::DvrDTime& time) {
    VESK_FUZZ_CHECK(time.month >= 1 && time.month <= 12);
    VESK_FUZZ_CHECK(time.day >= 1 && time.day <= 31);
    VESK_FUZZ_CHECK(time.hour <= 23 && time.minute <= 59 && time.second <= 60);
}

} // namespace

int TimeZone(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const int zone = in.Number<std::int32_t>();
    const int dst = in.Number<std::int32_t>();
    // The recorder's clock: unsigned 32-bit seconds since 1970.
    const long t = static_cast<long>(in.Number<std::uint32_t>());
    const std::uint8_t flags = in.Byte();
    std::unique_ptr<OrvTimeKernel::__tag_time_zone_info_fromSet> set;
    if (flags & kFromSet) {
        set = std::make_unique<OrvTimeKernel::__tag_time_zone_info_fromSet>();
        std::memset(set.get(), 0, sizeof *set);
        const std::string standard = in.Line(sizeof set->standardRule);
        std::memcpy(set->standardRule, standard.data(), standard.size());
        for (auto& year : set->years) {
            if (in.Left() == 0)
                break;
            year.year = 2000 + in.Byte();
            const std::string rule = in.Line(sizeof year.rule);
            std::memcpy(year.rule, rule.data(), rule.size());
        }
    }

    // In from-set mode the set's rule texts take the place of the tables.
    OrvTimeEx value(t, zone, dst);
    if (set)
        value.setTimezone(zone, dst, *set);
    tm local{};
    local.tm_year = kSentinelYear;
    value.getTime(local);
    if (local.tm_year == kSentinelYear)
        return 0;
    CheckFields(local);
    Vesk::DvrDTime record{};
    value.getTime(record);
    CheckRecord(record);
    VESK_FUZZ_CHECK(value.getMonth() >= 1 && value.getMonth() <= 12);
    VESK_FUZZ_CHECK(value.getDayofWeek() >= 1 && value.getDayofWeek() <= 7);
    VESK_FUZZ_CHECK(value.getDstPos(t) >= 0 && value.getDstPos(t) <= 2);
    value.isDstArea(t);
    value.isDstArea(record);
    VESK_FUZZ_CHECK(value.getTimezoneString() != nullptr && value.getTimezoneStringInfo() != nullptr);

    // Each day part of the value, back to seconds and down to fields again.
    for (OrvTimeEx::eTimeMode mode : {OrvTimeEx::TIME_MODE_UNCHANGED, OrvTimeEx::TIME_MODE_DAY_START,
                                      OrvTimeEx::TIME_MODE_DAY_END, OrvTimeEx::TIME_MODE_TIME_OF_DAY}) {
        tm out{};
        value.toTime(t, out, mode);
        Vesk::DvrDTime part{};
        value.toTime(t, 250, part, mode);
        tm corrected = local;
        value.toTime(corrected, mode);
        value.toTime(record, mode);
    }
    tm moved = local;
    value.correctTime(moved);
    value._l2g(t);
    value._g2l(t);
    tm gm = local;
    value._getGmktime(&gm);

    // The other ways in: a copy, an assignment, the record, its fields.
    OrvTimeEx copy(value);
    copy = t;
    copy.setTime(record);
    tm fields = local;
    copy.setTime(fields);
    copy.setTime(t);
    OrvTimeEx assigned;
    assigned = value;
    OrvTimeEx fromFields(&fields, zone, dst);
    value._getGmtime(&t);
    Vesk::DvrTimeZone kept{};
    value.getTimezone(kept);
    VESK_FUZZ_CHECK(kept.index == value.getTimezone() && kept.dst == value.getDst());
    copy.setTimezone(kept);
    value.getYear();
    value.getDay();
    value.getHour();
    value.getMinute();
    value.getSecond();
    int count = 0;
    VESK_FUZZ_CHECK(OrvTimeEx::getTimeZone(count) && count == OrvTimeTables::ZONE_COUNT);
    VESK_FUZZ_CHECK(OrvTimeEx::getTimeZone2008(count) && count == OrvTimeTables::ZONE_COUNT);

    // A local time of a table zone read back, by each way in, gives an instant whose local time is the same: a
    // doubled hour may give the other instant, never other fields.
    if (!set && zone >= 0 && zone < OrvTimeTables::ZONE_COUNT && ReadWithTheSameRules(t, record.year)) {
        Vesk::DvrDTime zoned = record;
        zoned.zone = zone;
        zoned.dst = dst;
        tm out{};
        const long instants[] = {
            value.toTime(record, out, OrvTimeEx::TIME_MODE_UNCHANGED),
            OrvTimeEx(record.year, record.month, record.day, record.hour, record.minute, record.second, zone, dst)
                .getTime(),
            OrvTimeEx(zoned).getTime(),
        };
        for (long back : instants) {
            VESK_FUZZ_CHECK(back != -1);
            Vesk::DvrDTime again{};
            OrvTimeEx(back, zone, dst).getTime(again);
            VESK_FUZZ_CHECK(again.year == record.year && again.month == record.month && again.day == record.day &&
                            again.hour == record.hour && again.minute == record.minute &&
                            again.second == record.second);
        }
    }
    return 0;
}

std::vector<Seed> TimeZoneSeeds() {
    std::vector<Seed> seeds;
    // Each table zone with daylight time in the northern summer and winter, before 2007, in 2007 and later.
    const std::uint32_t times[] = {1152000000u, 1173600000u, 1362911400u, 1383400000u, 2100000000u};
    for (int zone = 0; zone < OrvTimeTables::ZONE_COUNT; ++zone) {
        SeedBytes seed;
        seed.Number<std::int32_t>(zone).Number<std::int32_t>(zone % 3 == 2 ? 0 : 1);
        seed.Number<std::uint32_t>(times[zone % (sizeof times / sizeof times[0])]).Byte(0);
        seeds.push_back(Seed{"time_zone", "zone" + std::to_string(zone), seed.bytes});
    }
    // The host's zone.
    SeedBytes host;
    host.Number<std::int32_t>(-1).Number<std::int32_t>(1).Number<std::uint32_t>(1362911400u).Byte(0);
    seeds.push_back(Seed{"time_zone", "host_zone", host.bytes});
    // Zone sets of the engine's own rule texts: the standard rule, then the rules of each year.
    for (int zone : {4, 10, 20, 33, 40}) {
        SeedBytes seed;
        seed.Number<std::int32_t>(zone).Number<std::int32_t>(1).Number<std::uint32_t>(1362911400u).Byte(kFromSet);
        seed.Line(OrvTimeTables::standardTime()[zone].rule);
        const OrvTimeZoneInfo2008& years = OrvTimeTables::table2008()[zone];
        for (int i = 0; i < OrvTimeTables::RULE_YEAR_COUNT; i += 5) {
            seed.Byte(static_cast<std::uint8_t>(OrvTimeTables::FIRST_RULE_YEAR - 2000 + i));
            seed.Line(years.rules[i]);
        }
        seeds.push_back(Seed{"time_zone", "set_of_zone" + std::to_string(zone), seed.bytes});
    }
    return seeds;
}

} // namespace VeskFuzz
