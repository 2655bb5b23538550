/*
 * Converts engine times to and from UTC text, dates to and from three dash-separated numbers, and
 * time zones to and from element attributes. Reading a time goes through timegm on zeroed calendar
 * fields and then TimeToSysTime, so only values that TimeToValue can print back are accepted.
 * Writing a time goes through TimeToSysTime alone. The date functions never fail. WriteTimeZone
 * writes a zone's numbers and dates but not its names, which ReadTimeZone still accepts.
 */
#include "Frameworks/Common/ComMsg/Xml/ComMsgTimeHelper.h"

#include "Bases/Time.h"
#include "Bases/XmlWriter.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgStringHelper.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>

namespace Vesk {

namespace {

constexpr char TimeSuffix = 'Z';
// Each %d reads a plain integer, so ".5" means 5 milliseconds, not 500. Scanning stops before the
// trailing Z, which is why ValueToTime checks it separately.
constexpr const char* TimeScanFormat = "%d-%d-%dT%d:%d:%d.%d";
constexpr const char* TimePrintFormat = "%d-%d-%dT%d:%d:%d.%dZ";
constexpr const char* DateFormat = "%d-%d-%d";
constexpr long long MsPerSecond = 1000;
constexpr long long TmYearBase = 1900;
constexpr int TextSize = 64;

constexpr const char* BiasAttribute = "Bias";
constexpr const char* StandardNameAttribute = "StandardName";
constexpr const char* StandardBiasAttribute = "StandardBias";
constexpr const char* StandardDateAttribute = "StandardDate";
constexpr const char* DaylightNameAttribute = "DayLightName";
constexpr const char* DaylightBiasAttribute = "DayLightBias";
constexpr const char* DaylightDateAttribute = "DayLightDate";

// UTC fields to engine time, never through the host's zone; false for fields that give no time at or after 1970.
bool UtcFieldsToTime(const int (&fields)[7], long long& time) {
    // The subtraction is done in 64 bits so that a year near INT_MIN cannot overflow. The check
    // rejects only results that no longer fit tm's int fields, since subtracting cannot push them
    // above the int range.
    const long long year = static_cast<long long>(fields[0]) - TmYearBase;
    const long long month = static_cast<long long>(fields[1]) - 1;
    if (year < std::numeric_limits<int>::min() || month < std::numeric_limits<int>::min())
        return false;
    // Zeroed so that unset fields such as tm_isdst start at 0. timegm normalises out-of-range
    // fields, e.g. month 13 of 2024 becomes January 2025.
    struct tm tm = {};
    tm.tm_year = static_cast<int>(year);
    tm.tm_mon = static_cast<int>(month);
    tm.tm_mday = fields[2];
    tm.tm_hour = fields[3];
    tm.tm_min = fields[4];
    tm.tm_sec = fields[5];
    const time_t seconds = timegm(&tm);
    // timegm's error value -1 is also one second before 1970, so both are rejected along with
    // every earlier time.
    if (seconds == static_cast<time_t>(-1) || seconds < 0)
        return false;
    long long result = 0;
    // Example: "1970-1-1T0:0:1.500Z" gives 1 second, which is 1000 ms, plus 500, for 1500. A
    // negative millisecond field that pulls the sum below 0 is rejected.
    if (__builtin_mul_overflow(static_cast<long long>(seconds), MsPerSecond, &result) ||
        __builtin_add_overflow(result, static_cast<long long>(fields[6]), &result) || result < 0)
        return false;
    time = result;
    return true;
}

void ScanDate(const std::string& value, int (&numbers)[3]) {
    // Cleared first because the count sscanf returns is not checked, so numbers the text does not
    // reach stay 0.
    numbers[0] = numbers[1] = numbers[2] = 0;
    std::sscanf(value.c_str(), DateFormat, &numbers[0], &numbers[1], &numbers[2]);
}

std::string PrintDate(int year, int month, int day) {
    char text[TextSize];
    std::snprintf(text, sizeof(text), DateFormat, year, month, day);
    return text;
}

} // namespace

int ComMsgTimeHelper::ValueToTime(const std::string& value, long long& time) {
    time = 0;
    if (value.empty() || value.back() != TimeSuffix)
        return 0;
    int fields[7] = {};
    std::sscanf(value.c_str(), TimeScanFormat, &fields[0], &fields[1], &fields[2], &fields[3], &fields[4], &fields[5],
                &fields[6]);
    long long read = 0;
    // Only times the writer can write back are taken: a year beyond the calendar fields' range would come back as
    // an empty text, and that as 1970.
    SysTime st;
    if (!UtcFieldsToTime(fields, read) || !TimeToSysTime(read, st))
        return 0;
    time = read;
    return 1;
}

int ComMsgTimeHelper::TimeToValue(const long long& time, std::string& value) {
    SysTime st;
    if (!TimeToSysTime(time, st))
        return 0;
    char text[TextSize];
    // Fields are printed without padding, e.g. 2024-3-5T7:8:9.45Z, which ValueToTime reads back as
    // 45 ms.
    std::snprintf(text, sizeof(text), TimePrintFormat, st.nYear, st.nMonth, st.nDay, st.nHour, st.nMinute, st.nSecond,
                  st.nMilliseconds);
    value = text;
    return 1;
}

int ComMsgTimeHelper::ValueToDateSysTime(const std::string& value, SysTime& date) {
    int numbers[3];
    ScanDate(value, numbers);
    // Only year, month and day are set; the other fields of date keep their values. Text that
    // cannot be parsed yields 0-0-0 and still returns 1.
    date.nYear = static_cast<int16_t>(numbers[0]);
    date.nMonth = static_cast<int16_t>(numbers[1]);
    date.nDay = static_cast<int16_t>(numbers[2]);
    return 1;
}

int ComMsgTimeHelper::DateSysTimeToValue(const SysTime& date, std::string& value) {
    value = PrintDate(date.nYear, date.nMonth, date.nDay);
    return 1;
}

int ComMsgTimeHelper::ValueToDate(const std::string& value, unsigned long& year, unsigned long& month,
                                  unsigned long& day) {
    int numbers[3];
    ScanDate(value, numbers);
    // The numbers pass through uint32_t, so "-1-2-3" gives year 4294967295, month 2, day 3.
    year = static_cast<uint32_t>(numbers[0]);
    month = static_cast<uint32_t>(numbers[1]);
    day = static_cast<uint32_t>(numbers[2]);
    return 1;
}

int ComMsgTimeHelper::DateToValue(unsigned long year, unsigned long month, unsigned long day, std::string& value) {
    // The reverse of ValueToDate: bits above 32 are dropped, and 4294967295 prints as -1.
    value = PrintDate(static_cast<int>(static_cast<uint32_t>(year)), static_cast<int>(static_cast<uint32_t>(month)),
                      static_cast<int>(static_cast<uint32_t>(day)));
    return 1;
}

void ComMsgTimeHelper::ReadTimeZone(XmlReader& reader, XmlReader::Element* element, TimeZone& zone) {
    ComMsgXmlHelper::ForEachAttribute(reader, element, [&zone](const std::string& name, const std::string& value) {
        // Unknown attributes are ignored, and the date attributes set only the year, month and day
        // of their fields.
        if (name == BiasAttribute)
            zone.Bias = ComMsgXmlHelper::ToInt(value);
        else if (name == StandardNameAttribute)
            ComMsgStringHelper::ValueToWideString(value, zone.StandardName);
        else if (name == StandardBiasAttribute)
            zone.StandardBias = ComMsgXmlHelper::ToInt(value);
        else if (name == StandardDateAttribute)
            ValueToDateSysTime(value, zone.StandardDate);
        else if (name == DaylightNameAttribute)
            ComMsgStringHelper::ValueToWideString(value, zone.DaylightName);
        else if (name == DaylightBiasAttribute)
            zone.DaylightBias = ComMsgXmlHelper::ToInt(value);
        else if (name == DaylightDateAttribute)
            ValueToDateSysTime(value, zone.DaylightDate);
    });
}

void ComMsgTimeHelper::WriteTimeZone(XmlWriter& writer, const TimeZone& zone) {
    // Names are not written, so reading this element back leaves the reader's StandardName and
    // DaylightName as they were.
    std::string standardDate, daylightDate;
    DateSysTimeToValue(zone.StandardDate, standardDate);
    DateSysTimeToValue(zone.DaylightDate, daylightDate);
    writer.WriteAttribute(BiasAttribute, static_cast<int>(zone.Bias));
    writer.WriteAttribute(StandardDateAttribute, standardDate);
    writer.WriteAttribute(StandardBiasAttribute, static_cast<int>(zone.StandardBias));
    writer.WriteAttribute(DaylightDateAttribute, daylightDate);
    writer.WriteAttribute(DaylightBiasAttribute, static_cast<int>(zone.DaylightBias));
}

} // namespace Vesk
