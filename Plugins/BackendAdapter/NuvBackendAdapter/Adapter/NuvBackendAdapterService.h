#pragma once

#include "Bases/Cs.h"
#include "Frameworks/Common/FrontendAdapterService.h"
#include "Platform/ComService/ComServiceObserver.h"

#include <map>

namespace Vesk {

class ComMsgFactory;
class ComMsgParserProtocol;
class ComService;
class NuvBackendAdapterServiceObserver;

// The device plug-in's message service: fills the client's factory with every message the plug-in exchanges and runs
// an idle communication service with the protocol parser and the shared-memory and TCP channels.
// Threads: Create and Destroy run on the owner's thread; the communication service's callbacks on its I/O threads,
// which find their session's observer under the lock.
class NuvBackendAdapterService : public FrontendAdapterService, public ComServiceObserver {
public:
    NuvBackendAdapterService();
    ~NuvBackendAdapterService() override;
    NuvBackendAdapterService(const NuvBackendAdapterService&) = delete;
    NuvBackendAdapterService& operator=(const NuvBackendAdapterService&) = delete;

    // 0, or 102 when the communication service or a factory cannot be had (everything made is released then). A
    // null factory makes the service use one of its own.
    Result Create(ComMsgFactory* factory) override;
    // A factory given to Create stays with its owner.
    void Destroy() override;

    Result OnStartedListen(ComService& service, ComChannel channel, const std::string& port) override;
    Result OnStoppedListen(ComService& service, ComChannel channel, const std::string& port) override;
    Result OnAccepted(ComService& service, ComChannel channel, const std::string& port,
                      const unsigned long long& id) override;
    Result OnConnected(ComService& service, const unsigned long long& id) override;
    Result OnDisconnected(ComService& service, const unsigned long long& id, Result status) override;
    Result OnSendedPacket(ComService& service, const unsigned long long& id, unsigned char* data, unsigned long length,
                          unsigned long sent) override;
    Result OnRecvPacket(ComService& service, const unsigned long long& id, unsigned char* data,
                        unsigned long length) override;
    Result OnRecvPacket(ComService& service, const unsigned long long& id, ComMsg* message) override;
    Result OnPreMarshal(ComService& service, const unsigned long long& id, ComMsg* message) override;
    Result OnPreUnmarshal(ComService& service, const unsigned long long& id, ComMsg* message) override;
    Result OnGiveBackPacket(ComService& service, const unsigned long long& id, unsigned char* data,
                            unsigned long length, unsigned long sent) override;

    // An existing entry stays. Observers are not owned.
    void AddObserver(const unsigned long long& sessionId, NuvBackendAdapterServiceObserver* observer);
    void RemoveObserver(const unsigned long long& sessionId);
    NuvBackendAdapterServiceObserver* FindObserver(const unsigned long long& sessionId);

private:
    std::map<unsigned long long, NuvBackendAdapterServiceObserver*> observers;
    Cs lock;
    ComService* comService = nullptr;       // owned
    ComMsgFactory* factory = nullptr;       // in use
    ComMsgFactory* givenFactory = nullptr;  // the caller's; null when the service made its own
    ComMsgParserProtocol* parser = nullptr; // owned
};

} // namespace Vesk
