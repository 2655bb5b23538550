#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <ctime>

// Recorder-local dates and times against UTC seconds since 1970, always through the time-zone engine with the
// recorder's zone index and daylight flag, never through the host's zone. Any thread.
class RecorderTime {
public:
    struct Local {
        QDate date;
        QTime time;
    };

    // The UTC seconds of a recorder-local date and time; -1 when either is invalid or the engine cannot represent
    // it.
    static long ToUtc(const QDate& date, const QTime& time, int zone, int dst);
    // The recorder-local date and time of UTC seconds; both invalid when the engine cannot break the value down.
    static Local ToLocal(long utc, int zone, int dst);
    // The same broken down into fields as the engine gives them (tm_year from 1900, tm_mon from 0); all zero when
    // the engine cannot break the value down. For texts built field by field, on the frame road too.
    static tm ToLocalFields(long utc, int zone, int dst);
    // Reads the date and time of a log row, "%1.%2.%3 %4:%5:%6" without leading zeros; false when the text is not
    // one.
    static bool ParseRowTime(const QString& text, QDate& date, QTime& time);
};
