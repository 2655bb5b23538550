#include "Platform/ComService/Impl/NetUdp/ComNetUdpIoService.h"

#include "Platform/ComService/Impl/NetUdp/ComNetUdpListener.h"
#include "Platform/ComService/Impl/NetUdp/ComNetUdpSession.h"

namespace Vesk {

namespace {

const char UdpPrefix[] = "net.udp://";

} // namespace

ComNetUdpIoService::ComNetUdpIoService() : ComNetTcpIoService(ComChannelNetUdp) {}

ComNetUdpIoService::~ComNetUdpIoService() = default;

ComListener* ComNetUdpIoService::NewListener() {
    return new ComNetUdpListener(*this);
}

ComSession* ComNetUdpIoService::NewSession(unsigned long long* id) {
    return new ComNetUdpSession(*this, id);
}

std::string ComNetUdpIoService::GetPrefix() {
    return UdpPrefix;
}

} // namespace Vesk
