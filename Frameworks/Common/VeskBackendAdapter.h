#pragma once

#include "Bases/Cs.h"
#include "Frameworks/Common/FrontendAdapter.h"
#include "Frameworks/Common/VeskBackendAdapterServiceObserver.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace Vesk {

class ComMsg;
class ComMsgHdr;
class VeskBackendAdapterService;

// The framework's own adapter: a client of a back end that speaks the engine protocol over TCP, with login, login
// change and logout. The client calls the contract's operations from its thread; the service's reports come on the
// communication service's I/O threads, and the client's observer is called there, never under the adapter's lock.
// A request checks and takes its session in one step and acts on that session only: one that ended, whose end is
// being reported, or that was replaced meanwhile answers 1003. A failed login reported on the client's thread is
// over before the session's end is reported, so an observer must not wait in that report for the end.
class VeskBackendAdapter : public FrontendAdapter, public VeskBackendAdapterServiceObserver {
public:
    VeskBackendAdapter();
    ~VeskBackendAdapter() override;
    VeskBackendAdapter(const VeskBackendAdapter&) = delete;
    VeskBackendAdapter& operator=(const VeskBackendAdapter&) = delete;

    Result Create() override;
    void Destroy() override;
    void GetPluginId(Guid& id) override;
    void SetObserver(FrontendAdapterObserver* observer) override;
    void SetFactory(ComMsgFactory* factory) override;
    unsigned long GetFlags() override;
    void SetFlags(unsigned long flags) override;
    FrontendAdapterService* NewService() override;
    Result Start() override;
    void Stop() override;
    // The outcome comes later through the observer: connected (then the login goes out) or disconnected. 1004 while
    // a session is connected or under way.
    Result Connect(FrontendAdapterService* service, const std::string& address, const std::string& port,
                   const std::string& user, const std::string& password) override;
    Result GetStatus() override;
    // The TCP session is up, whatever the login's outcome; 0 from the report of its end on.
    int IsConnected() override;
    int IsAuthenticated() override;
    Result GetAddress(std::string& full) override;
    Result GetAddress(std::string& address, std::string& port) override;
    int TestAddress(const std::string& address, const std::string& port) override;
    Result GetAccount(std::string& user, std::string& password) override;
    // The disconnection is reported to the observer when the session has closed.
    Result Disconnect() override;
    // The caller keeps its bytes: the adapter sends a copy of them. Needs a login.
    Result SendPacket(unsigned char* data, unsigned long length) override;
    // The caller keeps its message. Needs a login: 1003 when not connected, 1203 when not logged in.
    Result SendPacket(const ComMsg& message) override;
    int SendRequestHttp(const std::string& request, std::string& reply) override;

    virtual Result SetLiveChannelMask(long mask, long count);
    virtual Result SetSearchChannelMask(unsigned long long mask, long a, long b, long c, long d, int e);
    // The login with the stored account. One that cannot be sent is reported to the observer as a failed login.
    virtual Result ReqLogin();
    // The account given is kept only once its login or login change went out; until then the stored one stays.
    // The stored account again sends nothing and answers 0, once a session is up.
    virtual Result ReqLogin(const std::string& user, const std::string& password);
    virtual Result ReqLoginChange(const std::string& user, const std::string& password);
    virtual Result ReqLogout();

    Result OnConnected(VeskBackendAdapterService& service, const unsigned long long& sessionId) override;
    Result OnDisconnected(VeskBackendAdapterService& service, const unsigned long long& sessionId,
                          Result result) override;
    Result OnPreMarshal(VeskBackendAdapterService& service, const unsigned long long& sessionId,
                        ComMsg* message) override;
    Result OnPreUnmarshal(VeskBackendAdapterService& service, const unsigned long long& sessionId,
                          ComMsg* message) override;
    Result OnRecvPacket(VeskBackendAdapterService& service, const unsigned long long& sessionId,
                        ComMsg* message) override;

    // Empties the texts, forgets the session and goes back to not connected.
    void Clear();
    // Sends a request on the session once logged in.
    Result ReqMsg(const ComMsg& message);
    // 1 without a service, 1003 when not connected, else 0.
    Result ConfirmConnection();
    // As ConfirmConnection, then 1203 when not logged in. No flag lets a request pass without a login.
    Result ConfirmLogin();

private:
    Result OnReplyLogin(ComMsgHdr& reply);
    void OnReplyLogout(ComMsgHdr& reply);
    void OnReplyLoginChange(ComMsgHdr& reply);
    void OnObserverConnected(Result result);
    void OnObserverAuthentication(Result result);
    void OnObserverDisconnected(Result result);
    void OnObserverPreMarshal(ComMsg* message);
    void OnObserverPreUnmarshal(ComMsg* message);
    int OnObserverReplyMsg(ComMsgHdr* message);

    // The session's id when it is this adapter's, under the lock; 0 otherwise.
    unsigned long long SessionId();
    bool IsOwnSession(const unsigned long long& sessionId);
    // The check of a request and the taking of its session, in one step under the lock: 1 without a transport,
    // 1003 when no session is up or its end has begun, 1203 without a login where one is needed; else 0 and the
    // session the request goes out on.
    Result TakeSession(bool needsLogin, unsigned long long& session);
    // With the lock held: the session is still the one up, its end not begun.
    bool IsLiveSessionLocked(unsigned long long session) const;
    // What a send on the session answers: 1003 when the session ended or was replaced meanwhile.
    Result SentOn(unsigned long long session, Result sent);
    Result SendOnSession(unsigned long long session, const ComMsg& message);
    // Sends a request that needs a login on the session it confirmed.
    Result SendWithLogin(const ComMsg& message);
    // Sends a login with the account given, or with the stored one when none is given; a given account that is the
    // stored one, once sent, sends nothing. The account is kept only once it went out. A login that cannot be sent
    // leaves the status at the send's code and is reported as a failed login.
    Result SendLogin(const std::string* user, const std::string* password);
    // With the lock held: the account went out on the live session.
    void KeepAccountLocked(const std::string& user, const std::string& password);
    // A failed login's report to the observer, which the session's end waits for (from another thread).
    void ReportFailedLogin(Result result);
    // Until no other thread reports a failed login.
    void WaitForFailedLoginReports();

    VeskBackendAdapterService* m_service = nullptr;
    FrontendAdapterObserver* m_observer = nullptr;
    ComMsgFactory* m_factory = nullptr;
    // Guards the flags, the texts, the session id, the status, the connected flag and the unsent mark.
    Cs m_lock;
    std::string m_address;
    std::string m_port;
    std::string m_user;
    std::string m_password;
    unsigned long long m_sessionId = 0;
    Result m_status = ResultCode::NotConnected;
    // Set by the session's connection, cleared when its end is reported: the status alone goes on to the login's
    // outcome.
    bool m_connected = false;
    // The stored account's last login could not be sent: asking for the same account sends again.
    bool m_accountUnsent = false;
    unsigned long m_flags = 0;

    // Guards the threads reporting a failed login; taken after m_lock, never before it.
    std::mutex m_reportLock;
    std::condition_variable m_reportDone;
    std::multiset<std::thread::id> m_reporting;
};

// Makes the framework's own adapter; the caller owns it. 0.
Result CreateVeskBackendAdapter(FrontendAdapter*& adapter);

} // namespace Vesk
