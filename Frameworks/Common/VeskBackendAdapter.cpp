#include "Frameworks/Common/VeskBackendAdapter.h"

#include "Frameworks/Common/ComMsg/Messages/Auth/ComMsgProtocolAuth.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Frameworks/Common/FrontendAdapterObserver.h"
#include "Frameworks/Common/VeskBackendAdapterService.h"
#include "Platform/ComService/ComService.h"
#include "Platform/Common/PluginIds.h"

#include <cstring>
#include <memory>

namespace Vesk {

namespace {

const char TcpAddressPrefix[] = "net.tcp://";

bool SameTextIgnoringCase(std::string a, std::string b) {
    lower(a);
    lower(b);
    return a == b;
}

} // namespace

VeskBackendAdapter::VeskBackendAdapter() = default;

VeskBackendAdapter::~VeskBackendAdapter() {
    // No report may reach an adapter that is gone.
    if (m_service)
        m_service->RemoveObserver(SessionId());
}

Result VeskBackendAdapter::Create() {
    return ResultCode::Ok;
}

void VeskBackendAdapter::Destroy() {
    if (m_service)
        m_service->RemoveObserver(SessionId());
}

void VeskBackendAdapter::GetPluginId(Guid& id) {
    id = PluginIdBackendAdapterVesk;
}

void VeskBackendAdapter::SetObserver(FrontendAdapterObserver* observer) {
    m_observer = observer;
}

void VeskBackendAdapter::SetFactory(ComMsgFactory* factory) {
    m_factory = factory;
}

unsigned long VeskBackendAdapter::GetFlags() {
    CsLocker lock(m_lock);
    return m_flags;
}

void VeskBackendAdapter::SetFlags(unsigned long flags) {
    CsLocker lock(m_lock);
    m_flags = flags;
}

FrontendAdapterService* VeskBackendAdapter::NewService() {
    return new VeskBackendAdapterService();
}

Result VeskBackendAdapter::Start() {
    return ResultCode::Ok;
}

void VeskBackendAdapter::Stop() {}

Result VeskBackendAdapter::Connect(FrontendAdapterService* service, const std::string& address, const std::string& port,
                                   const std::string& user, const std::string& password) {
    if (!service || address.empty() || port.empty())
        return ResultCode::InvalidArgument;
    m_service = dynamic_cast<VeskBackendAdapterService*>(service);
    if (!m_service)
        return ResultCode::InvalidArgument;
    ComService* comService = m_service->GetComService();
    if (!comService)
        return ResultCode::Failure;
    // A session under way counts as well: a second one would leave the first one's reports without an owner.
    if (SessionId() != 0)
        return ResultCode::AlreadyConnected;

    Clear();
    {
        CsLocker lock(m_lock);
        m_address = address;
        m_port = port;
        m_user = user;
        m_password = password;
    }
    const unsigned long long drawn = comService->NewSessionId();
    if (drawn == 0) {
        Clear();
        return ResultCode::Failure;
    }
    m_service->AddObserver(drawn, this);
    {
        CsLocker lock(m_lock);
        m_sessionId = drawn;
        m_status = ResultCode::Connecting;
    }
    unsigned long long id = drawn;
    const Result result = comService->Connect(TcpAddressPrefix + address, port, &id, nullptr);
    if (result != ResultCode::Ok) {
        m_service->RemoveObserver(id);
        Clear();
        return result;
    }
    return ResultCode::Ok;
}

Result VeskBackendAdapter::GetStatus() {
    CsLocker lock(m_lock);
    return m_status;
}

int VeskBackendAdapter::IsConnected() {
    CsLocker lock(m_lock);
    return m_connected ? 1 : 0;
}

int VeskBackendAdapter::IsAuthenticated() {
    CsLocker lock(m_lock);
    return m_status == ResultCode::LoggedIn ? 1 : 0;
}

Result VeskBackendAdapter::GetAddress(std::string& full) {
    CsLocker lock(m_lock);
    full = m_address + ":" + m_port;
    return ResultCode::Ok;
}

Result VeskBackendAdapter::GetAddress(std::string& address, std::string& port) {
    CsLocker lock(m_lock);
    address = m_address;
    port = m_port;
    return ResultCode::Ok;
}

int VeskBackendAdapter::TestAddress(const std::string& address, const std::string& port) {
    CsLocker lock(m_lock);
    return SameTextIgnoringCase(address, m_address) && port == m_port ? 1 : 0;
}

Result VeskBackendAdapter::GetAccount(std::string& user, std::string& password) {
    CsLocker lock(m_lock);
    user = m_user;
    password = m_password;
    return ResultCode::Ok;
}

Result VeskBackendAdapter::Disconnect() {
    const unsigned long long id = SessionId();
    if (id == 0)
        return ResultCode::Ok;
    if (!m_service || !m_service->GetComService())
        return ResultCode::Failure;
    // The observer entry stays until the session's close is reported, so that the client hears of it.
    return m_service->GetComService()->Disconnect(id);
}

Result VeskBackendAdapter::SendPacket(unsigned char* data, unsigned long length) {
    unsigned long long session = 0;
    const Result login = TakeSession(true, session);
    if (login != ResultCode::Ok)
        return login;
    if (!data || length == 0)
        return ResultCode::InvalidArgument;
    // The communication service frees what it carries when it comes back; the caller's array stays the caller's.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[length]);
    std::memcpy(copy.get(), data, length);
    const Result result = m_service->GetComService()->SendPacket(session, copy.get(), length);
    // A refused array was not taken.
    if (result == ResultCode::Ok)
        copy.release();
    return SentOn(session, result);
}

Result VeskBackendAdapter::SendPacket(const ComMsg& message) {
    return ReqMsg(message);
}

int VeskBackendAdapter::SendRequestHttp(const std::string&, std::string&) {
    return 0;
}

Result VeskBackendAdapter::SetLiveChannelMask(long, long) {
    return ResultCode::Ok;
}

Result VeskBackendAdapter::SetSearchChannelMask(unsigned long long, long, long, long, long, int) {
    return ResultCode::Ok;
}

Result VeskBackendAdapter::ReqLogin() {
    return SendLogin(nullptr, nullptr);
}

Result VeskBackendAdapter::ReqLogin(const std::string& user, const std::string& password) {
    return SendLogin(&user, &password);
}

Result VeskBackendAdapter::ReqLoginChange(const std::string& user, const std::string& password) {
    unsigned long long session = 0;
    {
        CsLocker lock(m_lock);
        const Result login = TakeSession(true, session);
        if (login != ResultCode::Ok)
            return login;
        if (user == m_user && password == m_password && !m_accountUnsent)
            return ResultCode::Ok;
    }
    ComMsgLoginChange change;
    change.UserId = user;
    change.UserPassword = password;
    const Result result = SendOnSession(session, change);
    CsLocker lock(m_lock);
    if (!IsLiveSessionLocked(session))
        return ResultCode::NotConnected;
    if (result == ResultCode::Ok)
        KeepAccountLocked(user, password);
    return result;
}

Result VeskBackendAdapter::ReqLogout() {
    return SendWithLogin(ComMsgLogout());
}

Result VeskBackendAdapter::OnConnected(VeskBackendAdapterService&, const unsigned long long& sessionId) {
    if (!IsOwnSession(sessionId))
        return ResultCode::Ok;
    {
        CsLocker lock(m_lock);
        m_status = ResultCode::Connected;
        m_connected = true;
    }
    OnObserverConnected(ResultCode::Connected);
    ReqLogin();
    return ResultCode::Ok;
}

Result VeskBackendAdapter::OnDisconnected(VeskBackendAdapterService& service, const unsigned long long& sessionId,
                                          Result) {
    if (!IsOwnSession(sessionId))
        return ResultCode::Ok;
    {
        CsLocker lock(m_lock);
        m_status = ResultCode::NotConnected;
        // From here on every request is refused, those of the client's report included.
        m_connected = false;
    }
    // A failed login reported meanwhile on another thread comes first: nothing is reported after the end.
    WaitForFailedLoginReports();
    OnObserverDisconnected(ResultCode::NotConnected);
    // Only now, after the client heard of the end: nothing more comes for this session.
    service.RemoveObserver(sessionId);
    return ResultCode::Ok;
}

Result VeskBackendAdapter::OnPreMarshal(VeskBackendAdapterService&, const unsigned long long&, ComMsg* message) {
    OnObserverPreMarshal(message);
    return ResultCode::Ok;
}

Result VeskBackendAdapter::OnPreUnmarshal(VeskBackendAdapterService&, const unsigned long long&, ComMsg* message) {
    OnObserverPreUnmarshal(message);
    return ResultCode::Ok;
}

Result VeskBackendAdapter::OnRecvPacket(VeskBackendAdapterService&, const unsigned long long& sessionId,
                                        ComMsg* message) {
    std::unique_ptr<ComMsg> owned(message);
    if (!owned)
        return ResultCode::InvalidArgument;
    if (!IsOwnSession(sessionId))
        return ResultCode::Ok;
    auto* reply = dynamic_cast<ComMsgHdr*>(owned.get());
    if (!reply)
        return ResultCode::InvalidArgument;
    switch (reply->MsgId) {
    case MsgIdLogoutReply:
        OnReplyLogout(*reply);
        return ResultCode::Ok;
    case MsgIdLoginChangeReply:
        OnReplyLoginChange(*reply);
        return ResultCode::Ok;
    case MsgIdLoginReply:
        OnReplyLogin(*reply);
        return ResultCode::Ok;
    default:
        owned.release();
        OnObserverReplyMsg(reply);
        return ResultCode::Ok;
    }
}

void VeskBackendAdapter::Clear() {
    CsLocker lock(m_lock);
    m_address.clear();
    m_port.clear();
    m_user.clear();
    m_password.clear();
    m_sessionId = 0;
    m_status = ResultCode::NotConnected;
    m_connected = false;
    m_accountUnsent = false;
}

Result VeskBackendAdapter::ReqMsg(const ComMsg& message) {
    return SendWithLogin(message);
}

Result VeskBackendAdapter::ConfirmConnection() {
    unsigned long long session = 0;
    return TakeSession(false, session);
}

Result VeskBackendAdapter::ConfirmLogin() {
    unsigned long long session = 0;
    return TakeSession(true, session);
}

Result VeskBackendAdapter::OnReplyLogin(ComMsgHdr& reply) {
    Result status;
    {
        CsLocker lock(m_lock);
        m_status = reply.Result;
        status = m_status;
    }
    OnObserverAuthentication(status);
    return ResultCode::Ok;
}

void VeskBackendAdapter::OnReplyLogout(ComMsgHdr&) {}

void VeskBackendAdapter::OnReplyLoginChange(ComMsgHdr&) {}

void VeskBackendAdapter::OnObserverConnected(Result result) {
    if (m_observer)
        m_observer->OnBackendAdapterConnected(*this, result);
}

void VeskBackendAdapter::OnObserverAuthentication(Result result) {
    if (m_observer)
        m_observer->OnBackendAdapterAuthentication(*this, result);
}

void VeskBackendAdapter::OnObserverDisconnected(Result result) {
    if (m_observer)
        m_observer->OnBackendAdapterDisconnected(*this, result);
    Clear();
}

void VeskBackendAdapter::OnObserverPreMarshal(ComMsg* message) {
    if (m_observer)
        m_observer->OnBackendAdapterPreMarshal(*this, message);
}

void VeskBackendAdapter::OnObserverPreUnmarshal(ComMsg* message) {
    if (m_observer)
        m_observer->OnBackendAdapterPreUnmarshal(*this, message);
}

int VeskBackendAdapter::OnObserverReplyMsg(ComMsgHdr* message) {
    return HandToObserver(m_observer, message) ? 1 : 0;
}

unsigned long long VeskBackendAdapter::SessionId() {
    CsLocker lock(m_lock);
    return m_sessionId;
}

bool VeskBackendAdapter::IsOwnSession(const unsigned long long& sessionId) {
    CsLocker lock(m_lock);
    return sessionId != 0 && sessionId == m_sessionId;
}

Result VeskBackendAdapter::TakeSession(bool needsLogin, unsigned long long& session) {
    session = 0;
    if (!m_service || !m_service->GetComService())
        return ResultCode::Failure;
    CsLocker lock(m_lock);
    if (!m_connected || m_sessionId == 0)
        return ResultCode::NotConnected;
    if (needsLogin && m_status != ResultCode::LoggedIn)
        return ResultCode::NotAuthorised;
    session = m_sessionId;
    return ResultCode::Ok;
}

bool VeskBackendAdapter::IsLiveSessionLocked(unsigned long long session) const {
    return session != 0 && session == m_sessionId && m_connected;
}

Result VeskBackendAdapter::SentOn(unsigned long long session, Result sent) {
    CsLocker lock(m_lock);
    return IsLiveSessionLocked(session) ? sent : ResultCode::NotConnected;
}

Result VeskBackendAdapter::SendOnSession(unsigned long long session, const ComMsg& message) {
    if (!m_service || !m_service->GetComService())
        return ResultCode::Failure;
    return m_service->GetComService()->SendPacket(session, message);
}

Result VeskBackendAdapter::SendWithLogin(const ComMsg& message) {
    unsigned long long session = 0;
    const Result login = TakeSession(true, session);
    if (login != ResultCode::Ok)
        return login;
    return SentOn(session, SendOnSession(session, message));
}

Result VeskBackendAdapter::SendLogin(const std::string* givenUser, const std::string* givenPassword) {
    unsigned long long session = 0;
    std::string user;
    std::string password;
    {
        CsLocker lock(m_lock);
        const Result connection = TakeSession(false, session);
        if (connection != ResultCode::Ok)
            return connection;
        if (givenUser && *givenUser == m_user && *givenPassword == m_password && !m_accountUnsent)
            return ResultCode::Ok;
        if (m_status == ResultCode::LoggedIn && !(m_flags & FlagLoginGateOpen))
            return ResultCode::AlreadyLoggedIn;
        user = givenUser ? *givenUser : m_user;
        password = givenPassword ? *givenPassword : m_password;
        m_status = ResultCode::LoginInProgress;
    }
    ComMsgLogin login;
    login.UserId = user;
    login.UserPassword = password;
    const Result result = SendOnSession(session, login);
    {
        CsLocker lock(m_lock);
        // The session this login was for is gone: its state, and what the client hears of it, are the end's.
        if (!IsLiveSessionLocked(session))
            return ResultCode::NotConnected;
        if (result == ResultCode::Ok) {
            KeepAccountLocked(user, password);
            return result;
        }
        // Another login on the session has moved the status on since.
        if (m_status != ResultCode::LoginInProgress)
            return result;
        // No reply will ever come for a login that did not go out: its failure is the outcome the client hears.
        m_status = result;
        if (user == m_user && password == m_password)
            m_accountUnsent = true;
        // Counted before the lock is left, so that an end that begins now waits for the report.
        std::lock_guard<std::mutex> reporting(m_reportLock);
        m_reporting.insert(std::this_thread::get_id());
    }
    ReportFailedLogin(result);
    return result;
}

void VeskBackendAdapter::KeepAccountLocked(const std::string& user, const std::string& password) {
    m_user = user;
    m_password = password;
    m_accountUnsent = false;
}

void VeskBackendAdapter::ReportFailedLogin(Result result) {
    OnObserverAuthentication(result);
    {
        std::lock_guard<std::mutex> lock(m_reportLock);
        m_reporting.erase(m_reporting.find(std::this_thread::get_id()));
    }
    m_reportDone.notify_all();
}

void VeskBackendAdapter::WaitForFailedLoginReports() {
    // The reporting thread's own report, if any, is the one that led here and ends after this.
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(m_reportLock);
    m_reportDone.wait(lock, [&] { return m_reporting.size() == m_reporting.count(self); });
}

Result CreateVeskBackendAdapter(FrontendAdapter*& adapter) {
    adapter = new VeskBackendAdapter();
    return ResultCode::Ok;
}

} // namespace Vesk
