#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrHttpService.h"

#include "Bases/Tchar.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrDataHelper.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrHostResolver.h"
#include "tools/time/OrvTimeEx.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace Vesk {

namespace {

constexpr std::size_t kAnswerBytes = NuvH264DvrHttpParser::kAnswerBytes;

using namespace ResultCode;

constexpr char kUnauthorized[] = "401 Unauthorized";

// The recorder's return codes.
constexpr unsigned long long kReturnOk = 0;
constexpr unsigned long long kReturnRefused = 1;
constexpr unsigned long long kReturnInvalidArgument = 3;
constexpr unsigned long long kReturnNotAuthorised = 4;

constexpr int kAlarmOutBits = 16;
// Characters of the live status that count.
constexpr int kLoginGroupChars = 511;
constexpr int kRecordingChars = 4095;

constexpr long long kKiB = 1024;
constexpr long long kMiB = kKiB * kKiB;
constexpr long long kGiB = kMiB * kKiB;
constexpr long long kTiB = kGiB * kKiB;

// Enough for a signed 32-bit number in decimal and its terminator.
constexpr int kNumberChars = 16;

// The event kinds of the log search, bit i of the type mask switching kind i.
constexpr int kEventKinds = 9;
constexpr int kLogTextChars = sizeof(DvrLogUnit::text) - 1;
constexpr int16_t kLogParam = -1;
// An entry needs at least "logN=" and "dateN=" with their line ends, so one answer holds no more entries than this.
constexpr int kMinLogEntryChars = 15;
constexpr int kMaxLogEntries = static_cast<int>(kAnswerBytes / kMinLogEntryChars);

// The network settings' second look-up of the host, as long as a request's.
constexpr std::chrono::milliseconds kResolveLimit{3500};

struct FreeDvrLog {
    void operator()(DvrLog* log) const { ReleaseDvrLog(log); }
};

// A leading decimal number with an optional sign, as atoi reads it, held to the signed 32-bit range.
int32_t ParseDecimal(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(kLimit, value * 10 + (text[i] - '0'));
    value = negative ? -value : std::min(value, kLimit - 1);
    return static_cast<int32_t>(value);
}

// A hexadecimal number with an optional "0x", read up to the first non-digit; false without any digit.
bool ParseHex(const std::string& text, unsigned long long& value) {
    std::size_t i = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 2 : 0;
    std::size_t first = i;
    value = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        int digit = std::isdigit(static_cast<unsigned char>(text[i]))
                        ? text[i] - '0'
                        : std::tolower(static_cast<unsigned char>(text[i])) - 'a' + 10;
        // Anything this large is an unknown code anyway.
        value = std::min<unsigned long long>(value * 16 + static_cast<unsigned long long>(digit),
                                             std::numeric_limits<uint32_t>::max());
    }
    return i > first;
}

// A zone index of the zone table written as a plain decimal number.
bool ParseZoneIndex(const std::string& text, int32_t& index) {
    constexpr std::size_t kMaxDigits = 9;
    if (text.empty() || text.size() > kMaxDigits ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int32_t value = ParseDecimal(text);
    if (value >= OrvTimeTables::ZONE_COUNT)
        return false;
    index = value;
    return true;
}

// Seconds of the recorder's unsigned 32-bit clock, read from leading decimal digits.
long ParseRecorderSeconds(const std::string& text) {
    constexpr long long kMax = std::numeric_limits<uint32_t>::max();
    long long value = 0;
    for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(kMax, value * 10 + (text[i] - '0'));
    return static_cast<long>(value);
}

// "type.channel.subType.text"; a value without any "." is a type with the whole value as its text.
void ReadLogValue(const std::string& value, DvrLogUnit& unit) {
    std::string text = value;
    std::size_t first = value.find('.');
    unit.type = static_cast<int16_t>(ParseDecimal(value.substr(0, first)));
    if (first != std::string::npos) {
        text.clear();
        std::size_t second = value.find('.', first + 1);
        unit.channel = ParseDecimal(value.substr(first + 1, second == std::string::npos ? second : second - first - 1));
        if (second != std::string::npos) {
            std::size_t third = value.find('.', second + 1);
            unit.subType = static_cast<int16_t>(
                ParseDecimal(value.substr(second + 1, third == std::string::npos ? third : third - second - 1)));
            if (third != std::string::npos)
                text = value.substr(third + 1);
        }
    }
    std::size_t length = std::min(text.size(), static_cast<std::size_t>(kLogTextChars));
    std::memcpy(unit.text, text.data(), length);
    unit.text[length] = '\0';
    unit.param = kLogParam;
    unit.spare = 0;
}

// "seconds.milliseconds" in UTC, as the recorder-local time of its zone.
void ReadLogDate(const std::string& value, const DvrTimeZone& zone, DvrLogUnit& unit) {
    std::size_t dot = value.find('.');
    OrvTimeEx local(ParseRecorderSeconds(value.substr(0, dot)), zone.index, zone.dst);
    local.getTime(unit.time);
    unit.time.millisecond = static_cast<int16_t>(dot == std::string::npos ? 0 : ParseDecimal(value.substr(dot + 1)));
    unit.time.zone = zone.index;
    unit.time.dst = zone.dst;
}

std::string Number(long value) {
    char text[kNumberChars];
    return _itoa(static_cast<int32_t>(value), text, 10);
}

std::string Key(const char* name, int index) {
    return name + std::to_string(index) + "=";
}

// One disk of "500GB": the leading digits in the unit the piece names, in bytes; at most the largest count.
int64_t DiskBytes(const std::string& piece) {
    long long count = 0;
    for (std::size_t i = 0; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i)
        count = std::min<long long>(std::numeric_limits<int32_t>::max(), count * 10 + (piece[i] - '0'));
    long long unit = 1;
    if (piece.find("TB") != std::string::npos)
        unit = kTiB;
    else if (piece.find("GB") != std::string::npos)
        unit = kGiB;
    else if (piece.find("MB") != std::string::npos)
        unit = kMiB;
    return count > std::numeric_limits<int64_t>::max() / unit ? std::numeric_limits<int64_t>::max() : count * unit;
}

// Disk sizes of "500GB/2TB/": pieces up to the first empty one.
void ReadDiskCapacities(std::string text, std::list<int64_t>& capacities) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    std::size_t begin = 0;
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

bool NuvH264DvrHttpService::Call(const RtspInfo& info, HttpFormat format, const std::string& payload, char* answer) {
    CsLocker locker(lock);
    std::memset(answer, 0, kAnswerBytes);
    lastError = Failed;
    bool cut = false;
    if (!parser.SendRequest(info.host, info.webPort, info.user, info.password, NuvH264DvrHttpParser::kCgiPath, format,
                            payload, answer, static_cast<int>(kAnswerBytes), &cut, cancel)) {
        if (cut)
            lastError = IncompleteAnswer;
        return false;
    }
    if (std::strstr(answer, kUnauthorized)) {
        lastError = NotAuthorised;
        return false;
    }
    std::string text;
    unsigned long long code = 0;
    if (!Read(answer, "return_code=", text) || !ParseHex(text, code))
        return false;
    switch (code) {
    case kReturnOk:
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

bool NuvH264DvrHttpService::Read(const char* answer, const char* key, std::string& value) {
    try {
        parser.GetParseData(answer, key, value, nullptr);
        return true;
    } catch (int) {
        return false;
    }
}

bool NuvH264DvrHttpService::Read(const char* answer, const char* key, char* buffer, int size, int& length) {
    try {
        parser.GetParseData(answer, key, buffer, size, &length);
        return true;
    } catch (int) {
        return false;
    }
}

bool NuvH264DvrHttpService::Succeed() {
    lastError = Ok;
    return true;
}

bool NuvH264DvrHttpService::EndList(const char* answer) {
    // Every line of a whole answer ends in CR LF. In one cut inside its last line the entries behind the cut are
    // not absent but unknown, and an empty list could not be told from a recorder without any.
    const std::size_t length = std::strlen(answer);
    if (length < 2 || std::memcmp(answer + length - 2, "\r\n", 2) != 0) {
        lastError = IncompleteAnswer;
        return false;
    }
    return Succeed();
}

bool NuvH264DvrHttpService::GetNetworkInfo(RtspInfo info, DvrNetworkInfo& network) {
    CsLocker locker(lock);
    char answer[kAnswerBytes];
    if (!Call(info, HttpFormatPost, "api=get_setup.network.ipsetup", answer))
        return false;
    in_addr address{};
    if (!DvrHostResolver::Resolve(info.host, address, DvrHostResolver::Clock::now() + kResolveLimit, cancel))
        return false;
    network.ipAddress = info.host;
    std::string dhcp;
    if (!Read(answer, "subnetmask=", network.subnetmask) || !Read(answer, "gateway=", network.gateway) ||
        !Read(answer, "ddns1server=", network.ddns1server) || !Read(answer, "ddns2server=", network.ddns2server) ||
        !Read(answer, "rtspport=", network.rtspport) || !Read(answer, "netserviceport=", network.netserviceport) ||
        !Read(answer, "maxtx=", network.maxtx) || !Read(answer, "dhcp=", dhcp))
        return false;
    network.dhcp = dhcp == "1" ? 1 : 0;
    return Succeed();
}

bool NuvH264DvrHttpService::GetCameraInfo(RtspInfo info, std::list<DvrCamera>& cameras) {
    CsLocker locker(lock);
    char answer[kAnswerBytes];
    if (!Call(info, HttpFormatPost, "api=get_setup.camera.camera", answer))
        return false;
    for (int d = 0;; ++d) {
        DvrCamera camera;
        std::string covert, audio;
        if (!Read(answer, Key("cam_title", d).c_str(), camera.title) || !Read(answer, Key("covert", d).c_str(), covert))
            return EndList(answer);
        camera.covert = covert == "1" ? 1 : 0;
        camera.audioChannel =
            Read(answer, Key("audio", d).c_str(), audio) && !audio.empty() ? ParseDecimal(audio) - 1 : -1;
        cameras.push_back(camera);
    }
}

bool NuvH264DvrHttpService::GetSystemInfo(RtspInfo info, DvrSystemInfo& system) {
    CsLocker locker(lock);
    char answer[kAnswerBytes];
    if (!Call(info, HttpFormatPost, "api=get_setup.system.manage", answer))
        return false;
    std::string disks, netclntport, webservport;
    if (!Read(answer, "swver=", system.swver) || !Read(answer, "hwver=", system.hwver) ||
        !Read(answer, "diskcap=", disks))
        return false;
    ReadDiskCapacities(disks, system.diskCapacities);
    if (!Read(answer, "ipaddr=", system.ipaddr) || !Read(answer, "macaddr=", system.macaddr) ||
        !Read(answer, "ddnsdomain=", system.ddnsdomain) || !Read(answer, "netclntport=", netclntport))
        return false;
    system.netclntport = ParseDecimal(netclntport);
    if (!Read(answer, "webservport=", webservport))
        return false;
    system.webservport = ParseDecimal(webservport);
    if (!Read(answer, "sysname=", system.sysname))
        return false;
    constexpr std::size_t kModelChars = 3;
    system.model = ParseDecimal(system.swver.substr(0, kModelChars));
    return Succeed();
}

bool NuvH264DvrHttpService::GetAlarmInInfo(RtspInfo info, std::list<DvrAlarmIn>& inputs) {
    CsLocker locker(lock);
    char answer[kAnswerBytes];
    if (!Call(info, HttpFormatPost, "api=get_setup.event.alarm_input", answer))
        return false;
    for (int d = 0;; ++d) {
        DvrAlarmIn input;
        std::string type, operation;
        if (!Read(answer, Key("type", d).c_str(), type) || !Read(answer, Key("opration", d).c_str(), operation) ||
            !Read(answer, Key("desc", d).c_str(), input.description))
            return EndList(answer);
        input.type = type == "1" ? 1 : 0;
        input.operation = operation == "1" ? 1 : 0;
        inputs.push_back(input);
    }
}

bool NuvH264DvrHttpService::GetCurrentDvrTime(RtspInfo info, long long& time) {
    CsLocker locker(lock);
    char answer[kAnswerBytes];
    std::string seconds;
    if (!Call(info, HttpFormatPost, "api=get_setup.system.datetime", answer) || !Read(answer, "curr_gmttime=", seconds))
        return false;
    time = NuvTimeToVeskTime(ParseDecimal(seconds));
    return Succeed();
}

bool NuvH264DvrHttpService::GetDvrTimezone(RtspInfo info, DvrTimeZone& zone) {
    CsLocker locker(lock);
    char answer[kAnswerBytes];
    std::string dst, index;
    if (!Call(info, HttpFormatPost, "api=get_setup.system.datetime", answer) || !Read(answer, "dst=", dst))
        return false;
    zone.dst = ParseDecimal(dst);
    if (!Read(answer, "timezone=", index))
        return false;
    // Only a zone of the table is one: an index outside it would be taken for the host's own zone, and a text that
    // is no number for zone 0.
    int32_t read = 0;
    if (!ParseZoneIndex(index, read))
        return false;
    zone.index = read;
    return Succeed();
}

bool NuvH264DvrHttpService::GetLiveStatus(RtspInfo info, DvrLiveStatus* status) {
    CsLocker locker(lock);
    if (!status) {
        lastError = InvalidArgument;
        return false;
    }
    char answer[kAnswerBytes];
    if (!Call(info, HttpFormatPost, "api=get_live.live.status", answer))
        return false;
    constexpr int kChannels = DvrLiveStatus::kMaxChannels;
    char alarm[kChannels] = {}, motion[kChannels] = {}, videoLoss[kChannels] = {}, alarmOut[kChannels] = {};
    int alarmLength = 0, motionLength = 0, videoLossLength = 0, alarmOutLength = 0;
    if (!Read(answer, "act_alarm=", alarm, kChannels, alarmLength) ||
        !Read(answer, "act_motion=", motion, kChannels, motionLength) ||
        !Read(answer, "act_vloss=", videoLoss, kChannels, videoLossLength) ||
        !Read(answer, "act_alarm_out=", alarmOut, kChannels, alarmOutLength))
        return false;
    status->channelCount = motionLength;

    char group[kLoginGroupChars] = {};
    int groupLength = 0;
    if (!Read(answer, "login_group=", group, kLoginGroupChars, groupLength))
        return false;
    std::string loginGroup(group, static_cast<std::size_t>(groupLength));
    if (loginGroup == "ADMIN" || loginGroup == "2")
        status->loginGroup = DvrLiveStatus::kAdministrator;
    else if (loginGroup == "MANAGER")
        status->loginGroup = DvrLiveStatus::kManager;
    else if (loginGroup == "USER")
        status->loginGroup = DvrLiveStatus::kUser;

    // Taken as it stands: the answer was percent-decoded once already, and a second pass would decode "%25" twice.
    char recording[kRecordingChars] = {};
    int recordingLength = 0;
    if (!Read(answer, "act_recording=", recording, kRecordingChars, recordingLength))
        return false;

    auto active = [](const char* text, int length, int i) { return i < length && text[i] == '1'; };
    for (int i = 0; i < status->channelCount; ++i) {
        uint32_t& state = status->channelState[i];
        if (active(alarmOut, alarmOutLength, i))
            state |= DvrLiveStatus::kAlarmOutActive;
        if (active(videoLoss, videoLossLength, i))
            state |= DvrLiveStatus::kVideoLoss;
        if (active(motion, motionLength, i))
            state |= DvrLiveStatus::kMotion;
        if (active(alarm, alarmLength, i))
            state |= DvrLiveStatus::kAlarmInActive;
        if (i < recordingLength)
            status->recordingState[i] = recording[i];
    }

    if (!Read(answer, "record_fps=", status->recordFps) || !Read(answer, "net_client=", status->netClient) ||
        !Read(answer, "disk_used=", status->diskUsed) || !Read(answer, "disk_total=", status->diskTotal) ||
        !Read(answer, "disk_full=", status->diskFull) || !Read(answer, "disk_smart=", status->diskSmart) ||
        !Read(answer, "fs_online=", status->fsOnline) || !Read(answer, "dvr_status=", status->dvrStatus) ||
        !Read(answer, "sysdb_cam_title=", status->sysdbCamTitle) ||
        !Read(answer, "sysdb_covert=", status->sysdbCovert) || !Read(answer, "sysdb_ptz=", status->sysdbPtz) ||
        !Read(answer, "sysdb_tformat=", status->sysdbTformat))
        return false;
    return Succeed();
}

bool NuvH264DvrHttpService::GetTimeline(RtspInfo info, long startTime, long resolution, long count, int splitChannel,
                                        DvrTimeline& timeline) {
    CsLocker locker(lock);
    std::string payload = "api=search.timeline&start_time=" + Number(startTime) + "&resolution=" + Number(resolution) +
                          "&count=" + Number(count) + "&split_channel=" + Number(splitChannel) + "&";
    char answer[kAnswerBytes];
    std::string slotCount;
    if (!Call(info, HttpFormatPost, payload, answer) || !Read(answer, "tl_count=", slotCount))
        return false;
    timeline.count = ParseDecimal(slotCount);
    // A count of 0 or a cut channel would leave the caller nothing to divide the text by or a channel short.
    if (timeline.count <= 0 || !Read(answer, "RTRes=", timeline.slots) || timeline.slots.empty() ||
        timeline.slots.size() % static_cast<std::size_t>(timeline.count) != 0)
        return false;
    return Succeed();
}

bool NuvH264DvrHttpService::GetEventLog(RtspInfo info, long startTime, long endTime, int sortOrder, long typeMask,
                                        DvrLog** log, int maxCount) {
    CsLocker locker(lock);
    if (!log) {
        lastError = InvalidArgument;
        return false;
    }
    *log = nullptr;
    DvrTimeZone zone{};
    if (!GetDvrTimezone(info, zone))
        return false;

    int kinds[kEventKinds];
    for (int i = 0; i < kEventKinds; ++i)
        kinds[i] = (static_cast<unsigned long>(typeMask) >> i) & 1 ? 1 : 0;
    char query[512];
    std::snprintf(query, sizeof query,
                  "&start_time=%d&start_time_msec=%d&end_time=%d&end_time_msec=%d&alarmvent=%d&motionevent=%d"
                  "&recordevent=%d&setupevent=%d&smartevent=%d&vlossevent=%d&systemevent=%d&netevent=%d"
                  "&ipcamevent=%d",
                  static_cast<int32_t>(startTime), 0, static_cast<int32_t>(endTime), 0, kinds[0], kinds[1], kinds[2],
                  kinds[3], kinds[4], kinds[5], kinds[6], kinds[7], kinds[8]);
    std::string payload = std::string("api=search.eventlog") + query + (sortOrder == 1 ? "&logsort=0" : "&logsort=1");
    char answer[kAnswerBytes];
    std::string found;
    if (!Call(info, HttpFormatGet, payload, answer) || !Read(answer, "result_count=", found))
        return false;

    int resultCount = ParseDecimal(found);
    int entries = resultCount <= 0 ? 0 : std::min({resultCount, std::max(maxCount, 0), kMaxLogEntries});
    // Room for one entry more than the count, zero-filled.
    std::unique_ptr<DvrLog, FreeDvrLog> block(
        static_cast<DvrLog*>(std::calloc(1, sizeof(DvrLog) + static_cast<std::size_t>(entries) * sizeof(DvrLogUnit))));
    if (!block)
        return false;
    block->count = entries;
    DvrLogUnit* units = DvrLogEntries(block.get());
    for (int k = 0; k < entries; ++k) {
        std::string value, date;
        // A failed search hands back no block, so no caller can lose one.
        if (!Read(answer, Key("log", k).c_str(), value) || !Read(answer, Key("date", k).c_str(), date))
            return false;
        ReadLogValue(value, units[k]);
        ReadLogDate(date, zone, units[k]);
    }
    *log = block.release();
    return Succeed();
}

bool NuvH264DvrHttpService::SetAlarmOut(RtspInfo info, long mask, int on) {
    CsLocker locker(lock);
    std::string payload = "api=set_live.live.alarm_mask&channel=";
    for (int bit = kAlarmOutBits - 1; bit >= 0; --bit)
        payload += (static_cast<unsigned long>(mask) >> bit) & 1 ? '1' : '0';
    payload += on ? "&on=1" : "&on=0";
    char answer[kAnswerBytes];
    if (!Call(info, HttpFormatPost, payload, answer))
        return false;
    return Succeed();
}

bool NuvH264DvrHttpService::SetPtzControl(RtspInfo info, int channel, DvrPtzCmd cmd, int param1, int param2) {
    CsLocker locker(lock);
    std::string payload = "api=set_live.live.ptz&channel=" + Number(channel) + "&cmd=" + Number(cmd) +
                          "&param1=" + Number(param1) + "&param2=" + Number(param2);
    char answer[kAnswerBytes];
    if (!Call(info, HttpFormatPost, payload, answer))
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
    if (!parser.SendHttpGet(info.host, info.webPort, info.user, info.password, path, buffer, nullptr, cancel))
        return false;
    answer.append(buffer, kAnswerBytes);
    return true;
}

} // namespace Vesk
