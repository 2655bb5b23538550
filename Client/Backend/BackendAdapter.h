#pragma once

#include "Bases/Guid.h"
#include "Client/Backend/LogPollRepeats.h"
#include "Client/Backend/LogPollWindow.h"
#include "Frameworks/Common/ComMsg/Bodies/StreamId.h"
#include "Frameworks/Common/FrontendAdapterObserver.h"
#include "Frameworks/Common/FrontendAdapterService.h"
#include "Frameworks/Common/ResourceAudioIn.h"
#include "Frameworks/Common/ResourceVideoIn.h"

#include <QMap>
#include <QMetaType>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <array>
#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class FrameQueueThread;
class LiveMediaClient;
namespace Vesk {
class ComMsgFactory;
class ComMsgGetCfgReply;
class FrontendAdapter;
class PluginLoader;
struct MsgBodyGetLogMsgReply;
struct MsgBodyGetRecTimelineReply;
struct MsgBodyGetResourceReply;
} // namespace Vesk

// The window program's front end to one recorder: binds the device plug-in, connects it, turns its replies and
// stream frames into Qt signals and queued frames, starts and stops the recorder's streams and asks it for its
// information, log, time line and PTZ moves.
// Threads: constructed and destroyed on the GUI thread, which also writes the connection members before invoking
// "ConncectSlot" and calls isConnected, isStreaming, getDeviceInfo, getCurrentTime, queueLogPoll and ReqSearchPlay
// directly; every slot invoked by name, and the playback queue's pause and resume, run on the adapter's own thread;
// the observer operations (the reply and frame dispatch) run on the plug-in's reply thread.
class BackendAdapter : public QThread, public Vesk::FrontendAdapterService, public Vesk::FrontendAdapterObserver {
    Q_OBJECT

public:
    // The recorder as the resource list described it, copied out for the GUI.
    struct DeviceInfo {
        int deviceIdx = 0;
        int modelIndex = 0;
        int modelClass = 0;
        std::list<Vesk::ResourceVideoIn> videoIns;
        std::list<Vesk::ResourceAudioIn> audioIns;
    };

    // Binds the plug-in of the application bundle's plug-in folder.
    BackendAdapter();
    // Binds the plug-in of another folder (with its trailing '/').
    explicit BackendAdapter(const std::string& pluginFolder);
    // Ends the adapter's thread, the plug-in and both frame queues; see the tear-down order in the source.
    ~BackendAdapter() override;

    // The bundle's plug-in folder: the bundle path followed by "/Contents/MacOS/VeskBackendAdapter/".
    static std::string PluginFolder();

    // Direct calls from the GUI thread.
    bool isConnected();
    void getDeviceInfo(DeviceInfo& info);
    long getCurrentTime();
    // The recorder's zone index and daylight flag as last read, for the Search view's local times.
    int getTimeZone() const;
    int getDstFlag() const;
    // Whether a stream is started and its frames are wanted: the main window starts no playback over one.
    bool isStreaming() const { return streaming; }
    // Playback frames dropped because they belonged to an earlier or a stopped playback: still on their way from
    // the plug-in when the next playback started.
    unsigned long long getStalePlaybackFrames() const { return staleFrames; }
    // One tick of the main window's log poll: queues "GetLogSlot" for a poll of the recorder's recent log, unless
    // the last poll queued has not ended yet (it waits on this thread, reads the date-time page, or its log request
    // is unanswered). True when it queued one. So a recorder slower than the ticks never gets polls queued ahead of
    // what the user asks for.
    bool queueLogPoll();
    // Play control of a running playback: direction 1 forward, 2 reverse; mode 1 play, 2 fast, 3 stop.
    void ReqSearchPlay(int direction, int mode, long channelMask, int streamPath, long startTime);
    // The frame queues, whose sinks the main window sets.
    LiveMediaClient* getLiveQueue() const;
    FrameQueueThread* getPlaybackQueue() const;
    // Audio inputs and model text as last read; no caller in the program.
    void getAudioInfo(int& count, QMap<QString, QString>& map);
    QString getAudioUUID(int index);
    QString getNuvModel();

    // The plug-in's observer, called on its reply thread.
    Vesk::Result OnBackendAdapterConnected(Vesk::FrontendAdapter& adapter, Vesk::Result result) override;
    Vesk::Result OnBackendAdapterAuthentication(Vesk::FrontendAdapter& adapter, Vesk::Result result) override;
    Vesk::Result OnBackendAdapterDisconnected(Vesk::FrontendAdapter& adapter, Vesk::Result result) override;
    Vesk::Result OnBackendAdapterPreMarshal(Vesk::FrontendAdapter& adapter, Vesk::ComMsg* message) override;
    Vesk::Result OnBackendAdapterPreUnmarshal(Vesk::FrontendAdapter& adapter, Vesk::ComMsg* message) override;
    // Non-zero when the adapter took the message.
    int OnBackendAdapterReplyMsg(Vesk::FrontendAdapter& adapter, Vesk::ComMsgHdr* message) override;

    // The adapter service side; the plug-in brings its own service, so nothing calls these.
    Vesk::Result Create(Vesk::ComMsgFactory* factory) override;
    void Destroy() override;

    // Written by the main window before it invokes "ConncectSlot"; never by the adapter.
    int deviceIdx = 0;
    QString host;
    int httpPort = 0;
    int rtspPort = 0; // stored only
    QString userId;
    QString password;
    QString deviceName;

public slots:
    void ConncectSlot();
    void OnSingleTaskComplete();

    void PlayLive(long channelMask, int stream_path);
    void PlaySearchStream(long channelMask, long startTime, long endTime, int direction, int playSpeed,
                          int stream_path);
    void StopStreaming();
    void ReqStartStreaming(long channel_mask, int path);
    void ReqSetVideoChannelMask(long channelMask);
    void PauseSearchStream();
    void ResumeSearchStream();
    void PushStreamStop(bool isStop);

    void GetLogSlot(long gmtTime, long endgmtTime, int order, int serarchMode, QString flag);
    void UpdateTimeLine(int year, int month, int day);
    void ReqPtzControl(QString param);
    void ReqDisconnect();
    void ReqAudioEnable(int channel, bool bEnable);
    void UpdataLogMsg();

signals:
    void OnConnectResult(int deviceIdx, int result);
    void OnGetResourceSucess(int deviceIdx, bool sucess);
    void OnDisConnect(int deviceIdx);
    // The receiver deletes the list.
    void OnChangeCamTitle(int deviceIdx, QStringList* camTitle);
    void OnRtspConnected(int deviceIdx, bool bResult);
    void OnStopStream();
    void OnGetStream();
    // The receiver deletes the list.
    void OnLogMsgUpdate(std::list<QStringList>* strList);
    void OnLogMsgSearchUpdate(std::list<QStringList>* strList);
    void OnTimeLineUpdate(QStringList* strTimeList);

public:
    // The event-log query text for UTC seconds start and end, read in the recorder's zone.
    static QString LogQueryText(long start, long end, int timeZone, int dstFlag, int order, const QString& flag,
                                int searchMode);

protected:
    void run() override;

private:
    static constexpr int kChannels = 16;

    void bindPlugin(const std::string& pluginFolder);
    void connectRecorder();
    // The HTTP pass-through; false when no plug-in is bound, it is not connected or no answer came.
    bool httpGet(const std::string& path, std::string& answer);
    void readInfoScript();
    // True when the page was read with all three of its values.
    bool readDateTimePage();
    // True when the poll's log request went out.
    bool pollLog();
    // The plug-in's result of sending it; 1003 (not connected) without a plug-in.
    Vesk::Result send(const Vesk::ComMsg& request);
    // A poll's request is the one whose reply ends the poll.
    Vesk::Result sendLogQuery(long start, long end, int order, const QString& flag, int searchMode, bool poll);
    // On the reply thread, for every log reply, refused or not.
    void logReplyTaken();
    void requestTimeLine(int year, int month, int day);

    // Streaming, with streamLock held.
    std::set<Vesk::StreamId> streamList(long channelMask);
    void stopLocked();
    void startPlaybackLocked(long channelMask, long startTime, long endTime, int playDirection, int speed,
                             int streamPath);
    bool startLiveRequests(const std::set<Vesk::StreamId>& streams, int streamPath);
    bool startPlaybackRequests(const std::set<Vesk::StreamId>& streams, long startTime, long endTime, int playDirection,
                               int speed, int streamPath);
    void resumeLiveQueue();
    void resumePlaybackQueue(long startTime, long endTime, int speed);

    // Reply dispatch, on the reply thread.
    void onConfigurationReply(const Vesk::ComMsgGetCfgReply& reply);
    void onTimeLineReply(const Vesk::MsgBodyGetRecTimelineReply& reply);
    void onResourceReply(const Vesk::MsgBodyGetResourceReply& reply);
    void onLogReply(const Vesk::MsgBodyGetLogMsgReply& reply);
    void onCameraTitles(const std::map<Vesk::Guid, std::string>& names);
    int onStreamFrame(Vesk::ComMsgHdr* message);
    // Until the playback queue has handed on every frame it holds, the stream stops or the queue stalls.
    void waitForPlaybackQueue();
    // Whether the playback frames of that client session are the ones taken.
    bool takesSession(unsigned long long session);
    // Stops the playback of that session at its end, unless another start or a stop came first; true when it did.
    bool stopSession(unsigned long long session);
    // Whether a heap list passed by this signal reaches a receiver that deletes it.
    template <class Signal> bool listened(Signal signal) const;

    // Recorder state read over HTTP: the adapter's thread writes, the GUI and the reply thread read.
    QString modelText; // under infoLock
    std::atomic<int> timeZone{0};
    std::atomic<int> dstFlag{0};
    std::atomic<long> currentTime{0};

    // Streaming state.
    std::atomic<bool> streaming{false};
    std::atomic<bool> playbackMode{false};
    std::atomic<bool> firstFrameSeen{false};
    std::atomic<bool> pushStop{false};
    std::atomic<int> playSpeed{1};
    std::atomic<int> direction{1};
    int audioChannel = 0;
    bool audioEnabled = false;
    // Each playback start names a client session of its own, counting up from 31, and the plug-in repeats it in
    // every frame it hands up: so the frames of a stopped playback, still on their way, are told from the next one's.
    unsigned long long lastSession = 30;                 // under streamLock
    std::atomic<unsigned long long> playbackSession{31}; // the session of the last start, for stop, pause, resume
    unsigned long long takenSession = 0;                 // under sessionLock: whose frames are queued; 0 none
    std::atomic<unsigned long long> staleFrames{0};

    // Device description: the reply thread writes under infoLock; the reply thread alone also reads
    // channelOfSource without it.
    std::atomic<int> codecType{0};
    int modelIndex = 0;
    int modelClass = 0;
    int infoDeviceIdx = 0;
    std::list<Vesk::ResourceVideoIn> videoIns;
    std::list<Vesk::ResourceAudioIn> audioIns;
    std::map<Vesk::Guid, int> channelOfSource;
    QMap<QString, int> sourceIndexByText;
    QMap<int, QString> camTitles;
    QMap<int, QString> audioNames;
    QMap<int, QString> audioSourceIds;
    QString logDeviceName;       // deviceName as the last connect found it, for the log rows
    QMap<int, bool> displayMask; // under maskLock

    // Engine objects. The loader is kept for the process's life (see PluginFolder's source).
    Vesk::PluginLoader* loader = nullptr;
    std::unique_ptr<Vesk::FrontendAdapter> plugin;
    std::unique_ptr<Vesk::FrontendAdapterService> service;
    std::unique_ptr<Vesk::ComMsgFactory> factory;
    std::unique_ptr<FrameQueueThread> playbackQueue;
    std::unique_ptr<LiveMediaClient> liveQueue;
    std::array<int, kChannels> decoderSlots;
    bool slotsTaken = false;

    LogPollWindow logPoll;     // the adapter's thread's own
    std::vector<char> logText; // the reply thread's buffer for one log message
    LogPollRepeats logRepeats; // the reply thread's own
    // Set by queueLogPoll; cleared when that poll ends: in GetLogSlot when it sent no log request, else by the reply
    // to its request.
    std::atomic<bool> logPollQueued{false};
    // The plug-in answers every log request it took once, in the order taken (a refusal with an empty reply), so a
    // request's reply is known by its number.
    unsigned long long logRequestsSent = 0;             // the adapter's thread's own
    std::atomic<unsigned long long> logRepliesTaken{0}; // counted on the reply thread
    std::atomic<unsigned long long> pollReplyNumber{0}; // the reply that ends the poll; 0 while none is awaited

    QMutex connectLock; // connect and disconnect; taken before streamLock
    QMutex streamLock;  // starting and stopping streams
    QMutex sessionLock; // takenSession, with the queueing of a playback frame; taken after streamLock
    QMutex maskLock;    // displayMask
    QMutex infoLock;    // the device description
};

Q_DECLARE_METATYPE(QStringList*)
Q_DECLARE_METATYPE(std::list<QStringList>*)
