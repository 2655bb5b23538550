#pragma once

#include "Bases/Cs.h"
#include "Bases/Guid.h"
#include "Bases/SerialBuffer.h"
#include "Bases/Thread.h"
#include "Frameworks/Common/ComMsg/Stream/Stream.h"
#include "Platform/Common/Result.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrFrameAssembler.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrFrameConverter.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrRtspExchange.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrRtspState.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrStreamMode.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrStreamState.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrTcpSocket.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrVFrameInfo.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/MediaKey.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrStreamServiceObserver.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264ResourceProperties.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/RtpType.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/RtspInfo.h"
#include "tools/time/DvrTimeZone.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Vesk {

// One stream of a recorder (live view, recorded playback or backup): its own RTSP connection with the control
// exchange (OPTIONS, DESCRIBE with Digest after a 401, GET_PARAMETER, SETUP over TCP, PLAY; DvrRtspExchange), the
// receive thread that cuts the interleaved RTP packets into frames (DvrFrameAssembler) and hands them up as stream
// frames (DvrFrameConverter), and the play, stop and path operations that decide how a request changes the running
// stream.
// Threads: the play, stop, path and audio operations run on the caller's thread (the adapter's send thread), one at
// a time; the receive thread reads the connection, hands frames to the observer and plays again after a break. Only
// the pause flag, the stop flag and the socket are shared while the receive thread runs; every play, stop and path
// operation stops the receive thread first, and waits for it, before it changes the stream's fields.
class NuvH264DvrStreamService : public ThreadHandler {
public:
    explicit NuvH264DvrStreamService(const NuvH264ResourceProperties& store);
    virtual ~NuvH264DvrStreamService();
    NuvH264DvrStreamService(const NuvH264DvrStreamService&) = delete;
    NuvH264DvrStreamService& operator=(const NuvH264DvrStreamService&) = delete;

    bool OnThreadHandlerPreStart(Thread& thread) override;
    int OnThreadHandlerEntry(Thread& thread) override;

    // ---- Control exchange ----

    // Why the last play failed: the recorder was not reached or did not answer, it refused the stream ("505 Not
    // Play", "506 Maximum client"), or anything else.
    enum class PlayFailure { None, Unanswered, Refused, Other };

    // Opens a new connection to info's host and RTSP port and runs the exchange up to the PLAY, which starts the
    // receive thread. 0 when the PLAY was sent; 104 for a live stream without video channels, negative playback
    // times or texts that would change a request's lines; 1003 when the recorder cannot be reached; 105 when the
    // OPTIONS cannot be sent; 1209 when the exchange fails.
    Result PlayStream(const RtspInfo& info, unsigned int videoMask, unsigned int audioMask, long long first,
                      long long second, unsigned char direction, unsigned long speed, unsigned char type);
    // After a failed play, on the thread that played.
    PlayFailure LastPlayFailure() const;
    // After a live play that found no recorder answering: the receive thread plays the stream again, pausing as
    // after a break, until the recorder takes it or a stop comes. False, and nothing started, for other failures.
    bool PlayAgainLater();
    // Builds and sends the request of the current state and advances the state; false when the send failed.
    bool RtspMakeSendMsg(const RtspInfo& info);
    // The answer loop: positive when the PLAY was sent, else 0 or a negative code.
    int RtspMediaControl();
    // Parses one answer in the current state: its length on success, -1 for a bad answer, -2 for "505 Not Play",
    // -3 for "506 Maximum client", 1 in states that expect no answer.
    int ParsingMsg(char* answer);
    int ParsingData(DvrRtspState kind, char* answer);
    // One answer up to and including its blank line, terminated; its length, or -1.
    int SessionMsgRecv(char* buffer, unsigned long size);
    bool RtspSessionSend(const char* text);
    // The Digest response of the request being built (32 hexadecimal characters and a terminator).
    void CreateResponse(const RtspInfo& info, char* response);
    // MD5 of the parts joined by ":", as 32 lower-case hexadecimal characters and a terminator.
    static void md5_hash(const char* const* parts, int count, char* out);
    void Disconnect();
    // What a connection attempt to a recorder's RTSP port found: it was taken; the host answered that nothing
    // listens there (the recorder's process has gone); or no answer came (a time-out, an unreachable network, a
    // host name that does not resolve, a cancel), which says nothing about the recorder.
    enum class Reach { Taken, Refused, Unanswered };
    // Whether a TCP connection to the host and RTSP port can be opened; it is closed at once. A set cancel flag ends
    // the attempt within 50 ms as unanswered.
    static Reach ProbeRtspServer(const RtspInfo& info, const std::atomic<bool>* cancel = nullptr);
    static bool IsAvailableRtspServer(const RtspInfo& info, const std::atomic<bool>* cancel = nullptr);
    void SetRtspInfo(RtspInfo info);
    void SetRtpType(eRTP_TYPE type);
    // The zone the recorder reports is kept from the exchange; nothing is set here.
    void SetTimezone(DvrTimeZone zone);
    // Not owned; receives frames and notices.
    void SetObserver(NuvH264DvrStreamServiceObserver* observer);

    // ---- Reception ----

    // Starts the receive thread unless one is held already (1 then).
    int StartStreamThread(int suspended);
    bool IsRunningStreamThread() const;
    // Stops the receive thread: wakes it from any receive at once and waits until it has ended, however long the
    // observer's callback takes. The pause flag keeps its value.
    void StopThread();
    void OnRtspStreamThread();
    // Exactly size bytes of the stream connection; size, or -1 when the connection closed, failed or stayed silent
    // for 10.5 s; 0 for a size of 0 or less. Only on the receive thread.
    int VideoStreamRecv(char* buffer, int size);
    // Only the interleaved TCP transport is built: -1.
    int AudioStreamRecv(char* buffer, int size);
    // Fills the header of a zeroed stream frame from the device frame header; true when the frame is handed up.
    bool ConvertNuvH264DvrToVeskStream(const DvrVFrameInfo& info, Stream* stream);
    bool VerifyVFrameInfo(const DvrVFrameInfo& info);
    bool CheckGopNum(const DvrVFrameInfo& info);
    void ResetGopNum();
    bool IsPauseStream() const;
    int PauseStream();
    int ResumeStream();
    Result StartAudioOutStream(MediaKey key, unsigned int channel);
    Result StopAudioOutStream(MediaKey key, unsigned int channel);
    Result PushAudioOutStream(MediaKey key, const Stream* frame, unsigned int channel);

    // ---- What plays ----

    Result PlayLiveStream(MediaKey key, unsigned int videoMask, unsigned int audioMask, int iframeOnly,
                          DvrStreamMode mode);
    Result PlaySearchStream(MediaKey key, unsigned int videoMask, unsigned int audioMask, long long start,
                            long long end, unsigned char direction, unsigned long speed, int iframeOnly,
                            unsigned long long requestId, DvrStreamMode mode);
    Result PlayBackupStream(MediaKey key, unsigned int videoMask, unsigned int audioMask, long long start,
                            long long end, unsigned long speed, unsigned long long requestId);
    // Removes channels; 142 when video channels remain and play on, else 0.
    Result StopStream(MediaKey key, unsigned int videoMask, unsigned int audioMask);
    // Stops the receive thread and disconnects.
    void StopStream();
    Result SetLiveStreamingPath(DvrStreamMode mode);
    Result SetPlayStreamingPath(DvrStreamMode mode, long long time);
    // A copy of the stream state record.
    DvrStreamState GetVideoStates() const;
    // The stream manager marks a stream being stopped, so that a break meanwhile does not play it again.
    void SetStopFlag(uint32_t flag);
    // Not owned. While it is set, the service plays nothing and its receive thread ends as for a stop: the flag of
    // an adapter that stops. Set before the first play.
    void SetCancelFlag(const std::atomic<bool>* flag) { cancelFlag = flag; }
    // From any thread: the play in hand gives up its connect or its wait for an answer at once, a break does not
    // lead to another play, and neither does any later play until the service is deleted. For an adapter that
    // stops or disconnects, which deletes the service next.
    void CancelPlays();
    int ConfirmPtr() const { return 1; }

private:
    enum class CycleEnd { Break, Stop, Fatal };
    enum class FrameEnd { Next, EndOfStream, Oversized };

    CycleEnd ReceiveCycle();
    // Hands up the frame the assembler completed.
    FrameEnd DeliverFrame(const DvrFrameConverter::StreamTraits& traits);
    // After a break: plays the stream again when it should; true when it plays. A live stream is played again
    // until the recorder takes it or a stop comes; a recorded stream that has nothing new to play, or that the
    // recorder refuses, ends with the end-of-stream frame.
    bool PlayAgain();
    // Waits before a play after a break as the plays before it ask; false when a stop came meanwhile.
    bool PauseBeforePlayAgain();
    // Whether a frame made in a re-play of a recorded stream was handed up before the break.
    bool HandedUpBefore(uint8_t channel, const Stream& frame) const;
    void NoteHandedUp(uint8_t channel, const Stream& frame);
    void HandUpEndOfStream(Result result);
    // The rest of an RTSP answer that began among the packets; parsed in the current state.
    bool ReceiveAnswer();
    bool SendAudio(const unsigned char* bytes, std::size_t length);
    bool StopRequested() const;
    void SetRecordTimes(long long start, long long end);
    void SetRecordMasks(unsigned int videoMask, unsigned int audioMask);
    // What the frames of the stream as it is asked for now carry.
    DvrFrameConverter::StreamTraits FrameTraits() const;

    const NuvH264ResourceProperties* store;
    NuvH264DvrStreamServiceObserver* observer = nullptr;

    DvrStreamState state;
    Thread receiveThread;
    RtspInfo connectionData;
    eRTP_TYPE transport = RTP_TYPE_RTSP_TCP;
    uint8_t direction = 1;
    // The PLAY's query; its speed, I-frame-only flag and stream index are the request's.
    DvrRtspExchange::PlayQuery query;
    DvrTcpSocket socket;
    std::atomic<uint32_t> pauseFlag{0};
    unsigned long long requestId = 0;
    MediaKey key;
    uint8_t streamTypeByte = 0;
    long long lastFrameTime = 0;
    // Engine time of the last frame handed up, per channel and media kind, for the life of one receive thread: a
    // re-play of a recorded stream starts at a whole second and must not hand up again what came before the break.
    static constexpr std::size_t kHandedUpSlots = 2 * (DvrMaxFrameChannel + 1);
    std::array<long long, kHandedUpSlots> handedUpTime{};
    bool replaying = false;
    std::size_t cycleFrames = 0;
    bool endHandedUp = false;
    // The receive thread's pacing of plays after breaks: the next pause, and when the current cycle began. A thread
    // started with a play pending plays first.
    uint32_t replayWaitMs = 0;
    std::chrono::steady_clock::time_point cycleBegun;
    bool playPending = false;
    std::atomic<PlayFailure> lastPlayFailure{PlayFailure::None};
    SerialBuffer audioOut;

    // Guards the stream state record and the socket descriptor against the thread that stops the stream.
    Cs lock;
    std::atomic<bool> stopRequested{false};
    const std::atomic<bool>* cancelFlag = nullptr;
    // On the socket and the connection data above.
    DvrRtspExchange exchange;
    // The receive thread's; its buffers live as long as the thread.
    DvrFrameAssembler assembler;
    DvrFrameConverter converter;
};

} // namespace Vesk
