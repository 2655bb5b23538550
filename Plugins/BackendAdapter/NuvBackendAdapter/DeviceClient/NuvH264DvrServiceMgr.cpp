/*
 * Maps each MediaKey to a shared NuvH264DvrStreamService. A service is created on the first
 * PlayStream for its key and dropped when StopStream leaves no video channel or when a play fails.
 * The lock covers only the map, the observer, the cancel flag and the live key. Each operation
 * copies a shared pointer out under the lock and then works on the service unlocked, so a slow
 * exchange never blocks lookups. DeleteService and DeleteAllService release services only after
 * removing them from the map and letting go of the lock, because destroying a service stops its
 * receive thread. The audio and live-state calls reach the service of the last live key.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrServiceMgr.h"

#include <vector>

namespace Vesk {

namespace {

using namespace ResultCode;

// All sixteen low bits set. Stopping with this mask leaves no channel below bit sixteen, so the
// service is deleted.
constexpr unsigned int kAllChannels = 0xFFFF;

} // namespace

NuvH264DvrServiceMgr::NuvH264DvrServiceMgr() = default;

// Stops every service's receive thread through its destructor before the map itself goes.
NuvH264DvrServiceMgr::~NuvH264DvrServiceMgr() {
    DeleteAllService();
}

void NuvH264DvrServiceMgr::SetRtspStreamObserver(NuvH264DvrStreamServiceObserver* newObserver) {
    CsLocker locker(lock);
    observer = newObserver;
}

void NuvH264DvrServiceMgr::SetCancelFlag(const std::atomic<bool>* flag) {
    CsLocker locker(lock);
    cancelFlag = flag;
}

// The pointers are copied out first, so each service's CancelPlays, which takes the service's own
// lock and shuts its socket, runs without the map lock.
void NuvH264DvrServiceMgr::CancelPlays() {
    std::vector<std::shared_ptr<NuvH264DvrStreamService>> current;
    {
        CsLocker locker(lock);
        for (const auto& entry : services)
            current.push_back(entry.second);
    }
    for (const auto& service : current)
        service->CancelPlays();
}

// The observer and the cancel flag are read once under the lock. The service is then built and set
// up unlocked, and only the insertion takes the lock again.
Result NuvH264DvrServiceMgr::CreateService(const MediaKey& key, RtspInfo info, const NuvH264ResourceProperties& store) {
    NuvH264DvrStreamServiceObserver* current = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    {
        CsLocker locker(lock);
        current = observer;
        cancel = cancelFlag;
    }
    // Without an observer no service is made, because nothing could receive its frames.
    if (!current)
        return NoStreamService;
    auto service = std::make_shared<NuvH264DvrStreamService>(store);
    service->SetCancelFlag(cancel);
    service->SetRtpType(RTP_TYPE_RTSP_TCP);
    service->SetRtspInfo(std::move(info));
    service->SetObserver(current);
    CsLocker locker(lock);
    // emplace leaves an existing entry in place: if another thread inserted the key meanwhile, the
    // new service is dropped, the old one is kept, and Ok is still returned.
    services.emplace(key, std::move(service));
    return Ok;
}

std::shared_ptr<NuvH264DvrStreamService> NuvH264DvrServiceMgr::GetStreamService(const MediaKey& key) {
    CsLocker locker(lock);
    auto it = services.find(key);
    return it == services.end() ? nullptr : it->second;
}

Result NuvH264DvrServiceMgr::PlayStream(MediaKey key, unsigned long long requestId,
                                        const NuvH264ResourceProperties& store, const RtspInfo& info, long videoMask,
                                        long audioMask, DvrStreamMode mode, long long start, long long end,
                                        unsigned char direction, unsigned long speed, int iframeOnly) {
    // Empty masks return before any service is created.
    if (videoMask == 0 && audioMask == 0)
        return Ok;
    std::shared_ptr<NuvH264DvrStreamService> service = GetStreamService(key);
    if (!service) {
        if (CreateService(key, info, store) != Ok)
            return NoStreamService;
        // Looked up again, because CreateService returns only a Result.
        service = GetStreamService(key);
        if (!service)
            return NoStreamService;
    }
    // The long masks are cut to unsigned int for the service.
    const auto video = static_cast<unsigned int>(videoMask);
    const auto audio = static_cast<unsigned int>(audioMask);
    Result result = Ok;
    switch (key.type) {
    case MediaKeyBackup:
        result = service->PlayBackupStream(key, video, audio, start, end, speed, requestId);
        break;
    case MediaKeySearch:
        result =
            service->PlaySearchStream(key, video, audio, start, end, direction, speed, iframeOnly, requestId, mode);
        break;
    case MediaKeyLive: {
        {
            // Stored even when the play then fails; once the key's service is deleted, LiveService
            // finds no entry and the audio calls return Failed.
            CsLocker locker(lock);
            liveKey = key;
        }
        result = service->PlayLiveStream(key, video, audio, iframeOnly, mode);
        break;
    }
    default:
        // Other key types are not played; they go through the failure handling below, which
        // deletes the service just created.
        result = Failed;
        break;
    }
    if (result == Ok)
        return Ok;
    // Live view asked for while the recorder does not answer (a stalled recorder, a network gap) comes when it
    // answers again, as after a break.
    if (key.type == MediaKeyLive && service->PlayAgainLater())
        return Ok;
    // PlayAgainLater succeeds only for a live play whose last failure was Unanswered; in that case
    // the service stays in the map and its receive thread keeps trying. Every other failure
    // reaches this point.
    const bool refused = service->LastPlayFailure() == NuvH264DvrStreamService::PlayFailure::Refused;
    // The next request for the key starts over with a new service and connection.
    StopStream(key, kAllChannels, kAllChannels);
    // A stream the recorder refused to start is reported as such: the client decides what that means for it.
    if (refused) {
        // Read under the lock and called outside it, like every observer call here.
        NuvH264DvrStreamServiceObserver* current = nullptr;
        {
            CsLocker locker(lock);
            current = observer;
        }
        if (current)
            current->OnStartedStream(result);
    }
    return result;
}

// Empty masks change nothing, and a key without a service counts as already stopped.
Result NuvH264DvrServiceMgr::StopStream(const MediaKey& key, long videoMask, long audioMask) {
    if (videoMask == 0 && audioMask == 0)
        return Ok;
    std::shared_ptr<NuvH264DvrStreamService> service = GetStreamService(key);
    if (!service)
        return Ok;
    // Set first, so a receive thread that meets a break before it is stopped does not play again;
    // the service's own stop clears the flag once the thread is gone.
    service->SetStopFlag(1);
    // RemainingChannels means the service played again with the channels left. Any other result, a
    // failed replay included, deletes the key's service.
    if (service->StopStream(key, static_cast<unsigned int>(videoMask), static_cast<unsigned int>(audioMask)) !=
        RemainingChannels)
        DeleteService(key);
    return Ok;
}

// Returns 1 whether or not the key had a service.
int NuvH264DvrServiceMgr::DeleteService(const MediaKey& key) {
    std::shared_ptr<NuvH264DvrStreamService> removed;
    {
        CsLocker locker(lock);
        auto it = services.find(key);
        if (it != services.end()) {
            removed = std::move(it->second);
            services.erase(it);
        }
    }
    // The service stops its thread as it goes, outside the map's lock.
    removed.reset();
    return 1;
}

void NuvH264DvrServiceMgr::DeleteAllService() {
    std::map<MediaKey, std::shared_ptr<NuvH264DvrStreamService>> removed;
    {
        CsLocker locker(lock);
        removed.swap(services);
    }
    // Other threads see an empty map from the swap on; the services stop their threads here,
    // outside the lock.
    removed.clear();
}

Result NuvH264DvrServiceMgr::PauseStream(const MediaKey& key) {
    if (auto service = GetStreamService(key))
        service->PauseStream();
    return Ok;
}

Result NuvH264DvrServiceMgr::ResumeStream(const MediaKey& key) {
    if (auto service = GetStreamService(key))
        service->ResumeStream();
    return Ok;
}

Result NuvH264DvrServiceMgr::SetLiveStreamingPath(const MediaKey& key, DvrStreamMode mode) {
    auto service = GetStreamService(key);
    if (!service)
        return Failed;
    const Result result = service->SetLiveStreamingPath(mode);
    // As a live start: the stream comes back when the recorder answers again, and a start that asks the same later
    // finds it playing, not stopped.
    if (result != Ok && service->PlayAgainLater())
        return Ok;
    return result;
}

// No later retry here: a failed search path change is returned as it is, and the service stays.
Result NuvH264DvrServiceMgr::SetPlayStreamingPath(const MediaKey& key, DvrStreamMode mode, long long time) {
    auto service = GetStreamService(key);
    return service ? service->SetPlayStreamingPath(mode, time) : Failed;
}

// Copies the last live key out under the same hold as the lookup, so the key and the service
// belong together.
std::shared_ptr<NuvH264DvrStreamService> NuvH264DvrServiceMgr::LiveService(MediaKey& key) {
    CsLocker locker(lock);
    key = liveKey;
    auto it = services.find(key);
    return it == services.end() ? nullptr : it->second;
}

// A default-constructed record stands for "no live service".
DvrStreamState NuvH264DvrServiceMgr::GetLiveState() {
    MediaKey key;
    auto service = LiveService(key);
    return service ? service->GetVideoStates() : DvrStreamState{};
}

Result NuvH264DvrServiceMgr::StartAudioStream(long channel) {
    MediaKey key;
    auto service = LiveService(key);
    return service ? service->StartAudioOutStream(key, static_cast<unsigned int>(channel)) : Failed;
}

Result NuvH264DvrServiceMgr::StopAudioStream(long channel) {
    MediaKey key;
    auto service = LiveService(key);
    return service ? service->StopAudioOutStream(key, static_cast<unsigned int>(channel)) : Failed;
}

Result NuvH264DvrServiceMgr::PushAudioStream(const Stream* frame, long channel) {
    MediaKey key;
    auto service = LiveService(key);
    return service ? service->PushAudioOutStream(key, frame, static_cast<unsigned int>(channel)) : Failed;
}

// Static on the service; the map is not touched.
bool NuvH264DvrServiceMgr::IsAvailableRtspServer(const RtspInfo& info, const std::atomic<bool>* cancel) {
    return NuvH264DvrStreamService::IsAvailableRtspServer(info, cancel);
}

NuvH264DvrStreamService::Reach NuvH264DvrServiceMgr::ProbeRtspServer(const RtspInfo& info,
                                                                     const std::atomic<bool>* cancel) {
    return NuvH264DvrStreamService::ProbeRtspServer(info, cancel);
}

} // namespace Vesk
