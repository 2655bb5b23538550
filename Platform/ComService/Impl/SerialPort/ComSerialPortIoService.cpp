#include "Platform/ComService/Impl/SerialPort/ComSerialPortIoService.h"

#include "Platform/ComService/Impl/SerialPort/ComSerialPortListener.h"
#include "Platform/ComService/Impl/SerialPort/ComSerialPortSession.h"

namespace Vesk {

namespace {

const char SerialPrefix[] = "serial://";

} // namespace

ComSerialPortIoService::ComSerialPortIoService() : ComNetTcpIoService(ComChannelSerialPort) {}

ComSerialPortIoService::~ComSerialPortIoService() = default;

ComListener* ComSerialPortIoService::NewListener() {
    return new ComSerialPortListener(*this);
}

ComSession* ComSerialPortIoService::NewSession(unsigned long long* id) {
    return new ComSerialPortSession(*this, id);
}

std::string ComSerialPortIoService::GetPrefix() {
    return SerialPrefix;
}

} // namespace Vesk
