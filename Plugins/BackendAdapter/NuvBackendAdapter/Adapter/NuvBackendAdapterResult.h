#pragma once

#include "Platform/Common/Result.h"

namespace Vesk {

// The result codes the device adapter answers and reports.
namespace AdapterResult {

inline constexpr Result Ok = 0;
inline constexpr Result CannotCreate = 102;
inline constexpr Result InvalidArgument = 104;
inline constexpr Result Failed = 105;
inline constexpr Result RawPacketsRefused = 126;
inline constexpr Result NotCarriedOut = 127;
inline constexpr Result Connected = 1001;
inline constexpr Result NotConnected = 1003;
inline constexpr Result AlreadyConnected = 1004;
inline constexpr Result LoggedIn = 1201;
inline constexpr Result AlreadyLoggedIn = 1202;
inline constexpr Result NotAuthorised = 1203;

} // namespace AdapterResult

} // namespace Vesk
