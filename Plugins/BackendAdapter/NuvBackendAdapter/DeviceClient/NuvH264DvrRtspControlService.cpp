/*
 * Keeps one recorder's HTTP connection data behind fieldLock and hands each CGI operation to the
 * owned NuvH264DvrHttpService. Connect stores the new host and credentials first. It then uses two
 * CGI reads to fill in the RTSP port and the model, and only when both succeed does it tell the
 * observer through OnHttpConnect. Every operation on the facade's own data works on a CurrentInfo
 * snapshot, so no CGI call holds fieldLock. The RtspInfo overloads pass the caller's copy through
 * instead of a snapshot.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrRtspControlService.h"

#include <utility>

namespace Vesk {

namespace {

// The connect mode that Connect stores; every later snapshot hands it on in RtspInfo.
constexpr int32_t kConnectModeConnected = 2;

} // namespace

NuvH264DvrRtspControlService::NuvH264DvrRtspControlService(NuvBackendAdapter* adapter) : adapter(adapter) {}

NuvH264DvrRtspControlService::~NuvH264DvrRtspControlService() = default;

// Taken under fieldLock, so the observer copy that Connect makes sees either the old pointer or
// the new one.
void NuvH264DvrRtspControlService::SetRtspControlObserver(NuvH264DvrRtspControlObserver* newObserver) {
    CsLocker locker(fieldLock);
    observer = newObserver;
}

Result NuvH264DvrRtspControlService::GetLastError() const {
    return cgiService.GetLastError();
}

// Copies every field under a single hold of fieldLock, so one snapshot never mixes values from two
// of Connect's writing blocks.
RtspInfo NuvH264DvrRtspControlService::CurrentInfo() const {
    CsLocker locker(fieldLock);
    RtspInfo info;
    info.connectFlags = connectFlags;
    info.connectMode = connectMode;
    info.host = host;
    info.rtspPort = rtspPort;
    info.webPort = webPort;
    info.user = user;
    info.password = password;
    info.model = model;
    return info;
}

bool NuvH264DvrRtspControlService::Connect(std::string newUser, std::string newPassword, std::string newHost,
                                           std::string newWebPort, eRTP_TYPE /*type*/) {
    // Serialises whole Connect calls, so two connects cannot interleave their field writes with
    // their port and model reads; fieldLock guards only each single block.
    CsLocker connecting(connectLock);
    {
        CsLocker locker(fieldLock);
        connectMode = kConnectModeConnected;
        // connectFlags is reset here, but rtspPort and model keep the previous values until the
        // reads below replace them.
        connectFlags = 0;
        host = std::move(newHost);
        user = std::move(newUser);
        password = std::move(newPassword);
        webPort = std::move(newWebPort);
    }
    DvrNetworkInfo network;
    // This snapshot still carries the previous RTSP port, and the answer supplies the new one. A
    // failure returns false with the new host and credentials already stored.
    if (!cgiService.GetNetworkInfo(CurrentInfo(), network))
        return false;
    {
        CsLocker locker(fieldLock);
        rtspPort = network.rtspport;
    }
    DvrSystemInfo system;
    // A fresh snapshot, which now includes the RTSP port just stored.
    if (!cgiService.GetSystemInfo(CurrentInfo(), system))
        return false;
    NuvH264DvrRtspControlObserver* current = nullptr;
    {
        CsLocker locker(fieldLock);
        model = system.model;
        // The pointer is copied under the lock and called after the lock is released, so
        // OnHttpConnect runs without fieldLock held.
        current = observer;
    }
    // Without an observer, the connect still succeeds; it is just not reported.
    if (current)
        current->OnHttpConnect(0);
    return true;
}

bool NuvH264DvrRtspControlService::Disconnect() {
    return true;
}

bool NuvH264DvrRtspControlService::GetRtspInfo(RtspInfo& info) {
    info = CurrentInfo();
    return true;
}

// Each call takes its own snapshot, so a Connect running at the same time can show it the new host
// while the port is not yet read.
bool NuvH264DvrRtspControlService::SendRequest(const std::string& path, std::string& answer) {
    return cgiService.SendRequest(CurrentInfo(), path, answer);
}

bool NuvH264DvrRtspControlService::GetNetworkInfo(DvrNetworkInfo& network) {
    return cgiService.GetNetworkInfo(CurrentInfo(), network);
}

bool NuvH264DvrRtspControlService::GetCameraInfo(std::list<DvrCamera>& cameras) {
    return cgiService.GetCameraInfo(CurrentInfo(), cameras);
}

bool NuvH264DvrRtspControlService::GetSystemInfo(DvrSystemInfo& system) {
    return cgiService.GetSystemInfo(CurrentInfo(), system);
}

bool NuvH264DvrRtspControlService::GetAlarmInInfo(std::list<DvrAlarmIn>& inputs) {
    return cgiService.GetAlarmInInfo(CurrentInfo(), inputs);
}

bool NuvH264DvrRtspControlService::GetCurrentDvrTime(long long& time) {
    return cgiService.GetCurrentDvrTime(CurrentInfo(), time);
}

bool NuvH264DvrRtspControlService::GetTimeline(long startTime, long resolution, long count, int splitChannel,
                                               DvrTimeline& timeline) {
    return cgiService.GetTimeline(CurrentInfo(), startTime, resolution, count, splitChannel, timeline);
}

// Uses the caller's RtspInfo, so the call can target data other than what Connect stored.
bool NuvH264DvrRtspControlService::GetLiveStatus(RtspInfo& info, DvrLiveStatus* status) {
    return cgiService.GetLiveStatus(info, status);
}

bool NuvH264DvrRtspControlService::GetEventLog(RtspInfo info, long startTime, long endTime, int sortOrder,
                                               long typeMask, DvrLog** log, int maxCount) {
    return cgiService.GetEventLog(std::move(info), startTime, endTime, sortOrder, typeMask, log, maxCount);
}

bool NuvH264DvrRtspControlService::GetDvrTimezone(RtspInfo info, DvrTimeZone& zone) {
    return cgiService.GetDvrTimezone(std::move(info), zone);
}

bool NuvH264DvrRtspControlService::SetPtzControl(RtspInfo& info, int channel, DvrPtzCmd cmd, int param1, int param2) {
    return cgiService.SetPtzControl(info, channel, cmd, param1, param2);
}

bool NuvH264DvrRtspControlService::SetAlarmIn(RtspInfo info, long mask) {
    return cgiService.SetAlarmIn(std::move(info), mask);
}

bool NuvH264DvrRtspControlService::SetAlarmOut(RtspInfo info, long mask, int on) {
    return cgiService.SetAlarmOut(std::move(info), mask, on);
}

} // namespace Vesk
