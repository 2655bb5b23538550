#include "Platform/ComService/Impl/SerialPort/ComSerialPortListener.h"

#include "Platform/ComService/Impl/SerialPort/ComSerialPortIoService.h"

namespace Vesk {

ComSerialPortListener::ComSerialPortListener(ComSerialPortIoService& ioService) : ComListener(ioService) {}

ComSerialPortListener::~ComSerialPortListener() = default;

Result ComSerialPortListener::StartListen(const std::string& port) {
    return ComListener::StartListen(port);
}

Result ComSerialPortListener::StopListen() {
    return ComResultSuccess;
}

} // namespace Vesk
