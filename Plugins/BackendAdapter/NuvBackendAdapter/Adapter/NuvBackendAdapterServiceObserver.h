#pragma once

#include "Platform/Common/Result.h"

namespace Vesk {

class ComMsg;
class NuvBackendAdapterService;

// Per-session callbacks of the adapter service's communication service; called on its I/O threads. Not owned by
// the service.
class NuvBackendAdapterServiceObserver {
public:
    virtual void OnConnected(NuvBackendAdapterService& service, const unsigned long long& sessionId) = 0;
    virtual void OnDisconnected(NuvBackendAdapterService& service, const unsigned long long& sessionId,
                                Result result) = 0;
    virtual void OnPreMarshal(NuvBackendAdapterService& service, const unsigned long long& sessionId,
                              ComMsg* message) = 0;
    virtual void OnPreUnmarshal(NuvBackendAdapterService& service, const unsigned long long& sessionId,
                                ComMsg* message) = 0;
    // The observer takes the message.
    virtual void OnRecvMsg(NuvBackendAdapterService& service, const unsigned long long& sessionId, ComMsg* message) = 0;

protected:
    ~NuvBackendAdapterServiceObserver() = default;
};

} // namespace Vesk
