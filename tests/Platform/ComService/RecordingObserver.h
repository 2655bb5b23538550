#pragma once

// An observer that records every report of a communication service and owns what it is handed: the arrays it
// handed out come back through it exactly once (counted, then freed), and received messages are kept.

#include "Platform/ComService/ComMsg.h"
#include "Platform/ComService/ComService.h"
#include "Platform/ComService/ComServiceObserver.h"

#include "tests/Bases/TestSupport.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace VeskTest {

class RecordingObserver : public Vesk::ComServiceObserver {
public:
    using Result = Vesk::Result;
    using Id = unsigned long long;

    // One handed-back array.
    struct Returned {
        Id id;
        const unsigned char* data;
        unsigned long length;
        unsigned long sent;
        bool wasSent;
    };

    ~RecordingObserver() {
        for (std::thread& probe : m_probes)
            probe.join();
        for (const auto& entry : m_outstanding)
            delete[] entry.first;
    }

    // A new array of length bytes, counted as handed out; what comes back through the service is freed here.
    unsigned char* NewArray(unsigned long length, unsigned char fill = 0) {
        unsigned char* data = new unsigned char[length];
        for (unsigned long i = 0; i < length; ++i)
            data[i] = static_cast<unsigned char>(fill + i);
        Lock lock(m_mutex);
        m_outstanding[data] = 0;
        return data;
    }
    // An array that should come back once per session (SendPacketAll).
    void ExpectReturns(const unsigned char* data, int times) {
        Lock lock(m_mutex);
        m_outstanding[data] = times - 1;
    }
    // Takes back an array the service refused: it stays the caller's.
    void Reclaim(unsigned char* data) {
        {
            Lock lock(m_mutex);
            m_outstanding.erase(data);
        }
        delete[] data;
    }

    // When set, arrays the observer did not hand out (marshalled from messages) are freed when they come back.
    void FreeMarshalledArrays() { m_freeUnknown = true; }

    // When set, every report checks from another thread that the service's lock is free meanwhile.
    void ProbeLockDuringCallbacks(Vesk::ComService* service) { m_probeService = service; }

    // Hooks run inside the report, before it is recorded: once a report is seen, its hook has run.
    std::function<void(Id)> onAccepted;
    std::function<void(Id)> onConnected;
    std::function<void(Id, Result)> onDisconnected;
    // Runs inside the raw receive report, before the bytes are recorded.
    std::function<void(Id, unsigned long)> onRecvRaw;

    Result OnStartedListen(Vesk::ComService&, Vesk::ComChannel, const std::string& port) override {
        Record([&] { m_startedPorts.push_back(port); });
        return 0;
    }
    Result OnStoppedListen(Vesk::ComService&, Vesk::ComChannel, const std::string& port) override {
        Record([&] { m_stoppedPorts.push_back(port); });
        return 0;
    }
    Result OnAccepted(Vesk::ComService&, Vesk::ComChannel, const std::string&, const Id& id) override {
        Probe();
        if (onAccepted)
            onAccepted(id);
        Record([&] {
            m_accepted.push_back(id);
            m_sequence.push_back("accepted");
        });
        return 0;
    }
    Result OnConnected(Vesk::ComService&, const Id& id) override {
        Probe();
        if (onConnected)
            onConnected(id);
        Record([&] {
            m_connected.push_back(id);
            m_sequence.push_back("connected");
        });
        return 0;
    }
    Result OnDisconnected(Vesk::ComService&, const Id& id, Result status) override {
        Probe();
        if (onDisconnected)
            onDisconnected(id, status);
        Record([&] {
            m_disconnected.push_back({id, status});
            m_sequence.push_back("disconnected");
        });
        return 0;
    }
    Result OnSendedPacket(Vesk::ComService&, const Id& id, unsigned char* data, unsigned long length,
                          unsigned long sent) override {
        Probe();
        TakeBack(Returned{id, data, length, sent, true});
        return 0;
    }
    Result OnRecvPacket(Vesk::ComService&, const Id& id, unsigned char* data, unsigned long length) override {
        if (onRecvRaw)
            onRecvRaw(id, length);
        Record([&] {
            std::vector<unsigned char>& bytes = m_raw[id];
            bytes.insert(bytes.end(), data, data + length);
            m_rawChunks.push_back(length);
        });
        Probe();
        return 0;
    }
    Result OnRecvPacket(Vesk::ComService&, const Id&, Vesk::ComMsg* message) override {
        Record([&] { m_messages.emplace_back(message); });
        Probe();
        return 0;
    }
    Result OnPreMarshal(Vesk::ComService&, const Id&, Vesk::ComMsg*) override {
        Record([&] { ++m_preMarshal; });
        return 0;
    }
    Result OnPreUnmarshal(Vesk::ComService&, const Id&, Vesk::ComMsg*) override {
        Record([&] { ++m_preUnmarshal; });
        return 0;
    }
    Result OnGiveBackPacket(Vesk::ComService&, const Id& id, unsigned char* data, unsigned long length,
                            unsigned long sent) override {
        Probe();
        TakeBack(Returned{id, data, length, sent, false});
        return 0;
    }

    // Waits until the condition, read under the observer's lock, holds.
    bool WaitFor(const std::function<bool(const RecordingObserver&)>& done) {
        Lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(LongWaitMs), [&] { return done(*this); });
    }
    // Reads the records under the observer's lock.
    template <class T> T Read(const std::function<T(const RecordingObserver&)>& read) {
        Lock lock(m_mutex);
        return read(*this);
    }

    std::vector<std::string> m_startedPorts;
    std::vector<std::string> m_stoppedPorts;
    std::vector<Id> m_accepted;
    std::vector<Id> m_connected;
    std::vector<std::pair<Id, Result>> m_disconnected;
    std::map<Id, std::vector<unsigned char>> m_raw;
    std::vector<unsigned long> m_rawChunks;
    std::vector<std::unique_ptr<Vesk::ComMsg>> m_messages;
    std::vector<Returned> m_returned;
    // The connection reports and handed-back arrays in the order they came.
    std::vector<std::string> m_sequence;
    int m_preMarshal = 0;
    int m_preUnmarshal = 0;
    // Arrays that came back though they were not handed out, or more often than expected.
    int m_strayReturns = 0;
    // Reports made while the service's lock was held.
    int m_lockedReports = 0;
    // Arrays handed out and not back yet, with the returns still expected beyond the next one.
    std::map<const unsigned char*, int> m_outstanding;

    size_t DisconnectsOf(Id id) const {
        size_t count = 0;
        for (const auto& entry : m_disconnected)
            count += entry.first == id ? 1 : 0;
        return count;
    }

private:
    typedef std::unique_lock<std::mutex> Lock;

    template <class F> void Record(F&& change) {
        Lock lock(m_mutex);
        change();
        m_changed.notify_all();
    }

    void TakeBack(const Returned& returned) {
        bool free = false;
        Record([&] {
            m_returned.push_back(returned);
            m_sequence.push_back(returned.wasSent ? "sended" : "giveback");
            const auto found = m_outstanding.find(returned.data);
            if (found == m_outstanding.end()) {
                if (m_freeUnknown)
                    free = true;
                else
                    ++m_strayReturns;
            } else if (found->second == 0) {
                m_outstanding.erase(found);
                free = true;
            } else {
                --found->second;
            }
        });
        if (free)
            delete[] returned.data;
    }

    // Asks the service for a count from another thread: it answers at once unless the caller holds the lock.
    void Probe() {
        if (!m_probeService)
            return;
        auto answered = std::make_shared<std::atomic<bool>>(false);
        Vesk::ComService* service = m_probeService;
        std::thread probe([service, answered] {
            service->GetAllSessionCount();
            *answered = true;
        });
        const bool inTime = WaitUntil([&] { return answered->load(); });
        Record([&] {
            if (!inTime)
                ++m_lockedReports;
            m_probes.push_back(std::move(probe));
        });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Vesk::ComService* m_probeService = nullptr;
    bool m_freeUnknown = false;
    std::vector<std::thread> m_probes;
};

} // namespace VeskTest
