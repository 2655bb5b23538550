#pragma once

#include <cstdint>

namespace Vesk {

// Result code of every engine interface; 0 is success.
typedef std::uint32_t Result;

// The result codes in use across the engine, its plug-ins and its clients.
namespace ResultCode {

inline constexpr Result Ok = 0;
inline constexpr Result Failure = 1;
inline constexpr Result NewSession = 101;
inline constexpr Result CannotCreate = 102;
inline constexpr Result InvalidArgument = 104;
// A failure, or nothing delivered.
inline constexpr Result Failed = 105;
// A device's answer that came cut short, or whose stated length is not one it could have.
inline constexpr Result IncompleteAnswer = 106;
inline constexpr Result AlreadyExists = 115;
// A configuration category that is not registered or holds no record.
inline constexpr Result NoSuchRecord = 121;
inline constexpr Result NoStreamService = 122;
inline constexpr Result RawPacketsRefused = 126;
// An unsupported or deferred device request, or a missing user right.
inline constexpr Result NotCarriedOut = 127;
inline constexpr Result Refused = 136;
// The stream goes on with its remaining channels.
inline constexpr Result RemainingChannels = 142;
inline constexpr Result Connected = 1001;
inline constexpr Result NotConnected = 1003;
inline constexpr Result AlreadyConnected = 1004;
inline constexpr Result Connecting = 1005;
inline constexpr Result ListenerBusy = 1007;
inline constexpr Result HostNotFound = 1008;
inline constexpr Result Disconnected = 1010;
inline constexpr Result Disconnecting = 1011;
inline constexpr Result LoggedIn = 1201;
inline constexpr Result AlreadyLoggedIn = 1202;
inline constexpr Result NotAuthorised = 1203;
inline constexpr Result UnknownUser = 1204;
inline constexpr Result WrongPassword = 1205;
inline constexpr Result LoginInProgress = 1207;
// The stream did not reach the playing state.
inline constexpr Result NotPlaying = 1209;
inline constexpr Result NoFileName = 1501;

} // namespace ResultCode

} // namespace Vesk
