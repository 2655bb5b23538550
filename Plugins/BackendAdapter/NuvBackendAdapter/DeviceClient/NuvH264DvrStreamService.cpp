/*
 * Plays one key's stream from a recorder over RTSP on TCP and hands the frames to the observer. A
 * play operation (live, search or backup) first stops any receive thread, then builds the query,
 * connects the socket and runs the request and answer exchange until the recorder plays. Reaching
 * that state starts the receive thread. The thread assembles, converts and delivers frames, and
 * after a break it plays again from the last frame delivered, with growing pauses. The record in
 * state and the socket are shared with other threads under lock, while stopRequested and the
 * adapter's cancel flag end the waits.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrStreamService.h"

#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrDataHelper.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrHostResolver.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrHttpParser.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace Vesk {

namespace {

using namespace ResultCode;

// Size of the buffer that each control answer is read into during a play.
constexpr std::size_t kAnswerBytes = 51200;
// A play that has not reached the playing state within this many answers is given up.
constexpr int kMaxAnswers = 6;

// The longest wait for a TCP connect, both in a play and in a probe.
constexpr std::chrono::milliseconds kConnectLimit{3500};
// Step of the stop check while paused, so a stop ends a pause within this time.
constexpr uint32_t kPauseStepMs = 50;
// Pauses before the plays of a stream after a break when the last one did not last: they grow from the first to the
// last, and start over once a stream has played steadily for a while.
constexpr uint32_t kReplayFirstWaitMs = 1000;
constexpr uint32_t kReplayLastWaitMs = 8000;
// A cycle that delivered frames and ran at least this long resets the pause to none before the
// next play again.
constexpr std::chrono::seconds kSteadyPlay{10};

// Search and backup speeds are capped here: for example 100 becomes 64, and 0 becomes 1.
constexpr unsigned long kMaxSpeed = 64;

// Direction codes stored in the record and passed to the plays; backward plays put the lower time
// first in the request.
constexpr uint8_t kForward = 1;
constexpr uint8_t kBackward = 2;

constexpr const char* kForwardText = "Forward";
constexpr const char* kBackwardText = "Backward";

// Outgoing audio on interleaved channel 1.
constexpr unsigned char kInterleaved = '$';
// Both are sent exactly as written, with no payload after their eight bytes.
constexpr unsigned char kAudioStart[] = {'$', 1, 0x00, 0x04, 0x0F, 0x0E, 0x00, 0x00};
constexpr unsigned char kAudioStop[] = {'$', 1, 0x00, 0x04, 0x0E, 0x0F, 0x00, 0x00};
constexpr std::size_t kAudioHeadBytes = 8;
// The largest payload whose length plus four still fits the sixteen-bit length field in bytes 2
// and 3.
constexpr std::size_t kMaxAudioPayload = 0xFFFF - 4;

// Formats a mask as "0x" followed by eight upper-case hex digits, for example 5 becomes
// 0x00000005; sixteen bytes hold the ten characters and the terminator.
std::string MaskText(unsigned int mask) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", mask);
    return text;
}

} // namespace

// exchange works on this service's own socket and connection data, and the service is the handler
// of its receive thread.
NuvH264DvrStreamService::NuvH264DvrStreamService(const NuvH264ResourceProperties& properties)
    : store(&properties), exchange(socket, connectionData), converter(properties) {
    receiveThread.SetThreadHandler(this);
}

// Stops the receive thread and closes the socket before the members go, because the thread uses
// them.
NuvH264DvrStreamService::~NuvH264DvrStreamService() {
    StopStream();
}

bool NuvH264DvrStreamService::OnThreadHandlerPreStart(Thread& /*thread*/) {
    return true;
}

// Only receiveThread runs the stream loop; any other thread returns at once.
int NuvH264DvrStreamService::OnThreadHandlerEntry(Thread& thread) {
    if (&thread == &receiveThread)
        OnRtspStreamThread();
    return 0;
}

void NuvH264DvrStreamService::SetRtspInfo(RtspInfo info) {
    connectionData = std::move(info);
}

void NuvH264DvrStreamService::SetRtpType(eRTP_TYPE type) {
    transport = type;
}

// The zone is ignored.
void NuvH264DvrStreamService::SetTimezone(DvrTimeZone /*zone*/) {}

void NuvH264DvrStreamService::SetObserver(NuvH264DvrStreamServiceObserver* newObserver) {
    observer = newObserver;
}

// Returns a copy, so a caller never holds the lock while it uses the record.
DvrStreamState NuvH264DvrStreamService::GetVideoStates() const {
    CsLocker locker(lock);
    return state;
}

void NuvH264DvrStreamService::SetStopFlag(uint32_t flag) {
    CsLocker locker(lock);
    state.stopFlag = flag;
}

void NuvH264DvrStreamService::SetRecordTimes(long long start, long long end) {
    CsLocker locker(lock);
    state.start = start;
    state.end = end;
}

void NuvH264DvrStreamService::SetRecordMasks(unsigned int videoMask, unsigned int audioMask) {
    CsLocker locker(lock);
    state.videoMask = videoMask;
    state.audioMask = audioMask;
}

// True after a stop or CancelPlays, or when the adapter's shared cancel flag is set; the shared
// flag may be null.
bool NuvH264DvrStreamService::StopRequested() const {
    return stopRequested.load() || (cancelFlag && cancelFlag->load());
}

// The flag is set before the lock is taken, so a play that checks under the lock either sees it or
// has its socket shut here.
void NuvH264DvrStreamService::CancelPlays() {
    stopRequested = true;
    CsLocker locker(lock);
    socket.Shutdown();
}

// The play operations change the other fields only after stopping the thread, so only the record's
// end is read under the lock.
DvrFrameConverter::StreamTraits NuvH264DvrStreamService::FrameTraits() const {
    DvrFrameConverter::StreamTraits traits;
    traits.model = connectionData.model;
    traits.route = streamTypeByte;
    traits.direction = direction;
    traits.index = key.index;
    traits.speed = query.speed;
    traits.requestId = requestId;
    CsLocker locker(lock);
    traits.endTime = state.end;
    return traits;
}

// ---- Control exchange ----

Result NuvH264DvrStreamService::PlayStream(const RtspInfo& info, unsigned int videoMask, unsigned int audioMask,
                                           long long first, long long second, unsigned char playDirection,
                                           unsigned long playSpeed, unsigned char type) {
    // Any early return counts as Other; the steps below narrow the failure to Unanswered, Refused
    // or None.
    lastPlayFailure = PlayFailure::Other;
    if (type == MediaKeyLive) {
        if (videoMask == 0)
            return InvalidArgument;
    } else {
        // The OR of the two is negative when either one is, so a single test rejects a negative
        // start or end.
        if ((first | second) < 0)
            return InvalidArgument;
        // Live keeps the speed it had; only search and backup set it.
        query.speed = playSpeed == 0 ? 1 : std::min(playSpeed, kMaxSpeed);
    }
    // Host and user name go into request lines and quoted Digest values unchanged.
    if (!DvrRtspExchange::CanCarry(connectionData))
        return InvalidArgument;
    // Resets the exchange for a new request; the argument tells it whether the stream is live.
    exchange.Begin(type == MediaKeyLive);
    // Only RTSP over TCP is used, whatever type was set before; the audio calls check this.
    transport = RTP_TYPE_RTSP_TCP;

    // The adapter's stop ends the lookup too: a play may begin after the adapter's stop looked at its streams.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // A bad port or a failed lookup still counts as Other, so PlayAgainLater does not retry it.
    if (!DvrTcpSocket::ParsePort(info.rtspPort, address.sin_port) ||
        !DvrHostResolver::Resolve(info.host, address.sin_addr, &stopRequested, cancelFlag))
        return NotConnected;
    // The record holds what is asked for also when the recorder cannot be reached, so that a later play asks the same.
    {
        CsLocker locker(lock);
        state.streamType = type;
        state.audioFlag = audioMask != 0 ? 1 : 0;
        state.info = connectionData;
        state.videoMask = videoMask;
        state.audioMask = audioMask;
        // Backward plays pass the lower time first, and the swap stores it back: a backward play
        // from 200 to 100 arrives as first 100, second 200, and the record keeps start 200, end
        // 100.
        state.start = playDirection == kBackward ? second : first;
        state.end = playDirection == kBackward ? first : second;
        state.direction = playDirection;
    }
    // From here on, a failure means the recorder was not reached or did not answer, unless the
    // exchange narrows it below.
    lastPlayFailure = PlayFailure::Unanswered;
    {
        // A stop that comes meanwhile either finds this socket to shut down or is seen here.
        CsLocker locker(lock);
        if (StopRequested() || !socket.Open())
            return NotConnected;
    }
    if (!socket.Connect(address, kConnectLimit, &stopRequested) ||
        !socket.SetIoLimits(DvrRtspExchange::IoLimit, DvrRtspExchange::IoLimit)) {
        // The failure stays Unanswered, which lets a live stream be played again later.
        Disconnect();
        return NotConnected;
    }
    // The query carries the times in the order passed; live plays pass 0 and 0.
    query.start = static_cast<uint32_t>(first);
    query.end = static_cast<uint32_t>(second);

    // A send failure returns Failed and the failure stays Unanswered.
    if (!RtspMakeSendMsg(info))
        return Failed;
    // Positive means playing. Zero comes from a failed receive or send, which keeps Unanswered.
    // The exchange's negative codes count as Refused for NotPlay and MaximumClient and as Other
    // for the rest.
    const int played = RtspMediaControl();
    if (played > 0) {
        lastPlayFailure = PlayFailure::None;
        return Ok;
    }
    if (played == DvrRtspExchange::NotPlay || played == DvrRtspExchange::MaximumClient)
        lastPlayFailure = PlayFailure::Refused;
    else if (played != 0)
        lastPlayFailure = PlayFailure::Other;
    return NotPlaying;
}

// Sends the exchange's next request. When that puts the exchange in the playing state, the receive
// thread is started, so frames are read from then on. A thread already running is left alone.
bool NuvH264DvrStreamService::RtspMakeSendMsg(const RtspInfo& /*info*/) {
    if (!exchange.SendRequest(query))
        return false;
    if (exchange.State() == DvrRtspPlaying)
        StartStreamThread(0);
    return true;
}

int NuvH264DvrStreamService::RtspMediaControl() {
    // One buffer, reused for every answer of this play.
    std::vector<char> answer(kAnswerBytes);
    int answers = 0;
    for (;;) {
        if (SessionMsgRecv(answer.data(), kAnswerBytes) < 0)
            return 0;
        ++answers;
        int parsed = ParsingMsg(answer.data());
        // A full recorder is reported to the observer here, and PlayStream also records it as
        // Refused.
        if (parsed == DvrRtspExchange::MaximumClient) {
            if (observer)
                observer->OnClientFull(streamTypeByte, key.index, requestId);
            return DvrRtspExchange::MaximumClient;
        }
        if (parsed < 1)
            return parsed;
        // Each answer is followed by the next request; the loop ends when a request reaches the
        // playing state.
        if (!RtspMakeSendMsg(connectionData))
            return 0;
        // The sixth answer ends the exchange with BadAnswer; this check comes before the playing
        // state is checked.
        if (answers == kMaxAnswers)
            return DvrRtspExchange::BadAnswer;
        if (exchange.State() == DvrRtspPlaying)
            return parsed;
    }
}

// These wrappers pass straight to the exchange.
int NuvH264DvrStreamService::SessionMsgRecv(char* buffer, unsigned long size) {
    return exchange.ReceiveAnswer(buffer, size);
}

bool NuvH264DvrStreamService::RtspSessionSend(const char* text) {
    return exchange.SendText(text);
}

int NuvH264DvrStreamService::ParsingMsg(char* answer) {
    return exchange.Parse(answer);
}

int NuvH264DvrStreamService::ParsingData(DvrRtspState kind, char* answer) {
    return exchange.ParseAnswer(kind, answer);
}

void NuvH264DvrStreamService::CreateResponse(const RtspInfo& info, char* response) {
    exchange.CreateResponse(info, response);
}

void NuvH264DvrStreamService::md5_hash(const char* const* parts, int count, char* out) {
    DvrRtspExchange::Md5Hash(parts, count, out);
}

// Closes under the lock, so it cannot overlap SendAudio or the shutdown in CancelPlays and
// StopThread.
void NuvH264DvrStreamService::Disconnect() {
    CsLocker locker(lock);
    socket.Close();
}

// Static; it connects a throwaway socket within kConnectLimit. A connect gives Taken and
// ECONNREFUSED gives Refused. Anything else gives Unanswered, including a bad port, a failed
// lookup or a cancel.
NuvH264DvrStreamService::Reach NuvH264DvrStreamService::ProbeRtspServer(const RtspInfo& info,
                                                                        const std::atomic<bool>* cancel) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (!DvrTcpSocket::ParsePort(info.rtspPort, address.sin_port) ||
        !DvrHostResolver::Resolve(info.host, address.sin_addr, cancel))
        return Reach::Unanswered;
    DvrTcpSocket probe;
    if (!probe.Open())
        return Reach::Unanswered;
    if (probe.Connect(address, kConnectLimit, cancel))
        return Reach::Taken;
    return probe.ConnectError() == ECONNREFUSED ? Reach::Refused : Reach::Unanswered;
}

// True only when the connect succeeded.
bool NuvH264DvrStreamService::IsAvailableRtspServer(const RtspInfo& info, const std::atomic<bool>* cancel) {
    return ProbeRtspServer(info, cancel) == Reach::Taken;
}

// ---- Reception ----

int NuvH264DvrStreamService::StartStreamThread(int suspended) {
    // A running thread counts as started (1), so a play again made from inside the thread does not
    // start a second one.
    if (receiveThread.IsThreadRunning())
        return 1;
    return receiveThread.StartThread(suspended);
}

bool NuvH264DvrStreamService::IsRunningStreamThread() const {
    return receiveThread.IsThreadRunning();
}

// When no thread runs, stopRequested is left as it is; a CancelPlays flag set meanwhile therefore
// stays set.
void NuvH264DvrStreamService::StopThread() {
    if (!receiveThread.IsThreadRunning())
        return;
    stopRequested = true;
    {
        // Wakes the thread from a receive on the stream or inside a play again.
        CsLocker locker(lock);
        socket.Shutdown();
    }
    // Waited for without a limit and never cancelled: the thread may be inside the observer's frame callback, which
    // must return by itself. Every other wait of the thread ends at the shutdown or the stop request.
    receiveThread.StopThread(VeskSemaphore::Infinite, 0);
    // Cleared after the join, so the next play is not seen as stopped.
    stopRequested = false;
}

// Runs on receiveThread. It holds the assembler's buffers for the thread's whole life and resets
// the tracking of each run. Receive cycles then repeat, each after a play again once one broke.
// Any cycle end other than Break, or a play again that does not play, ends the thread.
void NuvH264DvrStreamService::OnRtspStreamThread() {
    if (!assembler.Allocate()) {
        assembler.Release();
        return;
    }
    // A zero slot means nothing handed up yet, and HandedUpBefore then skips nothing on it.
    handedUpTime.fill(0);
    replaying = false;
    endHandedUp = false;
    cycleFrames = 0;
    // A stream whose play found no recorder answering begins with the play again, after the first pause.
    bool broken = playPending;
    // A pending play begins with a wait of kReplayFirstWaitMs; a thread started by a play that
    // succeeded waits for nothing.
    replayWaitMs = playPending ? kReplayFirstWaitMs : 0;
    playPending = false;
    for (;;) {
        // A play again that does not play ends the thread.
        if (broken && !PlayAgain())
            break;
        // A new connection starts a new group count.
        converter.ResetGopNum();
        if (receiveThread.IsStopThread(0))
            break;
        cycleFrames = 0;
        cycleBegun = std::chrono::steady_clock::now();
        // Attached again each cycle, because a play again opens a new connection on the same
        // socket member.
        assembler.Attach(&socket);
        if (ReceiveCycle() != CycleEnd::Break)
            break;
        broken = true;
    }
    assembler.Release();
}

NuvH264DvrStreamService::CycleEnd NuvH264DvrStreamService::ReceiveCycle() {
    // A closed connection is a stop when one was asked for, and otherwise a break that plays
    // again.
    auto broken = [this] { return StopRequested() ? CycleEnd::Stop : CycleEnd::Break; };
    // The request does not change while the thread runs: every play operation stops it first.
    const DvrFrameConverter::StreamTraits traits = FrameTraits();
    for (;;) {
        if (pauseFlag.load() != 0) {
            // Paused: nothing is read until the flag is cleared.
            while (pauseFlag.load() != 0) {
                // A stop of the thread ends the pause within kPauseStepMs.
                if (receiveThread.IsStopThread(kPauseStepMs))
                    return CycleEnd::Stop;
            }
        } else {
            switch (assembler.Next()) {
            case DvrFrameAssembler::Step::Packet:
                break;
            case DvrFrameAssembler::Step::Frame:
                // A frame that is too large, or the end of the stream, ends the cycle as a break;
                // PlayAgain then decides whether anything more plays.
                if (DeliverFrame(traits) != FrameEnd::Next)
                    return CycleEnd::Break;
                break;
            case DvrFrameAssembler::Step::Answer:
                // An in-band control answer is parsed and its result is not used; an answer that
                // cannot be read ends the thread (Fatal).
                if (!ReceiveAnswer())
                    return CycleEnd::Fatal;
                break;
            case DvrFrameAssembler::Step::Closed:
                return broken();
            case DvrFrameAssembler::Step::Invalid:
                // Bad data breaks the cycle, so the stream plays again on a new connection.
                return CycleEnd::Break;
            }
        }
        if (receiveThread.IsStopThread(0))
            return CycleEnd::Stop;
    }
}

bool NuvH264DvrStreamService::ReceiveAnswer() {
    char copy[DvrRtspExchange::ParsedAnswerBytes];
    if (!assembler.ReadAnswer(copy, sizeof copy))
        return false;
    ParsingMsg(copy);
    return true;
}

NuvH264DvrStreamService::FrameEnd NuvH264DvrStreamService::DeliverFrame(const DvrFrameConverter::StreamTraits& traits) {
    const DvrVFrameInfo& info = assembler.Info();
    std::unique_ptr<unsigned char[]> bytes;
    // Made hands the frame back in bytes. Rejected and Dropped frames are skipped, and a rejected
    // overwrite frame is reported. Oversized ends the cycle.
    switch (converter.Make(info, assembler.Bytes(), assembler.Collected(), traits, bytes)) {
    case DvrFrameConverter::Outcome::Made:
        break;
    case DvrFrameConverter::Outcome::Rejected:
        if (info.type == DvrFrameOverwrite && observer)
            observer->OnOverwrite(streamTypeByte, key.index, requestId);
        return FrameEnd::Next;
    case DvrFrameConverter::Outcome::Dropped:
        return FrameEnd::Next;
    case DvrFrameConverter::Outcome::Oversized:
        return FrameEnd::Oversized;
    }
    auto* frame = reinterpret_cast<Stream*>(bytes.get());
    if (info.type != DvrFrameEnd) {
        // After a play again, a frame no later than (forward) or no earlier than (backward) the
        // last one handed up on its slot is skipped, so the overlap of the replay is not delivered
        // twice.
        if (HandedUpBefore(info.channel, *frame))
            return FrameEnd::Next;
        NoteHandedUp(info.channel, *frame);
        ++cycleFrames;
    } else {
        // End frames do not count as progress, but they mark the end as delivered, so PlayAgain
        // does not add another one.
        endHandedUp = true;
    }
    // For an end frame the converted time is kept, and for others the seconds of the frame header;
    // the next play again resumes from here.
    lastFrameTime = info.type == DvrFrameEnd ? frame->Time : static_cast<long long>(info.seconds);
    // The frame belongs to the observer from here on; without one it is freed.
    if (observer)
        observer->OnStream(reinterpret_cast<Stream*>(bytes.release()), streamTypeByte, Ok);
    return info.type == DvrFrameEnd ? FrameEnd::EndOfStream : FrameEnd::Next;
}

namespace {

// The slot of a frame's channel and media kind; kinds other than video and audio have none.
bool HandedUpSlot(uint8_t channel, const Stream& frame, std::size_t& slot) {
    // For example, channel 3 video is slot 6 and channel 3 audio is slot 7.
    if (frame.MediaKind != StreamMediaKindVideo && frame.MediaKind != StreamMediaKindAudio)
        return false;
    slot = 2 * static_cast<std::size_t>(channel) + (frame.MediaKind == StreamMediaKindAudio ? 1 : 0);
    return true;
}

} // namespace

bool NuvH264DvrStreamService::HandedUpBefore(uint8_t channel, const Stream& frame) const {
    std::size_t slot = 0;
    // Skips happen only during replays and only on slots with a time noted; a channel beyond the
    // array is never skipped.
    if (!replaying || !HandedUpSlot(channel, frame, slot) || slot >= handedUpTime.size() || handedUpTime[slot] == 0)
        return false;
    // Backward, times fall: with 150 noted, frames at 160 and 150 are skipped and 149 passes.
    return direction == kBackward ? frame.Time >= handedUpTime[slot] : frame.Time <= handedUpTime[slot];
}

void NuvH264DvrStreamService::NoteHandedUp(uint8_t channel, const Stream& frame) {
    std::size_t slot = 0;
    if (HandedUpSlot(channel, frame, slot) && slot < handedUpTime.size())
        handedUpTime[slot] = frame.Time;
}

// Makes an empty end frame through the converter and hands it up with the result, which is the
// reason the playback stopped; a frame the converter does not make is not sent.
void NuvH264DvrStreamService::HandUpEndOfStream(Result result) {
    DvrVFrameInfo end{};
    end.type = DvrFrameEnd;
    const unsigned char none = 0;
    std::unique_ptr<unsigned char[]> bytes;
    if (converter.Make(end, &none, 0, FrameTraits(), bytes) != DvrFrameConverter::Outcome::Made)
        return;
    endHandedUp = true;
    lastFrameTime = reinterpret_cast<Stream*>(bytes.get())->Time;
    if (observer)
        observer->OnStream(reinterpret_cast<Stream*>(bytes.release()), streamTypeByte, result);
}

// The receive thread calls this after a break, and nothing plays when the record's stop flag is
// set or a stop was asked for. A search resumes between lastFrameTime and the record's end after a
// pause, or else hands up an end of stream. A live stream keeps trying with growing pauses. A
// backup does not play again.
bool NuvH264DvrStreamService::PlayAgain() {
    const DvrStreamState record = GetVideoStates();
    bool playing = false;
    if (record.stopFlag == 0 && !StopRequested()) {
        if (record.streamType == MediaKeySearch) {
            // Closed before the pause, so the recorder's connection is not held while waiting.
            Disconnect();
            // A cycle that brought nothing new will not on the next try either: the recording is over, although
            // the recorder closed without saying so.
            // The first break is given one more try either way.
            const bool progress = cycleFrames > 0 || !replaying;
            // The first break counts as progress even without frames. With record end 500 and the
            // last frame at 480, a forward play asks for 480 to 500; at 500 nothing is left.
            // Backward, with end 100 and last frame 150, it asks for 100 to 151.
            const bool forward = progress && record.direction == kForward && lastFrameTime < record.end;
            const bool backward = progress && record.direction == kBackward && record.end < lastFrameTime;
            const bool more = (forward || backward) && PauseBeforePlayAgain();
            replaying = true;
            Result played = Ok;
            if (more && forward) {
                // PlayStream stores lastFrameTime as the new record start, so a later break
                // continues from there.
                played = PlayStream(record.info, record.videoMask, record.audioMask, lastFrameTime, record.end,
                                    record.direction, query.speed, MediaKeySearch);
            } else if (more) {
                // Backward the pictures of a second lie before its start: the second of the last frame is asked
                // for again, and what was handed up of it is left out.
                played = PlayStream(record.info, record.videoMask, record.audioMask, record.end, lastFrameTime + 1,
                                    record.direction, query.speed, MediaKeySearch);
            }
            // A pause that a stop ended also counts as not playing, and only then is no end frame
            // handed up, because StopRequested holds.
            playing = more && played == Ok;
            // A playback that cannot go on ends where the client sees it end, with the reason when it failed.
            if (!playing && !endHandedUp && !StopRequested())
                HandUpEndOfStream(played);
        } else if (record.streamType == MediaKeyLive) {
            // A recorder that refuses the play now, or does not answer, may take it later: live view comes back when
            // it does.
            for (;;) {
                // Each failed try is closed and waits longer, up to kReplayLastWaitMs; only a stop
                // during or before a pause ends this loop without a play.
                Disconnect();
                if (!PauseBeforePlayAgain())
                    break;
                // Plays with the record's masks at speed 1, as a live start does.
                if (PlayStream(record.info, record.videoMask, record.audioMask, record.start, record.end,
                               record.direction, 1, MediaKeyLive) == Ok) {
                    playing = true;
                    break;
                }
            }
        }
    }
    // A backup that breaks is closed and the thread ends; no end frame is handed up for it here.
    if (!playing && record.streamType == MediaKeyBackup)
        Disconnect();
    return playing;
}

// The waits go 1000, 2000, 4000 and 8000 ms and then stay at 8000; a zero value first waits
// nothing and sets 1000. A cycle that delivered frames and lasted 10 s resets the wait to zero
// first.
bool NuvH264DvrStreamService::PauseBeforePlayAgain() {
    if (cycleFrames > 0 && std::chrono::steady_clock::now() - cycleBegun >= kSteadyPlay)
        replayWaitMs = 0;
    const uint32_t waitMs = replayWaitMs;
    replayWaitMs = waitMs == 0 ? kReplayFirstWaitMs : std::min(waitMs * 2, kReplayLastWaitMs);
    // Only the cycle just ended counts as steady play, not the plays that follow it.
    cycleFrames = 0;
    // False when a stop comes during the wait or was already asked for; a zero wait does not
    // sleep.
    return !(waitMs > 0 && receiveThread.IsStopThread(waitMs)) && !StopRequested();
}

NuvH264DvrStreamService::PlayFailure NuvH264DvrStreamService::LastPlayFailure() const {
    return lastPlayFailure;
}

// Only a live play that found no answer goes to the receive thread. It disconnects, marks the play
// as pending so that the thread starts with a play again, and starts the thread. When the start
// fails, the mark is cleared and the result is false.
bool NuvH264DvrStreamService::PlayAgainLater() {
    if (lastPlayFailure != PlayFailure::Unanswered || GetVideoStates().streamType != MediaKeyLive)
        return false;
    Disconnect();
    playPending = true;
    if (StartStreamThread(0) == 0) {
        playPending = false;
        return false;
    }
    return true;
}

// Reads exactly size bytes through the assembler: returns size on success, -1 on failure and 0 for
// a size that is not positive.
int NuvH264DvrStreamService::VideoStreamRecv(char* buffer, int size) {
    if (size <= 0)
        return 0;
    return assembler.Read(buffer, static_cast<std::size_t>(size)) ? size : -1;
}

// Always -1; audio is not read here.
int NuvH264DvrStreamService::AudioStreamRecv(char* /*buffer*/, int /*size*/) {
    return -1;
}

bool NuvH264DvrStreamService::VerifyVFrameInfo(const DvrVFrameInfo& info) {
    return DvrFrameAssembler::Acceptable(info);
}

void NuvH264DvrStreamService::ResetGopNum() {
    converter.ResetGopNum();
}

bool NuvH264DvrStreamService::CheckGopNum(const DvrVFrameInfo& info) {
    return converter.CheckGopNum(info, connectionData.model);
}

bool NuvH264DvrStreamService::ConvertNuvH264DvrToVeskStream(const DvrVFrameInfo& info, Stream* stream) {
    return converter.Convert(info, FrameTraits(), stream);
}

bool NuvH264DvrStreamService::IsPauseStream() const {
    return pauseFlag.load() != 0;
}

// Only sets the flag that the receive cycle polls; nothing is sent to the recorder.
int NuvH264DvrStreamService::PauseStream() {
    pauseFlag = 1;
    return 1;
}

int NuvH264DvrStreamService::ResumeStream() {
    pauseFlag = 0;
    return 1;
}

// Sends under the lock, so Disconnect and the shutdowns wait until the send is done.
bool NuvH264DvrStreamService::SendAudio(const unsigned char* bytes, std::size_t length) {
    CsLocker locker(lock);
    return socket.Valid() && socket.SendAll(reinterpret_cast<const char*>(bytes), length);
}

// Only over RTSP on TCP; the key and the channel are not used.
Result NuvH264DvrStreamService::StartAudioOutStream(MediaKey /*key*/, unsigned int /*channel*/) {
    if (transport != RTP_TYPE_RTSP_TCP)
        return Failed;
    return SendAudio(kAudioStart, sizeof kAudioStart) ? Ok : Failed;
}

Result NuvH264DvrStreamService::StopAudioOutStream(MediaKey /*key*/, unsigned int /*channel*/) {
    if (transport != RTP_TYPE_RTSP_TCP)
        return Failed;
    return SendAudio(kAudioStop, sizeof kAudioStop) ? Ok : Failed;
}

Result NuvH264DvrStreamService::PushAudioOutStream(MediaKey /*key*/, const Stream* frame, unsigned int /*channel*/) {
    // The packet length field holds the payload and four bytes in sixteen bits.
    if (!frame || frame->PayloadLength > kMaxAudioPayload)
        return InvalidArgument;
    if (transport != RTP_TYPE_RTSP_TCP)
        return Failed;
    const std::size_t n = frame->PayloadLength;
    // The reusable buffer is grown to the payload plus the eight-byte head.
    if (!audioOut.SetMaxSize(static_cast<unsigned long>(n + kAudioHeadBytes), 0))
        return CannotCreate;
    unsigned char* out = audioOut.GetBuffer();
    out[0] = kInterleaved;
    out[1] = 1;
    // For example, a 320-byte payload puts 324 into bytes 2 and 3 (0x01, 0x44) and 320 into bytes
    // 6 and 7 (0x01, 0x40).
    out[2] = static_cast<unsigned char>((n + 4) >> 8);
    out[3] = static_cast<unsigned char>(n + 4);
    out[4] = 0x0F;
    out[5] = 0x0F;
    out[6] = static_cast<unsigned char>(n >> 8);
    out[7] = static_cast<unsigned char>(n);
    std::memcpy(out + kAudioHeadBytes, frame->GetPayload(), n);
    return SendAudio(out, n + kAudioHeadBytes) ? Ok : Failed;
}

// ---- What plays ----

Result NuvH264DvrStreamService::PlayLiveStream(MediaKey newKey, unsigned int videoMask, unsigned int audioMask,
                                               int newIframeOnly, DvrStreamMode mode) {
    // The same request (same key, masks, index, I-frame setting, forward) leaves the running
    // stream alone; the masks are compared with the merged ones in the record.
    DvrStreamState record = GetVideoStates();
    if (newKey == key && videoMask == record.videoMask && audioMask == record.audioMask && mode == query.streamIndex &&
        newIframeOnly == query.iframeOnly && direction == kForward)
        return Ok;
    // A key that is not live is refused before the running stream is stopped.
    if (newKey.type != MediaKeyLive)
        return Failed;
    // The thread and the socket stop before the query fields change, because the thread reads
    // them.
    StopStream();
    query.streamIndex = mode;
    key = newKey;
    direction = kForward;
    requestId = 0;
    query.iframeOnly = newIframeOnly;
    streamTypeByte = MediaRouteLive;
    // Channels join those that play already.
    const unsigned int video = videoMask | record.videoMask;
    const unsigned int audio = audioMask | record.audioMask;
    // For example, with 0x1 playing and 0x4 asked for, the query carries 0x00000005.
    query.videoMaskText = MaskText(video);
    query.audioMaskText = MaskText(audio);
    // Times 0 and speed 1, because a live play has no range.
    return PlayStream(connectionData, video, audio, 0, 0, kForward, 1, MediaKeyLive);
}

Result NuvH264DvrStreamService::PlaySearchStream(MediaKey newKey, unsigned int videoMask, unsigned int audioMask,
                                                 long long start, long long end, unsigned char newDirection,
                                                 unsigned long newSpeed, int newIframeOnly,
                                                 unsigned long long newRequestId, DvrStreamMode mode) {
    // A repeat of the same search, request id and times included, returns Ok without playing
    // again.
    DvrStreamState record = GetVideoStates();
    if (newKey == key && videoMask == record.videoMask && audioMask == record.audioMask && mode == query.streamIndex &&
        newIframeOnly == query.iframeOnly && newDirection == direction && newRequestId == requestId &&
        start == record.start && end == record.end)
        return Ok;
    if (newKey.type != MediaKeySearch)
        return Failed;
    StopStream();
    streamTypeByte = MediaRoutePlayback;
    key = newKey;
    direction = newDirection;
    requestId = newRequestId;
    query.iframeOnly = newIframeOnly;
    query.streamIndex = mode;
    unsigned int currentAudio = record.audioMask;
    long long recordStart = 0;
    // With channels already playing, the added ones join at lastFrameTime and the client's start
    // is ignored; a fresh stream starts at start, from which a break before any frame replays.
    if (record.videoMask != 0 || record.audioMask != 0) {
        // Added channels join at the position the stream has reached.
        recordStart = lastFrameTime;
    } else {
        recordStart = start;
        lastFrameTime = start;
        currentAudio = 0;
    }
    // Stored before the play, so the range stays recorded even when PlayStream returns before
    // writing its own record.
    SetRecordTimes(recordStart, end);
    const unsigned int video = videoMask | record.videoMask;
    const unsigned int audio = audioMask | currentAudio;
    query.videoMaskText = MaskText(video);
    query.audioMaskText = MaskText(audio);
    if (direction == kBackward) {
        query.directionText = kBackwardText;
        // Backward passes the end first, so a play from 200 down to 100 asks the recorder for 100
        // to 200.
        return PlayStream(connectionData, video, audio, end, recordStart, kBackward, newSpeed, MediaKeySearch);
    }
    query.directionText = kForwardText;
    return PlayStream(connectionData, video, audio, recordStart, end, direction, newSpeed, MediaKeySearch);
}

Result NuvH264DvrStreamService::PlayBackupStream(MediaKey newKey, unsigned int videoMask, unsigned int audioMask,
                                                 long long start, long long end, unsigned long newSpeed,
                                                 unsigned long long newRequestId) {
    // A repeat of the same backup, request id and times included, returns Ok without playing
    // again.
    DvrStreamState record = GetVideoStates();
    if (newKey == key && videoMask == record.videoMask && audioMask == record.audioMask && newRequestId == requestId &&
        start == record.start && end == record.end)
        return Ok;
    // A key that is not a backup is refused before the running stream is stopped.
    if (newKey.type != MediaKeyBackup)
        return Failed;
    StopStream();
    streamTypeByte = MediaRouteBackup;
    key = newKey;
    direction = kForward;
    requestId = newRequestId;
    query.iframeOnly = 0;
    // A backup always plays forward, on the first stream index, with every frame.
    query.streamIndex = DvrStreamModeFirst;
    // A backup replaces its channels.
    SetRecordMasks(videoMask, audioMask);
    SetRecordTimes(start, end);
    query.videoMaskText = MaskText(videoMask);
    query.audioMaskText = MaskText(audioMask);
    query.directionText = kForwardText;
    return PlayStream(connectionData, videoMask, audioMask, start, end, kForward, newSpeed, MediaKeyBackup);
}

// Stops everything, then plays again with the channels left. For example, with video 0x3 playing,
// stopping 0x1 leaves 0x2 to play again from lastFrameTime (search) or live.
Result NuvH264DvrStreamService::StopStream(MediaKey stopKey, unsigned int videoMask, unsigned int audioMask) {
    if (videoMask == 0 && audioMask == 0)
        return Ok;
    StopStream();
    const DvrStreamState record = GetVideoStates();
    const unsigned int remainingVideo = record.videoMask & ~videoMask;
    const unsigned int remainingAudio = record.audioMask & ~audioMask;
    // Cleared so that the play below finds nothing playing: a live play does not merge the stopped
    // channels back, and a search starts fresh at the position passed.
    SetRecordMasks(0, 0);
    // Audio channels alone do not keep a stream.
    if (remainingVideo == 0)
        return Ok;
    // A play that worked returns RemainingChannels, so the manager keeps the service; a backup key
    // returns Ok and is deleted.
    Result result = Ok;
    if (stopKey.type == MediaKeySearch)
        result = PlaySearchStream(stopKey, remainingVideo, remainingAudio, lastFrameTime, record.end, direction,
                                  query.speed, query.iframeOnly, requestId, query.streamIndex);
    else if (stopKey.type == MediaKeyLive)
        result = PlayLiveStream(stopKey, remainingVideo, remainingAudio, query.iframeOnly, query.streamIndex);
    else
        return Ok;
    return result == Ok ? RemainingChannels : result;
}

void NuvH264DvrStreamService::StopStream() {
    // The thread goes first, so it no longer reads the socket that Disconnect closes.
    StopThread();
    Disconnect();
    // The thread is gone: whatever plays next is a new request, and may play again after a break.
    SetStopFlag(0);
}

// Plays the live stream again with the record's masks on the new index; the same index changes
// nothing.
Result NuvH264DvrStreamService::SetLiveStreamingPath(DvrStreamMode mode) {
    if (key.type != MediaKeyLive)
        return Failed;
    if (mode == query.streamIndex)
        return Ok;
    StopStream();
    query.streamIndex = mode;
    const DvrStreamState record = GetVideoStates();
    return PlayStream(connectionData, record.videoMask, record.audioMask, 0, 0, kForward, 1, MediaKeyLive);
}

Result NuvH264DvrStreamService::SetPlayStreamingPath(DvrStreamMode mode, long long time) {
    if (key.type != MediaKeySearch)
        return Failed;
    if (mode == query.streamIndex)
        return Ok;
    // A pause is cleared, so the new play delivers at once.
    pauseFlag = 0;
    StopStream();
    query.streamIndex = mode;
    // A time of 0 means from the last frame delivered.
    if (time == 0)
        time = lastFrameTime;
    const DvrStreamState record = GetVideoStates();
    if (direction == kBackward) {
        query.directionText = kBackwardText;
        // Backward, the record has start above end: with start 200 and end 100, a time of 250
        // falls back to lastFrameTime.
        if (time < record.end || time > record.start)
            time = lastFrameTime;
        return PlayStream(connectionData, record.videoMask, record.audioMask, record.end, time, kBackward, query.speed,
                          MediaKeySearch);
    }
    query.directionText = kForwardText;
    // Forward resumes at lastFrameTime; the time argument is not used on this path.
    return PlayStream(connectionData, record.videoMask, record.audioMask, lastFrameTime, record.end, direction,
                      query.speed, MediaKeySearch);
}

} // namespace Vesk
