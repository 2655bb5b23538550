#pragma once

#include "Platform/ComService/Impl/NetTcp/ComNetTcpIoService.h"

namespace Vesk {

// The TCP transport's event loop under the serial-port channel, making serial listeners and sessions. Threads as in
// its base: any thread posts work, the service's configuring thread stops it, everything posted runs on the run
// thread.
class ComSerialPortIoService : public ComNetTcpIoService {
public:
    ComSerialPortIoService();
    ~ComSerialPortIoService() override;

    using ComIoService::NewListener;
    using ComIoService::NewSession;
    ComListener* NewListener() override;
    ComSession* NewSession(unsigned long long* id) override;
    std::string GetPrefix() override;
};

} // namespace Vesk
