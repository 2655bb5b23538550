#include "tools/time/OrvTimeEx.h"

#include <climits>
#include <cstring>

namespace {

constexpr int TM_YEAR_BASE = 1900;
constexpr int HOST_ZONE = -1;
constexpr int TM_YEAR_2007 = 107;
constexpr const char* HOST_ZONE_NAME = "tzdefault";
constexpr const char* HOST_ZONE_RULE = "BST+00:00:00BDT-01:00:00M3.5.0/01:00:00,M10.5.0/02:00:00";

// Local wall time with month 1-12, read without a daylight hint.
tm wallTime(int year, int month, int day, int hour, int minute, int second) {
    tm local{};
    local.tm_year = year - TM_YEAR_BASE;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return local;
}

tm fromRecord(const Vesk::DvrDTime& time) {
    return wallTime(time.year, time.month, time.day, time.hour, time.minute, time.second);
}

void adjust(tm& local, OrvTimeEx::eTimeMode mode) {
    switch (mode) {
    case OrvTimeEx::TIME_MODE_DAY_START:
        local.tm_hour = 0;
        local.tm_min = 0;
        local.tm_sec = 0;
        local.tm_isdst = -1;
        break;
    case OrvTimeEx::TIME_MODE_DAY_END:
        local.tm_hour = 23;
        local.tm_min = 59;
        local.tm_sec = 59;
        local.tm_isdst = -1;
        break;
    case OrvTimeEx::TIME_MODE_TIME_OF_DAY:
        local.tm_year = 0;
        local.tm_mon = 0;
        local.tm_mday = 0;
        break;
    default:
        break;
    }
}

int yearOf(int tmYear) {
    return tmYear > INT_MAX - TM_YEAR_BASE ? INT_MAX : tmYear + TM_YEAR_BASE;
}

} // namespace

OrvTimeEx::OrvTimeEx() : m_time(0) {}

OrvTimeEx::OrvTimeEx(long t, int zone, int dst) : m_time(t) {
    setTimezone(zone, dst);
    _setYear(&m_time);
}

OrvTimeEx::OrvTimeEx(const OrvTimeEx& other) : OrvTimeKernel(), m_time(other.m_time) {
    m_zone = other.m_zone;
    m_dst = other.m_dst;
    _setYear(&m_time);
}

OrvTimeEx::OrvTimeEx(const Vesk::DvrDTime& time) : m_time(0) {
    setTimezone(time.zone, time.dst);
    setTime(time);
}

// The daylight flag says whether the zone keeps daylight time at all; whether a given local time
// is daylight time follows from the zone's rules, so the time is read without a daylight hint.
OrvTimeEx::OrvTimeEx(int year, int month, int day, int hour, int minute, int second, int zone, int dst) : m_time(0) {
    setTimezone(zone, dst);
    tm local = wallTime(year, month, day, hour, minute, second);
    m_time = _getMktime(&local);
}

OrvTimeEx::OrvTimeEx(tm* local, int zone, int dst) : m_time(0) {
    setTimezone(zone, dst);
    if (!local) {
        m_time = _getMktime(nullptr);
        return;
    }
    tm copy = *local;
    copy.tm_isdst = -1;
    m_time = _getMktime(&copy);
}

OrvTimeEx::~OrvTimeEx() = default;

OrvTimeEx& OrvTimeEx::operator=(const OrvTimeEx& other) {
    m_time = other.m_time;
    m_zone = other.m_zone;
    m_dst = other.m_dst;
    return *this;
}

OrvTimeEx& OrvTimeEx::operator=(long t) {
    m_time = t;
    return *this;
}

void OrvTimeEx::setTime(long t) {
    m_time = t;
    _setYear(&m_time);
}

void OrvTimeEx::setTime(const Vesk::DvrDTime& time) {
    tm local = fromRecord(time);
    m_time = _getMktime(&local);
}

void OrvTimeEx::setTime(tm& local) {
    m_time = _getMktime(&local);
}

void OrvTimeEx::setTimezone(int zone, int dst) {
    m_zone = zone >= OrvTimeTables::ZONE_COUNT ? HOST_ZONE : zone;
    m_dst = dst < -1 ? -1 : dst;
}

void OrvTimeEx::setTimezone(const Vesk::DvrTimeZone& zone) {
    setTimezone(zone.index, zone.dst);
}

void OrvTimeEx::setTimezone(int zone, int dst, const __tag_time_zone_info_fromSet& set) {
    setTimezone(zone, dst);
    _set_timezone_from_set(set);
}

void OrvTimeEx::getTimezone(Vesk::DvrTimeZone& zone) const {
    zone.index = m_zone;
    zone.dst = m_dst;
}

const char* OrvTimeEx::getTimezoneString() const {
    return isOwnZone() ? OrvTimeTables::standardTime()[m_zone].name : HOST_ZONE_NAME;
}

const char* OrvTimeEx::getTimezoneStringInfo() const {
    return isOwnZone() ? _rule_up_to_2007(m_zone) : HOST_ZONE_RULE;
}

void OrvTimeEx::getTime(tm& out) {
    if (const tm* l = local())
        out = *l;
}

void OrvTimeEx::getTime(Vesk::DvrDTime& out) {
    const tm* l = local();
    if (!l)
        return;
    out.year = static_cast<uint16_t>(l->tm_year + TM_YEAR_BASE);
    out.month = static_cast<uint8_t>(l->tm_mon + 1);
    out.day = static_cast<uint8_t>(l->tm_mday);
    out.hour = static_cast<uint8_t>(l->tm_hour);
    out.minute = static_cast<uint8_t>(l->tm_min);
    out.second = static_cast<uint8_t>(l->tm_sec);
}

int OrvTimeEx::getYear() {
    const tm* l = local();
    return l ? yearOf(l->tm_year) : 0;
}

int OrvTimeEx::localField(int tm::*field, int add) {
    const tm* l = local();
    return l ? l->*field + add : 0;
}

int OrvTimeEx::getMonth() {
    return localField(&tm::tm_mon, 1);
}

int OrvTimeEx::getDay() {
    return localField(&tm::tm_mday);
}

int OrvTimeEx::getHour() {
    return localField(&tm::tm_hour);
}

int OrvTimeEx::getMinute() {
    return localField(&tm::tm_min);
}

int OrvTimeEx::getSecond() {
    return localField(&tm::tm_sec);
}

int OrvTimeEx::getDayofWeek() {
    return localField(&tm::tm_wday, 1);
}

long OrvTimeEx::toTime(long t, tm& out, eTimeMode mode) {
    const tm* l = _getLocaltime(&t);
    if (!l)
        return -1;
    out = *l;
    adjust(out, mode);
    return _getMktime(&out);
}

long OrvTimeEx::toTime(tm& local, eTimeMode mode) {
    adjust(local, mode);
    local.tm_isdst = -1;
    correctTime(local);
    return _getMktime(&local);
}

long OrvTimeEx::toTime(const Vesk::DvrDTime& time, eTimeMode mode) {
    tm local = fromRecord(time);
    return toTime(local, mode);
}

long OrvTimeEx::toTime(const Vesk::DvrDTime& time, tm& out, eTimeMode mode) {
    out = fromRecord(time);
    adjust(out, mode);
    out.tm_isdst = -1;
    return _getMktime(&out);
}

int OrvTimeEx::toTime(long t, Vesk::DvrDTime& out, eTimeMode mode) {
    const tm* l = _getLocaltime(&t);
    if (l) {
        tm local = *l;
        adjust(local, mode);
        out.year = static_cast<uint16_t>(local.tm_year + TM_YEAR_BASE);
        out.month = static_cast<uint8_t>(local.tm_mon + 1);
        out.day = static_cast<uint8_t>(local.tm_mday);
        out.hour = static_cast<uint8_t>(local.tm_hour);
        out.minute = static_cast<uint8_t>(local.tm_min);
        out.second = static_cast<uint8_t>(local.tm_sec);
        out.millisecond = 0;
        out.zone = m_zone;
        out.dst = m_dst;
    }
    return m_dst;
}

int OrvTimeEx::toTime(long t, int millisecond, Vesk::DvrDTime& out, eTimeMode mode) {
    int dst = toTime(t, out, mode);
    out.millisecond = static_cast<int16_t>(millisecond);
    return dst;
}

int OrvTimeEx::getDstPos(long t) {
    const tm* l = _getLocaltime(&t);
    if (!l)
        return 0;
    tm local = *l;
    return getDstPos(local);
}

int OrvTimeEx::getDstPos(tm& local) {
    tm midnight = local;
    midnight.tm_hour = 0;
    midnight.tm_min = 0;
    midnight.tm_sec = 0;
    tm lateEvening = midnight;
    lateEvening.tm_hour = 23;
    _getMktime(&midnight);
    _getMktime(&lateEvening);
    bool dstAtMidnight = midnight.tm_isdst > 0;
    bool dstLate = lateEvening.tm_isdst > 0;
    if (dstAtMidnight == dstLate)
        return 0;
    return dstLate ? 1 : 2;
}

bool OrvTimeEx::isDstArea(long t) {
    const tm* l = _getLocaltime(&t);
    return l && l->tm_isdst > 0;
}

bool OrvTimeEx::isDstArea(tm& local) {
    tm copy = local;
    return _getMktime(&copy) != -1 && copy.tm_isdst > 0;
}

bool OrvTimeEx::isDstArea(Vesk::DvrDTime& time) {
    tm local = fromRecord(time);
    return isDstArea(local);
}

void OrvTimeEx::correctTime(tm& local) {
    if (m_dst == 0 || !isOwnZone() || getDstPos(local) != 1)
        return;
    const char* rule = local.tm_year < TM_YEAR_2007 && m_zone < OrvTimeTables::PRE2007_ZONE_COUNT
                           ? OrvTimeTables::tablePre2007()[m_zone].rule
                           : OrvTimeTables::table2007()[m_zone].rule;
    int hour = 0;
    if (const char* slash = std::strchr(rule, '/')) {
        hour = 2;
        if (slash[1] >= '0' && slash[1] <= '9') {
            hour = 0;
            for (const char* p = slash + 1; *p >= '0' && *p <= '9' && hour < 100; ++p)
                hour = hour * 10 + (*p - '0');
        }
    }
    if (local.tm_hour == hour) {
        local.tm_hour = hour + 1;
        local.tm_min = 0;
        local.tm_sec = 0;
    }
}

const OrvTimeZoneInfo* OrvTimeEx::getTimeZone(int& count) {
    count = OrvTimeTables::ZONE_COUNT;
    return OrvTimeTables::table2007();
}

const OrvTimeZoneInfo2008* OrvTimeEx::getTimeZone2008(int& count) {
    count = OrvTimeTables::ZONE_COUNT;
    return OrvTimeTables::table2008();
}

long OrvTimeEx::_l2g(long t) {
    if (isOwnZone())
        return t;
    // t is a host-local wall time counted as if it were UTC.
    time_t wall = t;
    tm fields{};
    if (!gmtime_r(&wall, &fields))
        return t;
    fields.tm_isdst = -1;
    return mktime(&fields);
}

long OrvTimeEx::_g2l(long t) {
    if (isOwnZone())
        return t;
    time_t instant = t;
    tm fields{};
    if (!localtime_r(&instant, &fields))
        return t;
    return t + fields.tm_gmtoff;
}

tm* OrvTimeEx::_getLocaltime(const long* t) {
    _setYear(t);
    if (!isOwnZone()) {
        time_t instant = *t;
        return localtime_r(&instant, &m_tm);
    }
    return _local_time(t);
}

tm* OrvTimeEx::_getGmtime(const long* t) {
    _setYear(t);
    if (!isOwnZone()) {
        time_t instant = *t;
        return gmtime_r(&instant, &m_tm);
    }
    return _gm_time(t);
}

long OrvTimeEx::_getMktime(tm* tp) {
    tm own{};
    if (!tp) {
        // Without a broken-down time, the value's UTC fields are read as local time.
        const tm* utc = _getGmtime(&m_time);
        if (!utc)
            return -1;
        own = *utc;
        tp = &own;
    }
    _setYear(tp);
    if (!isOwnZone())
        return mktime(tp);
    return _mk_time(tp);
}

long OrvTimeEx::_getGmktime(tm* tp) {
    if (!isOwnZone())
        return tp ? timegm(tp) : m_time;
    long t = _getMktime(tp);
    return t == -1 ? -1 : t - m_offset;
}

void OrvTimeEx::_setYear(const long* t) {
    if (*t <= OrvTimeTables::LAST_PRE2007_VALUE) {
        m_tableUpTo2007 = OrvTimeTables::tablePre2007();
        m_year = 0;
    } else if (*t <= OrvTimeTables::LAST_2007_VALUE) {
        m_tableUpTo2007 = OrvTimeTables::table2007();
        m_year = 0;
    } else {
        // The calendar year in the host's zone picks the per-year entry.
        time_t instant = *t;
        tm host{};
        m_year = localtime_r(&instant, &host) ? yearOf(host.tm_year) : 0;
    }
}

void OrvTimeEx::_setYear(tm* tp) {
    // Fields out of range (month 14, day 0) may carry into another year, whose rules then apply.
    int tmYear = _wall_year(tp);
    if (tmYear < TM_YEAR_2007) {
        m_tableUpTo2007 = OrvTimeTables::tablePre2007();
        m_year = 0;
    } else if (tmYear == TM_YEAR_2007) {
        m_tableUpTo2007 = OrvTimeTables::table2007();
        m_year = 0;
    } else {
        m_year = yearOf(tmYear);
    }
}
