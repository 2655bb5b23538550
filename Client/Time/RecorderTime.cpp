/*
 * Converts between recorder-local dates and times and UTC seconds by filling or reading a tm that
 * goes to OrvTimeEx with the zone index and daylight flag. It also parses the dotted date and
 * colon-separated time of log rows, leaning on Qt's own date and time checks.
 */
#include "Client/Time/RecorderTime.h"

#include "tools/time/OrvTimeEx.h"

#include <QStringList>

long RecorderTime::ToUtc(const QDate& date, const QTime& time, int zone, int dst) {
    if (!date.isValid() || !time.isValid())
        return -1;
    tm local{};
    local.tm_year = date.year() - 1900;
    local.tm_mon = date.month() - 1;
    local.tm_mday = date.day();
    local.tm_hour = time.hour();
    local.tm_min = time.minute();
    local.tm_sec = time.second();
    local.tm_isdst = -1;
    // The conversion itself is left to OrvTimeEx with the given zone and daylight flag; this
    // method only checks validity and fills the fields.
    return OrvTimeEx(&local, zone, dst).getTime();
}

tm RecorderTime::ToLocalFields(long utc, int zone, int dst) {
    tm local{};
    OrvTimeEx(utc, zone, dst).getTime(local);
    return local;
}

RecorderTime::Local RecorderTime::ToLocal(long utc, int zone, int dst) {
    // Day 0, an invalid date, stays when the engine cannot break the value down.
    const tm local = ToLocalFields(utc, zone, dst);
    const QDate date(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    if (!date.isValid())
        return {};
    return {date, QTime(local.tm_hour, local.tm_min, local.tm_sec)};
}

bool RecorderTime::ParseRowTime(const QString& text, QDate& date, QTime& time) {
    // Any run of spaces separates the two parts, so extra spaces around or between them are
    // accepted, but a third word fails.
    const QStringList parts = text.split(' ', Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return false;
    const QStringList day = parts[0].split('.');
    const QStringList clock = parts[1].split(':');
    if (day.size() != 3 || clock.size() != 3)
        return false;
    int fields[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        // An empty field, as from two dots in a row, fails toInt and so the whole parse.
        fields[i] = (i < 3 ? day[i] : clock[i - 3]).toInt(&ok, 10);
        if (!ok)
            return false;
    }
    const QDate parsedDate(fields[0], fields[1], fields[2]);
    const QTime parsedTime(fields[3], fields[4], fields[5]);
    // Values that parse as numbers but are out of range, such as month 13 or minute 60, are
    // rejected here.
    if (!parsedDate.isValid() || !parsedTime.isValid())
        return false;
    // The outputs stay untouched unless both parts are valid.
    date = parsedDate;
    time = parsedTime;
    return true;
}
