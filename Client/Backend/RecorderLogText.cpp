/*
 * Turns a recorder log entry's type, subtype, number and parameter text into its display text. A
 * fixed catalogue maps each type, or each type and subtype pair, to a base text and a form. Find
 * picks the first matching row in catalogue order, and Compose builds the text by that row's form.
 * GetLogMessage copies the result, cut to fit, into the caller's buffer, and writes nothing for an
 * entry the catalogue lacks.
 */
#include "Client/Backend/RecorderLogText.h"

#include <cstring>
#include <string>

namespace {

// How an entry's text is made from its catalogue text T, the number n and the parameter text P.
enum class Form {
    Fixed,       // T
    ColonParam,  // T " : " P
    Storage,     // T " " P " STORAGE"
    ColonNumber, // T " : " n
    Switch,      // T " " n " : " ON for subtype 1, else OFF
    Param,       // P
};

// Types whose text does not depend on the subtype.
constexpr int kAnySubtype = -1;

// One catalogue row; type and subtype select it, and form says how its text combines with the
// entry's number and parameter.
struct CatalogueText {
    // Several rows may share a type, one for each subtype.
    int type;
    // Either a specific subtype or kAnySubtype. For Switch rows, the entry's subtype also picks ON
    // for 1 and OFF for anything else.
    int subtype;
    Form form;
    // The base text; it is empty for Param rows, whose output is the parameter alone.
    const char* text;
};

// The recorder's log catalogue, spelled as the recorder's own screens spell it.
constexpr CatalogueText kCatalogue[] = {
    {0, kAnySubtype, Form::Fixed, "SYSTEM STARTED"},
    {1, kAnySubtype, Form::Fixed, "SYSTEM SHUTDOWN"},
    {2, kAnySubtype, Form::Fixed, "ABNORMAL SHUTDOWN DETECTED"},
    {3, kAnySubtype, Form::Fixed, "SYSTEM RECOVERED"},
    {4, kAnySubtype, Form::ColonParam, "SYSTEM DATE&TIME CHANGED"},
    {5, kAnySubtype, Form::ColonParam, "FIRMWARE UPGRADE START"},
    {6, kAnySubtype, Form::ColonParam, "FORMAT DISKS"},
    {7, kAnySubtype, Form::ColonParam, "CHECK DISK"},

    {8, 0, Form::ColonParam, "LOCAL LOG ON : LIVE DISPLAY"},
    {8, 1, Form::ColonParam, "LOCAL LOG ON : SEARCH"},
    {8, 2, Form::ColonParam, "LOCAL LOG ON : ARCHIVING"},
    {8, 3, Form::ColonParam, "LOCAL LOG ON : SYSTEM SETUP"},
    {8, 4, Form::ColonParam, "LOCAL LOG ON : RECORD SETUP"},
    {9, 0, Form::ColonParam, "LOCAL LOG OFF : LIVE DISPLAY"},
    {9, 1, Form::ColonParam, "LOCAL LOG OFF : SEARCH"},
    {9, 2, Form::ColonParam, "LOCAL LOG OFF : ARCHIVING"},
    {9, 3, Form::ColonParam, "LOCAL LOG OFF : SYSTEM SETUP"},
    {9, 4, Form::ColonParam, "LOCAL LOG OFF : RECORD SETUP"},
    {10, 0, Form::ColonParam, "REMOTE LOG ON : LIVE DISPLAY"},
    {10, 1, Form::ColonParam, "REMOTE LOG ON : SEARCH"},
    {10, 2, Form::ColonParam, "REMOTE LOG ON : ARCHIVING"},
    {10, 3, Form::ColonParam, "REMOTE LOG ON : SYSTEM SETUP"},
    {10, 4, Form::ColonParam, "REMOTE LOG ON : RECORD SETUP"},
    {11, 0, Form::ColonParam, "REMOTE LOG OFF : LIVE DISPLAY"},
    {11, 1, Form::ColonParam, "REMOTE LOG OFF : SEARCH"},
    {11, 2, Form::ColonParam, "REMOTE LOG OFF : ARCHIVING"},
    {11, 3, Form::ColonParam, "REMOTE LOG OFF : SYSTEM SETUP"},
    {11, 4, Form::ColonParam, "REMOTE LOG OFF : RECORD SETUP"},

    {12, 0, Form::ColonParam, "RECORD SETUP CHANGED : RECORD MODE"},
    {12, 7, Form::ColonParam, "RECORD SETUP CHANGED : PANIC RECORD PARAMETER"},
    {12, 16, Form::ColonParam, "RECORD SETUP CHANGED : ALARM RECORD PARAMETER"},
    {12, 17, Form::ColonParam, "RECORD SETUP CHANGED : ALARM RECORD SCHDULE"},
    {12, 18, Form::ColonParam, "RECORD SETUP CHANGED : CONTINUOUS/MOTION RECORD SCHEDULE"},
    {12, 19, Form::ColonParam, "RECORD SETUP CHANGED : CONTINUOUS/MOTION RECORD SCHEDULE"},

    {13, 0, Form::ColonParam, "SYSTEM SETUP CHANGED : CAMERA TITLE"},
    {13, 1, Form::ColonParam, "SYSTEM SETUP CHANGED : CAMERA COLOR"},
    {13, 2, Form::ColonParam, "SYSTEM SETUP CHANGED : CAMERA PTZ"},
    {13, 3, Form::ColonParam, "SYSTEM SETUP CHANGED : CAMERA OSD"},
    {13, 4, Form::ColonParam, "SYSTEM SETUP CHANGED : SENSOR EVENT"},
    {13, 7, Form::ColonParam, "SYSTEM SETUP CHANGED : STORAGE EVENT"},
    {13, 9, Form::ColonParam, "SYSTEM SETUP CHANGED : EVENT ACTION ALARAM OUT"},
    {13, 10, Form::ColonParam, "SYSTEM SETUP CHANGED : EVENT ACTION E-MAIL NOTIFICATION"},
    {13, 13, Form::ColonParam, "SYSTEM SETUP CHANGED : EVENT ACTION BUZZER"},
    {13, 15, Form::ColonParam, "SYSTEM SETUP CHANGED : DISPLAY MAIN DISPLAY"},
    {13, 16, Form::ColonParam, "SYSTEM SETUP CHANGED : DISPLAY SPOT1#"},
    {13, 17, Form::ColonParam, "SYSTEM SETUP CHANGED : DISPLAY SPOT2#"},
    {13, 18, Form::ColonParam, "SYSTEM SETUP CHANGED : DISPLAY SPOT3#"},
    {13, 19, Form::ColonParam, "SYSTEM SETUP CHANGED : DISPLAY SPOT4#"},
    {13, 20, Form::ColonParam, "SYSTEM SETUP CHANGED : AUDIO"},
    {13, 21, Form::ColonParam, "SYSTEM SETUP CHANGED : USER ID"},
    {13, 22, Form::ColonParam, "SYSTEM SETUP CHANGED : USER GROUP"},
    {13, 24, Form::ColonParam, "SYSTEM SETUP CHANGED : NETWORK EMAIL"},
    {13, 25, Form::ColonParam, "SYSTEM SETUP CHANGED : SYSTEM GERNERAL INFOMATION"},
    {13, 26, Form::ColonParam, "SYSTEM SETUP CHANGED : SYSTEM DATE&TIME"},
    {13, 27, Form::ColonParam, "STORAGE OPRATION"},
    {13, 28, Form::ColonParam, "CAMERA COVERT"},
    {13, 29, Form::ColonParam, "CAMERA MOTION SENSOR"},
    {13, 32, Form::ColonParam, "CAMERA AUDIO MAPPING"},
    {13, 33, Form::ColonParam, "DISPLAY OSD"},
    {13, 34, Form::ColonParam, "DISPLAY MONITOR"},
    {13, 35, Form::ColonParam, "AUDIO BUZZER"},
    {13, 36, Form::ColonParam, "CONTROL DEVICE"},
    {13, 37, Form::ColonParam, "AUTO LOGOUT"},
    {13, 38, Form::ColonParam, "NETWORK IP"},
    {13, 39, Form::ColonParam, "NETWORK DDNS"},

    {14, kAnySubtype, Form::Switch, "SENSOR"},
    {15, kAnySubtype, Form::Switch, "MOTION DETECTION"},
    {16, kAnySubtype, Form::ColonNumber, "VIDEO IN"},
    {17, kAnySubtype, Form::ColonNumber, "VIDEO LOSS"},
    {19, kAnySubtype, Form::Storage, "S.M.A.R.T. WARING"},
    {20, kAnySubtype, Form::Storage, "HDD OVER TEMPERATURE"},
    {21, kAnySubtype, Form::Storage, "DISK FULL"},
    {22, kAnySubtype, Form::Storage, "OVERWRITE START"},

    {23, 0, Form::ColonNumber, "CONTINUOUS RECORDING ON"},
    {23, 1, Form::ColonNumber, "ALARM RECORDING ON"},
    {23, 2, Form::ColonNumber, "MOTION RECORDING ON"},
    {23, 3, Form::ColonNumber, "U.EVT. RECORDING ON"},
    {23, 4, Form::ColonNumber, "PAINC RECORDING ON"},
    {24, 0, Form::ColonNumber, "CONTINUOUS RECORDING OFF"},
    {24, 1, Form::ColonNumber, "ALARM RECORDING OFF"},
    {24, 2, Form::ColonNumber, "MOTION RECORDING OFF"},
    {24, 3, Form::ColonNumber, "U.EVT. RECORDING OFF"},
    {24, 4, Form::ColonNumber, "PANIC RECORDING OFF"},

    {25, 0, Form::ColonParam, "EMAIL SENT"},
    {25, 1, Form::ColonParam, "ARCHIVE START"},
    {25, 2, Form::ColonParam, "ARCHIVE END"},
    {25, 3, Form::ColonParam, "FACTORY DEFAULT"},
    {25, 4, Form::ColonParam, "SYSTEM DATA SAVE"},
    {25, 5, Form::ColonParam, "SYSTEM DATA LOAD"},
    {25, 6, Form::ColonNumber, "NO VIDEO"},
    {25, 7, Form::Fixed, "CPU FAN FAIL"},
    {25, 8, Form::ColonParam, "CURRENT CUP FAN RPM"},
    {25, 9, Form::Fixed, "SYSTEM FAN FAIL"},
    {25, 10, Form::ColonParam, "CURRENT SYSTEM FAN RPM"},
    {25, 11, Form::Fixed, "CPU TEMPERATURE FAIL"},
    {25, 12, Form::ColonParam, "CURRENT CPU TEMPERATURE"},
    {25, 13, Form::Fixed, "SYSTEM TEMPERATURE FAIL"},
    {25, 14, Form::ColonParam, "CURRENT SYSTEM TEMPERATURE"},
    {25, 15, Form::Fixed, "RTC BATTERY FAIL"},
    {25, 16, Form::Fixed, "AUDO TIME SYNC FAIL"},
    {25, 17, Form::Fixed, "AUDO TIME SYNC OK"},
    {25, 18, Form::ColonParam, "LOGIN FAIL"},
    {25, 19, Form::Fixed, "AUTO LOGOUT"},
    {25, 20, Form::ColonParam, "TIMEZONE CHANGED"},
    {25, 21, Form::ColonParam, "LANGUAGE CHANGED"},
    {25, 22, Form::ColonParam, "DATA RESERVED"},
    {25, 23, Form::ColonParam, "REMOVE RESERVED DATA"},

    {26, 0, Form::ColonParam, "ERROR CODE"},
    {26, 1, Form::Param, ""},
    {26, 2, Form::ColonParam, "SYSLOG_EMERG"},
    {26, 3, Form::ColonParam, "SYSLOG_ALERT"},
    {26, 4, Form::ColonParam, "SYSLOG_CRIT"},
    {26, 5, Form::ColonParam, "SYSLOG_ERR"},
    {26, 6, Form::ColonParam, "SYSLOG_WARNING"},
    {26, 7, Form::ColonParam, "SYSLOG_NOTICE"},
    {26, 8, Form::ColonParam, "SYSLOG_INFO"},
    {26, 9, Form::ColonParam, "SYSLOG_DEBUG"},
    {26, 10, Form::Fixed, "SYSTEM_DEBUG_BOOTING_FAIL"},
    {26, 11, Form::Fixed, "SYSTEM_DEBUG_HDD_REMOVED_BY_USER"},
    {26, 12, Form::Fixed, "SYSTEM_DEBUG_SYSBD_IMPORT"},
    {26, 13, Form::Fixed, "SYSTEM_DEBUG_SYSBD_EXPORT"},
    {26, 14, Form::Fixed, "SYSTEM_DEBUG_DATA_RESERVED"},
    {26, 15, Form::Fixed, "SYSTEM_DEBUG_RESERVED_DATA_REMOVED"},
    {26, 16, Form::Fixed, "SYSTEM_DEBUG_NAND_LOG_STRING"},
    {26, 18, Form::Fixed, "SYSTEM_DEBUG_FW_UPGRADE_PING"},
    {26, 19, Form::Fixed, "SYSTEM_DEBUG_FW_UPGRADE_PONG"},
    {26, 20, Form::Fixed, "SYSTEM_DEBUG_WATCHDOG"},
    {26, 21, Form::Fixed, "SYSTEM_DEBUG_IFS_HOLD_SYSTEM"},
    {26, 22, Form::Fixed, "SYSTEM_DEBUG_UI_HOLD_SYSTEM"},
    {26, 23, Form::Fixed, "SYSTEM_DEBUG_SYSTEM_TIME_CHANGE"},
    {26, 24, Form::Fixed, "SYSTEM_DEBUG_SMART"},
    {26, 25, Form::Fixed, "SYSTEM_DEBUG_HOTKEY"},

    {27, kAnySubtype, Form::Param, ""},

    {28, 0, Form::Fixed, "WAN PORT ON"},
    {28, 1, Form::Fixed, "WAN PORT OFF"},
    {28, 2, Form::Fixed, "LAN PORT ON"},
    {28, 3, Form::Fixed, "LAN PORT OFF"},
    {28, 4, Form::ColonNumber, "CAM PORT LINK"},
    {28, 5, Form::ColonNumber, "CAM PORT UNLINK"},
    {28, 6, Form::ColonNumber, "CAM PORT ERROR (TIMEOUT)"},
    {28, 7, Form::ColonNumber, "CAM PORT ERROR (UNKNOWN DEVICE)"},
    {28, 8, Form::ColonParam, "IP CONFILICT DETECTED"},
    {28, 9, Form::ColonParam, "IP CHANGED"},
    {28, 10, Form::ColonParam, "DHCP OK"},
    {28, 11, Form::ColonParam, "DHCP IPCHANGED"},
    {28, 12, Form::Fixed, "DHCP FAIL"},
    {28, 13, Form::Fixed, "NETWORK ATTACK DETECTED"},
    {28, 14, Form::Fixed, "BAD DNS"},
    {28, 15, Form::Fixed, "BAD GATEWAY"},
    {28, 16, Form::Fixed, "DDNS UPDATE FAIL"},
    {28, 17, Form::Fixed, "WAN FAIL"},
    {28, 18, Form::Fixed, "EMAIL SEND FAIL"},
    {28, 19, Form::Fixed, "NETWORK TIME SYNC FAIL"},
    {28, 20, Form::ColonParam, "NETWORK LOGIN FAIL"},

    {29, 0, Form::ColonNumber, "DEVICE READY"},
    {29, 1, Form::ColonNumber, "DEVICE OUT"},
    {29, 2, Form::ColonNumber, "DEVICE RESET"},
    {29, 3, Form::ColonNumber, "UNKOWN DEVICE"},
    {29, 4, Form::ColonNumber, "DEVICE CONNECTION FAILED"},
    {29, 5, Form::ColonNumber, "DEVICE LOGIN FAILED"},
    {29, 6, Form::ColonNumber, "NETWORK LOGIN FAIL"},
    {29, 7, Form::ColonNumber, "NETWORK LOGIN FAIL"},
};

// Scans the catalogue in order and returns the first match, so a kAnySubtype row placed before
// specific rows of the same type would hide them. A type absent from the catalogue, such as 18, or
// a subtype absent for its type, such as type 12 subtype 1, gives nullptr.
const CatalogueText* Find(int type, int subtype) {
    for (const CatalogueText& entry : kCatalogue)
        if (entry.type == type && (entry.subtype == kAnySubtype || entry.subtype == subtype))
            return &entry;
    return nullptr;
}

// param must not be null, and GetLogMessage passes an empty string in its place. For example, type
// 14 with n 3 gives "SENSOR 3 : ON" for subtype 1 and "SENSOR 3 : OFF" otherwise. Type 16 with n 2
// gives "VIDEO IN : 2", and type 21 with param "X" gives "DISK FULL X STORAGE".
std::string Compose(const CatalogueText& entry, int n, int subtype, const char* param) {
    const std::string text = entry.text;
    // The number text is built for every form, though only ColonNumber and Switch use it.
    const std::string number = std::to_string(n);
    switch (entry.form) {
    case Form::Fixed:
        // Fixed rows ignore both the number and the parameter.
        return text;
    case Form::ColonParam:
        return text + " : " + param;
    case Form::Storage:
        return text + " " + param + " STORAGE";
    case Form::ColonNumber:
        return text + " : " + number;
    case Form::Switch:
        return text + " " + number + " : " + (subtype == 1 ? "ON" : "OFF");
    case Form::Param:
        // The row's text is not used here, so the output is the parameter alone, possibly empty.
        return param;
    }
    // Reached only for a form value outside the enum, since the switch names every enumerator.
    return std::string();
}

} // namespace

// When the type and subtype are unknown, out is null or outSize is 0, nothing is written, not even
// a terminator, and the buffer keeps its old contents.
void GetLogMessage(int type, int n, int subtype, int /*extra*/, const char* param, char* out, std::size_t outSize) {
    const CatalogueText* entry = Find(type, subtype);
    if (!entry || !out || outSize == 0)
        return;
    // A null param becomes an empty string. For example, type 4 with a null param gives "SYSTEM
    // DATE&TIME CHANGED : " with a trailing space.
    const std::string text = Compose(*entry, n, subtype, param ? param : "");
    // Copies at most outSize - 1 bytes so the terminator always fits. For example, "SYSTEM
    // STARTED" (14 characters) into an outSize of 10 copies the 9 bytes "SYSTEM ST" and a
    // terminator; into an outSize of 15 it copies all 14.
    const std::size_t length = text.size() < outSize ? text.size() : outSize - 1;
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}
