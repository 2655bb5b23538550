/*
 * Keeps everything the simulator's connection threads and the tests share behind one mutex: the
 * recorder state value, the HTTP and RTSP faults waiting to be taken, logs of requests and sent
 * frames, counters, the open RTSP connections and the stalled flag. Connection threads log, count
 * and take faults, while tests read copies and wait. Each change a waiter may be looking for is
 * followed by notify_all on the single condition variable logged. Every Wait method re-checks its
 * own predicate under the lock, so a waiter woken by an unrelated change goes back to sleep.
 * Getters return copies, so no caller holds a reference into guarded data.
 */
#include "tests/Recorder/SimRecorderStore.h"

#include <algorithm>

namespace VeskSim {

// The copy is made under the lock, so the caller gets a consistent snapshot.
SimRecorderState SimRecorderStore::State() const {
    std::lock_guard<std::mutex> lock(mutex);
    return state;
}

void SimRecorderStore::SetState(SimRecorderState newState) {
    std::lock_guard<std::mutex> lock(mutex);
    state = std::move(newState);
}

// change runs with the lock held, so it must not call back into the store: std::mutex is not
// recursive.
void SimRecorderStore::Update(const std::function<void(SimRecorderState&)>& change) {
    std::lock_guard<std::mutex> lock(mutex);
    change(state);
}

void SimRecorderStore::SetHttpFault(const SimHttpFault& fault) {
    std::lock_guard<std::mutex> lock(mutex);
    httpFault = fault;
}

// Returns an empty fault when none is set, when it is used up, or when it names another api. An
// empty api matches every api. A negative count is never decremented, so it never runs out.
// Example: with count 2, two takes return the fault and the third returns none.
SimHttpFault SimRecorderStore::TakeHttpFault(const std::string& api) {
    std::lock_guard<std::mutex> lock(mutex);
    if (httpFault.mode == SimHttpFaultMode::None || httpFault.count == 0 ||
        (!httpFault.api.empty() && httpFault.api != api))
        return SimHttpFault{};
    if (httpFault.count > 0)
        --httpFault.count;
    return httpFault;
}

// The timestamp is taken before locking, and waiters are notified after the lock is released.
void SimRecorderStore::LogHttpRequest(SimHttpRequest request) {
    request.logged = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex);
        httpRequests.push_back(std::move(request));
    }
    logged.notify_all();
}

std::vector<SimHttpRequest> SimRecorderStore::HttpRequests() const {
    std::lock_guard<std::mutex> lock(mutex);
    return httpRequests;
}

void SimRecorderStore::ClearHttpRequests() {
    std::lock_guard<std::mutex> lock(mutex);
    httpRequests.clear();
}

bool SimRecorderStore::WaitForHttpRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex);
    return logged.wait_for(lock, timeout, [&] { return httpRequests.size() >= count; });
}

// counter is a member passed by reference. It is incremented under the same mutex the waiters read
// it under.
void SimRecorderStore::Count(std::size_t& counter) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++counter;
    }
    logged.notify_all();
}

std::size_t SimRecorderStore::Read(const std::size_t& counter) const {
    std::lock_guard<std::mutex> lock(mutex);
    return counter;
}

bool SimRecorderStore::WaitForCount(const std::size_t& counter, std::size_t count,
                                    std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex);
    return logged.wait_for(lock, timeout, [&] { return counter >= count; });
}

void SimRecorderStore::CountHttpRequestRead() {
    Count(httpRequestsRead);
}

std::size_t SimRecorderStore::HttpRequestsRead() const {
    return Read(httpRequestsRead);
}

bool SimRecorderStore::WaitForHttpRequestsRead(std::size_t count, std::chrono::milliseconds timeout) const {
    return WaitForCount(httpRequestsRead, count, timeout);
}

void SimRecorderStore::CountHttpAnswerWrite() {
    Count(httpAnswerWrites);
}

std::size_t SimRecorderStore::HttpAnswerWrites() const {
    return Read(httpAnswerWrites);
}

bool SimRecorderStore::WaitForHttpAnswerWrites(std::size_t count, std::chrono::milliseconds timeout) const {
    return WaitForCount(httpAnswerWrites, count, timeout);
}

namespace {

// Frames kept in the log; a long stream is only counted beyond this.
constexpr std::size_t kMaxKeptFrames = 100000;

// These modes act on the stream that follows a PLAY, so TakeRtspFault matches them against PLAY
// whatever their method field says.
bool IsStreamFault(SimRtspFaultMode mode) {
    switch (mode) {
    case SimRtspFaultMode::CloseMidFrame:
    case SimRtspFaultMode::LyingSize:
    case SimRtspFaultMode::ShortPackets:
    case SimRtspFaultMode::StreamSilence:
    case SimRtspFaultMode::CloseAtEnd:
    case SimRtspFaultMode::CloseAfter:
        return true;
    default:
        return false;
    }
}

} // namespace

// Replaces the whole list. A None fault just clears it.
void SimRecorderStore::SetRtspFault(const SimRtspFault& fault) {
    std::lock_guard<std::mutex> lock(mutex);
    rtspFaults.clear();
    if (fault.mode != SimRtspFaultMode::None)
        rtspFaults.push_back(fault);
}

// List order decides which fault is taken first when several match one request.
void SimRecorderStore::AddRtspFault(const SimRtspFault& fault) {
    std::lock_guard<std::mutex> lock(mutex);
    rtspFaults.push_back(fault);
}

// Takes the first fault that matches the method and has count left. Faults are not removed; they
// stay with count 0 once used up. While skip is above zero, a matching request only decrements it
// and the search moves on to later faults. Example: skip 1, count 1 on DESCRIBE means the first
// DESCRIBE gets nothing, the second gets the fault and the third gets nothing.
SimRtspFault SimRecorderStore::TakeRtspFault(const std::string& method) {
    std::lock_guard<std::mutex> lock(mutex);
    for (SimRtspFault& fault : rtspFaults) {
        const std::string hits = IsStreamFault(fault.mode) ? std::string("PLAY") : fault.method;
        if (fault.mode == SimRtspFaultMode::None || fault.count == 0 || hits != method)
            continue;
        if (fault.skip > 0) {
            --fault.skip;
            continue;
        }
        if (fault.count > 0)
            --fault.count;
        return fault;
    }
    return SimRtspFault{};
}

// The open count falls again in EndRtspConnection. The total only grows, so connection ids start
// at 1.
int SimRecorderStore::NextRtspConnection() {
    std::lock_guard<std::mutex> lock(mutex);
    ++openRtspConnections;
    return ++rtspConnections;
}

// The notify wakes WaitForRtspConnectionsClosed.
void SimRecorderStore::EndRtspConnection() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (openRtspConnections > 0)
            --openRtspConnections;
    }
    logged.notify_all();
}

std::size_t SimRecorderStore::OpenRtspConnections() const {
    std::lock_guard<std::mutex> lock(mutex);
    return openRtspConnections;
}

bool SimRecorderStore::WaitForRtspConnectionsClosed(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex);
    return logged.wait_for(lock, timeout, [&] { return openRtspConnections == 0; });
}

void SimRecorderStore::LogRtspRequest(SimRtspRequest request) {
    request.logged = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(mutex);
        rtspRequests.push_back(std::move(request));
    }
    logged.notify_all();
}

std::vector<SimRtspRequest> SimRecorderStore::RtspRequests() const {
    std::lock_guard<std::mutex> lock(mutex);
    return rtspRequests;
}

void SimRecorderStore::ClearRtspRequests() {
    std::lock_guard<std::mutex> lock(mutex);
    rtspRequests.clear();
}

bool SimRecorderStore::WaitForRtspRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex);
    return logged.wait_for(lock, timeout, [&] { return rtspRequests.size() >= count; });
}

// Every frame is counted. It is kept only when keep is set and fewer than kMaxKeptFrames are
// stored, so a long stream's count can exceed its kept log.
void SimRecorderStore::LogSentFrame(const SimSentFrame& frame, bool keep) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++sentFrameCount;
        if (keep && sentFrames.size() < kMaxKeptFrames) {
            sentFrames.push_back(frame);
            sentFrames.back().logged = std::chrono::steady_clock::now();
        }
    }
    logged.notify_all();
}

std::vector<SimSentFrame> SimRecorderStore::SentFrames() const {
    std::lock_guard<std::mutex> lock(mutex);
    return sentFrames;
}

std::size_t SimRecorderStore::SentFrameCount() const {
    std::lock_guard<std::mutex> lock(mutex);
    return sentFrameCount;
}

bool SimRecorderStore::WaitForSentFrames(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex);
    return logged.wait_for(lock, timeout, [&] { return sentFrameCount >= count; });
}

// The notify lets WaitWhileStalled re-check the flag at once instead of at its next slice.
void SimRecorderStore::SetStalled(bool newStalled) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stalled = newStalled;
    }
    logged.notify_all();
}

// Returns false once the connection's server is stopping, otherwise true. Stopping is not
// signalled through logged, so the wait runs in 50 ms slices. waited grows only when the call
// actually stalled.
bool SimRecorderStore::WaitWhileStalled(const SimConnection& connection, SimConnection::Clock::duration* waited) const {
    // In slices, so that a stopping server is noticed.
    constexpr std::chrono::milliseconds kSlice{50};
    std::unique_lock<std::mutex> lock(mutex);
    if (!stalled)
        return !connection.Stopping();
    const auto begun = SimConnection::Clock::now();
    while (stalled) {
        if (connection.Stopping())
            return false;
        logged.wait_for(lock, kSlice);
    }
    if (waited)
        *waited += SimConnection::Clock::now() - begun;
    return !connection.Stopping();
}

// The name is recorded only if the store is stalled at this moment. That lets
// WaitForHeldHttpRequests see which requests are parked before they wait.
bool SimRecorderStore::HoldHttpRequestWhileStalled(const std::string& name, const SimConnection& connection) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stalled)
            heldHttpRequests.push_back(name);
    }
    logged.notify_all();
    return WaitWhileStalled(connection);
}

// Counts the occurrences of name, so the same request held twice counts twice.
bool SimRecorderStore::WaitForHeldHttpRequests(const std::string& name, std::size_t count,
                                               std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex);
    return logged.wait_for(lock, timeout, [&] {
        return static_cast<std::size_t>(std::count(heldHttpRequests.begin(), heldHttpRequests.end(), name)) >= count;
    });
}

} // namespace VeskSim
