#include "Platform/ComService/Impl/ComServiceImpl.h"

#include "Platform/ComService/ComMsg.h"
#include "Platform/ComService/ComMsgParser.h"
#include "Platform/ComService/ComServiceObserver.h"
#include "Platform/ComService/Impl/ComDispatcher.h"
#include "Platform/ComService/Impl/ComIoService.h"
#include "Platform/ComService/Impl/ComMsgSwitcher.h"
#include "Platform/ComService/Impl/Heap/ComHeapIoService.h"
#include "Platform/ComService/Impl/NetHttp/ComNetHttpIoService.h"
#include "Platform/ComService/Impl/NetTcp/ComNetTcpIoService.h"
#include "Platform/ComService/Impl/NetUdp/ComNetUdpIoService.h"
#include "Platform/ComService/Impl/SerialPort/ComSerialPortIoService.h"
#include "Platform/ComService/Impl/Shm/ComShmIoService.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <list>
#include <memory>
#include <vector>

namespace Vesk {

namespace {

// Sums and removals over every channel.
constexpr ComChannel AnyChannel = static_cast<ComChannel>(0);

bool OfChannel(const ComSession& session, ComChannel channel) {
    return channel == AnyChannel || session.GetChannel() == channel;
}

} // namespace

ComServiceImpl::ComServiceImpl() : m_observer(nullptr), m_dispatcher(nullptr) {}

ComServiceImpl::~ComServiceImpl() {
    RemoveAllIoService();
}

bool ComServiceImpl::IsValidChannel(ComChannel channel) {
    return channel >= ComChannelHeap && channel <= ComChannelSerialPort;
}

ComIoService* ComServiceImpl::NewIoService(ComChannel channel) {
    switch (channel) {
    case ComChannelHeap:
        return new ComHeapIoService();
    case ComChannelShm:
        return new ComShmIoService();
    case ComChannelNetTcp:
        return new ComNetTcpIoService();
    case ComChannelNetUdp:
        return new ComNetUdpIoService();
    case ComChannelNetHttp:
        return new ComNetHttpIoService();
    case ComChannelSerialPort:
        return new ComSerialPortIoService();
    default:
        return nullptr;
    }
}

// Life and configuration

Result ComServiceImpl::Create() {
    m_switcher = std::make_unique<ComMsgSwitcher>();
    return ComResultSuccess;
}

void ComServiceImpl::Destroy() {
    RemoveAllIoService();
    m_switcher.reset();
}

Result ComServiceImpl::Start() {
    StartAllListener();
    return ComResultSuccess;
}

Result ComServiceImpl::Stop() {
    return StopAllListener();
}

ComServiceObserver* ComServiceImpl::GetObserver() const {
    return m_observer;
}

void ComServiceImpl::SetObserver(ComServiceObserver* observer) {
    m_observer = observer;
}

void ComServiceImpl::AddMsgParser(ComMsgParser* parser) {
    if (parser && m_switcher)
        m_switcher->AddParser(parser);
}

void ComServiceImpl::SetDispatcher(ComDispatcher* dispatcher) {
    m_dispatcher = dispatcher;
}

Result ComServiceImpl::AddIoService(ComChannel channel) {
    if (!IsValidChannel(channel))
        return ComResultInvalidArgument;
    if (m_ioServices.count(channel))
        return ComResultAlreadyExists;
    std::unique_ptr<ComIoService> ioService(NewIoService(channel));
    if (!ioService)
        return ComResultCannotCreate;
    m_ioServices.emplace(channel, std::move(ioService));
    return ComResultSuccess;
}

Result ComServiceImpl::RemoveAllIoService(ComChannel channel) {
    if (!IsValidChannel(channel))
        return ComResultInvalidArgument;
    DisconnectAll(channel);
    StopAllListener(channel);
    const auto found = m_ioServices.find(channel);
    if (found == m_ioServices.end())
        return ComResultFailure;
    // Stopping lets the closes asked for above run, so that every queued array comes back.
    found->second->Stop();
    RemoveAllSession(channel);
    // The listeners hold objects of the io service's loop: they go before it.
    RemoveAllListener(channel);
    m_ioServices.erase(found);
    return ComResultSuccess;
}

Result ComServiceImpl::RemoveAllIoService() {
    DisconnectAll();
    StopAllListener();
    for (auto& entry : m_ioServices)
        entry.second->Stop();
    RemoveAllSession();
    RemoveAllListener();
    m_ioServices.clear();
    return ComResultSuccess;
}

// Listeners

Result ComServiceImpl::AddListener(ComChannel channel, const std::string& port) {
    if (!IsValidChannel(channel))
        return ComResultInvalidArgument;
    const ListenerKey key(channel, port);
    if (m_listeners.count(key))
        return ComResultAlreadyExists;
    const auto found = m_ioServices.find(channel);
    if (found == m_ioServices.end())
        return ComResultFailure;
    ComListenerPtr listener;
    try {
        found->second->NewListener(listener);
    } catch (const std::exception&) {
        listener.reset();
    }
    if (!listener)
        return ComResultCannotCreate;
    listener->SetObserver(this);
    m_listeners.emplace(key, listener);
    return ComResultSuccess;
}

Result ComServiceImpl::RemoveListener(ComChannel channel, const std::string& port) {
    if (!IsValidChannel(channel))
        return ComResultInvalidArgument;
    const auto found = m_listeners.find(ListenerKey(channel, port));
    if (found != m_listeners.end()) {
        found->second->StopListen();
        m_listeners.erase(found);
    }
    return ComResultSuccess;
}

Result ComServiceImpl::RemoveAllListener(ComChannel channel) {
    if (!IsValidChannel(channel))
        return ComResultInvalidArgument;
    for (auto entry = m_listeners.begin(); entry != m_listeners.end();) {
        if (entry->first.first == channel) {
            entry->second->StopListen();
            entry = m_listeners.erase(entry);
        } else {
            ++entry;
        }
    }
    return ComResultSuccess;
}

Result ComServiceImpl::RemoveAllListener() {
    for (auto& entry : m_listeners)
        entry.second->StopListen();
    m_listeners.clear();
    return ComResultSuccess;
}

Result ComServiceImpl::StartAllListener() {
    for (auto& entry : m_listeners)
        entry.second->StartListen(entry.first.second);
    return ComResultSuccess;
}

Result ComServiceImpl::StartAllListener(ComChannel channel) {
    if (!IsValidChannel(channel))
        return ComResultInvalidArgument;
    for (auto& entry : m_listeners) {
        if (entry.first.first == channel)
            entry.second->StartListen(entry.first.second);
    }
    return ComResultSuccess;
}

Result ComServiceImpl::StopAllListener() {
    for (auto& entry : m_listeners)
        entry.second->StopListen();
    return ComResultSuccess;
}

Result ComServiceImpl::StopAllListener(ComChannel channel) {
    if (!IsValidChannel(channel))
        return ComResultInvalidArgument;
    for (auto& entry : m_listeners) {
        if (entry.first.first == channel)
            entry.second->StopListen();
    }
    return ComResultSuccess;
}

// Sessions

unsigned long long ComServiceImpl::NewSessionId() {
    return Vesk::NewSessionId();
}

bool ComServiceImpl::DestroySessionId(unsigned long long& id) {
    CsLocker lock(m_cs);
    if (m_connecting.count(id) || m_connected.count(id))
        return false;
    Vesk::DestroySessionId(id);
    return true;
}

Result ComServiceImpl::Connect(const std::string& fullAddress, unsigned long long* id, ComSessionOption* option) {
    std::string address;
    std::string port;
    if (!FullAddressToAddressPort(fullAddress, address, port))
        return ComResultInvalidArgument;
    return Connect(address, port, id, option);
}

Result ComServiceImpl::Connect(const std::string& address, const std::string& port, unsigned long long* id,
                               ComSessionOption* option) {
    std::string text = address;
    lower(text);
    for (auto& entry : m_ioServices) {
        const std::string prefix = entry.second->GetPrefix();
        if (text.compare(0, prefix.size(), prefix) != 0)
            continue;
        ComSessionPtr session;
        try {
            entry.second->NewSession(session, id);
        } catch (const std::exception&) {
            session.reset();
        }
        if (!session)
            return ComResultCannotCreate;
        if (id)
            *id = session->GetSessionId();
        return Connect(session, text.substr(prefix.size()), port, option);
    }
    return ComResultFailure;
}

Result ComServiceImpl::Connect(ComChannel channel, const std::string& fullAddress, unsigned long long* id,
                               ComSessionOption* option) {
    std::string address;
    std::string port;
    if (!FullAddressToAddressPort(fullAddress, address, port))
        return ComResultInvalidArgument;
    return Connect(channel, address, port, id, option);
}

Result ComServiceImpl::Connect(ComChannel channel, const std::string& address, const std::string& port,
                               unsigned long long* id, ComSessionOption* option) {
    if (!IsValidChannel(channel))
        return ComResultInvalidArgument;
    const auto found = m_ioServices.find(channel);
    if (found == m_ioServices.end())
        return ComResultFailure;
    ComSessionPtr session;
    try {
        found->second->NewSession(session, id);
    } catch (const std::exception&) {
        session.reset();
    }
    if (!session)
        return ComResultCannotCreate;
    if (id)
        *id = session->GetSessionId();
    return Connect(session, address, port, option);
}

Result ComServiceImpl::Connect(const ComSessionPtr& session, const std::string& address, const std::string& port,
                               ComSessionOption* option) {
    session->SetObserver(this);
    const unsigned long long id = session->GetSessionId();
    {
        CsLocker lock(m_cs);
        // A second session under an identifier in use would take over the first one's table entries.
        if (m_connecting.count(id) || m_connected.count(id))
            return ComResultAlreadyExists;
        m_connecting.emplace(id, session);
    }
    const Result result = session->Connect(address, port, option);
    if (result != ComResultSuccess) {
        CsLocker lock(m_cs);
        const auto found = m_connecting.find(id);
        if (found != m_connecting.end() && found->second == session)
            m_connecting.erase(found);
    }
    return result;
}

bool ComServiceImpl::IsConnected(const unsigned long long& id) {
    ComSessionPtr session;
    return GetSession(id, session, true) && session->IsConnected();
}

Result ComServiceImpl::Disconnect(const unsigned long long& id) {
    CsLocker lock(m_cs);
    ComSessionPtr session;
    if (GetSession(id, session, true))
        session->Disconnect();
    return ComResultSuccess;
}

Result ComServiceImpl::DisconnectAll(ComChannel channel) {
    if (!IsValidChannel(channel))
        return ComResultInvalidArgument;
    CsLocker lock(m_cs);
    for (SessionTable* table : {&m_connecting, &m_connected}) {
        for (auto entry = table->begin(); entry != table->end();) {
            if (entry->second->GetChannel() == channel) {
                entry->second->Disconnect();
                entry = table->erase(entry);
            } else {
                ++entry;
            }
        }
    }
    return ComResultSuccess;
}

Result ComServiceImpl::DisconnectAll() {
    CsLocker lock(m_cs);
    for (SessionTable* table : {&m_connecting, &m_connected}) {
        for (auto& entry : *table)
            entry.second->Disconnect();
    }
    return ComResultSuccess;
}

Result ComServiceImpl::SendPacket(const unsigned long long& id, unsigned char* data, unsigned long length) {
    if (!data || length == 0)
        return ComResultInvalidArgument;
    ComSessionPtr session;
    if (!GetSession(id, session, false))
        return ComResultFailure;
    return session->SendPacket(data, length);
}

Result ComServiceImpl::SendPacket(const unsigned long long& id, const ComMsg& message) {
    ComSessionPtr session;
    if (!GetSession(id, session, false))
        return ComResultFailure;
    if (m_observer)
        m_observer->OnPreMarshal(*this, id, const_cast<ComMsg*>(&message));
    return session->SendPacket(message);
}

Result ComServiceImpl::SendPacketAll(unsigned char* data, unsigned long length) {
    return SendToAll(AnyChannel, data, length);
}

Result ComServiceImpl::SendPacketAll(ComChannel channel, unsigned char* data, unsigned long length) {
    if (!IsValidChannel(channel))
        return ComResultInvalidArgument;
    return SendToAll(channel, data, length);
}

Result ComServiceImpl::SendPacketAll(const ComMsg& message) {
    return SendToAll(AnyChannel, message);
}

Result ComServiceImpl::SendPacketAll(ComChannel channel, const ComMsg& message) {
    if (!IsValidChannel(channel))
        return ComResultInvalidArgument;
    return SendToAll(channel, message);
}

Result ComServiceImpl::SendToAll(ComChannel channel, unsigned char* data, unsigned long length) {
    if (!data || length == 0)
        return ComResultInvalidArgument;
    // The array comes back once per session; a session that refuses it hands it back here, after the lock.
    std::vector<ComSessionPtr> refused;
    {
        CsLocker lock(m_cs);
        for (auto& entry : m_connected) {
            if (OfChannel(*entry.second, channel) && entry.second->SendPacket(data, length) != ComResultSuccess)
                refused.push_back(entry.second);
        }
    }
    for (const ComSessionPtr& session : refused)
        OnGiveBackPacket(session, data, length, 0);
    return ComResultSuccess;
}

Result ComServiceImpl::SendToAll(ComChannel channel, const ComMsg& message) {
    // Marshalled once, before any session is asked: a message that cannot be marshalled reaches nobody, and the
    // caller hears so. What a session's transport then does with its copy is the session's affair.
    unsigned char* marshalled = nullptr;
    unsigned long length = 0;
    if (ComSession::MarshalMessage(message, marshalled, length) != ComResultSuccess)
        return ComResultFailure;
    const std::unique_ptr<unsigned char[]> bytes(marshalled);
    CsLocker lock(m_cs);
    for (auto& entry : m_connected) {
        if (!OfChannel(*entry.second, channel))
            continue;
        // Each session frees its own array when it hands it back.
        std::unique_ptr<unsigned char[]> copy(new unsigned char[length]);
        std::memcpy(copy.get(), bytes.get(), length);
        if (entry.second->SendPacket(copy.get(), length) == ComResultSuccess)
            copy.release();
    }
    return ComResultSuccess;
}

unsigned long ComServiceImpl::Sum(bool connecting, bool connected, ComChannel channel,
                                  const std::function<unsigned long(ComSession&)>& value) {
    if (channel != AnyChannel && !IsValidChannel(channel))
        return 0;
    CsLocker lock(m_cs);
    unsigned long sum = 0;
    for (const SessionTable* table : {connecting ? &m_connecting : nullptr, connected ? &m_connected : nullptr}) {
        if (!table)
            continue;
        for (const auto& entry : *table) {
            if (OfChannel(*entry.second, channel))
                sum += value(*entry.second);
        }
    }
    return sum;
}

namespace {

unsigned long BufferedSize(ComSession& session) {
    return session.GetBufferedSize();
}

unsigned long BufferedCount(ComSession& session) {
    return session.GetBufferedCount();
}

unsigned long One(ComSession&) {
    return 1;
}

} // namespace

unsigned long ComServiceImpl::GetBufferedSize() {
    return Sum(false, true, AnyChannel, BufferedSize);
}

unsigned long ComServiceImpl::GetBufferedSize(ComChannel channel) {
    return channel == AnyChannel ? 0 : Sum(false, true, channel, BufferedSize);
}

unsigned long ComServiceImpl::GetBufferedSize(const unsigned long long& id) {
    ComSessionPtr session;
    return GetSession(id, session, false) ? session->GetBufferedSize() : 0;
}

unsigned long ComServiceImpl::GetBufferedCount() {
    return Sum(false, true, AnyChannel, BufferedCount);
}

unsigned long ComServiceImpl::GetBufferedCount(ComChannel channel) {
    return channel == AnyChannel ? 0 : Sum(false, true, channel, BufferedCount);
}

unsigned long ComServiceImpl::GetBufferedCount(const unsigned long long& id) {
    ComSessionPtr session;
    return GetSession(id, session, false) ? session->GetBufferedCount() : 0;
}

unsigned long ComServiceImpl::GetSessionCount() {
    return Sum(false, true, AnyChannel, One);
}

unsigned long ComServiceImpl::GetSessionCount(ComChannel channel) {
    return channel == AnyChannel ? 0 : Sum(false, true, channel, One);
}

unsigned long ComServiceImpl::GetConnectingSessionCount() {
    return Sum(true, false, AnyChannel, One);
}

unsigned long ComServiceImpl::GetConnectingSessionCount(ComChannel channel) {
    return channel == AnyChannel ? 0 : Sum(true, false, channel, One);
}

unsigned long ComServiceImpl::GetAllSessionCount() {
    return Sum(true, true, AnyChannel, One);
}

unsigned long ComServiceImpl::GetAllSessionCount(ComChannel channel) {
    return channel == AnyChannel ? 0 : Sum(true, true, channel, One);
}

Result ComServiceImpl::GetPeerAddress(const unsigned long long& id, std::string& address, std::string& port) {
    CsLocker lock(m_cs);
    ComSessionPtr session;
    if (!GetSession(id, session, true))
        return ComResultFailure;
    return session->GetPeerAddress(address, port);
}

Result ComServiceImpl::FindSession(const std::string& address, std::set<unsigned long long>& ids) {
    return FindSession(address, nullptr, ids);
}

Result ComServiceImpl::FindSession(const std::string& address, const std::string& port,
                                   std::set<unsigned long long>& ids) {
    return FindSession(address, &port, ids);
}

Result ComServiceImpl::FindSession(const std::string& name, const std::string* port,
                                   std::set<unsigned long long>& ids) {
    ids.clear();
    std::list<std::string> resolved;
    const Result result = ResolveAddress(name, resolved);
    if (result != ComResultSuccess)
        return result;
    CsLocker lock(m_cs);
    for (const SessionTable* table : {&m_connecting, &m_connected}) {
        for (const auto& entry : *table) {
            std::string peerAddress;
            std::string peerPort;
            if (entry.second->GetPeerAddress(peerAddress, peerPort) != ComResultSuccess)
                continue;
            if (std::find(resolved.begin(), resolved.end(), peerAddress) == resolved.end())
                continue;
            if (!port || *port == peerPort)
                ids.insert(entry.first);
        }
    }
    return ids.empty() ? ComResultFailure : ComResultSuccess;
}

bool ComServiceImpl::GetSession(const unsigned long long& id, ComSessionPtr& session, bool alsoConnecting) {
    CsLocker lock(m_cs);
    if (alsoConnecting) {
        const auto found = m_connecting.find(id);
        if (found != m_connecting.end()) {
            session = found->second;
            return true;
        }
    }
    const auto found = m_connected.find(id);
    if (found == m_connected.end())
        return false;
    session = found->second;
    return true;
}

Result ComServiceImpl::RemoveAllSession(ComChannel channel) {
    if (!IsValidChannel(channel))
        return ComResultInvalidArgument;
    CsLocker lock(m_cs);
    for (SessionTable* table : {&m_connecting, &m_connected}) {
        for (auto entry = table->begin(); entry != table->end();) {
            if (entry->second->GetChannel() == channel)
                entry = table->erase(entry);
            else
                ++entry;
        }
    }
    return ComResultSuccess;
}

Result ComServiceImpl::RemoveAllSession() {
    CsLocker lock(m_cs);
    m_connecting.clear();
    m_connected.clear();
    return ComResultSuccess;
}

bool ComServiceImpl::EraseSession(const ComSessionPtr& session) {
    const unsigned long long id = session->GetSessionId();
    CsLocker lock(m_cs);
    bool other = false;
    for (SessionTable* table : {&m_connecting, &m_connected}) {
        const auto found = table->find(id);
        if (found == table->end())
            continue;
        if (found->second == session)
            table->erase(found);
        else
            other = true;
    }
    return other;
}

// Reports of the listeners and sessions

Result ComServiceImpl::OnStartedListen(ComListener& listener) {
    if (m_observer)
        m_observer->OnStartedListen(*this, listener.GetChannel(), listener.GetPort());
    return ComResultSuccess;
}

Result ComServiceImpl::OnStoppedListen(ComListener& listener) {
    if (m_observer)
        m_observer->OnStoppedListen(*this, listener.GetChannel(), listener.GetPort());
    return ComResultSuccess;
}

Result ComServiceImpl::OnAccepted(ComListener& listener, ComSessionPtr session) {
    if (!session)
        return ComResultInvalidArgument;
    session->SetObserver(this);
    const unsigned long long id = session->GetSessionId();
    {
        CsLocker lock(m_cs);
        m_connected.emplace(id, session);
    }
    if (m_observer)
        m_observer->OnAccepted(*this, listener.GetChannel(), listener.GetPort(), id);
    return ComResultSuccess;
}

Result ComServiceImpl::OnConnected(ComSessionPtr session) {
    if (!session)
        return ComResultInvalidArgument;
    const unsigned long long id = session->GetSessionId();
    {
        CsLocker lock(m_cs);
        const auto found = m_connecting.find(id);
        if (found != m_connecting.end() && found->second == session)
            m_connecting.erase(found);
        m_connected.emplace(id, session);
    }
    if (m_observer)
        m_observer->OnConnected(*this, id);
    return ComResultSuccess;
}

Result ComServiceImpl::OnDisconnected(ComSessionPtr session) {
    if (!session)
        return ComResultInvalidArgument;
    const unsigned long long id = session->GetSessionId();
    // The session is still listed while the observer hears of it.
    if (m_observer)
        m_observer->OnDisconnected(*this, id, session->GetStatus());
    // A stale report must not take the entries, or the parser binding, of a newer session with this identifier.
    const bool otherSession = EraseSession(session);
    if (m_switcher && !otherSession)
        m_switcher->SetDisconnectedSession(id);
    return ComResultSuccess;
}

Result ComServiceImpl::OnRecvPacket(ComSessionPtr session, unsigned char* data, unsigned long length) {
    if (!session)
        return ComResultInvalidArgument;
    const unsigned long long id = session->GetSessionId();
    ComMsgParser* parser = m_switcher ? m_switcher->SwitchParser(*this, id, data, length) : nullptr;
    if (!parser) {
        if (m_dispatcher) {
            m_dispatcher->Dispatch(*this, id, data, length);
            return ComResultSuccess;
        }
        if (m_observer) {
            m_observer->OnRecvPacket(*this, id, data, length);
            return ComResultSuccess;
        }
        return ComResultNotDelivered;
    }

    std::list<ComMsg*> parsed;
    bool broken = false;
    try {
        parser->ParseStream(*this, id, data, length, session->GetParsingBuffer(), parsed, broken);
    } catch (const std::exception&) {
        // What it made before failing is still ours; it is handed on below.
    }
    // Owned here until handed on, so that nothing is lost if a receiver throws.
    std::vector<std::unique_ptr<ComMsg>> messages;
    messages.reserve(parsed.size());
    for (ComMsg* message : parsed) {
        if (message)
            messages.emplace_back(message);
    }
    bool delivered = false;
    for (std::unique_ptr<ComMsg>& message : messages) {
        message->SetService(this);
        message->SetSession(session.get());
        if (m_dispatcher) {
            m_dispatcher->Dispatch(*this, id, message.release());
            delivered = true;
        } else if (m_observer) {
            m_observer->OnRecvPacket(*this, id, message.release());
            delivered = true;
        }
    }
    // A stream the parser cannot follow would only pile up or be misread: the session is closed, and its close is
    // reported (with its queued arrays handed back) as any other.
    if (broken)
        session->Disconnect();
    return delivered ? ComResultSuccess : ComResultNotDelivered;
}

Result ComServiceImpl::OnSendedPacket(ComSessionPtr session, unsigned char* data, unsigned long length,
                                      unsigned long sent) {
    if (!session)
        return ComResultFailure;
    if (m_observer)
        m_observer->OnSendedPacket(*this, session->GetSessionId(), data, length, sent);
    return ComResultSuccess;
}

Result ComServiceImpl::OnGiveBackPacket(ComSessionPtr session, unsigned char* data, unsigned long length,
                                        unsigned long sent) {
    if (!session)
        return ComResultFailure;
    if (m_observer)
        m_observer->OnGiveBackPacket(*this, session->GetSessionId(), data, length, sent);
    return ComResultSuccess;
}

} // namespace Vesk
