/*
 * Fetches and sets a recorder's configuration and state over its HTTP CGI: each public call locks
 * the service, builds an "api=..." payload and hands it to Call, which posts it through the
 * parser, turns a 401 or a nonzero return_code into lastError and leaves a Body pointing at the
 * answer's body. The call then reads "key=value" lines through Read and ReadNumber, checking
 * numbers against their ranges, into the caller's structures. Call sets lastError to Failed first
 * and leaves it so even on success; every call that goes through Call ends its success path in
 * Succeed. Lists are read by index up to the first missing key.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrHttpService.h"

#include "Bases/Tchar.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrDataHelper.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrHostResolver.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrTcpSocket.h"
#include "tools/time/OrvTimeEx.h"
#include "tools/time/OrvTimeTables.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace Vesk {

namespace {

// The size of every answer buffer in this file; Call clears and fills exactly this many bytes.
constexpr std::size_t kAnswerBytes = NuvH264DvrHttpParser::kAnswerBytes;

using namespace ResultCode;

// The status of refused credentials.
constexpr unsigned kStatusUnauthorized = 401;

// The recorder's return codes.
constexpr unsigned long long kReturnOk = 0;
// Call reads return_code as hexadecimal and maps these to lastError; 0 is success and any other
// value is Failed, so "10" (sixteen) is Failed too.
constexpr unsigned long long kReturnRefused = 1;
constexpr unsigned long long kReturnInvalidArgument = 3;
constexpr unsigned long long kReturnNotAuthorised = 4;

// SetAlarmOut writes the mask's low 16 bits, highest first, as '0' and '1' characters.
constexpr int kAlarmOutBits = 16;
// Characters of the live status that count.
constexpr int kLoginGroupChars = 511;
// The buffer form copies at most this many characters of act_recording, so a longer value loses
// its tail.
constexpr int kRecordingChars = 4095;

constexpr long long kKiB = 1024;
constexpr long long kMiB = kKiB * kKiB;
// Binary units: "500GB" counts 500 × 1,073,741,824 = 536,870,912,000 bytes.
constexpr long long kGiB = kMiB * kKiB;
constexpr long long kTiB = kGiB * kKiB;

// Enough for a signed 32-bit number in decimal and its terminator.
constexpr int kNumberChars = 16;

// The event kinds of the log search, bit i of the type mask switching kind i.
constexpr int kEventKinds = 9;
// One byte of DvrLogUnit::text stays for the terminator ReadLogValue writes.
constexpr int kLogTextChars = sizeof(DvrLogUnit::text) - 1;
constexpr int16_t kLogParam = -1;
// An entry needs at least "logN=T" and "dateN=S", each with a line feed, so one answer holds no more entries than this.
constexpr int kMinLogEntryChars = 15;
// 51,200 / 15 gives 3,413: GetEventLog allocates no more units than that, whatever result_count
// claims.
constexpr int kMaxLogEntries = static_cast<int>(kAnswerBytes / kMinLogEntryChars);

// Ranges of the numbers the calls read.
constexpr long long kMaxPort = 65535;
constexpr long long kMaxInt32 = std::numeric_limits<int32_t>::max();

// Hands a log block to ReleaseDvrLog when GetEventLog's unique_ptr drops it, as when an entry
// fails to read.
struct FreeDvrLog {
    void operator()(DvrLog* log) const { ReleaseDvrLog(log); }
};

// A whole decimal number, an optional minus sign and digits and nothing else, between low and high.
bool ParseWhole(const std::string& text, long long low, long long high, long long& value) {
    constexpr std::size_t kMaxDigits = 18; // beyond every range read here, and no overflow
    const bool negative = !text.empty() && text[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    // An empty text, a lone "-", a "+" sign, a space or more than 18 digits fail; "-0" reads as 0.
    if (text.size() == first || text.size() - first > kMaxDigits ||
        !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    long long read = 0;
    for (std::size_t i = first; i < text.size(); ++i)
        read = read * 10 + (text[i] - '0');
    // The sign comes after the digits are summed: "-12" reads 12 and ends as -12, then meets the
    // range check.
    if (negative)
        read = -read;
    if (read < low || read > high)
        return false;
    // value is left alone on any failure.
    value = read;
    return true;
}

// Holds a number to its field type's own range: for a uint8_t field "256" and "-1" both fail
// instead of wrapping.
template <typename T> bool ParseField(const std::string& text, T& field) {
    long long value = 0;
    if (!ParseWhole(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), value))
        return false;
    field = static_cast<T>(value);
    return true;
}

// A leading decimal number with an optional sign, as atoi reads it, held to the signed 32-bit range. Only for the
// firmware's model digits, which the version text runs on after.
int32_t LeadingDecimal(const std::string& text) {
    // Leading blanks are skipped and reading stops at the first non-digit: "510A" gives 510, while
    // "" or "A51" gives 0.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    // Clamping at 2^31 keeps value * 10 far inside long long and lets "-2147483648" come out
    // exact; a positive 2^31 drops to 2147483647.
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(kLimit, value * 10 + (text[i] - '0'));
    value = negative ? -value : std::min(value, kLimit - 1);
    return static_cast<int32_t>(value);
}

// A hexadecimal number with an optional "0x" and nothing else; false without any digit or with any other character.
bool ParseHex(const std::string& text, unsigned long long& value) {
    // An empty text or "0x" alone has no digit and fails; a lone "0" is read as a digit.
    std::size_t i = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 2 : 0;
    if (i == text.size())
        return false;
    value = 0;
    for (; i < text.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
        int digit = std::isdigit(static_cast<unsigned char>(text[i]))
                        ? text[i] - '0'
                        : std::tolower(static_cast<unsigned char>(text[i])) - 'a' + 10;
        // Anything this large is an unknown code anyway.
        value = std::min<unsigned long long>(value * 16 + static_cast<unsigned long long>(digit),
                                             std::numeric_limits<uint32_t>::max());
    }
    return true;
}

// "type.channel.subType.text", each number in its field's range; a value without any "." is a type alone, with
// the whole value as its text. False when a number is not one.
bool ReadLogValue(const std::string& value, DvrLogUnit& unit) {
    // Examples: "3.2.7.Disk full" gives type 3, channel 2, subType 7 and text "Disk full"; "5"
    // gives type 5 and text "5"; "3.2" gives an empty text. Fields not named keep what the unit
    // held.
    std::string text = value;
    std::size_t first = value.find('.');
    if (!ParseField(value.substr(0, first), unit.type))
        return false;
    if (first != std::string::npos) {
        text.clear();
        std::size_t second = value.find('.', first + 1);
        // With no second dot, npos as the length takes the rest of the value.
        if (!ParseField(value.substr(first + 1, second == std::string::npos ? second : second - first - 1),
                        unit.channel))
            return false;
        if (second != std::string::npos) {
            std::size_t third = value.find('.', second + 1);
            if (!ParseField(value.substr(second + 1, third == std::string::npos ? third : third - second - 1),
                            unit.subType))
                return false;
            // The text is everything after the third dot, further dots included: "1.0.0.a.b" gives
            // "a.b".
            if (third != std::string::npos)
                text = value.substr(third + 1);
        }
    }
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(kLogTextChars));
    std::memcpy(unit.text, text.data(), length);
    unit.text[length] = '\0';
    unit.param = kLogParam;
    unit.spare = 0;
    return true;
}

// "seconds.milliseconds" in UTC (the recorder's unsigned 32-bit seconds, 0-999 milliseconds), as the recorder-local
// time of its zone. False when a number is not one.
bool ReadLogDate(const std::string& value, const DvrTimeZone& zone, DvrLogUnit& unit) {
    constexpr long long kMaxMilliseconds = 999;
    // Milliseconds are a whole number, not a fraction: "86400.5" gives 5 ms, not 500; no dot gives
    // 0, and a dot with nothing after it fails.
    std::size_t dot = value.find('.');
    long long seconds = 0, milliseconds = 0;
    if (!ParseWhole(value.substr(0, dot), 0, std::numeric_limits<uint32_t>::max(), seconds) ||
        (dot != std::string::npos && !ParseWhole(value.substr(dot + 1), 0, kMaxMilliseconds, milliseconds)))
        return false;
    OrvTimeEx local(static_cast<long>(seconds), zone.index, zone.dst);
    local.getTime(unit.time);
    // Set after getTime, so the unit holds the answer's milliseconds and the zone asked for,
    // whatever getTime wrote there.
    unit.time.millisecond = static_cast<int16_t>(milliseconds);
    unit.time.zone = zone.index;
    unit.time.dst = zone.dst;
    return true;
}

// The value narrowed to int32_t in decimal; kNumberChars holds "-2147483648" (11 characters) and
// its terminator.
std::string Number(long value) {
    char text[kNumberChars];
    return _itoa(static_cast<int32_t>(value), text, 10);
}

// Key("cam_title", 3) gives "cam_title3=", with the trailing "=" the extractors expect.
std::string Key(const char* name, int index) {
    return name + std::to_string(index) + "=";
}

// One disk of "500GB": the leading digits in the unit the piece names, in bytes; at most the largest count.
int64_t DiskBytes(const std::string& piece) {
    // Leading digits only, held to the int32_t maximum; a piece with no leading digit counts 0
    // bytes.
    long long count = 0;
    for (std::size_t i = 0; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i)
        count = std::min<long long>(std::numeric_limits<int32_t>::max(), count * 10 + (piece[i] - '0'));
    long long unit = 1;
    // The unit may stand anywhere in the piece, TB looked for before GB and MB; a piece with none
    // counts plain bytes.
    if (piece.find("TB") != std::string::npos)
        unit = kTiB;
    else if (piece.find("GB") != std::string::npos)
        unit = kGiB;
    else if (piece.find("MB") != std::string::npos)
        unit = kMiB;
    // The count times the unit is capped at the int64_t maximum: the largest count in TiB would
    // not fit.
    return count > std::numeric_limits<int64_t>::max() / unit ? std::numeric_limits<int64_t>::max() : count * unit;
}

// Disk sizes of "500GB/2TB/": pieces up to the first empty one.
void ReadDiskCapacities(std::string text, std::list<int64_t>& capacities) {
    // Upper-cased first, so "500gb" counts as gigabytes.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    std::size_t begin = 0;
    // "500GB/2TB/" gives two sizes and stops at the empty piece after the last "/"; "500GB//2TB"
    // gives one; an empty text gives none. Sizes are appended to what capacities held.
    for (;;) {
        std::size_t end = text.find('/', begin);
        std::string piece = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (piece.empty())
            return;
        capacities.push_back(DiskBytes(piece));
        if (end == std::string::npos)
            return;
        begin = end + 1;
    }
}

} // namespace

NuvH264DvrHttpService::NuvH264DvrHttpService() = default;

NuvH264DvrHttpService::~NuvH264DvrHttpService() = default;

// Needs answer to hold kAnswerBytes; body.text then points into it, so body is good only while
// answer lives. The callers hold the lock already and the same thread takes it again here.
bool NuvH264DvrHttpService::Call(const RtspInfo& info, HttpFormat format, const std::string& payload, char* answer,
                                 Body& body) {
    CsLocker locker(lock);
    std::memset(answer, 0, kAnswerBytes);
    // Failed from the start: every false below that sets nothing else reports it, a cancelled
    // request included.
    lastError = Failed;
    HttpAnswerInfo got;
    if (!parser.SendRequest(info.host, info.webPort, info.user, info.password, NuvH264DvrHttpParser::kCgiPath, format,
                            payload, answer, static_cast<int>(kAnswerBytes), &got, cancel)) {
        // A cut answer is told apart; any other parser failure stays Failed.
        if (got.cut)
            lastError = IncompleteAnswer;
        return false;
    }
    // The status says so, not a text that a name or a title may hold.
    if (got.status == kStatusUnauthorized) {
        lastError = NotAuthorised;
        return false;
    }
    char* text = answer + got.bodyOffset;
    if (got.full) {
        // The line the buffer cut is not a line of the answer.
        char* lastLine = std::strrchr(text, '\n');
        *(lastLine ? lastLine + 1 : text) = '\0';
    }
    body.text = text;
    body.full = got.full;
    std::string value;
    unsigned long long code = 0;
    // A missing or non-hexadecimal return_code fails the call as Failed.
    if (!Read(body, "return_code=", value) || !ParseHex(value, code))
        return false;
    switch (code) {
    case kReturnOk:
        // lastError stays Failed here: the caller sets Ok through Succeed once it has read what it
        // needs.
        return true;
    case kReturnRefused:
        lastError = Refused;
        break;
    case kReturnInvalidArgument:
        lastError = InvalidArgument;
        break;
    case kReturnNotAuthorised:
        lastError = NotAuthorised;
        break;
    default:
        lastError = Failed;
        break;
    }
    return false;
}

// A missing key comes as a thrown int and ends as false. The string form appends, so value must
// start empty to hold the line's value alone.
bool NuvH264DvrHttpService::Read(const Body& body, const char* key, std::string& value) {
    try {
        parser.GetParseData(body.text, key, value, nullptr);
        return true;
    } catch (int) {
        return false;
    }
}

// Copies at most size bytes without a terminator; length is set only when the key was found.
bool NuvH264DvrHttpService::Read(const Body& body, const char* key, char* buffer, int size, int& length) {
    try {
        parser.GetParseData(body.text, key, buffer, size, &length);
        return true;
    } catch (int) {
        return false;
    }
}

// A missing key, a text that is not a whole number, or one outside low..high all give false,
// leaving lastError as Call left it, Failed.
bool NuvH264DvrHttpService::ReadNumber(const Body& body, const char* key, long long low, long long high,
                                       long long& value) {
    std::string text;
    return Read(body, key, text) && ParseWhole(text, low, high, value);
}

bool NuvH264DvrHttpService::Succeed() {
    lastError = Ok;
    return true;
}

// List loops call this at the first index whose keys are missing, which they take as the list's
// end.
bool NuvH264DvrHttpService::EndList(const Body& body) {
    // The entries behind the buffer's end are not absent but unknown: a list cut there is no shorter list.
    if (body.full) {
        lastError = IncompleteAnswer;
        return false;
    }
    return Succeed();
}

bool NuvH264DvrHttpService::GetNetworkInfo(RtspInfo info, DvrNetworkInfo& network) {
    CsLocker locker(lock);
    char answer[kAnswerBytes];
    Body body;
    if (!Call(info, HttpFormatPost, "api=get_setup.network.ipsetup", answer, body))
        return false;
    in_addr address{};
    // The host must still resolve here, with the same cancel flag, or the call fails; the address
    // found is not kept.
    if (!DvrHostResolver::Resolve(info.host, address, cancel))
        return false;
    // The host as the caller gave it, a name or an address.
    network.ipAddress = info.host;
    std::string dhcp;
    long long port = 0;
    // The RTSP port is checked as the stream service will read it when it plays.
    in_port_t rtspPort = 0;
    // The fields are appended to the caller's strings. rtspport must be 1-65535 while
    // netserviceport may be 0-65535, so "0" fails only the first; both stay text.
    if (!Read(body, "subnetmask=", network.subnetmask) || !Read(body, "gateway=", network.gateway) ||
        !Read(body, "ddns1server=", network.ddns1server) || !Read(body, "ddns2server=", network.ddns2server) ||
        !Read(body, "rtspport=", network.rtspport) || !DvrTcpSocket::ParsePort(network.rtspport, rtspPort) ||
        !Read(body, "netserviceport=", network.netserviceport) ||
        !ParseWhole(network.netserviceport, 0, kMaxPort, port) || !Read(body, "maxtx=", network.maxtx) ||
        !Read(body, "dhcp=", dhcp))
        return false;
    network.dhcp = dhcp == "1" ? 1 : 0;
    return Succeed();
}

bool NuvH264DvrHttpService::GetCameraInfo(RtspInfo info, std::list<DvrCamera>& cameras) {
    CsLocker locker(lock);
    char answer[kAnswerBytes];
    Body body;
    if (!Call(info, HttpFormatPost, "api=get_setup.camera.camera", answer, body))
        return false;
    // Index d counts from 0; a missing title or covert ends the list, and entries pushed before a
    // later failure stay in cameras.
    for (int d = 0;; ++d) {
        DvrCamera camera;
        std::string covert, audio;
        if (!Read(body, Key("cam_title", d).c_str(), camera.title) || !Read(body, Key("covert", d).c_str(), covert))
            return EndList(body);
        camera.covert = covert == "1" ? 1 : 0;
        camera.audioChannel = -1;
        // audio is optional: missing or empty gives -1, "1" gives channel 0, "0" gives -1, and a
        // non-number fails the whole call.
        if (Read(body, Key("audio", d).c_str(), audio) && !audio.empty()) {
            long long channel = 0;
            if (!ParseWhole(audio, 0, kMaxInt32, channel))
                return false;
            camera.audioChannel = static_cast<int32_t>(channel - 1);
        }
        cameras.push_back(camera);
    }
}

bool NuvH264DvrHttpService::GetSystemInfo(RtspInfo info, DvrSystemInfo& system) {
    CsLocker locker(lock);
    char answer[kAnswerBytes];
    Body body;
    if (!Call(info, HttpFormatPost, "api=get_setup.system.manage", answer, body))
        return false;
    std::string disks;
    if (!Read(body, "swver=", system.swver) || !Read(body, "hwver=", system.hwver) || !Read(body, "diskcap=", disks))
        return false;
    // Never fails: a piece without leading digits counts 0 bytes, and sizes are appended to the
    // caller's list.
    ReadDiskCapacities(disks, system.diskCapacities);
    long long port = 0;
    if (!Read(body, "ipaddr=", system.ipaddr) || !Read(body, "macaddr=", system.macaddr) ||
        !Read(body, "ddnsdomain=", system.ddnsdomain) || !ReadNumber(body, "netclntport=", 0, kMaxPort, port))
        return false;
    system.netclntport = static_cast<int32_t>(port);
    if (!ReadNumber(body, "webservport=", 0, kMaxPort, port))
        return false;
    system.webservport = static_cast<int32_t>(port);
    if (!Read(body, "sysname=", system.sysname))
        return false;
    constexpr std::size_t kModelChars = 3;
    // The first three characters of swver: "510..." gives 510, and a version starting with a
    // letter gives 0.
    system.model = LeadingDecimal(system.swver.substr(0, kModelChars));
    return Succeed();
}

bool NuvH264DvrHttpService::GetAlarmInInfo(RtspInfo info, std::list<DvrAlarmIn>& inputs) {
    CsLocker locker(lock);
    char answer[kAnswerBytes];
    Body body;
    if (!Call(info, HttpFormatPost, "api=get_setup.event.alarm_input", answer, body))
        return false;
    // As in GetCameraInfo: the first index missing any of the three keys ends the list.
    for (int d = 0;; ++d) {
        DvrAlarmIn input;
        std::string type, operation;
        if (!Read(body, Key("type", d).c_str(), type) || !Read(body, Key("opration", d).c_str(), operation) ||
            !Read(body, Key("desc", d).c_str(), input.description))
            return EndList(body);
        input.type = type == "1" ? 1 : 0;
        input.operation = operation == "1" ? 1 : 0;
        inputs.push_back(input);
    }
}

bool NuvH264DvrHttpService::GetCurrentDvrTime(RtspInfo info, long long& time) {
    CsLocker locker(lock);
    char answer[kAnswerBytes];
    Body body;
    long long seconds = 0;
    if (!Call(info, HttpFormatPost, "api=get_setup.system.datetime", answer, body) ||
        !ReadNumber(body, "curr_gmttime=", 0, kMaxInt32, seconds))
        return false;
    time = NuvTimeToVeskTime(static_cast<int>(seconds));
    return Succeed();
}

bool NuvH264DvrHttpService::GetDvrTimezone(RtspInfo info, DvrTimeZone& zone) {
    CsLocker locker(lock);
    char answer[kAnswerBytes];
    Body body;
    long long dst = 0, index = 0;
    // dst must be exactly 0 or 1; the zone index comes from the same answer.
    if (!Call(info, HttpFormatPost, "api=get_setup.system.datetime", answer, body) ||
        !ReadNumber(body, "dst=", 0, 1, dst))
        return false;
    zone.dst = static_cast<int32_t>(dst);
    // Only a zone of the table is one: an index outside it would be taken for the host's own zone.
    if (!ReadNumber(body, "timezone=", 0, OrvTimeTables::ZONE_COUNT - 1, index))
        return false;
    zone.index = static_cast<int32_t>(index);
    return Succeed();
}

bool NuvH264DvrHttpService::GetLiveStatus(RtspInfo info, DvrLiveStatus* status) {
    CsLocker locker(lock);
    // A null status fails before any request, as InvalidArgument.
    if (!status) {
        lastError = InvalidArgument;
        return false;
    }
    char answer[kAnswerBytes];
    Body body;
    if (!Call(info, HttpFormatPost, "api=get_live.live.status", answer, body))
        return false;
    constexpr int kChannels = DvrLiveStatus::kMaxChannels;
    // Each flag value keeps at most kMaxChannels characters and may fill its buffer without a
    // terminator, so the lengths bound every look.
    char alarm[kChannels] = {}, motion[kChannels] = {}, videoLoss[kChannels] = {}, alarmOut[kChannels] = {};
    int alarmLength = 0, motionLength = 0, videoLossLength = 0, alarmOutLength = 0;
    if (!Read(body, "act_alarm=", alarm, kChannels, alarmLength) ||
        !Read(body, "act_motion=", motion, kChannels, motionLength) ||
        !Read(body, "act_vloss=", videoLoss, kChannels, videoLossLength) ||
        !Read(body, "act_alarm_out=", alarmOut, kChannels, alarmOutLength))
        return false;
    // The channel count is the length of act_motion: "1010" gives four channels, and a flag whose
    // own value is shorter reads as off beyond its end.
    status->channelCount = motionLength;

    char group[kLoginGroupChars] = {};
    int groupLength = 0;
    if (!Read(body, "login_group=", group, kLoginGroupChars, groupLength))
        return false;
    std::string loginGroup(group, static_cast<std::size_t>(groupLength));
    // Any other group text leaves loginGroup as the caller had it.
    if (loginGroup == "ADMIN" || loginGroup == "2")
        status->loginGroup = DvrLiveStatus::kAdministrator;
    else if (loginGroup == "MANAGER")
        status->loginGroup = DvrLiveStatus::kManager;
    else if (loginGroup == "USER")
        status->loginGroup = DvrLiveStatus::kUser;

    // Taken as it stands: the value was percent-decoded once already, and a second pass would decode "%25" twice.
    char recording[kRecordingChars] = {};
    int recordingLength = 0;
    if (!Read(body, "act_recording=", recording, kRecordingChars, recordingLength))
        return false;

    auto active = [](const char* text, int length, int i) { return i < length && text[i] == '1'; };
    for (int i = 0; i < status->channelCount; ++i) {
        // Bits are only added: state the caller's entry held before stays set.
        uint32_t& state = status->channelState[i];
        if (active(alarmOut, alarmOutLength, i))
            state |= DvrLiveStatus::kAlarmOutActive;
        if (active(videoLoss, videoLossLength, i))
            state |= DvrLiveStatus::kVideoLoss;
        if (active(motion, motionLength, i))
            state |= DvrLiveStatus::kMotion;
        if (active(alarm, alarmLength, i))
            state |= DvrLiveStatus::kAlarmInActive;
        // Copied character by character, for the first channelCount channels only.
        if (i < recordingLength)
            status->recordingState[i] = recording[i];
    }

    // The remaining fields are appended to the caller's strings; a missing key fails the call
    // after the flags above were already written.
    if (!Read(body, "record_fps=", status->recordFps) || !Read(body, "net_client=", status->netClient) ||
        !Read(body, "disk_used=", status->diskUsed) || !Read(body, "disk_total=", status->diskTotal) ||
        !Read(body, "disk_full=", status->diskFull) || !Read(body, "disk_smart=", status->diskSmart) ||
        !Read(body, "fs_online=", status->fsOnline) || !Read(body, "dvr_status=", status->dvrStatus) ||
        !Read(body, "sysdb_cam_title=", status->sysdbCamTitle) || !Read(body, "sysdb_covert=", status->sysdbCovert) ||
        !Read(body, "sysdb_ptz=", status->sysdbPtz) || !Read(body, "sysdb_tformat=", status->sysdbTformat))
        return false;
    return Succeed();
}

bool NuvH264DvrHttpService::GetTimeline(RtspInfo info, long startTime, long resolution, long count, int splitChannel,
                                        DvrTimeline& timeline) {
    CsLocker locker(lock);
    // Numbers go in narrowed to 32 bits; the payload ends in "&".
    std::string payload = "api=search.timeline&start_time=" + Number(startTime) + "&resolution=" + Number(resolution) +
                          "&count=" + Number(count) + "&split_channel=" + Number(splitChannel) + "&";
    char answer[kAnswerBytes];
    Body body;
    std::string slotCount;
    if (!Call(info, HttpFormatPost, payload, answer, body) || !Read(body, "tl_count=", slotCount) ||
        !ParseField(slotCount, timeline.count))
        return false;
    // A count of 0 or a cut channel would leave the caller nothing to divide the text by or a channel short.
    if (timeline.count <= 0 || !Read(body, "RTRes=", timeline.slots) || timeline.slots.empty() ||
        timeline.slots.size() % static_cast<std::size_t>(timeline.count) != 0)
        return false;
    // Example: tl_count=4 with 96 characters passes as 24 channels of 4; 95 characters would fail.
    return Succeed();
}

bool NuvH264DvrHttpService::GetEventLog(RtspInfo info, long startTime, long endTime, int sortOrder, long typeMask,
                                        DvrLog** log, int maxCount) {
    CsLocker locker(lock);
    // A null log pointer fails before any request, as InvalidArgument.
    if (!log) {
        lastError = InvalidArgument;
        return false;
    }
    *log = nullptr;
    DvrTimeZone zone{};
    // The zone comes from its own request first; its failure and lastError end the search. The
    // lock is taken again on this thread.
    if (!GetDvrTimezone(info, zone))
        return false;

    // Bit i of typeMask switches kind i: typeMask 5 sets kinds 0 and 2, alarmvent and recordevent,
    // and bits from 9 up are ignored.
    int kinds[kEventKinds];
    for (int i = 0; i < kEventKinds; ++i)
        kinds[i] = (static_cast<unsigned long>(typeMask) >> i) & 1 ? 1 : 0;
    char query[512];
    // Times are narrowed to 32 bits and both millisecond fields are 0.
    std::snprintf(query, sizeof query,
                  "&start_time=%d&start_time_msec=%d&end_time=%d&end_time_msec=%d&alarmvent=%d&motionevent=%d"
                  "&recordevent=%d&setupevent=%d&smartevent=%d&vlossevent=%d&systemevent=%d&netevent=%d"
                  "&ipcamevent=%d",
                  static_cast<int32_t>(startTime), 0, static_cast<int32_t>(endTime), 0, kinds[0], kinds[1], kinds[2],
                  kinds[3], kinds[4], kinds[5], kinds[6], kinds[7], kinds[8]);
    // sortOrder 1 sends logsort=0; any other value sends logsort=1.
    std::string payload = std::string("api=search.eventlog") + query + (sortOrder == 1 ? "&logsort=0" : "&logsort=1");
    char answer[kAnswerBytes];
    Body body;
    long long resultCount = 0;
    // A GET: the payload becomes the query, so it may hold no space or control character.
    if (!Call(info, HttpFormatGet, payload, answer, body) ||
        !ReadNumber(body, "result_count=", 0, kMaxInt32, resultCount))
        return false;

    // Example: result_count 5000 with maxCount 100 gives 100 entries; a negative maxCount gives 0,
    // which hands back an empty block with count 0.
    int entries = std::min({static_cast<int>(resultCount), std::max(maxCount, 0), kMaxLogEntries});
    // Room for one entry more than the count, zero-filled.
    std::unique_ptr<DvrLog, FreeDvrLog> block(
        static_cast<DvrLog*>(std::calloc(1, sizeof(DvrLog) + static_cast<std::size_t>(entries) * sizeof(DvrLogUnit))));
    // An allocation failure reports Failed, the value Call left.
    if (!block)
        return false;
    block->count = entries;
    DvrLogUnit* units = DvrLogEntries(block.get());
    // Unlike the list loops, every one of the first entries indexes must be present and well
    // formed, or the whole search fails.
    for (int k = 0; k < entries; ++k) {
        std::string value, date;
        // A failed search hands back no block, so no caller can lose one.
        if (!Read(body, Key("log", k).c_str(), value) || !Read(body, Key("date", k).c_str(), date) ||
            !ReadLogValue(value, units[k]) || !ReadLogDate(date, zone, units[k]))
            return false;
    }
    *log = block.release();
    return Succeed();
}

bool NuvH264DvrHttpService::SetAlarmOut(RtspInfo info, long mask, int on) {
    CsLocker locker(lock);
    std::string payload = "api=set_live.live.alarm_mask&channel=";
    // mask 5 sends "0000000000000101"; bits above the 16th are ignored.
    for (int bit = kAlarmOutBits - 1; bit >= 0; --bit)
        payload += (static_cast<unsigned long>(mask) >> bit) & 1 ? '1' : '0';
    payload += on ? "&on=1" : "&on=0";
    char answer[kAnswerBytes];
    Body body;
    if (!Call(info, HttpFormatPost, payload, answer, body))
        return false;
    return Succeed();
}

bool NuvH264DvrHttpService::SetPtzControl(RtspInfo info, int channel, DvrPtzCmd cmd, int param1, int param2) {
    CsLocker locker(lock);
    // Each number, cmd included, is narrowed to 32 bits and written in decimal.
    std::string payload = "api=set_live.live.ptz&channel=" + Number(channel) + "&cmd=" + Number(cmd) +
                          "&param1=" + Number(param1) + "&param2=" + Number(param2);
    char answer[kAnswerBytes];
    Body body;
    if (!Call(info, HttpFormatPost, payload, answer, body))
        return false;
    return Succeed();
}

bool NuvH264DvrHttpService::SetAlarmIn(RtspInfo /*info*/, long /*mask*/) {
    CsLocker locker(lock);
    return true;
}

bool NuvH264DvrHttpService::SendRequest(RtspInfo info, const std::string& path, std::string& answer) {
    CsLocker locker(lock);
    char buffer[kAnswerBytes] = {};
    // SendHttpGet asks for path instead of the CGI path and percent-decodes the whole answer; any
    // HTTP status counts as success, and lastError is left as it was.
    if (!parser.SendHttpGet(info.host, info.webPort, info.user, info.password, path, buffer, nullptr, cancel))
        return false;
    // All kAnswerBytes are appended, the text and the zero fill behind it, so answer grows by
    // 51,200 bytes on every success.
    answer.append(buffer, kAnswerBytes);
    return true;
}

} // namespace Vesk
