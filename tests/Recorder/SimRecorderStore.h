#pragma once

#include "tests/Recorder/SimConnection.h"
#include "tests/Recorder/SimHttpFault.h"
#include "tests/Recorder/SimHttpRequest.h"
#include "tests/Recorder/SimRecorderState.h"
#include "tests/Recorder/SimRtspFault.h"
#include "tests/Recorder/SimRtspRequest.h"
#include "tests/Recorder/SimSentFrame.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace VeskSim {

// The shared data of one simulated recorder: its state, the fault to inject and the log of requests.
// Tests call it from their own threads, the protocol sides from connection threads; every operation locks.
class SimRecorderStore {
public:
    SimRecorderState State() const;
    void SetState(SimRecorderState state);
    // Runs change on the state under the lock; change must not call back into the simulator.
    void Update(const std::function<void(SimRecorderState&)>& change);

    void SetHttpFault(const SimHttpFault& fault);
    // The fault for a request of this api (or path), counted as used; mode None when none applies.
    SimHttpFault TakeHttpFault(const std::string& api);

    void LogHttpRequest(SimHttpRequest request);
    std::vector<SimHttpRequest> HttpRequests() const;
    void ClearHttpRequests();
    // True once at least count requests are in the log.
    bool WaitForHttpRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Requests read off their connections, counted before any stall (the log takes them after it).
    void CountHttpRequestRead();
    std::size_t HttpRequestsRead() const;
    bool WaitForHttpRequestsRead(std::size_t count, std::chrono::milliseconds timeout) const;
    // Writes of answer bytes that reached the connection (a head, a body, a piece of a raw answer), all counted.
    void CountHttpAnswerWrite();
    std::size_t HttpAnswerWrites() const;
    bool WaitForHttpAnswerWrites(std::size_t count, std::chrono::milliseconds timeout) const;

    // Replaces the faults with this one (none for mode None).
    void SetRtspFault(const SimRtspFault& fault);
    // Adds a fault beside those set.
    void AddRtspFault(const SimRtspFault& fault);
    // The first fault for a request of this method, counted as used; mode None when none applies. Stream faults
    // apply to PLAY requests.
    SimRtspFault TakeRtspFault(const std::string& method);

    // Numbers the RTSP connections from 1 and counts each as open until EndRtspConnection.
    int NextRtspConnection();
    // The connection is served no more: its client closed it, or the simulator ended it.
    void EndRtspConnection();
    std::size_t OpenRtspConnections() const;
    // True once every RTSP connection taken so far has ended.
    bool WaitForRtspConnectionsClosed(std::chrono::milliseconds timeout) const;
    void LogRtspRequest(SimRtspRequest request);
    std::vector<SimRtspRequest> RtspRequests() const;
    void ClearRtspRequests();
    bool WaitForRtspRequests(std::size_t count, std::chrono::milliseconds timeout) const;

    // The first frames sent are kept; all are counted.
    void LogSentFrame(const SimSentFrame& frame, bool keep);
    std::vector<SimSentFrame> SentFrames() const;
    std::size_t SentFrameCount() const;
    bool WaitForSentFrames(std::size_t count, std::chrono::milliseconds timeout) const;

    // A stalled recorder answers nothing and sends nothing, as a stopped process; connections are still taken, as
    // the system takes them for a stopped process.
    void SetStalled(bool stalled);
    // Returns once the recorder is not stalled: true, with the time it waited added to waited when given; false when
    // the connection's server began to stop meanwhile.
    bool WaitWhileStalled(const SimConnection& connection, SimConnection::Clock::duration* waited = nullptr) const;
    // WaitWhileStalled for an HTTP request read on the connection, named by its api (CGI) or path (other pages).
    // A request met by a stall is counted as held when it is taken: the log has it only once it is served.
    bool HoldHttpRequestWhileStalled(const std::string& name, const SimConnection& connection);
    // True once at least count requests of this name were held by a stall.
    bool WaitForHeldHttpRequests(const std::string& name, std::size_t count, std::chrono::milliseconds timeout) const;

private:
    // A counter of the HTTP side under the lock, its waiters woken.
    void Count(std::size_t& counter);
    std::size_t Read(const std::size_t& counter) const;
    bool WaitForCount(const std::size_t& counter, std::size_t count, std::chrono::milliseconds timeout) const;

    mutable std::mutex mutex;
    mutable std::condition_variable logged;
    SimRecorderState state;
    SimHttpFault httpFault;
    std::vector<SimHttpRequest> httpRequests;
    std::size_t httpRequestsRead = 0;
    std::size_t httpAnswerWrites = 0;
    std::vector<SimRtspFault> rtspFaults;
    int rtspConnections = 0;
    std::size_t openRtspConnections = 0;
    std::vector<SimRtspRequest> rtspRequests;
    std::vector<SimSentFrame> sentFrames;
    std::size_t sentFrameCount = 0;
    bool stalled = false;
    std::vector<std::string> heldHttpRequests; // the name of each, in the order taken
};

} // namespace VeskSim
