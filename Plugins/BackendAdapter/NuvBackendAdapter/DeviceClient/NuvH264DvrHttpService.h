#pragma once

#include "Bases/Cs.h"
#include "Platform/Common/Result.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrAlarmIn.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrCamera.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrLiveStatus.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrLog.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrNetworkInfo.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrPtzCmd.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrSystemInfo.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrTimeline.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrHttpParser.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/RtspInfo.h"
#include "tools/time/DvrTimeZone.h"

#include <atomic>
#include <list>
#include <string>

namespace Vesk {

// One operation per recorder CGI api. Each call answers true on success and keeps its reason in the last error:
// 0 after success, 105 for no usable answer, a missing key or a number that is not a whole number in its range,
// 106 for an answer cut short (or one that cannot be read as HTTP), 1203 for a 401 status, 136, 104 or 105 for the
// recorder's return codes 1, 3 and 2. Keys are read per line of the answer's body, each value percent-decoded on its
// own. Any thread may call; the service's lock serialises the calls, so one service has at most one request in
// flight. GetLastError may be read from any thread at any time.
class NuvH264DvrHttpService {
public:
    NuvH264DvrHttpService();
    ~NuvH264DvrHttpService();
    NuvH264DvrHttpService(const NuvH264DvrHttpService&) = delete;
    NuvH264DvrHttpService& operator=(const NuvH264DvrHttpService&) = delete;

    Result GetLastError() const { return lastError; }
    // Once the flag is set, every call gives up its name lookup, its connect and its wait for the answer within 50 ms
    // and fails.
    // Not owned; set before any call is made.
    void SetCancelFlag(const std::atomic<bool>* flag) { cancel = flag; }

    // Set-up and status reads. Texts are appended to the records' fields; a failed call keeps what it wrote.
    bool GetNetworkInfo(RtspInfo info, DvrNetworkInfo& network);
    // Reads cameras until one lacks a title or covert line; in an answer larger than the buffer that fails (106).
    bool GetCameraInfo(RtspInfo info, std::list<DvrCamera>& cameras);
    bool GetSystemInfo(RtspInfo info, DvrSystemInfo& system);
    // Reads inputs until one lacks a line; in an answer larger than the buffer that fails (106).
    bool GetAlarmInInfo(RtspInfo info, std::list<DvrAlarmIn>& inputs);
    // The recorder's current time as engine time.
    bool GetCurrentDvrTime(RtspInfo info, long long& time);
    // The zone index (0-44) and daylight flag (0 or 1); a missing zone, or one that is not a plain number of the zone
    // table, fails with the flag already written.
    bool GetDvrTimezone(RtspInfo info, DvrTimeZone& zone);
    bool GetLiveStatus(RtspInfo info, DvrLiveStatus* status);

    // Search and control. Times are UTC seconds since 1970.
    // Succeeds only with a positive slot count and a slot text of whole channels (a multiple of the count).
    bool GetTimeline(RtspInfo info, long startTime, long resolution, long count, int splitChannel,
                     DvrTimeline& timeline);
    // Reads the recorder's zone first, then the entries between the two times whose kinds typeMask switches on
    // (bit 0 alarm, 1 motion, 2 recording, 3 set-up, 4 smart, 5 video loss, 6 system, 7 network, 8 IP camera),
    // newest first when sortOrder is 1, at most maxCount of them. On success *log is a block the caller releases;
    // finding nothing also succeeds, with an empty block. On failure *log is null.
    bool GetEventLog(RtspInfo info, long startTime, long endTime, int sortOrder, long typeMask, DvrLog** log,
                     int maxCount);
    // Bit i of mask is alarm output i.
    bool SetAlarmOut(RtspInfo info, long mask, int on);
    bool SetPtzControl(RtspInfo info, int channel, DvrPtzCmd cmd, int param1, int param2);
    // Sends nothing.
    bool SetAlarmIn(RtspInfo info, long mask);
    // A GET of path; on success appends the whole answer buffer (the decoded answer, then zero bytes). Neither the
    // return code nor the status is looked at, and the last error is not touched.
    bool SendRequest(RtspInfo info, const std::string& path, std::string& answer);

private:
    // The lines of an answer's body: the text up to the buffer's end, without the line the buffer cut.
    struct Body {
        const char* text = "";
        bool full = false; // the answer was larger than the buffer
    };

    // The common procedure up to the return code: false unless the recorder answered with return code 0. answer
    // holds NuvH264DvrHttpParser::kAnswerBytes bytes; body points into it.
    bool Call(const RtspInfo& info, HttpFormat format, const std::string& payload, char* answer, Body& body);
    // The value of key appended to value; false when it is missing.
    bool Read(const Body& body, const char* key, std::string& value);
    // At most size bytes of key's value copied into buffer; false when it is missing.
    bool Read(const Body& body, const char* key, char* buffer, int size, int& length);
    // key's value as a whole decimal number from low to high; false when it is missing or no such number.
    bool ReadNumber(const Body& body, const char* key, long long low, long long high, long long& value);
    bool Succeed();
    // The end of a list read at its first missing entry: success, or 106 when the buffer cut the answer.
    bool EndList(const Body& body);

    NuvH264DvrHttpParser parser;
    std::atomic<Result> lastError{0};
    const std::atomic<bool>* cancel = nullptr;
    Cs lock;
};

} // namespace Vesk
