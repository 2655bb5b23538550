#pragma once

#include "tests/Recorder/SimHttpFault.h"
#include "tests/Recorder/SimHttpRequest.h"
#include "tests/Recorder/SimRecorderHttp.h"
#include "tests/Recorder/SimRecorderRtsp.h"
#include "tests/Recorder/SimRecorderState.h"
#include "tests/Recorder/SimRecorderStore.h"
#include "tests/Recorder/SimRtspFault.h"
#include "tests/Recorder/SimRtspRequest.h"
#include "tests/Recorder/SimSentFrame.h"
#include "tests/Recorder/SimTcpServer.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VeskSim {

// A simulated recorder on 127.0.0.1: its HTTP CGI side and its RTSP side with the stream of H.264 frames, its state,
// injected faults and the log of every request and frame. Start, Stop and the destructor are called by the owning
// thread; the state, fault and log operations may be called from any thread while the server's threads serve
// connections.
class SimRecorder {
public:
    SimRecorder();
    explicit SimRecorder(SimRecorderState state);
    ~SimRecorder();
    SimRecorder(const SimRecorder&) = delete;
    SimRecorder& operator=(const SimRecorder&) = delete;

    // Listens for HTTP and RTSP on 127.0.0.1; port 0 takes an ephemeral one. False when it cannot listen.
    bool Start(std::uint16_t httpPort = 0, std::uint16_t rtspPort = 0);
    // Ends every connection and joins every thread; also done by the destructor. As for a recorder whose process
    // ended, connections are refused from then on; Start with the same ports brings the recorder back.
    void Stop();
    std::uint16_t HttpPort() const { return httpServer.Port(); }
    std::uint16_t RtspPort() const { return rtspServer.Port(); }

    SimRecorderState State() const { return store.State(); }
    void SetState(SimRecorderState state) { store.SetState(std::move(state)); }
    // Changes the state under the simulator's lock; change must not call back into the simulator.
    void Update(const std::function<void(SimRecorderState&)>& change) { store.Update(change); }

    void SetHttpFault(const SimHttpFault& fault) { store.SetHttpFault(fault); }
    void ClearHttpFault() { store.SetHttpFault(SimHttpFault{}); }

    std::vector<SimHttpRequest> HttpRequests() const { return store.HttpRequests(); }
    void ClearHttpRequests() { store.ClearHttpRequests(); }
    bool WaitForHttpRequests(std::size_t count, std::chrono::milliseconds timeout) const {
        return store.WaitForHttpRequests(count, timeout);
    }
    // Requests read off their connections since the start, also those a stall holds before they reach the log.
    std::size_t HttpRequestsRead() const { return store.HttpRequestsRead(); }
    bool WaitForHttpRequestsRead(std::size_t count, std::chrono::milliseconds timeout) const {
        return store.WaitForHttpRequestsRead(count, timeout);
    }
    // Writes of answer bytes since the start: one for a whole answer, one per part of a split or raw one.
    std::size_t HttpAnswerWrites() const { return store.HttpAnswerWrites(); }
    bool WaitForHttpAnswerWrites(std::size_t count, std::chrono::milliseconds timeout) const {
        return store.WaitForHttpAnswerWrites(count, timeout);
    }

    void SetRtspFault(const SimRtspFault& fault) { store.SetRtspFault(fault); }
    void AddRtspFault(const SimRtspFault& fault) { store.AddRtspFault(fault); }
    void ClearRtspFault() { store.SetRtspFault(SimRtspFault{}); }

    std::vector<SimRtspRequest> RtspRequests() const { return store.RtspRequests(); }
    void ClearRtspRequests() { store.ClearRtspRequests(); }
    bool WaitForRtspRequests(std::size_t count, std::chrono::milliseconds timeout) const {
        return store.WaitForRtspRequests(count, timeout);
    }

    // RTSP connections being served: each counts from its accept until its client closed it or the simulator
    // ended it.
    std::size_t OpenRtspConnections() const { return store.OpenRtspConnections(); }
    bool WaitForRtspConnectionsClosed(std::chrono::milliseconds timeout) const {
        return store.WaitForRtspConnectionsClosed(timeout);
    }

    // Stalled, the recorder takes connections but answers nothing and sends no frame until it is no longer stalled,
    // as a process that was stopped and then continued. Stop ends a stalled recorder as any other.
    void SetStalled(bool stalled) { store.SetStalled(stalled); }
    // True once at least count HTTP requests of this api (CGI) or path (other pages) were taken while stalled: each
    // is held unanswered, and logged only once the stall ends.
    bool WaitForHeldHttpRequests(const std::string& api, std::size_t count, std::chrono::milliseconds timeout) const {
        return store.WaitForHeldHttpRequests(api, count, timeout);
    }
    // Behind a network gap, neither port answers a connection attempt (the client's connect times out, it is not
    // refused) and the connections already open carry nothing, as stalled. Ending the gap brings both back as they
    // were. False when a port could not be held.
    bool SetGap(bool gap);

    // The first frames sent after every PLAY, and the count of all.
    std::vector<SimSentFrame> SentFrames() const { return store.SentFrames(); }
    std::size_t SentFrameCount() const { return store.SentFrameCount(); }
    bool WaitForSentFrames(std::size_t count, std::chrono::milliseconds timeout) const {
        return store.WaitForSentFrames(count, timeout);
    }

private:
    SimRecorderStore store;
    SimRecorderHttp http;
    SimRecorderRtsp rtsp;
    SimTcpServer httpServer;
    SimTcpServer rtspServer;
};

} // namespace VeskSim
