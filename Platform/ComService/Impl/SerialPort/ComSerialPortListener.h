#pragma once

#include "Platform/ComService/Impl/ComListener.h"

namespace Vesk {

class ComSerialPortIoService;

// A serial line has no accepting side: the listener records the name it is started on and never makes a session.
// The service's configuring thread only.
class ComSerialPortListener : public ComListener {
public:
    explicit ComSerialPortListener(ComSerialPortIoService& ioService);
    ~ComSerialPortListener() override;

    Result StartListen(const std::string& port) override;
    Result StopListen() override;
};

} // namespace Vesk
