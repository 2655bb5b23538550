#include "Frameworks/Common/SessionMgr.h"

#include "Platform/ComService/ComService.h"

#include <algorithm>

namespace Vesk {

namespace {

bool SameText(std::string a, std::string b) {
    lower(a);
    lower(b);
    return a == b;
}

} // namespace

struct SessionMgr::Session::PrivateData {
    std::string address;
    // Kept beside the address; no operation reads it.
    std::string spare;
    std::string port;
    const unsigned long long id;
    int connected = 0;
    std::shared_ptr<SessionContext> context;

    explicit PrivateData(unsigned long long sessionId) : id(sessionId) {}
};

SessionMgr::Session::Session(const unsigned long long& id) : d(std::make_unique<PrivateData>(id)) {}

SessionMgr::Session::~Session() = default;

int SessionMgr::Session::IsConnected() {
    return d->connected;
}

int SessionMgr::Session::SetConnected(int connected) {
    d->connected = connected;
    return 1;
}

unsigned long long SessionMgr::Session::GetSessionId() const {
    return d->id;
}

void SessionMgr::Session::SetAddress(const std::string& address, const std::string& port) {
    d->address = address;
    d->port = port;
}

void SessionMgr::Session::GetAddress(std::string& address, std::string& port) {
    address = d->address;
    port = d->port;
}

std::string SessionMgr::Session::GetAddress() {
    return d->address;
}

std::string SessionMgr::Session::GetPort() {
    return d->port;
}

std::shared_ptr<SessionContext> SessionMgr::Session::GetContext() {
    return d->context;
}

void SessionMgr::Session::SetContext(std::shared_ptr<SessionContext> context) {
    d->context = std::move(context);
}

struct SessionMgr::PrivateData {
    std::deque<Session*> sessions;
    std::map<unsigned long long, Session*> byId;
    Cs cs;
};

SessionMgr::SessionMgr() : d(std::make_unique<PrivateData>()) {}

SessionMgr::~SessionMgr() {
    RemoveAllSessions();
}

Result SessionMgr::AddSession(const unsigned long long& id) {
    CsLocker lock(d->cs);
    if (d->byId.count(id))
        return ResultCode::Ok;
    std::unique_ptr<Session> session(NewSession(id));
    if (!session)
        return ResultCode::CannotCreate;
    d->sessions.push_back(session.get());
    d->byId[id] = session.release();
    return ResultCode::Ok;
}

SessionMgr::Session* SessionMgr::NewSession(const unsigned long long& id) {
    return new Session(id);
}

void SessionMgr::RemoveSession(const unsigned long long& id) {
    CsLocker lock(d->cs);
    const auto found = d->byId.find(id);
    if (found == d->byId.end())
        return;
    Session* session = found->second;
    const auto queued = std::find(d->sessions.begin(), d->sessions.end(), session);
    if (queued != d->sessions.end())
        d->sessions.erase(queued);
    d->byId.erase(found);
    delete session;
}

void SessionMgr::RemoveAllSessions() {
    CsLocker lock(d->cs);
    for (Session* session : d->sessions)
        delete session;
    d->sessions.clear();
    d->byId.clear();
}

int SessionMgr::IsExistSession(const unsigned long long& id) {
    CsLocker lock(d->cs);
    return d->byId.count(id) ? 1 : 0;
}

int SessionMgr::GetSessionAddress(const unsigned long long& id, std::string& address, std::string& port) {
    CsLocker lock(d->cs);
    Session* session = GetSession(id);
    if (!session)
        return 0;
    session->GetAddress(address, port);
    return 1;
}

int SessionMgr::SetSessionAddress(const unsigned long long& id, const std::string& address, const std::string& port) {
    CsLocker lock(d->cs);
    Session* session = GetSession(id);
    if (!session)
        return 0;
    session->SetAddress(address, port);
    return 1;
}

int SessionMgr::FindSession(const std::string& address, const std::string& port, unsigned long long& id) {
    CsLocker lock(d->cs);
    for (const auto& [sessionId, session] : d->byId) {
        if (SameText(session->GetAddress(), address) && SameText(session->GetPort(), port)) {
            id = sessionId;
            return 1;
        }
    }
    return 0;
}

int SessionMgr::IsConnectedSession(const unsigned long long& id) {
    CsLocker lock(d->cs);
    Session* session = GetSession(id);
    return session ? session->IsConnected() : 0;
}

int SessionMgr::SetConnectedSession(const unsigned long long& id, int connected) {
    CsLocker lock(d->cs);
    Session* session = GetSession(id);
    return session ? session->SetConnected(connected) : 0;
}

unsigned long SessionMgr::GetSessionCount() {
    CsLocker lock(d->cs);
    return static_cast<unsigned long>(d->sessions.size());
}

int SessionMgr::GetSessionList(std::list<unsigned long long>& ids) {
    CsLocker lock(d->cs);
    for (const Session* session : d->sessions)
        ids.push_back(session->GetSessionId());
    return ids.empty() ? 0 : 1;
}

int SessionMgr::GetSessionId(unsigned long index, unsigned long long& id) {
    CsLocker lock(d->cs);
    Session* session = GetSession(index);
    if (!session)
        return 0;
    id = session->GetSessionId();
    return 1;
}

int SessionMgr::GetSessionContext(const unsigned long long& id, std::shared_ptr<SessionContext>& context) {
    CsLocker lock(d->cs);
    Session* session = GetSession(id);
    if (!session)
        return 0;
    context = session->GetContext();
    return 1;
}

int SessionMgr::SetSessionContext(const unsigned long long& id, std::shared_ptr<SessionContext> context) {
    CsLocker lock(d->cs);
    Session* session = GetSession(id);
    if (!session)
        return 0;
    session->SetContext(std::move(context));
    return 1;
}

SessionMgr::Session* SessionMgr::GetSession(unsigned long index) {
    return index < d->sessions.size() ? d->sessions[index] : nullptr;
}

SessionMgr::Session* SessionMgr::GetSession(const unsigned long long& id) {
    const auto found = d->byId.find(id);
    return found == d->byId.end() ? nullptr : found->second;
}

Cs& SessionMgr::GetCs() {
    return d->cs;
}

std::deque<SessionMgr::Session*>& SessionMgr::GetSessionDeque() {
    return d->sessions;
}

std::map<unsigned long long, SessionMgr::Session*>& SessionMgr::GetSessionMap() {
    return d->byId;
}

} // namespace Vesk
