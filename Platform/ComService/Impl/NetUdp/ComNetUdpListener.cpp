#include "Platform/ComService/Impl/NetUdp/ComNetUdpListener.h"

#include "Platform/ComService/Impl/ComListenerObserver.h"
#include "Platform/ComService/Impl/NetUdp/ComNetUdpIoService.h"
#include "Platform/ComService/Impl/NetUdp/ComNetUdpSession.h"

#include <cstdlib>

namespace Vesk {

namespace {

constexpr int MaxPort = 65535;

} // namespace

ComNetUdpListener::ComNetUdpListener(ComNetUdpIoService& ioService)
    : ComListener(ioService), m_udpIoService(ioService), m_started(false) {}

ComNetUdpListener::~ComNetUdpListener() = default;

Result ComNetUdpListener::StartListen(const std::string& port) {
    if (m_started && GetPort() == port)
        return ComResultListenerBusy;
    // As for TCP: a text that is no number gives 0 (the system's pick), numbers outside the range are refused.
    const int number = std::atoi(port.c_str());
    if (number < 0 || number > MaxPort)
        return ComResultFailure;
    ComSessionPtr session;
    m_udpIoService.NewSession(session, nullptr);
    // The port is bound before anything is reported, so that a port in use leaves no session behind in the
    // service's connected table and the listener may try it again.
    if (!session || !boost::static_pointer_cast<ComNetUdpSession>(session)->Bind(static_cast<unsigned short>(number)))
        return ComResultFailure;
    ComListener::StartListen(port);
    m_started = true;
    ComListenerObserver* observer = GetObserver();
    if (observer) {
        observer->OnStartedListen(*this);
        observer->OnAccepted(*this, session);
    }
    session->Start(*this);
    return ComResultSuccess;
}

Result ComNetUdpListener::StopListen() {
    return ComResultSuccess;
}

} // namespace Vesk
