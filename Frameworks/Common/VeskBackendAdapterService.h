#pragma once

#include "Frameworks/Common/FrontendAdapterService.h"
#include "Platform/ComService/ComServiceObserver.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace Vesk {

class ComMsgFactory;
class ComMsgParserProtocol;
class ComService;
class VeskBackendAdapterServiceObserver;

// The framework's own adapter service: a communication service with shared-memory and TCP transports, the protocol
// parser and the factory of the back end's replies and notifications; it hands each received message to the adapter
// of its session. The client calls Create, Destroy and the observer map from its thread; the communication service
// calls the ComServiceObserver operations on its I/O threads, which forward to the session's observer unlocked.
class VeskBackendAdapterService : public FrontendAdapterService, public ComServiceObserver {
public:
    VeskBackendAdapterService();
    ~VeskBackendAdapterService() override;
    VeskBackendAdapterService(const VeskBackendAdapterService&) = delete;
    VeskBackendAdapterService& operator=(const VeskBackendAdapterService&) = delete;

    // 102 when the communication service or the factory cannot be made. A null factory makes the service use (and
    // own) one of its own.
    Result Create(ComMsgFactory* factory) override;
    void Destroy() override;

    Result OnStartedListen(ComService& service, ComChannel channel, const std::string& port) override;
    Result OnStoppedListen(ComService& service, ComChannel channel, const std::string& port) override;
    Result OnAccepted(ComService& service, ComChannel channel, const std::string& port,
                      const unsigned long long& id) override;
    Result OnConnected(ComService& service, const unsigned long long& id) override;
    Result OnDisconnected(ComService& service, const unsigned long long& id, Result status) override;
    // Frees the array: every array this service's sessions carry was made with new[] for sending.
    Result OnSendedPacket(ComService& service, const unsigned long long& id, unsigned char* data, unsigned long length,
                          unsigned long sent) override;
    Result OnRecvPacket(ComService& service, const unsigned long long& id, unsigned char* data,
                        unsigned long length) override;
    // Hands the message to the session's observer, or deletes it when there is none.
    Result OnRecvPacket(ComService& service, const unsigned long long& id, ComMsg* message) override;
    Result OnPreMarshal(ComService& service, const unsigned long long& id, ComMsg* message) override;
    Result OnPreUnmarshal(ComService& service, const unsigned long long& id, ComMsg* message) override;
    Result OnGiveBackPacket(ComService& service, const unsigned long long& id, unsigned char* data,
                            unsigned long length, unsigned long sent) override;

    // An existing entry of the session stays.
    void AddObserver(const unsigned long long& sessionId, VeskBackendAdapterServiceObserver* observer);
    // Once it returns, no report reaches the removed observer any more: it waits for reports under way on other
    // threads (a report's own thread may remove its observer).
    void RemoveObserver(const unsigned long long& sessionId);
    VeskBackendAdapterServiceObserver* FindObserver(const unsigned long long& sessionId);

    ComService* GetComService() const { return m_comService; }
    ComMsgFactory* GetFactory() const { return m_factory; }

private:
    // Calls report with the session's observer while counting the call as under way; false without an observer.
    template <class Report> bool Forward(const unsigned long long& sessionId, Report&& report);

    std::map<unsigned long long, VeskBackendAdapterServiceObserver*> m_observers;
    // Guards the map and the reports under way.
    std::mutex m_lock;
    std::condition_variable m_reportDone;
    std::multimap<unsigned long long, std::thread::id> m_reporting;
    ComService* m_comService = nullptr;
    ComMsgFactory* m_factory = nullptr;
    ComMsgFactory* m_givenFactory = nullptr;
    ComMsgParserProtocol* m_parser = nullptr;
};

} // namespace Vesk
