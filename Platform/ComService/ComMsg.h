#pragma once

#include "Platform/Common/Result.h"

namespace Vesk {

class ComService;
class ComSession;

// The identifier of no session.
inline constexpr unsigned long long InvalidSessionId = 0;

// Base of every engine message. A message object belongs to one thread at a time.
class ComMsg {
public:
    ComMsg();
    virtual ~ComMsg();

    // Hands out a new array (freed by the caller with delete[]) holding the message in wire form.
    // 0 on success, 1 on failure; the base cannot marshal.
    virtual Result Marshal(unsigned char*& data, unsigned long& length) const;
    // Fills the message from length bytes at data, which stay the caller's. 0 on success, 1 on failure.
    virtual Result Unmarshal(unsigned char* data, unsigned long length);
    virtual bool IsVariableLength() const;
    virtual void Execute();

    // The service and the session a received message came through; null for a message built locally.
    ComService* GetService() const { return m_service; }
    void SetService(ComService* service) { m_service = service; }
    void SetSession(ComSession* session) { m_session = session; }
    // The session's identifier, InvalidSessionId when no session is set.
    const unsigned long long& GetSessionId() const;

private:
    ComService* m_service;
    ComSession* m_session;
};

} // namespace Vesk
