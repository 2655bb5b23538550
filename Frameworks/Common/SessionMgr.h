#pragma once

#include "Bases/Cs.h"
#include "Frameworks/Common/SessionContext.h"
#include "Platform/Common/Result.h"

#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace Vesk {

// The client sessions of a back end by identifier, with their peer addresses, connected flags and contexts. Any
// thread calls the locked operations; one recursive lock guards the whole table, so callers may nest them and may
// hold GetCs() themselves around the unlocked accessors.
class SessionMgr {
public:
    // One entry; it has no lock of its own, the manager calls it under its lock.
    class Session {
    public:
        explicit Session(const unsigned long long& id);
        virtual ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

        virtual int IsConnected();
        // Always 1.
        virtual int SetConnected(int connected);

        unsigned long long GetSessionId() const;
        void SetAddress(const std::string& address, const std::string& port);
        void GetAddress(std::string& address, std::string& port);
        std::string GetAddress();
        std::string GetPort();
        std::shared_ptr<SessionContext> GetContext();
        void SetContext(std::shared_ptr<SessionContext> context);

    private:
        struct PrivateData;
        std::unique_ptr<PrivateData> m_private;
    };

    SessionMgr();
    virtual ~SessionMgr();
    SessionMgr(const SessionMgr&) = delete;
    SessionMgr& operator=(const SessionMgr&) = delete;

    // 0 also when the identifier is present already (nothing changes then); 102 when no session can be made.
    virtual Result AddSession(const unsigned long long& id);
    virtual int GetSessionAddress(const unsigned long long& id, std::string& address, std::string& port);
    virtual int SetSessionAddress(const unsigned long long& id, const std::string& address, const std::string& port);
    // The first session in identifier order whose address and port texts both match, ignoring letter case.
    virtual int FindSession(const std::string& address, const std::string& port, unsigned long long& id);
    virtual void RemoveSession(const unsigned long long& id);
    virtual void RemoveAllSessions();
    virtual int IsConnectedSession(const unsigned long long& id);
    virtual int SetConnectedSession(const unsigned long long& id, int connected);

    int IsExistSession(const unsigned long long& id);
    unsigned long GetSessionCount();
    // Appends the identifiers in order of addition; 1 when the list is not empty afterwards.
    int GetSessionList(std::list<unsigned long long>& ids);
    // The identifier at a position of the order of addition (0 the oldest).
    int GetSessionId(unsigned long index, unsigned long long& id);
    int GetSessionContext(const unsigned long long& id, std::shared_ptr<SessionContext>& context);
    int SetSessionContext(const unsigned long long& id, std::shared_ptr<SessionContext> context);

    // Unlocked: the caller holds GetCs().
    Session* GetSession(unsigned long index);
    Session* GetSession(const unsigned long long& id);
    Cs& GetCs();
    std::deque<Session*>& GetSessionDeque();
    std::map<unsigned long long, Session*>& GetSessionMap();

protected:
    // A new entry for AddSession, under the lock; a subclass may return its own kind.
    virtual Session* NewSession(const unsigned long long& id);

private:
    struct PrivateData;
    std::unique_ptr<PrivateData> m_private;
};

} // namespace Vesk
