// The recorder log texts: the catalogue's forms and spellings, entries without a text, and parameter texts of any
// length or content, which are copied and never read as formats.

#include "Client/Backend/RecorderLogText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The text as the adapter makes it: a zero-filled buffer with room for the catalogue text and the parameter.
std::string Text(int type, int n, int subtype, const std::string& param = "") {
    // The buffer has room for the catalogue text, the parameter and one terminator, and starts all
    // zero, so an entry that writes nothing comes back as an empty string.
    std::vector<char> out(kLogMessageRoom + param.size() + 1, '\0');
    // The fourth argument is 0 in every call in this file, and the size passed is the whole
    // buffer.
    GetLogMessage(type, n, subtype, 0, param.c_str(), out.data(), out.size());
    // The result is read up to the first zero byte.
    return out.data();
}

// One row of a table: type and subtype pick the entry, n is the number some texts show, param is
// the parameter text and text is the expected result.
struct Case {
    int type;
    int n;
    int subtype;
    const char* param;
    const char* text;
};

// Some entries show n ("SENSOR 2 : ON" for n = 2), some join the parameter, and some ignore it
// ({0, 1, 9, "x"} gives "SYSTEM STARTED"). For type 14, subtype 1 reads ON while 0 and 5 both read
// OFF. Type 26 subtype 1 and type 27 subtype 3 give the parameter alone.
TEST(RecorderLogText, CatalogueTexts) {
    const Case cases[] = {
        {0, 1, 9, "x", "SYSTEM STARTED"},
        {1, 1, 0, "", "SYSTEM SHUTDOWN"},
        {2, 1, 0, "", "ABNORMAL SHUTDOWN DETECTED"},
        {3, 1, 0, "", "SYSTEM RECOVERED"},
        {4, 1, 3, "2014-03-07", "SYSTEM DATE&TIME CHANGED : 2014-03-07"},
        {5, 1, 0, "v2", "FIRMWARE UPGRADE START : v2"},
        {6, 1, 0, "HDD1", "FORMAT DISKS : HDD1"},
        {7, 1, 0, "HDD2", "CHECK DISK : HDD2"},
        {8, 1, 1, "abc", "LOCAL LOG ON : SEARCH : abc"},
        {9, 1, 4, "p", "LOCAL LOG OFF : RECORD SETUP : p"},
        {10, 1, 0, "p", "REMOTE LOG ON : LIVE DISPLAY : p"},
        {11, 1, 2, "p", "REMOTE LOG OFF : ARCHIVING : p"},
        {12, 1, 17, "p", "RECORD SETUP CHANGED : ALARM RECORD SCHDULE : p"},
        {12, 1, 19, "p", "RECORD SETUP CHANGED : CONTINUOUS/MOTION RECORD SCHEDULE : p"},
        {13, 1, 10, "p", "SYSTEM SETUP CHANGED : EVENT ACTION E-MAIL NOTIFICATION : p"},
        {13, 1, 27, "p", "STORAGE OPRATION : p"},
        {13, 1, 39, "p", "NETWORK DDNS : p"},
        {14, 2, 1, "", "SENSOR 2 : ON"},
        {14, 2, 0, "", "SENSOR 2 : OFF"},
        {14, 2, 5, "", "SENSOR 2 : OFF"},
        {15, 16, 1, "", "MOTION DETECTION 16 : ON"},
        {16, 3, 0, "", "VIDEO IN : 3"},
        {17, 3, 7, "", "VIDEO LOSS : 3"},
        {19, 1, 0, "HDD1", "S.M.A.R.T. WARING HDD1 STORAGE"},
        {20, 1, 0, "HDD2", "HDD OVER TEMPERATURE HDD2 STORAGE"},
        {21, 1, 0, "HDD1", "DISK FULL HDD1 STORAGE"},
        {22, 1, 0, "HDD1", "OVERWRITE START HDD1 STORAGE"},
        {23, 4, 4, "", "PAINC RECORDING ON : 4"},
        {24, 4, 4, "", "PANIC RECORDING OFF : 4"},
        {25, 1, 0, "a@b", "EMAIL SENT : a@b"},
        {25, 9, 6, "", "NO VIDEO : 9"},
        {25, 1, 8, "3000", "CURRENT CUP FAN RPM : 3000"},
        {25, 1, 16, "", "AUDO TIME SYNC FAIL"},
        {25, 1, 19, "", "AUTO LOGOUT"},
        {25, 1, 23, "q", "REMOVE RESERVED DATA : q"},
        {26, 1, 0, "E42", "ERROR CODE : E42"},
        {26, 1, 1, "raw text", "raw text"},
        {26, 1, 9, "d", "SYSLOG_DEBUG : d"},
        {26, 1, 25, "", "SYSTEM_DEBUG_HOTKEY"},
        {27, 1, 3, "as it stands", "as it stands"},
        {28, 1, 0, "", "WAN PORT ON"},
        {28, 5, 5, "", "CAM PORT UNLINK : 5"},
        {28, 7, 7, "", "CAM PORT ERROR (UNKNOWN DEVICE) : 7"},
        {28, 1, 8, "10.0.0.9", "IP CONFILICT DETECTED : 10.0.0.9"},
        {28, 1, 19, "", "NETWORK TIME SYNC FAIL"},
        {28, 1, 20, "u", "NETWORK LOGIN FAIL : u"},
        {29, 12, 0, "", "DEVICE READY : 12"},
        {29, 12, 3, "", "UNKOWN DEVICE : 12"},
        {29, 12, 7, "", "NETWORK LOGIN FAIL : 12"},
    };
    // Each failure is tagged with type/subtype, so the failing row can be found in the table.
    for (const Case& c : cases)
        EXPECT_EQ(c.text, Text(c.type, c.n, c.subtype, c.param)) << c.type << "/" << c.subtype;
}

// Rows include unknown types (18, 30, 99, -1), a negative subtype and subtypes past the end of an
// entry's table.
TEST(RecorderLogText, EntriesWithoutTextLeaveTheBufferAsItIs) {
    const Case cases[] = {
        {12, 1, 5, "p", ""}, {13, 1, 5, "p", ""},  {13, 1, 40, "p", ""}, {8, 1, 5, "p", ""},   {18, 1, 0, "p", ""},
        {23, 1, 5, "", ""},  {25, 1, 24, "p", ""}, {26, 1, 17, "p", ""}, {28, 1, 21, "p", ""}, {29, 1, 8, "", ""},
        {30, 1, 0, "p", ""}, {99, 1, 0, "p", ""},  {-1, 1, 0, "p", ""},  {26, 1, -1, "p", ""},
    };
    for (const Case& c : cases) {
        // The buffer is filled in advance, so the expectation holds only if the call writes
        // nothing to it, not even a terminator.
        char out[kLogMessageRoom] = "untouched";
        GetLogMessage(c.type, c.n, c.subtype, 0, c.param, out, sizeof out);
        EXPECT_STREQ("untouched", out) << c.type << "/" << c.subtype;
    }
    // A copied parameter text may be empty.
    EXPECT_EQ("", Text(27, 1, 0, ""));
    // This entry gives "raw text" in CatalogueTexts when its parameter is "raw text". Here the
    // empty result comes from the empty parameter, not from a missing entry.
    EXPECT_EQ("", Text(26, 1, 1, ""));
}

TEST(RecorderLogText, ParameterTextIsCopiedWhateverItHolds) {
    // The text holds conversions that take an argument, %n (which writes through one) and an
    // escaped percent sign. Each of them must come back character for character.
    const std::string formats = "%s%n%x%d%%";
    EXPECT_EQ(formats, Text(27, 1, 0, formats));
    // The parameter sits between two catalogue parts here, and after one in the next check.
    EXPECT_EQ("DISK FULL " + formats + " STORAGE", Text(21, 1, 0, formats));
    EXPECT_EQ("LOCAL LOG ON : SEARCH : " + formats, Text(8, 1, 1, formats));

    // 20000 characters is far beyond kLogMessageRoom. Text sizes its buffer by room plus
    // parameter, so the whole text must arrive.
    const std::string longText(20000, 'p');
    EXPECT_EQ("ERROR CODE : " + longText, Text(26, 1, 0, longText));

    // A buffer too short for the text gets as much as fits, and its terminating zero.
    std::vector<char> small(8, 'z');
    // The 8-byte buffer has no zero byte of its own. "ERROR C" is 7 characters, plus the
    // terminator, which makes 8.
    GetLogMessage(26, 1, 0, 0, longText.c_str(), small.data(), small.size());
    EXPECT_EQ("ERROR C", std::string(small.data()));
    // With a null parameter the call must still write the entry's prefix, cut to the buffer and
    // terminated.
    GetLogMessage(26, 1, 0, 0, nullptr, small.data(), small.size());
    EXPECT_EQ("ERROR C", std::string(small.data()));
}

TEST(RecorderLogText, LongestCatalogueTextFitsTheRoom) {
    // The caller sizes its buffer by this room plus the parameter; a number as long as an int can be must fit too.
    EXPECT_LT(Text(13, 1, 10, "").size() + 1, kLogMessageRoom);
    // -2147483647 - 1 is the smallest int, written this way because the literal 2147483648 does
    // not fit an int. Its 11 characters are the longest decimal form an int has. The + 1 counts
    // the terminator, and EXPECT_LT asks for a byte more than that.
    EXPECT_LT(Text(28, -2147483647 - 1, 7, "").size() + 1, kLogMessageRoom);
}

} // namespace
