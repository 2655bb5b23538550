#pragma once

#include <QString>

#include <string>

// Reads the values of the recorder's information script and date-time page, as the device plug-in's HTTP
// pass-through hands them back (the answer's text, then zero bytes). Stateless: any thread.
class RecorderPageReader {
public:
    struct Info {
        QString model;
        int timeZone = 0;
        int dstFlag = 0;
    };

    struct DateTime {
        long long currentTime = 0; // UTC seconds since 1970
        int timeZone = 0;
        int dstFlag = 0;
    };

    // The model text, time zone and daylight flag of "/info/info.js"; false, with info untouched, when any of the
    // three is missing.
    static bool ReadInfoScript(const std::string& answer, Info& info);
    // The current time, time zone and daylight flag of the date-time page, read in this order up to the first that is
    // missing: how many were read (0 to 3).
    static int ReadDateTime(const std::string& answer, DateTime& values);

    // The text between key and the next end mark, the key searched from the start of the answer's text (up to its
    // first zero byte); false when either is missing.
    static bool Value(const std::string& answer, const char* key, const char* end, std::string& value);
    // The leading decimal number of the text as atoi reads it (blanks, a sign, digits); 0 when there is none or it
    // does not fit 64 bits.
    static long long Number(const std::string& text);
    // The same for a value that must fit an int; 0 otherwise.
    static int IntNumber(const std::string& text);
};
