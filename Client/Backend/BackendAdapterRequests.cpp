// Recorder requests: the information script and date-time page over the plug-in's HTTP pass-through, the log poll
// and log search, the day's time line, PTZ commands, disconnecting, and the audio and model details kept for the GUI.

#include "Client/Backend/BackendAdapter.h"

#include "Client/Backend/RecorderPageReader.h"
#include "Client/Time/RecorderTime.h"
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecSearch.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"
#include "Frameworks/Common/FrontendAdapter.h"
#include "Platform/Common/Result.h"

#include <QMutexLocker>

#include <ctime>

namespace {

using namespace Vesk::ResultCode;

// Each of these paths goes through httpGet, so nothing is requested unless the plug-in exists and
// reports a connection.
constexpr const char* kInfoScriptPath = "/info/info.js";
constexpr const char* kDateTimePath = "/cgi-bin/vandel_fcgi.fcgi?api=get_setup.system.datetime";
// The %1 is filled by QString::arg in ReqPtzControl with the caller's parameter text, so
// everything after the ampersand is exactly what the GUI passes.
constexpr const char* kPtzPath = "/cgi-bin/vandel_fcgi.fcgi?api=set_live.live.ptz&%1";
// The poll asks for every event kind, network and IP-camera events included: the log texts have them.
constexpr const char* kPollFilter = "111111111";
// The order and search mode of the periodic poll's query; they fill the same fields of
// LogQueryText that a user search fills from its own arguments.
constexpr int kPollOrder = 0;
constexpr int kPollMode = 0;
// ReqDisconnect sleeps this many seconds between stopping the streams and disconnecting the
// plug-in, with connectLock held throughout.
constexpr unsigned long kDisconnectWaitSeconds = 1;

} // namespace

// Returns false without asking when there is no plug-in or it is not connected; otherwise true
// when SendRequestHttp returns nonzero, with the recorder's reply left in answer.
bool BackendAdapter::httpGet(const std::string& path, std::string& answer) {
    if (!plugin || !plugin->IsConnected())
        return false;
    return plugin->SendRequestHttp(path, answer) != 0;
}

// On a failed request or an unreadable script, the model, zone and DST flag all keep their old
// values. Only the model is written under infoLock, the same lock getNuvModel reads it under.
void BackendAdapter::readInfoScript() {
    std::string answer;
    RecorderPageReader::Info info;
    if (!httpGet(kInfoScriptPath, answer) || !RecorderPageReader::ReadInfoScript(answer, info))
        return;
    {
        QMutexLocker locker(&infoLock);
        modelText = info.model;
    }
    timeZone = info.timeZone;
    dstFlag = info.dstFlag;
}

// ReadDateTime reports how many values it found, and they are stored by that count: time first,
// then zone, then DST flag. For example, a count of 2 updates currentTime and timeZone, keeps the
// old dstFlag and returns false; only a count of 3 or more returns true.
bool BackendAdapter::readDateTimePage() {
    std::string answer;
    if (!httpGet(kDateTimePath, answer))
        return false;
    RecorderPageReader::DateTime values;
    const int found = RecorderPageReader::ReadDateTime(answer, values);
    if (found >= 1)
        currentTime = static_cast<long>(values.currentTime);
    if (found >= 2)
        timeZone = values.timeZone;
    if (found >= 3)
        dstFlag = values.dstFlag;
    return found >= 3;
}

// Asks LogPollWindow for the next window at the recorder's current time. It returns false when
// nothing is due or the query failed to go out. In that case Taken is not called, so the next poll
// asks again from the same start.
bool BackendAdapter::pollLog() {
    long long from = 0;
    long long to = 0;
    if (!logPoll.Next(currentTime, from, to))
        return false;
    if (sendLogQuery(static_cast<long>(from), static_cast<long>(to), kPollOrder, kPollFilter, kPollMode, true) != Ok)
        return false;
    logPoll.Taken(to);
    return true;
}

// Builds the comma-separated query. It holds the start and end as recorder-local stamps of year,
// month, day, hour, minute and second, then zone, DST flag, order, the filter, a fixed 100, the
// search mode and "end".
QString BackendAdapter::LogQueryText(long start, long end, int zone, int dst, int order, const QString& flag,
                                     int searchMode) {
    // Both ends are converted with the zone and DST flag passed in, not with the adapter's own
    // fields.
    const tm from = RecorderTime::ToLocalFields(start, zone, dst);
    const tm to = RecorderTime::ToLocalFields(end, zone, dst);
    auto stamp = [](const tm& local) {
        // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1. Every field after
        // the year is padded to two digits, so each stamp has 14 digits for a four-digit year.
        return QString::asprintf("%d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour, local.tm_min, local.tm_sec);
    };
    // The filter is the caller's text: joined in, never used as a format.
    return stamp(from) + "," + stamp(to) + QString::asprintf(",%d,%d,%d,", zone, dst, order) + flag +
           QString::asprintf(",100,%d,end", searchMode);
}

// Log requests and replies are counted, and logReplyTaken matches a reply to a request by its
// place in that count. A poll stores its request's number in pollReplyNumber so its own reply can
// be recognised.
Vesk::Result BackendAdapter::sendLogQuery(long start, long end, int order, const QString& flag, int searchMode,
                                          bool poll) {
    Vesk::ComMsgGetLogMsg request;
    request.OnlyCount = 1;
    // The zone and DST flag are the adapter's current ones, as last set by readInfoScript or
    // readDateTimePage.
    request.SearchQuery = LogQueryText(start, end, timeZone, dstFlag, order, flag, searchMode).toUtf8().toStdString();
    // Awaited before it is sent: the reply may come at once.
    const unsigned long long number = logRequestsSent + 1;
    if (poll)
        pollReplyNumber = number;
    const Vesk::Result result = send(request);
    // The sent count grows only for requests that went out. A failed poll send clears
    // pollReplyNumber, so no later reply is taken as the poll's.
    if (result == Ok)
        logRequestsSent = number;
    else if (poll)
        pollReplyNumber = 0;
    return result;
}

// Counts one reply. compare_exchange_strong resets pollReplyNumber to 0 only when it equals this
// reply's number, and only then is logPollQueued cleared for the next poll. For example, if the
// poll was request 5, replies 3 and 4 leave it waiting and reply 5 ends it.
void BackendAdapter::logReplyTaken() {
    unsigned long long number = ++logRepliesTaken;
    if (pollReplyNumber.compare_exchange_strong(number, 0))
        logPollQueued = false;
}

// At most one poll is in flight. The exchange sets logPollQueued only from false, so a call made
// before the current poll ends returns false and queues nothing.
bool BackendAdapter::queueLogPoll() {
    bool queued = false;
    if (!logPollQueued.compare_exchange_strong(queued, true))
        return false;
    // GetLogSlot runs queued on this object's thread. A start of -1 marks the call as a poll, and
    // that branch takes its order, filter and mode from pollLog's constants, not from these
    // arguments.
    QMetaObject::invokeMethod(this, "GetLogSlot", Qt::QueuedConnection, Q_ARG(long, -1L), Q_ARG(long, -1L),
                              Q_ARG(int, 1), Q_ARG(int, 0), Q_ARG(QString, QString::fromLatin1(kPollFilter)));
    return true;
}

// A start other than -1 is a user search: it is sent untracked, with poll false. -1 is the queued
// poll, which refreshes the recorder time before asking for the next window.
void BackendAdapter::GetLogSlot(long gmtTime, long endgmtTime, int order, int serarchMode, QString flag) {
    if (gmtTime != -1) {
        sendLogQuery(gmtTime, endgmtTime, order, flag, serarchMode, false);
        return;
    }
    // The poll ends here unless its log request went out; then the reply to that ends it.
    if (!readDateTimePage() || !pollLog())
        logPollQueued = false;
}

void BackendAdapter::requestTimeLine(int year, int month, int day) {
    // The recorder-local date travels as that date's midnight counted as if it were UTC.
    tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    Vesk::ComMsgGetRecTimeline request;
    // timegm reads the fields as UTC, so no local offset enters. The zero-initialised hour, minute
    // and second make the value midnight of that date.
    request.StartTime = static_cast<long long>(timegm(&date));
    request.EndTime = 0;
    send(request);
}

// A year of -1 asks for the recorder's current day. The date-time page is read first, and if that
// fails no request is sent. The day comes from the recorder's time, zone and DST flag.
void BackendAdapter::UpdateTimeLine(int year, int month, int day) {
    if (year != -1) {
        requestTimeLine(year, month, day);
    } else if (readDateTimePage()) {
        const tm local = RecorderTime::ToLocalFields(currentTime, timeZone, dstFlag);
        requestTimeLine(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    }
}

void BackendAdapter::ReqPtzControl(QString param) {
    const QString path = QString(kPtzPath).arg(param);
    if (path.isEmpty())
        return;
    std::string answer;
    // The reply is read and dropped; when the plug-in is missing or not connected, httpGet sends
    // nothing.
    httpGet(path.toUtf8().toStdString(), answer);
}

// Streaming is stopped before the plug-in disconnects, with the wait in between. connectLock is
// held across all three steps, including the sleep.
void BackendAdapter::ReqDisconnect() {
    QMutexLocker locker(&connectLock);
    StopStreaming();
    QThread::sleep(kDisconnectWaitSeconds);
    if (plugin)
        plugin->Disconnect();
}

// Only enabling is recorded. A false bEnable returns at once and leaves audioChannel and
// audioEnabled as they were.
void BackendAdapter::ReqAudioEnable(int channel, bool bEnable) {
    if (!bEnable)
        return;
    audioChannel = channel;
    audioEnabled = true;
}

void BackendAdapter::UpdataLogMsg() {}

// count is the number of audio names. map is added to, not cleared. Each name is keyed by the id
// that audioSourceIds holds under the same key, or by an empty QString when it holds none.
void BackendAdapter::getAudioInfo(int& count, QMap<QString, QString>& map) {
    QMutexLocker locker(&infoLock);
    count = audioNames.size();
    for (auto it = audioNames.constBegin(); it != audioNames.constEnd(); ++it)
        map.insert(audioSourceIds.value(it.key()), it.value());
}

QString BackendAdapter::getAudioUUID(int index) {
    QMutexLocker locker(&infoLock);
    // An index with no entry gives an empty QString.
    return audioSourceIds.value(index);
}

QString BackendAdapter::getNuvModel() {
    QMutexLocker locker(&infoLock);
    return modelText;
}
