#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapter.h"

#include "Bases/String.h"
#include "Platform/ComService/ComService.h"
#include "Platform/Common/PluginIds.h"
#include "Platform/Common/Result.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapterService.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrRtspControlService.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/NuvH264DvrServiceMgr.h"

#include <locale>

namespace Vesk {

using namespace ResultCode;

NuvBackendAdapter::NuvBackendAdapter()
    : controlService(std::make_unique<NuvH264DvrRtspControlService>(this)),
      streamManager(std::make_unique<NuvH264DvrServiceMgr>()) {
    controlService->SetCancelFlag(&stopping);
    properties.SetCancelFlag(&stopping);
    streamManager->SetCancelFlag(&stopping);
    // Manual reset, unsignalled; open for the object's life.
    sendEvent.Create(1, 0);
    replyEvent.Create(1, 0);
}

NuvBackendAdapter::~NuvBackendAdapter() {
    // Also ends the camera poll and the streams.
    Stop();
    // The store reports its own clearing to its observer; this object is going, so nobody listens any more.
    properties.SetObserver(nullptr);
    // Stop has ended every stream, so no receive thread posts any more.
    streamManager.reset();
    controlService.reset();
}

Result NuvBackendAdapter::Create() {
    return Ok;
}

void NuvBackendAdapter::Destroy() {
    Stop();
}

void NuvBackendAdapter::GetPluginId(Guid& id) {
    id = PluginIdBackendAdapterNuv;
}

void NuvBackendAdapter::SetObserver(FrontendAdapterObserver* newObserver) {
    observer = newObserver;
    if (controlService)
        controlService->SetRtspControlObserver(this);
    if (streamManager)
        streamManager->SetRtspStreamObserver(this);
    properties.SetObserver(this);
}

void NuvBackendAdapter::SetFactory(ComMsgFactory* newFactory) {
    factory = newFactory;
}

unsigned long NuvBackendAdapter::GetFlags() {
    return flags;
}

void NuvBackendAdapter::SetFlags(unsigned long newFlags) {
    flags = newFlags;
}

FrontendAdapterService* NuvBackendAdapter::NewService() {
    return new NuvBackendAdapterService();
}

Result NuvBackendAdapter::Connect(FrontendAdapterService* service, const std::string& newAddress,
                                  const std::string& newPort, const std::string& newUser,
                                  const std::string& newPassword) {
    if (!service || newAddress.empty() || newPort.empty())
        return InvalidArgument;
    if (!controlService)
        return CannotCreate;
    CsLocker connecting(connectLock);
    if (IsConnected())
        return AlreadyConnected;
    {
        CsLocker locker(connectionLock);
        address = newAddress;
        port = newPort;
        userId = newUser;
        password = newPassword;
    }
    const std::locale locale;
    if (!controlService->Connect(tcs_to_mbs(newUser, locale), tcs_to_mbs(newPassword, locale),
                                 tcs_to_mbs(newAddress, locale), tcs_to_mbs(newPort, locale), RTP_TYPE_RTSP_TCP)) {
        Result code = controlService->GetLastError();
        // A refusal must never read as success.
        if (code == Ok)
            code = Failed;
        status = code;
        connected = 0;
        return code;
    }

    RtspInfo info;
    controlService->GetRtspInfo(info);
    {
        CsLocker locker(connectionLock);
        deviceId.Generate();
        rtspInfo = info;
    }
    properties.SetRtspInfo(info);
    Result cameraList = Ok;
    if (!properties.Create(info.model, &cameraList)) {
        status = Failed;
        connected = 0;
        return Failed;
    }
    // Without its camera list the connection would show no camera and stay so until a reconnect.
    if (cameraList != Ok) {
        status = cameraList;
        connected = 0;
        return cameraList;
    }
    status = Connected;
    connected = 1;
    StartPollThreads();
    AddAsyncReplyMsg(ReplyItemConnected, Ok);
    return Ok;
}

Result NuvBackendAdapter::GetStatus() {
    return status;
}

int NuvBackendAdapter::IsConnected() {
    return static_cast<int>(connected.load());
}

int NuvBackendAdapter::IsAuthenticated() {
    return static_cast<int>(authenticated.load());
}

Result NuvBackendAdapter::GetAddress(std::string& full) {
    CsLocker locker(connectionLock);
    ComService::AddressPortToFullAddress(address, port, full);
    return Ok;
}

Result NuvBackendAdapter::GetAddress(std::string& outAddress, std::string& outPort) {
    CsLocker locker(connectionLock);
    if (address.empty() || port.empty())
        return InvalidArgument;
    outAddress = address;
    outPort = port;
    return Ok;
}

int NuvBackendAdapter::TestAddress(const std::string& otherAddress, const std::string& otherPort) {
    CsLocker locker(connectionLock);
    return otherPort == port && (otherAddress == address || otherAddress == address2) ? 1 : 0;
}

Result NuvBackendAdapter::GetAccount(std::string& outUser, std::string& outPassword) {
    CsLocker locker(connectionLock);
    if (userId.empty() || password.empty())
        return NotConnected;
    outUser = userId;
    outPassword = password;
    return Ok;
}

Result NuvBackendAdapter::Disconnect() {
    // A stream start in hand holds the connection until its play ends: it gives up waiting for the recorder now.
    if (IsConnected() && streamManager)
        streamManager->CancelPlays();
    CsLocker connecting(connectLock);
    if (!IsConnected())
        return Ok;
    status = NotConnected;
    connected = 0;
    authenticated = 0;
    // Streams must not outlive the connection they were opened with: a reconnect
    // would otherwise find services still holding the old connection data.
    if (streamManager)
        streamManager->DeleteAllService();
    AddAsyncReplyMsg(ReplyItemDisconnected, Ok);
    return Ok;
}

Result NuvBackendAdapter::SendPacket(unsigned char*, unsigned long) {
    return RawPacketsRefused;
}

Result NuvBackendAdapter::SendPacket(const ComMsg& message) {
    if (!IsConnected())
        return NotConnected;
    AddAsyncSendMsg(&message);
    return Ok;
}

int NuvBackendAdapter::SendRequestHttp(const std::string& request, std::string& reply) {
    if (!IsConnected() || !controlService)
        return 0;
    return controlService->SendRequest(request, reply) ? 1 : 0;
}

Result NuvBackendAdapter::GetDVRTimeZone(int& zoneIndex, int& daylight) {
    if (!controlService)
        return Failed;
    DvrTimeZone zone{};
    if (!controlService->GetDvrTimezone(CurrentRtspInfo(), zone))
        return Failed;
    zoneIndex = zone.index;
    daylight = zone.dst;
    return Ok;
}

Result NuvBackendAdapter::ConfirmConnection() {
    return IsConnected() ? Ok : NotConnected;
}

Result NuvBackendAdapter::ConfirmLogin() {
    if (!IsConnected())
        return NotConnected;
    // Every request needs a login; no flag lets one pass without.
    return IsAuthenticated() ? Ok : NotAuthorised;
}

Result NuvBackendAdapter::ReqLogin() {
    // A disconnect between the check and the stores would leave a login without a connection, reported after the
    // disconnection.
    CsLocker connecting(connectLock);
    if (!IsConnected())
        return NotConnected;
    if (IsAuthenticated() && !(flags & FlagLoginGateOpen))
        return AlreadyLoggedIn;
    AfterConnectionCheck(GuardedStep::Login);
    status = LoggedIn;
    authenticated = 1;
    AddAsyncReplyMsg(ReplyItemAuthentication, LoggedIn);
    return Ok;
}

Result NuvBackendAdapter::ReqLogin(const std::string& user, const std::string& newPassword) {
    CsLocker connecting(connectLock);
    if (!IsConnected())
        return NotConnected;
    AfterConnectionCheck(GuardedStep::Login);
    std::string host;
    std::string webPort;
    std::string previousUser;
    std::string previousPassword;
    {
        CsLocker locker(connectionLock);
        if (user == userId && newPassword == password)
            return Ok;
        host = address;
        webPort = port;
        previousUser = userId;
        previousPassword = password;
    }
    // An account is taken only after the recorder accepted it.
    if (IsAuthenticated() && !(flags & FlagLoginGateOpen))
        return AlreadyLoggedIn;

    const std::locale locale;
    if (!controlService)
        return CannotCreate;
    if (!controlService->Connect(tcs_to_mbs(user, locale), tcs_to_mbs(newPassword, locale), tcs_to_mbs(host, locale),
                                 tcs_to_mbs(webPort, locale), RTP_TYPE_RTSP_TCP)) {
        Result code = controlService->GetLastError();
        if (code == Ok)
            code = Failed;
        // The facade goes back to the account that works.
        controlService->Connect(tcs_to_mbs(previousUser, locale), tcs_to_mbs(previousPassword, locale),
                                tcs_to_mbs(host, locale), tcs_to_mbs(webPort, locale), RTP_TYPE_RTSP_TCP);
        return code;
    }
    RtspInfo info;
    controlService->GetRtspInfo(info);
    {
        CsLocker locker(connectionLock);
        userId = user;
        password = newPassword;
        rtspInfo = info;
    }
    properties.SetRtspInfo(info);
    status = LoggedIn;
    authenticated = 1;
    AddAsyncReplyMsg(ReplyItemAuthentication, LoggedIn);
    return Ok;
}

Result NuvBackendAdapter::ReqLoginChange(const std::string& user, const std::string& newPassword) {
    const Result code = ConfirmLogin();
    if (code != Ok)
        return code;
    return ReqLogin(user, newPassword);
}

Result NuvBackendAdapter::ReqLogout() {
    const Result code = ConfirmLogin();
    if (code != Ok)
        return code;
    status = NotAuthorised;
    authenticated = 0;
    return Ok;
}

void NuvBackendAdapter::OnHttpConnect(Result) {}

void NuvBackendAdapter::OnHttpDisconnect(Result) {}

void NuvBackendAdapter::OnRtspConnect(Result) {}

void NuvBackendAdapter::OnRtspDisconnect(Result) {}

void NuvBackendAdapter::AfterConnectionCheck(GuardedStep step) {
    if (afterConnectionCheck)
        afterConnectionCheck(step);
}

RtspInfo NuvBackendAdapter::CurrentRtspInfo() const {
    CsLocker locker(connectionLock);
    return rtspInfo;
}

void NuvBackendAdapter::SetCameraPollPeriod(unsigned int ms) {
    cameraPollPeriod = ms;
}

} // namespace Vesk
