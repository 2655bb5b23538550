#pragma once

#include "Bases/Cs.h"
#include "Frameworks/Common/ComMsg/Stream/Stream.h"
#include "Platform/Common/Result.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrStreamMode.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrStreamState.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/MediaKey.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrStreamService.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrStreamServiceObserver.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264ResourceProperties.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/RtspInfo.h"

#include <atomic>
#include <map>
#include <memory>

namespace Vesk {

// One recorder's streams: a stream service per key, created on the first play of the key and deleted when its last
// video channel stops, with pause, resume and stream index changes passed on.
// Threads: the play, stop, pause, resume and path operations run on the adapter's send thread; the lock guards only
// the map (never held during an exchange), so lookups from other threads are safe. A shared pointer held by an
// operation keeps its service alive while another thread deletes the key.
class NuvH264DvrServiceMgr {
public:
    NuvH264DvrServiceMgr();
    virtual ~NuvH264DvrServiceMgr();
    NuvH264DvrServiceMgr(const NuvH264DvrServiceMgr&) = delete;
    NuvH264DvrServiceMgr& operator=(const NuvH264DvrServiceMgr&) = delete;

    // Handed to every service created later; not owned.
    void SetRtspStreamObserver(NuvH264DvrStreamServiceObserver* observer);
    // Handed to every service created later (NuvH264DvrStreamService::SetCancelFlag); not owned.
    void SetCancelFlag(const std::atomic<bool>* flag);
    // From any thread: every service gives up the play in hand at once and plays no more
    // (NuvH264DvrStreamService::CancelPlays). For a stop or a disconnect, which deletes the services next.
    void CancelPlays();
    // 122 without an observer; 0 otherwise (a key that has a service keeps it).
    Result CreateService(const MediaKey& key, RtspInfo info, const NuvH264ResourceProperties& store);
    std::shared_ptr<NuvH264DvrStreamService> GetStreamService(const MediaKey& key);
    // Plays the key's stream with these channels added (live, search) or as given (backup). A live stream that
    // finds no recorder answering is tried again by its service until one answers (0). Any other failure stops and
    // deletes the key's service and is returned; one that the recorder refused is also reported to the observer
    // as a stream that did not start (OnStartedStream).
    Result PlayStream(MediaKey key, unsigned long long requestId, const NuvH264ResourceProperties& store,
                      const RtspInfo& info, long videoMask, long audioMask, DvrStreamMode mode, long long start,
                      long long end, unsigned char direction, unsigned long speed, int iframeOnly);
    // Removes channels; the service goes when no video channel remains. Always 0.
    Result StopStream(const MediaKey& key, long videoMask, long audioMask);
    int DeleteService(const MediaKey& key);
    void DeleteAllService();
    // The receive thread stops reading while paused; nothing is sent to the recorder. 0, also without a service.
    Result PauseStream(const MediaKey& key);
    Result ResumeStream(const MediaKey& key);
    // 105 when the key has no service. A live stream that finds no recorder answering is tried again as after a
    // live start.
    Result SetLiveStreamingPath(const MediaKey& key, DvrStreamMode mode);
    Result SetPlayStreamingPath(const MediaKey& key, DvrStreamMode mode, long long time);
    // The live stream's state record; all zero when there is none.
    DvrStreamState GetLiveState();
    Result StartAudioStream(long channel);
    Result StopAudioStream(long channel);
    Result PushAudioStream(const Stream* frame, long channel);
    bool IsAvailableRtspServer(const RtspInfo& info, const std::atomic<bool>* cancel = nullptr);
    // The recorder's RTSP port as a connection attempt finds it (NuvH264DvrStreamService::ProbeRtspServer).
    NuvH264DvrStreamService::Reach ProbeRtspServer(const RtspInfo& info, const std::atomic<bool>* cancel = nullptr);

private:
    // The service of the last live key, and that key.
    std::shared_ptr<NuvH264DvrStreamService> LiveService(MediaKey& key);

    Cs lock;
    std::map<MediaKey, std::shared_ptr<NuvH264DvrStreamService>> services;
    NuvH264DvrStreamServiceObserver* observer = nullptr;
    const std::atomic<bool>* cancelFlag = nullptr;
    MediaKey liveKey;
};

} // namespace Vesk
