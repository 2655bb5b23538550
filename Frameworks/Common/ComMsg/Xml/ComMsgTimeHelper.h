#pragma once

#include "Bases/SysTime.h"
#include "Bases/TimeZone.h"
#include "Bases/XmlReader.h"

#include <string>

namespace Vesk {

class XmlWriter;

// Text forms of times, dates and time zones in message bodies. Times are engine times (milliseconds since 1970 UTC)
// written as UTC fields "%d-%d-%dT%d:%d:%d.%dZ", whatever the host's zone; dates are "%d-%d-%d". No state; any
// thread.
class ComMsgTimeHelper {
public:
    // 1 and the time for a text ending in "Z"; 0 and time 0 for a text without it or fields that give no time at
    // or after 1970. Numbers the text does not reach count as 0.
    static int ValueToTime(const std::string& value, long long& time);
    // 1 and the text; 0 (text unchanged) for a time that cannot be broken down.
    static int TimeToValue(const long long& time, std::string& value);

    // Year, month and day of the date only; always 1.
    static int ValueToDateSysTime(const std::string& value, SysTime& date);
    static int DateSysTimeToValue(const SysTime& date, std::string& value);
    // Each number is a signed 32-bit decimal kept in the low 32 bits; always 1.
    static int ValueToDate(const std::string& value, unsigned long& year, unsigned long& month, unsigned long& day);
    static int DateToValue(unsigned long year, unsigned long month, unsigned long day, std::string& value);

    // Reads the zone's attributes of element; missing ones leave their fields. A name that cannot be converted
    // throws std::runtime_error; a longer name is cut to its field.
    static void ReadTimeZone(XmlReader& reader, XmlReader::Element* element, TimeZone& zone);
    // Writes Bias, StandardDate, StandardBias, DayLightDate and DayLightBias on the element the caller opened.
    static void WriteTimeZone(XmlWriter& writer, const TimeZone& zone);
};

} // namespace Vesk
