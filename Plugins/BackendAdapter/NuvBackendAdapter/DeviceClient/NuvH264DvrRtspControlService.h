#pragma once

#include "Bases/Cs.h"
#include "Platform/Common/Result.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrHttpService.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrRtspControlObserver.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/RtpType.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/RtspInfo.h"

#include <atomic>
#include <list>
#include <string>

namespace Vesk {

class NuvBackendAdapter;

// The adapter's handle on one recorder's HTTP side: its connection data, the credential check of Connect and the
// CGI operations. Connect runs on the thread that connects or logs in; the other operations on the adapter's send
// and camera-poll threads. The connection fields are read and written under a lock of their own, so readers see
// either the old or the new value of each field, never a torn one; the CGI calls run outside that lock.
class NuvH264DvrRtspControlService {
public:
    explicit NuvH264DvrRtspControlService(NuvBackendAdapter* adapter);
    ~NuvH264DvrRtspControlService();
    NuvH264DvrRtspControlService(const NuvH264DvrRtspControlService&) = delete;
    NuvH264DvrRtspControlService& operator=(const NuvH264DvrRtspControlService&) = delete;

    // Must be set before Connect; not owned.
    void SetRtspControlObserver(NuvH264DvrRtspControlObserver* observer);
    // Once set, every CGI call of the facade gives up within 50 ms (NuvH264DvrHttpService::SetCancelFlag).
    void SetCancelFlag(const std::atomic<bool>* flag) { cgiService.SetCancelFlag(flag); }
    // The result of the last CGI call on this facade.
    Result GetLastError() const;

    // Stores the connection data, then reads the network settings (for the RTSP port) and the system record (for
    // the model). False with the reason in GetLastError; the new data stay stored either way.
    bool Connect(std::string user, std::string password, std::string host, std::string webPort, eRTP_TYPE type);
    // Opens nothing, so there is nothing to close.
    bool Disconnect();
    bool GetRtspInfo(RtspInfo& info);

    // On the facade's own connection data.
    bool SendRequest(const std::string& path, std::string& answer);
    bool GetNetworkInfo(DvrNetworkInfo& network);
    bool GetCameraInfo(std::list<DvrCamera>& cameras);
    bool GetSystemInfo(DvrSystemInfo& system);
    bool GetAlarmInInfo(std::list<DvrAlarmIn>& inputs);
    bool GetCurrentDvrTime(long long& time);
    bool GetTimeline(long startTime, long resolution, long count, int splitChannel, DvrTimeline& timeline);

    // On the caller's copy of the connection data.
    bool GetLiveStatus(RtspInfo& info, DvrLiveStatus* status);
    bool GetEventLog(RtspInfo info, long startTime, long endTime, int sortOrder, long typeMask, DvrLog** log,
                     int maxCount);
    bool GetDvrTimezone(RtspInfo info, DvrTimeZone& zone);
    bool SetPtzControl(RtspInfo& info, int channel, DvrPtzCmd cmd, int param1, int param2);
    bool SetAlarmIn(RtspInfo info, long mask);
    bool SetAlarmOut(RtspInfo info, long mask, int on);

private:
    RtspInfo CurrentInfo() const;

    NuvBackendAdapter* adapter; // kept, not used
    int64_t connectFlags = 0;
    int32_t connectMode = 0;
    std::string host;
    std::string rtspPort;
    std::string webPort;
    std::string user;
    std::string password;
    int32_t model = 0;
    NuvH264DvrRtspControlObserver* observer = nullptr;
    NuvH264DvrHttpService cgiService;
    Cs fieldLock;   // the connection fields and the observer
    Cs connectLock; // one Connect at a time
};

} // namespace Vesk
