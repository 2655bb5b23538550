#pragma once

#include <QVariant>

#include <ctime>

// UTC seconds since 1970 of a calendar time (month 1-12), worked out without the time-zone engine under test.
inline long Utc(int year, int month, int day, int hour, int minute, int second) {
    tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return timegm(&fields);
}

// A `long` signal argument as QSignalSpy records it.
inline QVariant Long(long value) {
    return QVariant::fromValue(value);
}
