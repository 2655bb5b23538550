#pragma once

#include "Platform/Common/Result.h"

namespace Vesk {

class ComMsg;
class VeskBackendAdapterService;

// A per-session user of the framework's adapter service: the reports of its own session, on the communication
// service's I/O threads. Results are not read.
class VeskBackendAdapterServiceObserver {
public:
    virtual Result OnConnected(VeskBackendAdapterService& service, const unsigned long long& sessionId) = 0;
    virtual Result OnDisconnected(VeskBackendAdapterService& service, const unsigned long long& sessionId,
                                  Result result) = 0;
    virtual Result OnPreMarshal(VeskBackendAdapterService& service, const unsigned long long& sessionId,
                                ComMsg* message) = 0;
    virtual Result OnPreUnmarshal(VeskBackendAdapterService& service, const unsigned long long& sessionId,
                                  ComMsg* message) = 0;
    // The observer owns the message from then on.
    virtual Result OnRecvPacket(VeskBackendAdapterService& service, const unsigned long long& sessionId,
                                ComMsg* message) = 0;

protected:
    ~VeskBackendAdapterServiceObserver() = default;
};

} // namespace Vesk
