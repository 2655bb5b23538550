#pragma once

#include "Bases/Cs.h"
#include "Bases/Event.h"
#include "Bases/Guid.h"
#include "Bases/Thread.h"
#include "Bases/TimeZone.h"
#include "Frameworks/Common/ComMsg/Bodies/StreamId.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Frameworks/Common/FrontendAdapter.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrStreamMode.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/MediaKey.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrResourcePropertiesObserver.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrRtspControlObserver.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrStreamServiceObserver.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264ResourceProperties.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/RtspInfo.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Vesk {

class CfgData;
class NuvH264DvrRtspControlService;
class NuvH264DvrServiceMgr;
struct MsgBodyPtzControl;
struct MsgBodySetLiveStreamingPath;
struct MsgBodySetSearchStreamingPath;
struct MsgBodyStartStreaming;
struct MsgBodyStopStreaming;

// The device adapter of one recorder: the client drives it through the front-end adapter contract, it answers from
// the recorder over HTTP CGI and RTSP and reports through the client's observer.
// Threads: the client's thread calls the contract (Connect, Disconnect, Start, Stop, SendPacket, SendRequestHttp and
// the getters); the send thread runs the request handlers one at a time; the reply thread makes every observer call
// (and ReqLogin() after a connect, and the Disconnect of a recorder found gone); the camera-poll thread writes camera
// titles and covert flags into the store and finds a recorder gone; the stream receive threads call OnStream. The
// store's change callbacks run on whichever thread changed the store.
class NuvBackendAdapter : public FrontendAdapter,
                          public NuvH264DvrRtspControlObserver,
                          public NuvH264DvrStreamServiceObserver,
                          public NuvH264DvrResourcePropertiesObserver,
                          public ThreadHandler {
public:
    // Kinds of reply-queue items.
    static constexpr unsigned long ReplyItemConnected = 1;
    static constexpr unsigned long ReplyItemDisconnected = 2;
    static constexpr unsigned long ReplyItemAuthentication = 3;
    static constexpr unsigned long ReplyItemMessage = 4;
    // The camera poll found the recorder gone: the reply thread disconnects, which reports the disconnection.
    static constexpr unsigned long ReplyItemRecorderLost = 5;

    static constexpr unsigned int DefaultCameraPollPeriodMs = 5000;

    NuvBackendAdapter();
    ~NuvBackendAdapter() override;
    NuvBackendAdapter(const NuvBackendAdapter&) = delete;
    NuvBackendAdapter& operator=(const NuvBackendAdapter&) = delete;

    // Plug-in and front-end adapter contract.
    Result Create() override;
    void Destroy() override;
    void GetPluginId(Guid& id) override;
    void SetObserver(FrontendAdapterObserver* observer) override;
    void SetFactory(ComMsgFactory* factory) override;
    unsigned long GetFlags() override;
    void SetFlags(unsigned long flags) override;
    FrontendAdapterService* NewService() override;
    Result Start() override;
    void Stop() override;
    Result Connect(FrontendAdapterService* service, const std::string& address, const std::string& port,
                   const std::string& user, const std::string& password) override;
    Result GetStatus() override;
    int IsConnected() override;
    int IsAuthenticated() override;
    Result GetAddress(std::string& full) override;
    Result GetAddress(std::string& address, std::string& port) override;
    int TestAddress(const std::string& address, const std::string& port) override;
    Result GetAccount(std::string& user, std::string& password) override;
    Result Disconnect() override;
    Result SendPacket(unsigned char* data, unsigned long length) override;
    Result SendPacket(const ComMsg& message) override;
    int SendRequestHttp(const std::string& request, std::string& reply) override;

    // The recorder's time-zone index and daylight flag, asked in the caller's thread; 0, or 105 (arguments kept).
    virtual Result GetDVRTimeZone(int& zoneIndex, int& daylight);

    // Login state. ReqLogin() runs on the reply thread after a connect.
    virtual Result ReqLogin();
    virtual Result ReqLogin(const std::string& user, const std::string& password);
    virtual Result ReqLoginChange(const std::string& user, const std::string& password);
    virtual Result ReqLogout();

    // Request handlers, run on the send thread (ReqGetCfg in the thread of SendPacket). Each checks ConfirmLogin()
    // first. A handler posts its answer with AddAsyncReplyMsg; one that answers non-zero must have posted nothing:
    // the send thread then answers the request itself with an empty reply carrying the code (streaming requests
    // excepted, which end their stream with an end-of-stream frame instead).

    // Device information, resources and configuration.
    virtual Result ReqGetRecServerResource();
    virtual Result ReqSetRecServerResource(const Guid& id, const std::string& name, const std::deque<Guid>& videoIns,
                                           const std::deque<Guid>& videoOuts, const std::deque<Guid>& audioIns,
                                           const std::deque<Guid>& audioOuts, const std::deque<Guid>& alarmIns,
                                           const std::deque<Guid>& alarmOuts);
    virtual Result ReqGetVideoInName(const std::set<Guid>& ids, int all);
    virtual Result ReqGetVideoInType(const std::set<Guid>& ids, int all);
    virtual Result ReqGetVideoInState(const std::set<Guid>& ids, int all);
    virtual Result ReqGetRecType(const std::set<Guid>& ids, int all);
    virtual Result ReqGetAudioInName(const std::set<Guid>& ids, int all);
    virtual Result ReqGetAlarmInName(const std::set<Guid>& ids, int all);
    virtual Result ReqGetAlarmOutName(const std::set<Guid>& ids, int all);
    virtual Result ReqGetAlarmInStatus(const std::set<Guid>& ids, int all);
    virtual Result ReqGetAlarmOutStatus(const std::set<Guid>& ids, int all);
    virtual Result ReqGetCfg(const std::set<unsigned long>& categories, int reqMsgContent, int all);
    // The records stay the request clone's.
    virtual Result ReqSetCfg(const std::list<CfgData*>& records);
    virtual Result ReqGetSystemInfo();
    virtual Result ReqConfirmNetworkPort(unsigned long port);
    virtual Result ReqSetTriggerFlags(unsigned char setMode, const std::set<unsigned long>& flags, int allFlags);

    // Recording search and logs. Times as the requests carry them (engine time for calendar, events and sizes;
    // seconds since 1970 for the time line).
    virtual Result ReqGetRecCalendar(const std::set<Guid>& avs, long long start, long long end, const TimeZone& zone);
    virtual Result ReqGetRecCalendar(long long start, long long end, const TimeZone& zone);
    virtual Result ReqGetRecTimeline(const std::set<Guid>& avs, long long start, long long end, unsigned int type);
    virtual Result ReqGetRecTimeline(long long start, long long end, unsigned int type);
    virtual Result ReqGetRecEvent(const Guid& avId, long long start, long long end, unsigned int type,
                                  unsigned long count);
    virtual Result ReqGetLogMsg(int onlyCount, const std::string& query);
    virtual Result ReqGetRecDays(const std::set<Guid>& avs, unsigned int type);
    virtual Result ReqGetRecDays(unsigned int type);
    virtual Result ReqGetRecPeriod(const std::set<Guid>& avs, unsigned int type);
    virtual Result ReqGetRecPeriod(unsigned int type);

    // Streaming. A key's type is 1 live, 2 playback, 3 backup; its index the request's flow.
    virtual Result ReqStartStreaming(MediaKey key, unsigned long long requestId, const std::set<StreamId>& video,
                                     const std::set<StreamId>& audio, long long start, long long end,
                                     unsigned char direction, unsigned long speed, DvrStreamMode mode, int iframeOnly);
    virtual Result ReqStopStreaming(MediaKey key, unsigned long long requestId, const std::set<StreamId>& video,
                                    const std::set<StreamId>& audio);
    virtual Result ReqResumeStreaming(MediaKey key, unsigned long long requestId);
    virtual Result ReqPauseStreaming(MediaKey key, unsigned long long requestId);
    virtual Result ReqSetLiveStreamingPath(DvrStreamMode mode, unsigned char index);
    virtual Result ReqSetPlayStreamingPath(DvrStreamMode mode, unsigned char index, long long time);

    // Camera and alarm control, and the requests not carried out here.
    // The records stay the request clone's.
    virtual Result ReqSetPtzControl(std::list<MsgBodyPtzControl*> actions);
    virtual Result ReqSetAlarmOutControl(const std::map<Guid, unsigned short>& outputs, unsigned short control,
                                         int all);
    virtual Result ReqSetAlarmInControl(const std::map<Guid, unsigned short>& inputs, int all);
    virtual Result ReqGetVideoInStatus(const std::set<Guid>& ids, int all);
    virtual Result ReqGetStorage(const std::set<Guid>& recServers, int all);
    virtual Result ReqGetHddSmartInfo(const std::map<Guid, std::list<unsigned long>>& hdds, int all);
    virtual Result ReqGetRecStorage(std::string& storage);
    virtual Result ReqGetRecStorage();
    virtual Result ReqGetRecSize(const std::set<Guid>& avs, long long start, long long end);
    virtual Result ReqGetRecSize(long long start, long long end);
    virtual Result ReqGetRecMode();
    virtual Result ReqSetRecStorage(unsigned int type, unsigned long long volumeSize, const std::string& volumePath);
    virtual Result ReqSetEmgRec(const std::map<Guid, unsigned short>& commands);
    virtual Result ReqSetEmgRec(unsigned short command);
    virtual Result ReqConfirmRecData(const std::set<Guid>& avs, long long start, long long end, int all);
    virtual Result ReqGetRemoteCount();
    virtual Result ReqGetResource();
    virtual Result ReqSetReboot();
    virtual Result ReqSetDateTime(long long time);
    virtual Result ReqSetNtpTimeSync(const std::string& server);
    virtual Result ReqSetTimeZone(const TimeZone& zone);

    // Thread bodies.
    bool OnThreadHandlerPreStart(Thread& thread) override;
    int OnThreadHandlerEntry(Thread& thread) override;

    // Control facade reports: nothing to do.
    void OnHttpConnect(Result result) override;
    void OnHttpDisconnect(Result result) override;
    void OnRtspConnect(Result result) override;
    void OnRtspDisconnect(Result result) override;

    // Stream services' reports, on their receive threads.
    void OnStartedStream(Result result) override;
    void OnStream(Stream* frame, unsigned char mediaCode, Result result) override;
    void OnClientFull(unsigned char type, unsigned char index, unsigned long long requestId) override;
    void OnOverwrite(unsigned char type, unsigned char index, unsigned long long requestId) override;

    // Store changes, each at most one trigger post.
    void OnPropertyChangedVideoInName(const Guid& id, const std::string* oldName, const std::string& name) override;
    void OnPropertyChangedVideoInType(const Guid& id, const uint32_t& type) override;
    void OnPropertyChangedVideoInState(const Guid& id, const uint32_t& state, const int64_t& time) override;
    void OnPropertyChangedVideoOutName(const Guid& id, const std::string* oldName, const std::string& name) override;
    void OnPropertyChangedVideoOutState(const Guid& id, const uint32_t& state, const int64_t& time) override;
    void OnPropertyChangedAudioInName(const Guid& id, const std::string* oldName, const std::string& name) override;
    void OnPropertyChangedAudioInState(const Guid& id, const uint16_t& state, const int64_t& time) override;
    void OnPropertyChangedAudioOutName(const Guid& id, const std::string* oldName, const std::string& name) override;
    void OnPropertyChangedAudioOutState(const Guid& id, const uint16_t& state, const int64_t& time) override;
    void OnPropertyChangedAlarmInName(const Guid& id, const std::string* oldName, const std::string& name) override;
    void OnPropertyChangedAlarmInState(const Guid& id, const uint16_t& state, const int64_t& time) override;
    void OnPropertyChangedAlarmOutName(const Guid& id, const std::string* oldName, const std::string& name) override;
    void OnPropertyChangedAlarmOutState(const Guid& id, const uint16_t& state, const int64_t& time) override;
    void OnPropertyChangedAvRecType(const Guid& id, const uint32_t& type) override;
    void OnPropertyChangedDeviceAdded(const std::set<Guid>& ids) override;
    void OnPropertyChangedDeviceRemoved(const std::set<Guid>& ids) override;
    void OnPropertyChangedDeviceName(const Guid& id, const std::string* oldName, const std::string& name) override;
    void OnPropertyChangedDeviceType(const Guid& id, const uint32_t& type) override;
    void OnPropertyChangedDeviceState(const Guid& id, const uint32_t& state, const int64_t& time) override;

    // Queues: a clone of the request for the send thread; a connection item or a message for the reply thread (the
    // message is the queue's from the call on). Any thread.
    void AddAsyncSendMsg(const ComMsg* request);
    void AddAsyncReplyMsg(unsigned long kind, Result result);
    void AddAsyncReplyMsg(ComMsgHdr* message);

    // 1003 when not connected, else 0.
    Result ConfirmConnection();
    // 1003 when not connected, 1203 when not logged in, else 0.
    Result ConfirmLogin();

    // Ends a client's stream: an end-of-stream frame with the code, posted as a stream message.
    void SendStoppedStream(unsigned char mediaCode, unsigned char index, unsigned long long requestId, Result result);

    // The camera poll's period; tests shorten it. Takes effect at the poll's next wait.
    void SetCameraPollPeriod(unsigned int ms);

protected:
    // One entry of the reply queue: a connection event (kinds 1 to 3) or a message (kind 4) that the item owns.
    struct AsyncReplyItem {
        unsigned long kind = 0;
        Result result = 0;
        std::unique_ptr<ComMsgHdr> message;
    };

    // Steps that act on the connection once they found it up.
    enum class GuardedStep { Login, StartStreaming };

    // The connection data under connectionLock, as one copy; handlers pass it to every device call.
    RtspInfo CurrentRtspInfo() const;

    // The recorder's channels; its observer is this object.
    NuvH264ResourceProperties properties;
    std::unique_ptr<NuvH264DvrRtspControlService> controlService;
    std::atomic<FrontendAdapterObserver*> observer{nullptr};
    std::atomic<ComMsgFactory*> factory{nullptr};
    std::atomic<unsigned long> flags{0};
    // Guarded by connectionLock, as are the texts below and rtspInfo.
    Guid deviceId = GuidNone;
    std::string address;
    std::string address2; // a second address TestAddress accepts; nothing sets it
    std::string port;
    std::string userId;
    std::string password;

    // Each queue: the list under its lock, its thread, and an event (manual reset) set after each append.
    std::list<std::unique_ptr<ComMsg>> sendQueue;
    Thread sendThread;
    Event sendEvent;
    Cs sendLock;

    std::list<std::unique_ptr<AsyncReplyItem>> replyQueue;
    Thread replyThread;
    Event replyEvent;
    Cs replyLock;

    Thread cameraPollThread;
    Event cameraPollEvent;
    Thread liveStatusThread;
    Event liveStatusEvent;

    std::atomic<Result> status{1003};
    std::atomic<uint32_t> connected{0};
    std::atomic<uint32_t> authenticated{0};
    std::unique_ptr<NuvH264DvrServiceMgr> streamManager;
    RtspInfo rtspInfo;
    // Touched by the send thread only.
    DvrStreamMode liveStreamMode = DvrStreamModeSecond;
    std::map<unsigned char, DvrStreamMode> playStreamModes;

    Cs connectionLock;
    // Connect, Disconnect, Stop's changes, the logins and the stream starts: one at a time, each from its check of
    // the connection to its last change. Taken before the store's, the stream manager's and the queues' locks,
    // never while holding one, and never held while waiting for the send or reply thread.
    Cs connectLock;
    std::atomic<unsigned int> cameraPollPeriod{DefaultCameraPollPeriodMs};
    // Set by Stop before anything else, cleared by Start: every wait for the recorder in the adapter's threads and
    // calls (connects, answers, the reachability probe) gives up within 50 ms while it is set, so that a stop never
    // waits on a recorder that does not answer.
    std::atomic<bool> stopping{false};
    // Test seam: when set, runs right after a guarded step found the connection up, before it acts on it. Set it
    // before any thread can reach the step.
    std::function<void(GuardedStep)> afterConnectionCheck;

private:
    void OnAsyncSendMsgThreadEntry();
    void OnAsyncReplyMsgThreadEntry();
    void OnTriggerMsgThreadEntry();
    void OnTriggerMsgLiveStatusThreadEntry();

    // Runs the handler of one request clone on the send thread.
    void DispatchRequest(ComMsg& request);
    // A refused request gets its reply, empty, with the code in its header, when the factory can make one.
    void AnswerRefusedRequest(unsigned int requestId, Result code);
    // The send-thread preparation of the streaming and path requests; mediaRoute is header byte 4.
    Result DispatchStartStreaming(const MsgBodyStartStreaming& body, unsigned char mediaRoute,
                                  unsigned long long requestId);
    Result DispatchStopStreaming(const MsgBodyStopStreaming& body, unsigned char mediaRoute,
                                 unsigned long long requestId);
    Result DispatchSetLiveStreamingPath(const MsgBodySetLiveStreamingPath& body);
    Result DispatchSetSearchStreamingPath(const MsgBodySetSearchStreamingPath& body);
    // Delivers one reply item on the reply thread.
    void DeliverReplyItem(AsyncReplyItem& item);
    // False when the recorder did not answer the camera list.
    bool PollCameras();
    // Whether the recorder has gone: its RTSP port refuses connections. A probe that gets no answer at all (a
    // network gap) does not count.
    bool RecorderRefuses();
    void AfterConnectionCheck(GuardedStep step);
    void StartPollThreads();
    void StopPollThreads();
    // Posts one trigger of the class with one entry, when the factory makes that class for the identifier.
    // field is the body's map; Msg derives from its owner.
    template <class Msg, class Owner, class Map, class Value>
    void PostTrigger(unsigned int id, Map Owner::*field, const Guid& key, const Value& value);
};

} // namespace Vesk
