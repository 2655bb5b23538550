/*
 * Serves one HTTP connection of the simulated recorder. Serve reads a single request, counts it,
 * and lets a stall hold it. It then takes any fault queued for the request's api or path and,
 * under the store's lock, writes due paced log entries, checks Basic credentials and builds the
 * answer. CGI calls go by the api parameter through a table of handlers that read or change the
 * shared recorder state and return a SimCgiAnswer body; the information page is a short script.
 * After each answer the write side is closed and the client gets a short time to close, and faults
 * can replace, split, pad or withhold the answer.
 */
#include "tests/Recorder/SimRecorderHttp.h"

#include "tests/Recorder/SimBase64.h"
#include "tests/Recorder/SimCgiAnswer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>
#include <limits>

namespace VeskSim {

namespace {

// One deadline of this length covers reading the whole request, head and body alike.
constexpr std::chrono::seconds kRequestTimeout{5};
constexpr std::chrono::seconds kWriteTimeout{5};
// After the answer the client reads to the end and closes; closing first with unread bytes would reset it.
constexpr std::chrono::seconds kLingerTimeout{2};
// A head longer than this, or a body announced longer than kMaxBodyBytes, makes the request
// malformed, and it is answered 400.
constexpr std::size_t kMaxHeadBytes = 16 * 1024;
constexpr std::size_t kMaxBodyBytes = 64 * 1024;

constexpr int kStatusOk = 200;
constexpr int kStatusBadRequest = 400;
constexpr int kStatusUnauthorized = 401;
constexpr int kStatusNotFound = 404;
constexpr int kStatusBadMethod = 405;

// Return codes of the CGI answer.
constexpr unsigned kReturnOk = 0;
constexpr unsigned kReturnRefused = 1;
constexpr unsigned kReturnInvalidArgument = 3;

// Time-line slots are ten minutes long, 144 to a day, and each day's record string holds one digit
// per slot.
constexpr int kSlotSeconds = 600;
constexpr int kSlotsPerDay = 144;
// Bounds the time-line answer; a client reads at most 51,200 bytes anyway.
constexpr long long kMaxTimelineChars = 1000000;
constexpr int kAlarmMaskBits = 16;
// Log types of the paced log: a sensor and motion detection switching (subtype 1 on, 0 off).
constexpr int kTypeSensor = 14;
constexpr int kTypeMotion = 15;
// At most this many paced entries are written per request; older due entries are skipped.
constexpr std::int64_t kMaxPacedCatchUp = 100;
constexpr int kMaxPtzCommand = 17;

// The switches of the event-log search, in the order of the recorder's event kinds.
constexpr const char* kEventSwitches[] = {"alarmvent",  "motionevent", "recordevent", "setupevent", "smartevent",
                                          "vlossevent", "systemevent", "netevent",    "ipcamevent"};
// The enumerators line up with kEventSwitches, so kinds[kind] holds the switch of that kind.
enum EventKind { kAlarm, kMotion, kRecord, kSetup, kSmart, kVideoLoss, kSystem, kNetwork, kIpCamera };

// The event kind of each log type: sensors, motion, recording on and off, set-up changes and log-ons, disk health,
// video in and loss, network, IP camera devices; everything else is a system entry.
EventKind EventKindOfType(int type) {
    switch (type) {
    case 14:
        return kAlarm;
    case 15:
        return kMotion;
    case 23:
    case 24:
        return kRecord;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
        return kSetup;
    case 19:
    case 20:
    case 21:
    case 22:
        return kSmart;
    case 16:
    case 17:
        return kVideoLoss;
    case 28:
        return kNetwork;
    case 29:
        return kIpCamera;
    default:
        return kSystem;
    }
}

// A decimal integer, optionally negative, in the signed 32-bit range the client writes, and nothing else.
bool ParseNumber(const std::string& text, long long& value) {
    constexpr std::size_t kMaxChars = 11; // "-2147483648"
    if (text.empty() || text.size() > kMaxChars)
        return false;
    std::size_t start = text[0] == '-' ? 1 : 0;
    // Only an optional leading '-' followed by digits passes, so "+5", " 5" and "5x" fail; eleven
    // characters always fit in a long long.
    if (start == text.size() || !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                                             [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    // Values outside int32 are rejected, for example "2147483648".
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

bool NumberParam(const SimHttpRequest& request, const char* key, long long& value) {
    // A missing key and a malformed value both fail.
    return request.HasParam(key) && ParseNumber(request.Param(key), value);
}

// One '0' or '1' per index: count 4 with on true only for index 1 gives "0100".
std::string Flags(std::size_t count, const std::function<bool(std::size_t)>& on) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += on(i) ? '1' : '0';
    return text;
}

SimCgiAnswer NetworkSettings(const SimHttpRequest&, SimRecorderState& state, std::uint16_t) {
    const auto& network = state.network;
    SimCgiAnswer answer(kReturnOk);
    answer.Add("dhcp", network.dhcp ? "1" : "0");
    answer.Add("subnetmask", network.subnetmask);
    answer.Add("gateway", network.gateway);
    answer.Add("ddns1server", network.ddns1server);
    answer.Add("ddns2server", network.ddns2server);
    // rtspport is left out entirely when the state marks it absent; it is not sent empty.
    if (network.rtspPortPresent)
        answer.Add("rtspport", network.rtspport);
    answer.Add("netserviceport", network.netserviceport);
    answer.Add("maxtx", network.maxtx);
    return answer;
}

SimCgiAnswer CameraList(const SimHttpRequest&, SimRecorderState& state, std::uint16_t) {
    SimCgiAnswer answer(kReturnOk);
    for (std::size_t i = 0; i < state.cameras.size(); ++i) {
        const auto& camera = state.cameras[i];
        std::string n = std::to_string(i);
        answer.Add("cam_title" + n, camera.title);
        answer.Add("covert" + n, camera.covert ? "1" : "0");
        // An audio value of 0 or less is sent as an empty value.
        answer.Add("audio" + n, camera.audio > 0 ? std::to_string(camera.audio) : std::string());
    }
    return answer;
}

SimCgiAnswer SystemRecord(const SimHttpRequest&, SimRecorderState& state, std::uint16_t port) {
    const auto& system = state.system;
    SimCgiAnswer answer(kReturnOk);
    answer.Add("swver", system.swver);
    answer.Add("hwver", system.hwver);
    answer.Add("diskcap", system.diskcap);
    answer.Add("ipaddr", system.ipaddr);
    answer.Add("macaddr", system.macaddr);
    answer.Add("ddnsdomain", system.ddnsdomain);
    answer.Add("netclntport", std::int64_t{system.netclntport});
    // A webservport of 0 in the state makes the answer report the local port the request arrived
    // on.
    answer.Add("webservport", std::int64_t{system.webservport != 0 ? system.webservport : port});
    answer.Add("sysname", system.sysname);
    return answer;
}

SimCgiAnswer AlarmInputs(const SimHttpRequest&, SimRecorderState& state, std::uint16_t) {
    SimCgiAnswer answer(kReturnOk);
    for (std::size_t i = 0; i < state.alarmInputs.size(); ++i) {
        const auto& input = state.alarmInputs[i];
        std::string n = std::to_string(i);
        answer.Add("type" + n, input.type ? "1" : "0");
        answer.Add("opration" + n, input.operation ? "1" : "0");
        answer.Add("desc" + n, input.description);
    }
    return answer;
}

SimCgiAnswer DateTime(const SimHttpRequest&, SimRecorderState& state, std::uint16_t) {
    SimCgiAnswer answer(kReturnOk);
    answer.Add("curr_gmttime", state.Now());
    answer.Add("timezone", std::int64_t{state.timeZone});
    answer.Add("dst", std::int64_t{state.dst});
    return answer;
}

SimCgiAnswer LiveStatus(const SimHttpRequest&, SimRecorderState& state, std::uint16_t) {
    // Each flag string has one character per channel count, not per configured camera or input.
    // Channels beyond those lists read as '0', and a negative channel count gives empty strings.
    std::size_t channels = static_cast<std::size_t>(std::max(0, state.channelCount));
    const auto& cameras = state.cameras;
    const auto& inputs = state.alarmInputs;
    const auto& outputs = state.alarmOutputs;
    const auto& live = state.live;
    SimCgiAnswer answer(kReturnOk);
    answer.Add("act_alarm", Flags(channels, [&](std::size_t i) { return i < inputs.size() && inputs[i].active; }));
    answer.Add("act_motion", Flags(channels, [&](std::size_t i) { return i < cameras.size() && cameras[i].motion; }));
    answer.Add("act_vloss", Flags(channels, [&](std::size_t i) { return i < cameras.size() && cameras[i].videoLoss; }));
    answer.Add("act_alarm_out", Flags(channels, [&](std::size_t i) { return i < outputs.size() && outputs[i]; }));
    answer.Add("login_group", live.loginGroup);
    answer.Add("act_recording", live.recording);
    answer.Add("record_fps", live.recordFps);
    answer.Add("net_client", live.netClient);
    answer.Add("disk_used", live.diskUsed);
    answer.Add("disk_total", live.diskTotal);
    answer.Add("disk_full", live.diskFull);
    answer.Add("disk_smart", live.diskSmart);
    answer.Add("fs_online", live.fsOnline);
    answer.Add("dvr_status", live.dvrStatus);
    answer.Add("sysdb_cam_title", live.sysdbCamTitle);
    answer.Add("sysdb_covert", live.sysdbCovert);
    answer.Add("sysdb_ptz", live.sysdbPtz);
    answer.Add("sysdb_tformat", live.sysdbTformat);
    return answer;
}

// The record-kind digit of the span from begin to end: the first recorded ten-minute slot inside it.
char SpanDigit(const std::map<std::int64_t, std::string>& days, long long begin, long long end) {
    // A day is skipped when it starts at or after end or ends at or before begin. Within a day,
    // slots from the one holding begin to the one holding end-1 are scanned. For dayStart 0, begin
    // 1200 and end 1800: first = 2 and last = min(143, 2399/600 - 1) = 2, so only slot 2 counts. A
    // digit string shorter than the range just ends the scan.
    for (const auto& [dayStart, digits] : days) {
        if (dayStart >= end || dayStart + kSlotsPerDay * kSlotSeconds <= begin)
            continue;
        long long first = begin <= dayStart ? 0 : (begin - dayStart) / kSlotSeconds;
        long long last = std::min<long long>(kSlotsPerDay - 1, (end - dayStart + kSlotSeconds - 1) / kSlotSeconds - 1);
        for (long long k = first; k <= last && k < static_cast<long long>(digits.size()); ++k)
            if (digits[static_cast<std::size_t>(k)] != '0')
                return digits[static_cast<std::size_t>(k)];
    }
    return '0';
}

SimCgiAnswer Timeline(const SimHttpRequest& request, SimRecorderState& state, std::uint16_t) {
    long long start = 0, resolution = 0, count = 0, split = 0;
    long long channels = std::max(0, state.channelCount);
    // All four numbers are required and split_channel must be 1. Count times channels is capped,
    // so the answer holds at most kMaxTimelineChars digits.
    if (!NumberParam(request, "start_time", start) || !NumberParam(request, "resolution", resolution) ||
        !NumberParam(request, "count", count) || !NumberParam(request, "split_channel", split) || resolution <= 0 ||
        count < 0 || split != 1 || count > kMaxTimelineChars || count * channels > kMaxTimelineChars)
        return SimCgiAnswer(kReturnInvalidArgument);
    static const std::map<std::int64_t, std::string> kNoDays;
    std::string slots;
    // Digits go channel by channel: count digits for channel 0, then for channel 1, and so on (2
    // channels with count 3 give 6). A channel without time-line data gives all '0'.
    for (long long channel = 0; channel < channels; ++channel) {
        auto it = state.timeline.find(static_cast<int>(channel));
        const auto& days = it == state.timeline.end() ? kNoDays : it->second;
        for (long long i = 0; i < count; ++i)
            slots += SpanDigit(days, start + i * resolution, start + (i + 1) * resolution);
    }
    SimCgiAnswer answer(kReturnOk);
    answer.Add("tl_count", std::int64_t{count});
    answer.Add("RTRes", slots);
    return answer;
}

SimCgiAnswer EventLog(const SimHttpRequest& request, SimRecorderState& state, std::uint16_t) {
    long long start = 0, end = 0;
    if (!NumberParam(request, "start_time", start) || !NumberParam(request, "end_time", end))
        return SimCgiAnswer(kReturnInvalidArgument);
    bool kinds[std::size(kEventSwitches)];
    // A kind is searched only when its switch is exactly "1", so a missing switch leaves that kind
    // out.
    for (std::size_t k = 0; k < std::size(kEventSwitches); ++k)
        kinds[k] = request.Param(kEventSwitches[k]) == "1";
    // logsort 0 lists the newest entries first.
    bool newestFirst = request.Param("logsort") == "0";

    std::vector<SimRecorderState::LogEntry> found;
    for (const auto& entry : state.eventLog)
        if (entry.time >= start && (entry.time < end || (state.eventLogEndInclusive && entry.time == end)) &&
            kinds[EventKindOfType(entry.type)])
            found.push_back(entry);
    // stable_sort keeps log order among entries of the same second; any logsort other than "0"
    // lists the oldest first.
    std::stable_sort(found.begin(), found.end(),
                     [&](const auto& a, const auto& b) { return newestFirst ? a.time > b.time : a.time < b.time; });

    SimCgiAnswer answer(kReturnOk);
    answer.Add("result_count", static_cast<std::int64_t>(found.size()));
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto& entry = found[i];
        std::string n = std::to_string(i);
        // Each entry is sent as type.channel.subtype.text and its date as seconds.milliseconds.
        answer.Add("log" + n, std::to_string(entry.type) + "." + std::to_string(entry.channel) + "." +
                                  std::to_string(entry.subType) + "." + entry.text);
        answer.Add("date" + n, std::to_string(entry.time) + "." + std::to_string(entry.msec));
    }
    return answer;
}

SimCgiAnswer AlarmOutputs(const SimHttpRequest& request, SimRecorderState& state, std::uint16_t) {
    std::string mask = request.Param("channel");
    std::string on = request.Param("on");
    // The mask must be exactly 16 characters of '0' and '1', and on must be exactly "0" or "1".
    // For example, "0000000000000101" with on=1 switches outputs 0 and 2 on. Bits past the
    // configured outputs are ignored.
    if (mask.size() != kAlarmMaskBits || mask.find_first_not_of("01") != std::string::npos || (on != "0" && on != "1"))
        return SimCgiAnswer(kReturnInvalidArgument);
    // The mask is written from bit 15 down to bit 0; bit i is alarm output i.
    for (std::size_t i = 0; i < kAlarmMaskBits && i < state.alarmOutputs.size(); ++i)
        if (mask[kAlarmMaskBits - 1 - i] == '1')
            state.alarmOutputs[i] = on == "1";
    return SimCgiAnswer(kReturnOk);
}

SimCgiAnswer Ptz(const SimHttpRequest& request, SimRecorderState& state, std::uint16_t) {
    long long channel = 0, cmd = 0, param1 = 0, param2 = 0;
    // The channel must index a configured camera and cmd must lie in 0..17; param1 and param2 are
    // optional but must be numbers when given.
    if (!NumberParam(request, "channel", channel) || !NumberParam(request, "cmd", cmd) || channel < 0 ||
        channel >= static_cast<long long>(state.cameras.size()) || cmd < 0 || cmd > kMaxPtzCommand ||
        (request.HasParam("param1") && !NumberParam(request, "param1", param1)) ||
        (request.HasParam("param2") && !NumberParam(request, "param2", param2)))
        return SimCgiAnswer(kReturnInvalidArgument);
    // A valid command for a camera without PTZ gets the refused code, not the invalid-argument
    // one; only accepted commands are appended to ptzCommands.
    if (!state.cameras[static_cast<std::size_t>(channel)].ptz)
        return SimCgiAnswer(kReturnRefused);
    state.ptzCommands.push_back(SimRecorderState::PtzCommand{static_cast<int>(channel), static_cast<int>(cmd),
                                                             static_cast<int>(param1), static_cast<int>(param2)});
    return SimCgiAnswer(kReturnOk);
}

// Writes the entries of the paced log that the recorder's clock has come to. A clock that jumped far ahead writes
// the last of them only.
void WritePacedLog(SimRecorderState& state) {
    SimRecorderState::PacedLog& paced = state.pacedLog;
    // A pace of zero or less turns the paced log off.
    if (paced.pace <= 0)
        return;
    const std::int64_t now = state.Now();
    if (paced.next > now)
        return;
    // due counts entries from next up to now inclusive; beyond kMaxPacedCatchUp, next jumps
    // forward. With pace 10, next 0 and now 2000: due = 201, next moves by 101*10 to 1010, and the
    // 100 entries 1010..2000 are written.
    const std::int64_t due = (now - paced.next) / paced.pace + 1;
    if (due > kMaxPacedCatchUp)
        paced.next += (due - kMaxPacedCatchUp) * paced.pace;
    // A camera's motion on and off, then a sensor's; then the next camera and sensor, each of the recorder's own.
    static const struct {
        int type;
        int subType;
    } kTurns[] = {{kTypeMotion, 1}, {kTypeMotion, 0}, {kTypeSensor, 1}, {kTypeSensor, 0}};
    const int cameras = std::max<int>(1, static_cast<int>(state.cameras.size()));
    const int sensors = std::max<int>(1, static_cast<int>(state.alarmInputs.size()));
    // written drives the rotation: entry w uses turn w%4 and round w/4, so the channel advances
    // after each cycle of four. It wraps at the camera or sensor count, treated as 1 when the list
    // is empty.
    for (; paced.next <= now; paced.next += paced.pace, ++paced.written) {
        const auto& turn = kTurns[paced.written % std::size(kTurns)];
        const int round = paced.written / static_cast<int>(std::size(kTurns));
        const int channel = round % (turn.type == kTypeSensor ? sensors : cameras);
        state.eventLog.push_back(SimRecorderState::LogEntry{paced.next, 0, turn.type, channel, turn.subType, ""});
    }
}

using ApiHandler = SimCgiAnswer (*)(const SimHttpRequest&, SimRecorderState&, std::uint16_t);

// Pairs an api name with the function that builds its answer; handlers run inside the store's
// locked update and may change the state.
struct Api {
    const char* name;
    ApiHandler handler;
};

const Api kApis[] = {
    {"get_setup.network.ipsetup", NetworkSettings},
    {"get_setup.camera.camera", CameraList},
    {"get_setup.system.manage", SystemRecord},
    {"get_setup.event.alarm_input", AlarmInputs},
    {"get_setup.system.datetime", DateTime},
    {"get_live.live.status", LiveStatus},
    {"search.timeline", Timeline},
    {"search.eventlog", EventLog},
    {"set_live.live.alarm_mask", AlarmOutputs},
    {"set_live.live.ptz", Ptz},
};

// An unknown or missing api name gets the invalid-argument return code inside a 200 answer, not an
// HTTP error.
SimCgiAnswer CallApi(const SimHttpRequest& request, SimRecorderState& state, std::uint16_t port) {
    std::string name = request.Param("api");
    for (const auto& api : kApis)
        if (name == api.name)
            return api.handler(request, state, port);
    return SimCgiAnswer(kReturnInvalidArgument);
}

// The information script: each value between "NAME='" and "';" and a line feed.
std::string InfoScript(const SimRecorderState& state) {
    // The model name goes through the CGI answer's encoding; the numbers are written as they are.
    return "var INFO_MODEL='" + SimCgiAnswer::Encode(state.system.modelName) + "';\n" + "var INFO_TIMEZONE='" +
           std::to_string(state.timeZone) + "';\n" + "var INFO_DST='" + std::to_string(state.dst) + "';\n";
}

bool CredentialsMatch(const SimHttpRequest& request, const SimRecorderState& state) {
    const std::string* authorization = request.Header("Authorization");
    constexpr char kScheme[] = "basic ";
    constexpr std::size_t kSchemeLength = sizeof kScheme - 1;
    // A header that is only the scheme, or shorter, fails here. The scheme is then matched
    // case-insensitively with its trailing space, and the rest must decode from Base64 to exactly
    // user:password.
    if (!authorization || authorization->size() <= kSchemeLength)
        return false;
    std::string scheme = authorization->substr(0, kSchemeLength);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    std::string credentials;
    return scheme == kScheme && SimDecodeBase64(authorization->substr(kSchemeLength), credentials) &&
           credentials == state.user + ":" + state.password;
}

} // namespace

SimRecorderHttp::SimRecorderHttp(SimRecorderStore& store) : store(store) {}

SimRecorderHttp::ReadOutcome SimRecorderHttp::ReadRequest(SimConnection& connection, SimHttpRequest& request) {
    // Reads append to raw, so raw keeps the bytes of a malformed or lost request for the log.
    auto deadline = SimConnection::Clock::now() + kRequestTimeout;
    std::size_t headEnd = std::string::npos;
    // The head is searched for again after every read, and a buffer already past kMaxHeadBytes
    // with no blank line is malformed.
    while ((headEnd = SimHttpRequest::HeadEnd(request.raw)) == std::string::npos) {
        if (request.raw.size() > kMaxHeadBytes)
            return ReadOutcome::Malformed;
        if (connection.Read(request.raw, deadline) != SimConnection::ReadResult::Data)
            return ReadOutcome::Lost;
    }
    std::size_t length = 0;
    // A head ending beyond the limit, a malformed head or Content-Length, or a body announced over
    // 64 KiB makes the request malformed; Serve answers these with 400.
    if (headEnd > kMaxHeadBytes || !request.ParseHead(headEnd) || !request.ContentLength(length) ||
        length > kMaxBodyBytes)
        return ReadOutcome::Malformed;
    // Each read asks for only the bytes still missing, and a failed or timed-out read while the
    // body arrives counts as lost.
    while (request.raw.size() < headEnd + length)
        if (connection.Read(request.raw, deadline, headEnd + length - request.raw.size()) !=
            SimConnection::ReadResult::Data)
            return ReadOutcome::Lost;
    request.body = request.raw.substr(headEnd, length);
    // Parameters are parsed only once the whole body is in.
    request.ParseParams();
    request.complete = true;
    return ReadOutcome::Complete;
}

std::string SimRecorderHttp::Answer::Head() const {
    // Every answer announces Connection: close, and a 401 also carries the Basic challenge.
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    if (status == kStatusUnauthorized)
        head += "WWW-Authenticate: Basic realm=\"DVR\"\r\n";
    head += "Content-Type: " + contentType + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

SimRecorderHttp::Answer SimRecorderHttp::ErrorAnswer(int status, const char* reason) {
    // The error body repeats the status text, for example "404 Not Found\r\n".
    return Answer{status, reason, "text/plain", std::to_string(status) + " " + reason + "\r\n"};
}

SimRecorderHttp::Answer SimRecorderHttp::Respond(const SimHttpRequest& request, SimRecorderState& state,
                                                 std::uint16_t port) {
    // Respond runs only after credentials passed, so an unauthorized client with a bad method gets
    // 401, not 405.
    if (request.method != "GET" && request.method != "POST")
        return ErrorAnswer(kStatusBadMethod, "Method Not Allowed");
    if (request.path == kCgiPath)
        return Answer{kStatusOk, "OK", "text/plain", CallApi(request, state, port).Body()};
    if (request.path == kInfoPath)
        return Answer{kStatusOk, "OK", "application/javascript", InfoScript(state)};
    return ErrorAnswer(kStatusNotFound, "Not Found");
}

void SimRecorderHttp::Pad(Answer& answer, std::size_t totalBytes) {
    constexpr char kLine[] = "padding=\r\n";
    // now is the answer length with an empty padding line. For example, totalBytes 1000 and now
    // 300 give 700 'x'; when the answer is already that long, the filler is empty.
    std::size_t now = answer.Head().size() + answer.body.size() + sizeof kLine - 1;
    // After the first body line, so that the keys behind it fall beyond a client's short buffer. The few digits the
    // Content-Length gains only make the answer longer.
    std::size_t firstLineEnd = answer.body.find('\n');
    std::size_t at = firstLineEnd == std::string::npos ? answer.body.size() : firstLineEnd + 1;
    std::size_t fill = totalBytes > now ? totalBytes - now : 0;
    answer.body.insert(at, "padding=" + std::string(fill, 'x') + "\r\n");
}

void SimRecorderHttp::Send(SimConnection& connection, const Answer& answer, const SimHttpFault& fault) {
    auto deadline = SimConnection::Clock::now() + kWriteTimeout;
    // The split mode may pause, then writes the head, pauses and writes the body, counting each
    // successful write. A failed pause or write ends the answer without the half-close below.
    if (fault.mode == SimHttpFaultMode::SplitAtBlankLine) {
        if (fault.headPause > std::chrono::milliseconds(0)) {
            if (!connection.Pause(fault.headPause))
                return;
            // The write deadline restarts after the pause so the pause does not use it up.
            deadline = SimConnection::Clock::now() + kWriteTimeout;
        }
        if (!connection.Write(answer.Head(), deadline))
            return;
        store.CountHttpAnswerWrite();
        if (!connection.Pause(fault.splitPause))
            return;
        if (connection.Write(answer.body, SimConnection::Clock::now() + kWriteTimeout))
            store.CountHttpAnswerWrite();
    } else if (connection.Write(answer.Head() + answer.body, deadline)) {
        store.CountHttpAnswerWrite();
    }
    // The half-close lets the client see the end of the answer before the connection lingers for
    // its close.
    connection.ShutdownWrite();
    connection.WaitForPeerClose(SimConnection::Clock::now() + kLingerTimeout);
}

void SimRecorderHttp::SendRaw(SimConnection& connection, const SimHttpFault& fault) {
    const std::string& bytes = fault.body;
    // A piece size of 0 sends everything in one write. Otherwise 10 bytes in pieces of 4 go as 4,
    // 4 and 2, with a pause before each piece after the first.
    const std::size_t piece = fault.rawPieceBytes == 0 ? bytes.size() : fault.rawPieceBytes;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        if (at > 0 && !connection.Pause(fault.rawPiecePause))
            return;
        if (!connection.Write(bytes.substr(at, piece), SimConnection::Clock::now() + kWriteTimeout))
            return;
        store.CountHttpAnswerWrite();
    }
    // Reached only when every piece was written: the connection is then half-closed, reset after a
    // pause, or kept open until the client closes it.
    switch (fault.rawEnd) {
    case SimHttpAnswerEnd::Close:
        connection.ShutdownWrite();
        connection.WaitForPeerClose(SimConnection::Clock::now() + kLingerTimeout);
        break;
    case SimHttpAnswerEnd::Reset:
        if (connection.Pause(fault.rawEndPause))
            connection.Reset();
        break;
    case SimHttpAnswerEnd::KeepOpen:
        connection.WaitForPeerClose(SimConnection::Clock::time_point::max());
        break;
    }
}

void SimRecorderHttp::Serve(SimConnection& connection) {
    SimHttpRequest request;
    ReadOutcome outcome = ReadRequest(connection, request);
    // A connection that sent nothing is neither counted nor logged.
    if (request.raw.empty())
        return;
    store.CountHttpRequestRead();
    const bool cgi = request.path == kCgiPath;
    const std::string name = cgi ? request.Param("api") : request.path;
    // A stall may hold the request here until it ends; on false the request is dropped without
    // being logged.
    if (!store.HoldHttpRequestWhileStalled(name, connection))
        return;
    // A lost request is logged incomplete and gets no answer.
    if (outcome == ReadOutcome::Lost) {
        store.LogHttpRequest(std::move(request));
        return;
    }
    if (outcome == ReadOutcome::Malformed) {
        // A malformed request gets 400 without any fault or credential check.
        store.LogHttpRequest(request);
        Send(connection, ErrorAnswer(kStatusBadRequest, "Bad Request"), SimHttpFault{});
        return;
    }

    // The fault for this api or page is taken before the state is touched, and its mode decides
    // the answer below.
    SimHttpFault fault = store.TakeHttpFault(name);
    std::uint16_t port = connection.LocalPort();
    Answer answer;
    // In one locked update, due paced entries are written first, so an event-log search in this
    // request already sees them; then credentials are checked and the answer is built. A failed
    // check or RejectCredentials builds 401, and WrongReturnCode and CustomBody replace only CGI
    // answers.
    store.Update([&](SimRecorderState& state) {
        WritePacedLog(state);
        request.authorized = CredentialsMatch(request, state);
        bool answered = fault.mode != SimHttpFaultMode::Silence && fault.mode != SimHttpFaultMode::CloseBeforeAnswer;
        if (!request.authorized || fault.mode == SimHttpFaultMode::RejectCredentials)
            answer = ErrorAnswer(kStatusUnauthorized, "Unauthorized");
        else if (fault.mode == SimHttpFaultMode::WrongReturnCode && cgi)
            answer = Answer{kStatusOk, "OK", "text/plain", "return_code=" + fault.returnCode + "\r\n"};
        else if (fault.mode == SimHttpFaultMode::CustomBody && cgi)
            answer = Answer{kStatusOk, "OK", "text/plain", fault.body};
        else if (answered)
            answer = Respond(request, state, port);
    });
    // The request is logged with its authorized flag set, before any answer is written.
    store.LogHttpRequest(request);

    // Silence keeps the connection open until the client closes it, and CloseBeforeAnswer returns
    // at once, so neither sends what was built. Oversized pads the built answer, RawAnswer sends
    // the fault's bytes instead, and every other mode goes through Send.
    switch (fault.mode) {
    case SimHttpFaultMode::Silence:
        connection.WaitForPeerClose(SimConnection::Clock::time_point::max());
        return;
    case SimHttpFaultMode::CloseBeforeAnswer:
        return;
    case SimHttpFaultMode::Oversized:
        Pad(answer, fault.oversizedBytes);
        break;
    case SimHttpFaultMode::RawAnswer:
        SendRaw(connection, fault);
        return;
    default:
        break;
    }
    Send(connection, answer, fault);
}

} // namespace VeskSim
