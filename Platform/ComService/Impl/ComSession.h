#pragma once

#include "Bases/SerialBuffer.h"
#include "Platform/ComService/ComChannel.h"
#include "Platform/ComService/ComResult.h"
#include "Platform/ComService/Impl/ComSendQueue.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include <atomic>
#include <string>

namespace Vesk {

class ComIoService;
class ComListener;
class ComMsg;
class ComSessionObserver;
class ComSessionOption;

// One connection of a transport, always held by shared pointers. The service's callers connect, send and ask on
// their threads; the transport's threads write the status and report. The status may be read from any thread; the
// parsing buffer belongs to the thread that reports received bytes.
class ComSession : public boost::enable_shared_from_this<ComSession> {
public:
    // The smallest receive buffer of the stream and datagram transports.
    static constexpr unsigned long MinRecvBufferSize = 51200;

    // Takes *id as its identifier, or draws a new one when id is null.
    ComSession(ComIoService& ioService, unsigned long long* id);
    // Releases the identifier.
    virtual ~ComSession();
    ComSession(const ComSession&) = delete;
    ComSession& operator=(const ComSession&) = delete;

    virtual bool IsLocalSession();
    // Starts the transport's connection attempt.
    virtual Result Connect(const std::string& address, const std::string& port) = 0;
    // Only a new or disconnected session connects (else 1): stores the option, then connects.
    virtual Result Connect(const std::string& address, const std::string& port, ComSessionOption* option);
    // Asks for a close; the base does nothing.
    virtual Result Disconnect();
    virtual bool IsConnected();
    // Queues the caller's array without copying it; it comes back through the observer.
    virtual Result SendPacket(unsigned char* data, unsigned long length) = 0;
    // Bytes and arrays queued for sending.
    virtual unsigned long GetBufferedSize() = 0;
    virtual unsigned long GetBufferedCount() = 0;
    virtual Result GetPeerAddress(std::string& address, std::string& port) = 0;
    // Makes a session that the listener produced work.
    virtual Result Start(ComListener& listener) = 0;

    // Set before the session connects or starts; not owned.
    void SetObserver(ComSessionObserver* observer) { m_observer = observer; }
    ComIoService& GetIoService() const { return m_ioService; }
    const unsigned long long& GetSessionId() const { return m_sessionId; }
    Result GetStatus() const { return m_status.load(); }
    ComChannel GetChannel() const;
    ComSessionOption* GetOption() const { return m_option; }
    // Only while new or disconnected (else 1); the option stays the caller's.
    Result SetOption(ComSessionOption* option);
    unsigned char* GetUserData() const { return m_userData; }
    void SetUserData(unsigned char* userData) { m_userData = userData; }
    SerialBuffer& GetParsingBuffer() { return m_parsingBuffer; }
    // Marshals the message and queues the array; 1 when it cannot be marshalled or is refused (then freed here).
    Result SendPacket(const ComMsg& message);
    // The message's bytes in a new array for the caller, or 1 (with data null) when it cannot be marshalled.
    static Result MarshalMessage(const ComMsg& message, unsigned char*& data, unsigned long& length);

protected:
    ComSessionObserver* GetObserver() const { return m_observer; }
    void SetStatus(Result status) { m_status.store(status); }
    // Moves the status from expected to desired when it still reads expected; else expected gets the status.
    bool ExchangeStatus(Result& expected, Result desired) {
        return m_status.compare_exchange_strong(expected, desired);
    }
    // The larger of the option's buffer size and MinRecvBufferSize.
    unsigned long GetRecvBufferSize() const;
    // The reports of a close: each array not sent goes back, then the disconnect; nothing without an observer.
    void ReportClose(const std::list<ComSendQueue::Entry>& unsent);

private:
    ComSessionObserver* m_observer;
    ComIoService& m_ioService;
    unsigned long long m_sessionId;
    std::atomic<Result> m_status;
    ComSessionOption* m_option;
    unsigned char* m_userData;
    SerialBuffer m_parsingBuffer;
};

typedef boost::shared_ptr<ComSession> ComSessionPtr;

} // namespace Vesk
