#pragma once

#include "Platform/ComService/Impl/ComListener.h"

namespace Vesk {

class ComNetUdpIoService;

// Makes one receiving session per UDP port it is started on. StartListen and StopListen run on the service's
// configuring thread and report there; the sessions receive on the io service's run thread.
class ComNetUdpListener : public ComListener {
public:
    explicit ComNetUdpListener(ComNetUdpIoService& ioService);
    ~ComNetUdpListener() override;

    // 1007 for the port of the last start, 1 when the port cannot be bound (nothing reported then); else a new
    // session receives the port's datagrams and 0.
    Result StartListen(const std::string& port) override;
    // Nothing to stop: the sessions receive until they are disconnected.
    Result StopListen() override;

private:
    ComNetUdpIoService& m_udpIoService;
    // Whether a start recorded a port; configuring thread only.
    bool m_started;
};

} // namespace Vesk
