// The reply and frame dispatch: everything the device plug-in sends back arrives in OnBackendAdapterReplyMsg on its
// reply thread and becomes the device description, a signal with a heap list, or a frame in a frame queue.

#include "Client/Backend/BackendAdapter.h"

#include "Client/Backend/RecorderLogText.h"
#include "Client/Video/FrameQueueHelper.h"
#include "Client/Video/FrameQueueThread.h"
#include "Client/Video/LiveMediaClient.h"
#include "Frameworks/Common/ComMsg/Bodies/MsgBodyLogMsg.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgProtocolCfg.h"
#include "Frameworks/Common/ComMsg/Messages/MsgHdr.h"
#include "Frameworks/Common/ComMsg/Messages/Rec/ComMsgRecSearch.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemResource.h"
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerChannel.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"
#include "Frameworks/Common/ComMsg/Stream/Stream.h"
#include "Frameworks/Common/Configurations/CfgResourceVideoInData.h"
#include "Frameworks/Common/ResourceDevice.h"
#include "Frameworks/Common/ResourceMgntServer.h"
#include "Frameworks/Common/ResourceServer.h"
#include "Platform/Common/Result.h"

#include <QDebug>
#include <QMetaMethod>
#include <QMutexLocker>
#include <QVector>

#include <chrono>
#include <climits>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Vesk::ResultCode;

// Sent by a plug-in whose stream failed to start: a bare header.
constexpr unsigned int kMsgIdStreamFailed = 0x300c032c;
constexpr unsigned int kResourceCategoryVideoIn = 2;
constexpr int kNoRowYear = 1970;
constexpr std::size_t kDateFields = 6;
// A playback's end waits for the frames still queued; a queue that takes none for this long is not waited for.
constexpr unsigned long kDrainPollMs = 10;
constexpr std::chrono::seconds kDrainStall{5};

// What a recorder model (its code divided by 10) means to the client.
struct ModelRow {
    unsigned int family;
    int modelIndex;
    int modelClass;
    int codecType;
};

constexpr ModelRow kModels[] = {
    {14, 0, 0, 0},  {15, 2, 0, 0},  {16, 5, 0, 2}, {17, 6, 0, 1},  {18, 9, 0, 2}, {19, 10, 0, 3},
    {21, 14, 1, 3}, {22, 12, 2, 3}, {25, 3, 0, 3}, {26, 15, 1, 3}, {27, 7, 0, 3}, {29, 8, 0, 3},
    {30, 16, 1, 3}, {31, 4, 0, 3},  {32, 1, 0, 3}, {36, 13, 2, 3},
};
constexpr ModelRow kOtherModel = {0, 11, 2, 3};

// Recorder text for the trace on standard error: control characters (C0, DEL, C1) and the backslash as \xNN, so
// that the recorder can send no terminal control sequence there.
QString Printable(const QString& text) {
    QString printable;
    printable.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char('\\'))
            printable += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            printable += c;
    }
    return printable;
}

const ModelRow& ModelOf(unsigned int type) {
    for (const ModelRow& row : kModels)
        if (row.family == type / 10)
            return row;
    return kOtherModel;
}

// Log types whose rows name a channel.
bool ShowsChannel(int type, int subtype) {
    switch (type) {
    case 14:
    case 15:
    case 16:
    case 17:
    case 23:
    case 24:
    case 29:
        return true;
    default:
        return subtype >= 4 && subtype <= 7;
    }
}

QString Utf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// Every field of a log entry, so that only the same entry listed again has the same key.
std::string LogEntryKey(const Vesk::MsgBodyLogMsg& entry) {
    std::string key = std::to_string(entry.Time);
    for (const int field : entry.DateTime)
        key += '.' + std::to_string(field);
    for (const long long field : {static_cast<long long>(entry.Type), static_cast<long long>(entry.Channel),
                                  static_cast<long long>(entry.SubType), static_cast<long long>(entry.Extra1),
                                  static_cast<long long>(entry.Extra2), static_cast<long long>(entry.Result)})
        key += ':' + std::to_string(field);
    key += '|' + entry.Parmas;
    return key;
}

} // namespace

template <class Signal> bool BackendAdapter::listened(Signal signal) const {
    return isSignalConnected(QMetaMethod::fromSignal(signal));
}

int BackendAdapter::OnBackendAdapterReplyMsg(Vesk::FrontendAdapter&, Vesk::ComMsgHdr* message) {
    if (!message)
        return 0;
    const unsigned int id = message->MsgId;
    if (id == Vesk::MsgIdStream)
        return onStreamFrame(message);
    if (id == kMsgIdStreamFailed) {
        if (!playbackMode)
            emit OnRtspConnected(deviceIdx, false);
        delete message;
        return 1;
    }

    // A refused request comes back as an empty reply whose header carries the reason: nothing of its body is read.
    const bool refused = message->Result != Ok;
    switch (id) {
    case Vesk::MsgIdGetCfgReply:
        if (auto* reply = dynamic_cast<Vesk::ComMsgGetCfgReply*>(message); reply && !refused)
            onConfigurationReply(*reply);
        break;
    case Vesk::MsgIdGetRecTimelineReply:
        if (auto* reply = dynamic_cast<Vesk::ComMsgGetRecTimelineReply*>(message); reply && !refused)
            onTimeLineReply(*reply);
        break;
    case Vesk::MsgIdGetResourceReply:
        if (refused) {
            qDebug() << "MsgCodeGetResourceReply refused : " << deviceIdx << message->Result;
            emit OnGetResourceSucess(deviceIdx, false);
        } else if (auto* reply = dynamic_cast<Vesk::ComMsgGetResourceReply*>(message)) {
            onResourceReply(*reply);
        }
        break;
    case Vesk::MsgIdGetLogMsgReply:
        if (auto* reply = dynamic_cast<Vesk::ComMsgGetLogMsgReply*>(message); reply && !refused)
            onLogReply(*reply);
        logReplyTaken();
        break;
    case Vesk::MsgIdTriggerVideoInName:
        if (auto* names = dynamic_cast<Vesk::ComMsgTriggerVideoInName*>(message))
            onCameraTitles(names->Names);
        break;
    default:
        break;
    }
    return 0;
}

void BackendAdapter::onConfigurationReply(const Vesk::ComMsgGetCfgReply& reply) {
    QMutexLocker locker(&infoLock);
    for (const Vesk::CfgData* record : reply.CfgDataList) {
        if (!record || record->GetCategory() != kResourceCategoryVideoIn)
            continue;
        const auto* inputs = dynamic_cast<const Vesk::CfgResourceVideoInData*>(record);
        if (!inputs)
            continue;
        int counter = 0;
        for (const auto& entry : inputs->VideoIns)
            channelOfSource.emplace(entry.first, counter++);
    }
}

void BackendAdapter::onTimeLineReply(const Vesk::MsgBodyGetRecTimelineReply& reply) {
    if (!listened(&BackendAdapter::OnTimeLineUpdate))
        return;
    const int count = static_cast<int>(channelOfSource.size());
    QVector<QString> days(count);
    for (const Vesk::MsgBodyTimelineStream* stream : reply.Streams) {
        if (!stream)
            continue;
        const auto found = channelOfSource.find(stream->AvId);
        if (found != channelOfSource.end() && found->second >= 0 && found->second < count)
            days[found->second] = Utf8(stream->RawTimeline);
    }
    emit OnTimeLineUpdate(new QStringList(days.toList()));
}

void BackendAdapter::onResourceReply(const Vesk::MsgBodyGetResourceReply& reply) {
    qDebug() << "MsgCodeGetResourceReply : " << deviceIdx;
    {
        QMutexLocker locker(&infoLock);
        videoIns.clear();
        audioIns.clear();
        infoDeviceIdx = deviceIdx;
        for (const Vesk::ResourceServer* server : reply.Servers) {
            if (!server || server->Kind != Vesk::ResourceServer::KindMgntServer || !server->ServerRecord)
                continue;
            const auto& management = *static_cast<const Vesk::ResourceMgntServer*>(server->ServerRecord);
            for (const Vesk::ResourceDevice* device : management.Devices) {
                if (!device)
                    continue;
                const ModelRow& model = ModelOf(device->Type);
                modelIndex = model.modelIndex;
                modelClass = model.modelClass;
                codecType = model.codecType;
                int number = 0;
                for (const Vesk::ResourceAudioIn* input : device->AudioIns) {
                    if (!input)
                        continue;
                    audioIns.push_back(*input);
                    audioNames[number] = Utf8(input->Name);
                    audioSourceIds[number] = QString::fromStdString(input->Id.ToString(1));
                    ++number;
                }
                number = 0;
                for (const Vesk::ResourceVideoIn* input : device->VideoIns) {
                    if (!input)
                        continue;
                    videoIns.push_back(*input);
                    camTitles[number] = Utf8(input->Name);
                    // A recorder's channel numbers are those of its first list.
                    channelOfSource.emplace(input->Id, number);
                    sourceIndexByText[QString::fromStdString(input->Id.ToString(1))] = number;
                    ++number;
                }
            }
        }
    }
    emit OnGetResourceSucess(deviceIdx, true);
}

void BackendAdapter::onLogReply(const Vesk::MsgBodyGetLogMsgReply& reply) {
    if (reply.Count == 0)
        return;
    QString device;
    {
        QMutexLocker locker(&infoLock);
        device = logDeviceName;
    }
    const bool poll = reply.Mode == 0;
    auto rows = std::make_unique<std::list<QStringList>>();
    std::vector<std::string> keys;
    for (const Vesk::MsgBodyLogMsg* entry : reply.LogMsgs) {
        if (!entry || entry->DateTime.size() < kDateFields)
            continue;
        int date[kDateFields];
        std::size_t field = 0;
        for (auto it = entry->DateTime.begin(); field < kDateFields; ++it)
            date[field++] = *it;
        if (date[0] == kNoRowYear)
            continue;
        const QString when =
            QString("%1.%2.%3 %4:%5:%6").arg(date[0]).arg(date[1]).arg(date[2]).arg(date[3]).arg(date[4]).arg(date[5]);

        // The recorder's parameter text up to its first zero, whatever its length.
        const std::size_t paramLength = strnlen(entry->Parmas.c_str(), entry->Parmas.size());
        logText.assign(kLogMessageRoom + paramLength + 1, '\0');
        const int subtype = static_cast<short>(entry->SubType);
        const int number = entry->Channel < INT_MAX ? entry->Channel + 1 : entry->Channel;
        GetLogMessage(entry->Type, number, subtype, 0, entry->Parmas.c_str(), logText.data(), logText.size());
        const QString text = QString::fromLatin1(logText.data());
        const QString channel =
            ShowsChannel(entry->Type, subtype) ? QString::number(static_cast<qint64>(entry->Channel) + 1) : " ";
        qDebug().noquote() << "Event Log-------"
                           << QString("%1:%2:%3:%4:%5")
                                  .arg(entry->Type)
                                  .arg(entry->Channel)
                                  .arg(subtype)
                                  .arg(static_cast<short>(entry->Extra1))
                                  .arg(Printable(QString::fromLatin1(entry->Parmas.c_str())));
        rows->push_back(QStringList{when, device, channel, text});
        if (poll)
            keys.push_back(LogEntryKey(*entry));
    }
    if (poll) {
        const std::vector<bool> repeats = logRepeats.Take(keys);
        auto row = rows->begin();
        for (const bool repeat : repeats)
            row = repeat ? rows->erase(row) : std::next(row);
    }
    if (rows->empty())
        return;
    if (!poll) {
        if (listened(&BackendAdapter::OnLogMsgSearchUpdate))
            emit OnLogMsgSearchUpdate(rows.release());
    } else if (listened(&BackendAdapter::OnLogMsgUpdate)) {
        emit OnLogMsgUpdate(rows.release());
    }
}

void BackendAdapter::onCameraTitles(const std::map<Vesk::Guid, std::string>& names) {
    auto titles = std::make_unique<QStringList>();
    {
        QMutexLocker locker(&infoLock);
        for (const auto& [source, name] : names) {
            const auto found = sourceIndexByText.find(QString::fromStdString(source.ToString(1)));
            if (found == sourceIndexByText.end())
                continue;
            // The plug-in hands titles on as the resource list carries them: UTF-8.
            camTitles[found.value()] = Utf8(name);
            for (Vesk::ResourceVideoIn& input : videoIns)
                if (input.Id == source)
                    input.Name = name;
        }
        for (int channel = 0; channel < camTitles.size(); ++channel)
            titles->append(camTitles.value(channel));
    }
    if (listened(&BackendAdapter::OnChangeCamTitle))
        emit OnChangeCamTitle(deviceIdx, titles.release());
}

void BackendAdapter::waitForPlaybackQueue() {
    // The recorder ends its stream as soon as it has sent the last frame, while the queue still paces and decodes
    // up to a few hundred behind it; they are part of the range, for the Search wall and for a backup alike.
    auto progressed = std::chrono::steady_clock::now();
    int left = playbackQueue->getQueueCount();
    while (left > 0 && streaming) {
        QThread::msleep(kDrainPollMs);
        const int now = playbackQueue->getQueueCount();
        if (now < left)
            progressed = std::chrono::steady_clock::now();
        else if (std::chrono::steady_clock::now() - progressed > kDrainStall)
            break;
        left = now;
    }
}

int BackendAdapter::onStreamFrame(Vesk::ComMsgHdr* message) {
    auto* frame = dynamic_cast<Vesk::ComMsgStream*>(message);
    if (!frame)
        return 0;
    // Discarded unless a queue takes it below.
    std::unique_ptr<Vesk::ComMsgStream> owned(frame);
    const Vesk::Stream* record = FrameQueueHelper::Record(frame);
    if (!record)
        return 1;
    // A playback frame names the client session of its start; one without is of none.
    const bool playbackRoute = message->MediaRoute == Vesk::MediaRoutePlayback;
    unsigned long long session = 0;
    if (playbackRoute)
        Vesk::ReadStreamRequestId(*record, session);
    if (record->State == Vesk::StreamStateEnd) {
        if (!playbackRoute) {
            StopStreaming();
            emit OnStopStream();
            return 1;
        }
        // The end of a playback that was stopped or followed by another one ends nothing more.
        if (!takesSession(session)) {
            ++staleFrames;
            return 1;
        }
        waitForPlaybackQueue();
        if (stopSession(session))
            emit OnStopStream();
        return 1;
    }
    if (record->State == Vesk::StreamStateFrame) {
        firstFrameSeen = true;
    }
    if (!streaming || !firstFrameSeen)
        return 1;
    if (record->MediaKind == Vesk::StreamMediaKindAudio)
        return 1;
    if (record->FrameType == 1 || record->FrameType > Vesk::StreamFrameTypeOther)
        return 1;
    // Only the reply thread writes the map, so it reads it here without the lock.
    const auto found = channelOfSource.find(record->SourceId);
    if (found == channelOfSource.end())
        return 1;
    const bool playback = playbackMode;
    if (!playback && message->MediaRoute != Vesk::MediaRouteLive)
        return 1;
    {
        QMutexLocker locker(&maskLock);
        if (!displayMask.contains(found->second))
            return 1;
    }
    if (!playback) {
        liveQueue->addFrame(owned.release());
        return 1;
    }
    // Checked and queued at once: a stop or start in between would otherwise let a frame of the playback it
    // ended into the next one.
    QMutexLocker taken(&sessionLock);
    if (!playbackRoute || session == 0 || session != takenSession) {
        ++staleFrames;
        return 1;
    }
    playbackQueue->addFrame(owned.release());
    return 1;
}
