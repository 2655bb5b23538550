/*
 * Sets up the plug-in's communication service and passes its per-session callbacks to observers
 * registered by session id. Create builds the service, picks the caller's factory or makes one,
 * makes the protocol parser, registers the plug-in's messages and adds the parser and the
 * shared-memory and TCP I/O services before Start. Destroy stops the service first, then releases
 * what it made. The callbacks look up the session's observer under the lock and forward connection
 * events and messages to it. Packet buffers that the service hands back are freed here.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapterService.h"

#include "Frameworks/Common/ComMsg/Stream/ComMsgParserProtocol.h"
#include "Platform/ComService/ComMsg.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/ComService/ComService.h"
#include "Platform/Common/Result.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapterMsgRegistry.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapterServiceObserver.h"

namespace Vesk {

using namespace ResultCode;

NuvBackendAdapterService::NuvBackendAdapterService() = default;

NuvBackendAdapterService::~NuvBackendAdapterService() {
    // Destroy nulls every pointer it releases, so an earlier explicit Destroy makes this call do
    // nothing more.
    Destroy();
}

Result NuvBackendAdapterService::Create(ComMsgFactory* newFactory) {
    CreateComService(comService);
    factory = newFactory;
    // The caller's pointer is remembered apart from the one in use, so Destroy can tell a borrowed
    // factory from one made here.
    givenFactory = newFactory;
    if (!factory)
        factory = new ComMsgFactory();
    // The parser is made before the check so that a failing Create still reaches Destroy with
    // every pointer set or null.
    parser = new ComMsgParserProtocol();
    if (!comService || !factory) {
        Destroy();
        return CannotCreate;
    }
    comService->SetObserver(this);
    comService->Create();
    // Messages are registered before Start, so every plug-in message type is known by the time the
    // first packet is parsed.
    NuvBackendAdapterMsgRegistry::Register(*factory);
    parser->SetMsgFactory(factory);
    comService->AddMsgParser(parser);
    comService->AddIoService(ComChannelShm);
    comService->AddIoService(ComChannelNetTcp);
    // Start comes last, after the parser and both I/O services are in place.
    comService->Start();
    return Ok;
}

void NuvBackendAdapterService::Destroy() {
    if (comService) {
        // The service is stopped before the parser is deleted, so no I/O thread keeps parsing with
        // it.
        comService->Stop();
        DestroyComService(comService);
        comService = nullptr;
    }
    delete parser;
    parser = nullptr;
    // With Create(nullptr), givenFactory stays null and the factory made here is deleted; with a
    // given factory both pointers are equal, and it is left to its owner.
    if (factory != givenFactory)
        delete factory;
    factory = nullptr;
    givenFactory = nullptr;
}

Result NuvBackendAdapterService::OnStartedListen(ComService&, ComChannel, const std::string&) {
    return Ok;
}

Result NuvBackendAdapterService::OnStoppedListen(ComService&, ComChannel, const std::string&) {
    return Ok;
}

Result NuvBackendAdapterService::OnAccepted(ComService&, ComChannel, const std::string&, const unsigned long long&) {
    return Ok;
}

Result NuvBackendAdapterService::OnConnected(ComService&, const unsigned long long& id) {
    if (NuvBackendAdapterServiceObserver* observer = FindObserver(id))
        observer->OnConnected(*this, id);
    return Ok;
}

Result NuvBackendAdapterService::OnDisconnected(ComService&, const unsigned long long& id, Result status) {
    if (NuvBackendAdapterServiceObserver* observer = FindObserver(id))
        observer->OnDisconnected(*this, id, status);
    return Ok;
}

Result NuvBackendAdapterService::OnSendedPacket(ComService&, const unsigned long long&, unsigned char* data,
                                                unsigned long, unsigned long) {
    // Sent buffers are freed with delete[], so any buffer handed to the service must be a new[]
    // array.
    delete[] data;
    return Ok;
}

Result NuvBackendAdapterService::OnRecvPacket(ComService&, const unsigned long long&, unsigned char*, unsigned long) {
    return Ok;
}

Result NuvBackendAdapterService::OnRecvPacket(ComService&, const unsigned long long& id, ComMsg* message) {
    if (!message)
        return InvalidArgument;
    // The lock is held only for the lookup, so the observer's callback runs without it. The
    // observer takes the message, and with no observer the message is deleted here.
    if (NuvBackendAdapterServiceObserver* observer = FindObserver(id))
        observer->OnRecvMsg(*this, id, message);
    else
        delete message;
    return Ok;
}

Result NuvBackendAdapterService::OnPreMarshal(ComService&, const unsigned long long& id, ComMsg* message) {
    if (!message)
        return InvalidArgument;
    // The message is not owned here and is never deleted.
    if (NuvBackendAdapterServiceObserver* observer = FindObserver(id))
        observer->OnPreMarshal(*this, id, message);
    return Ok;
}

Result NuvBackendAdapterService::OnPreUnmarshal(ComService&, const unsigned long long& id, ComMsg* message) {
    if (!message)
        return InvalidArgument;
    if (NuvBackendAdapterServiceObserver* observer = FindObserver(id))
        observer->OnPreUnmarshal(*this, id, message);
    return Ok;
}

Result NuvBackendAdapterService::OnGiveBackPacket(ComService&, const unsigned long long&, unsigned char* data,
                                                  unsigned long, unsigned long) {
    // Like sent packets, given-back buffers are released as new[] arrays.
    delete[] data;
    return Ok;
}

void NuvBackendAdapterService::AddObserver(const unsigned long long& sessionId,
                                           NuvBackendAdapterServiceObserver* observer) {
    CsLocker locker(lock);
    observers.emplace(sessionId, observer);
}

void NuvBackendAdapterService::RemoveObserver(const unsigned long long& sessionId) {
    CsLocker locker(lock);
    // Erasing an unknown session id changes nothing.
    observers.erase(sessionId);
}

NuvBackendAdapterServiceObserver* NuvBackendAdapterService::FindObserver(const unsigned long long& sessionId) {
    CsLocker locker(lock);
    const auto found = observers.find(sessionId);
    // Null for an unknown session; the callbacks then skip the observer, and a received message is
    // deleted.
    return found == observers.end() ? nullptr : found->second;
}

} // namespace Vesk
