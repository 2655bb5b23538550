#pragma once

#include "Platform/Common/Result.h"

namespace Vesk {

// Results of the communication service, by the names it gives them.
inline constexpr Result ComResultSuccess = ResultCode::Ok;
// No io service for the channel or prefix, no such session, a session that cannot connect now, marshalling failed.
inline constexpr Result ComResultFailure = ResultCode::Failure;
// The io service made no listener or no session.
inline constexpr Result ComResultCannotCreate = ResultCode::CannotCreate;
inline constexpr Result ComResultInvalidArgument = ResultCode::InvalidArgument;
// Received data that nobody took, or a chunk from which no message was made yet.
inline constexpr Result ComResultNotDelivered = ResultCode::Failed;
inline constexpr Result ComResultAlreadyExists = ResultCode::AlreadyExists;
// A call the transport does not carry out (starting a serial session from a listener).
inline constexpr Result ComResultNotSupported = ResultCode::NotCarriedOut;
inline constexpr Result ComResultNotConnected = ResultCode::NotConnected;
inline constexpr Result ComResultListenerBusy = ResultCode::ListenerBusy;
inline constexpr Result ComResultHostNotFound = ResultCode::HostNotFound;

// Session status, held by every session.
inline constexpr Result ComStatusNew = ResultCode::NewSession;
inline constexpr Result ComStatusConnecting = ResultCode::Connecting;
inline constexpr Result ComStatusConnected = ResultCode::Connected;
inline constexpr Result ComStatusDisconnecting = ResultCode::Disconnecting;
inline constexpr Result ComStatusDisconnected = ResultCode::Disconnected;

} // namespace Vesk
