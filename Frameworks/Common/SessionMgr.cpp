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

SessionMgr::Session::Session(const unsigned long long& id) : m_private(std::make_unique<PrivateData>(id)) {}

SessionMgr::Session::~Session() = default;

int SessionMgr::Session::IsConnected() {
    return m_private->connected;
}

int SessionMgr::Session::SetConnected(int connected) {
    m_private->connected = connected;
    return 1;
}

unsigned long long SessionMgr::Session::GetSessionId() const {
    return m_private->id;
}

void SessionMgr::Session::SetAddress(const std::string& address, const std::string& port) {
    m_private->address = address;
    m_private->port = port;
}

void SessionMgr::Session::GetAddress(std::string& address, std::string& port) {
    address = m_private->address;
    port = m_private->port;
}

std::string SessionMgr::Session::GetAddress() {
    return m_private->address;
}

std::string SessionMgr::Session::GetPort() {
    return m_private->port;
}

std::shared_ptr<SessionContext> SessionMgr::Session::GetContext() {
    return m_private->context;
}

void SessionMgr::Session::SetContext(std::shared_ptr<SessionContext> context) {
    m_private->context = std::move(context);
}

struct SessionMgr::PrivateData {
    std::deque<Session*> sessions;
    std::map<unsigned long long, Session*> byId;
    Cs cs;
};

SessionMgr::SessionMgr() : m_private(std::make_unique<PrivateData>()) {}

SessionMgr::~SessionMgr() {
    RemoveAllSessions();
}

Result SessionMgr::AddSession(const unsigned long long& id) {
    CsLocker lock(m_private->cs);
    if (m_private->byId.count(id))
        return ResultCode::Ok;
    std::unique_ptr<Session> session(NewSession(id));
    if (!session)
        return ResultCode::CannotCreate;
    m_private->sessions.push_back(session.get());
    m_private->byId[id] = session.release();
    return ResultCode::Ok;
}

SessionMgr::Session* SessionMgr::NewSession(const unsigned long long& id) {
    return new Session(id);
}

void SessionMgr::RemoveSession(const unsigned long long& id) {
    CsLocker lock(m_private->cs);
    const auto found = m_private->byId.find(id);
    if (found == m_private->byId.end())
        return;
    Session* session = found->second;
    const auto queued = std::find(m_private->sessions.begin(), m_private->sessions.end(), session);
    if (queued != m_private->sessions.end())
        m_private->sessions.erase(queued);
    m_private->byId.erase(found);
    delete session;
}

void SessionMgr::RemoveAllSessions() {
    CsLocker lock(m_private->cs);
    for (Session* session : m_private->sessions)
        delete session;
    m_private->sessions.clear();
    m_private->byId.clear();
}

int SessionMgr::IsExistSession(const unsigned long long& id) {
    CsLocker lock(m_private->cs);
    return m_private->byId.count(id) ? 1 : 0;
}

int SessionMgr::GetSessionAddress(const unsigned long long& id, std::string& address, std::string& port) {
    CsLocker lock(m_private->cs);
    Session* session = GetSession(id);
    if (!session)
        return 0;
    session->GetAddress(address, port);
    return 1;
}

int SessionMgr::SetSessionAddress(const unsigned long long& id, const std::string& address, const std::string& port) {
    CsLocker lock(m_private->cs);
    Session* session = GetSession(id);
    if (!session)
        return 0;
    session->SetAddress(address, port);
    return 1;
}

int SessionMgr::FindSession(const std::string& address, const std::string& port, unsigned long long& id) {
    CsLocker lock(m_private->cs);
    for (const auto& [sessionId, session] : m_private->byId) {
        if (SameText(session->GetAddress(), address) && SameText(session->GetPort(), port)) {
            id = sessionId;
            return 1;
        }
    }
    return 0;
}

int SessionMgr::IsConnectedSession(const unsigned long long& id) {
    CsLocker lock(m_private->cs);
    Session* session = GetSession(id);
    return session ? session->IsConnected() : 0;
}

int SessionMgr::SetConnectedSession(const unsigned long long& id, int connected) {
    CsLocker lock(m_private->cs);
    Session* session = GetSession(id);
    return session ? session->SetConnected(connected) : 0;
}

unsigned long SessionMgr::GetSessionCount() {
    CsLocker lock(m_private->cs);
    return static_cast<unsigned long>(m_private->sessions.size());
}

int SessionMgr::GetSessionList(std::list<unsigned long long>& ids) {
    CsLocker lock(m_private->cs);
    for (const Session* session : m_private->sessions)
        ids.push_back(session->GetSessionId());
    return ids.empty() ? 0 : 1;
}

int SessionMgr::GetSessionId(unsigned long index, unsigned long long& id) {
    CsLocker lock(m_private->cs);
    Session* session = GetSession(index);
    if (!session)
        return 0;
    id = session->GetSessionId();
    return 1;
}

int SessionMgr::GetSessionContext(const unsigned long long& id, std::shared_ptr<SessionContext>& context) {
    CsLocker lock(m_private->cs);
    Session* session = GetSession(id);
    if (!session)
        return 0;
    context = session->GetContext();
    return 1;
}

int SessionMgr::SetSessionContext(const unsigned long long& id, std::shared_ptr<SessionContext> context) {
    CsLocker lock(m_private->cs);
    Session* session = GetSession(id);
    if (!session)
        return 0;
    session->SetContext(std::move(context));
    return 1;
}

SessionMgr::Session* SessionMgr::GetSession(unsigned long index) {
    return index < m_private->sessions.size() ? m_private->sessions[index] : nullptr;
}

SessionMgr::Session* SessionMgr::GetSession(const unsigned long long& id) {
    const auto found = m_private->byId.find(id);
    return found == m_private->byId.end() ? nullptr : found->second;
}

Cs& SessionMgr::GetCs() {
    return m_private->cs;
}

std::deque<SessionMgr::Session*>& SessionMgr::GetSessionDeque() {
    return m_private->sessions;
}

std::map<unsigned long long, SessionMgr::Session*>& SessionMgr::GetSessionMap() {
    return m_private->byId;
}

} // namespace Vesk
