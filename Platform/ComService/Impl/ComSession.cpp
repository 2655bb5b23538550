#include "Platform/ComService/Impl/ComSession.h"

#include "Platform/ComService/ComMsg.h"
#include "Platform/ComService/ComService.h"
#include "Platform/ComService/Impl/ComIoService.h"
#include "Platform/ComService/Impl/ComSessionObserver.h"
#include "Platform/ComService/Impl/ComSessionOption.h"

#include <exception>

namespace Vesk {

namespace {

bool MayConnect(Result status) {
    return status == ComStatusNew || status == ComStatusDisconnected;
}

} // namespace

ComSession::ComSession(ComIoService& ioService, unsigned long long* id)
    : m_observer(nullptr), m_ioService(ioService), m_sessionId(id && *id != InvalidSessionId ? *id : NewSessionId()),
      m_status(ComStatusNew), m_option(nullptr), m_userData(nullptr) {}

ComSession::~ComSession() {
    DestroySessionId(m_sessionId);
}

bool ComSession::IsLocalSession() {
    return false;
}

Result ComSession::Connect(const std::string& address, const std::string& port, ComSessionOption* option) {
    if (!MayConnect(GetStatus()))
        return ComResultFailure;
    m_option = option;
    return Connect(address, port);
}

Result ComSession::Disconnect() {
    return ComResultSuccess;
}

bool ComSession::IsConnected() {
    return GetStatus() == ComStatusConnected;
}

ComChannel ComSession::GetChannel() const {
    return m_ioService.GetChannel();
}

Result ComSession::SetOption(ComSessionOption* option) {
    if (!MayConnect(GetStatus()))
        return ComResultFailure;
    m_option = option;
    return ComResultSuccess;
}

Result ComSession::MarshalMessage(const ComMsg& message, unsigned char*& data, unsigned long& length) {
    data = nullptr;
    length = 0;
    try {
        if (message.Marshal(data, length) != 0) {
            data = nullptr;
            return ComResultFailure;
        }
    } catch (const std::exception&) {
        data = nullptr;
        return ComResultFailure;
    }
    return data ? ComResultSuccess : ComResultFailure;
}

Result ComSession::SendPacket(const ComMsg& message) {
    unsigned char* data = nullptr;
    unsigned long length = 0;
    if (MarshalMessage(message, data, length) != ComResultSuccess)
        return ComResultFailure;
    const Result result = SendPacket(data, length);
    if (result != ComResultSuccess)
        delete[] data;
    return result;
}

void ComSession::ReportClose(const std::list<ComSendQueue::Entry>& unsent) {
    ComSessionObserver* observer = GetObserver();
    if (!observer)
        return;
    const ComSessionPtr self = shared_from_this();
    for (const ComSendQueue::Entry& entry : unsent)
        observer->OnGiveBackPacket(self, entry.data, entry.length, entry.sent);
    observer->OnDisconnected(self);
}

unsigned long ComSession::GetRecvBufferSize() const {
    const unsigned long asked = m_option ? m_option->GetBufferSize() : 0;
    return asked > MinRecvBufferSize ? asked : MinRecvBufferSize;
}

} // namespace Vesk
