#pragma once

// The authentication family: login, change of the logged-in user and logout.

#include "Frameworks/Common/ComMsg/Bodies/Permission.h"
#include "Frameworks/Common/ComMsg/Messages/Auth/ComMsgCredentials.h"
#include "Frameworks/Common/ComMsg/Messages/Auth/ComMsgLogoutReply.h"
#include "Frameworks/Common/ComMsg/Messages/Auth/ComMsgPermissionReply.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdrOnly.h"

#include <string>

namespace Vesk {

inline constexpr unsigned int MsgIdLogin = 0x10010001;
inline constexpr unsigned int MsgIdLoginReply = 0x20010001;
inline constexpr unsigned int MsgIdLogout = 0x10010002;
inline constexpr unsigned int MsgIdLoginChange = 0x10010003;
inline constexpr unsigned int MsgIdLoginChangeReply = 0x20010003;

namespace AuthXml {
inline constexpr char Login[] = "Login";
inline constexpr char LoginReply[] = "LoginReply";
inline constexpr char LoginChange[] = "LoginChange";
inline constexpr char LoginChangeReply[] = "LoginChangeReply";
} // namespace AuthXml

struct MsgBodyLogin {
    std::string UserId;
    // Plain in memory; only its XML text is enciphered.
    std::string UserPassword;
};
struct MsgBodyLoginChange {
    std::string UserId;
    std::string UserPassword;
};
struct MsgBodyLoginReply {
    std::string UserId;
    Vesk::Permission Permission;
};
struct MsgBodyLoginChangeReply {
    std::string UserId;
    Vesk::Permission Permission;
};
struct MsgBodyLogout {
    // Nothing fills, reads or marshals it.
    std::string Reserved;
};

class ComMsgLogin : public ComMsgCredentials<MsgBodyLogin, MsgIdLogin, AuthXml::Login> {};
class ComMsgLoginChange : public ComMsgCredentials<MsgBodyLoginChange, MsgIdLoginChange, AuthXml::LoginChange> {};
// The login status (1201 logged in, 1202 already logged in, 1203 not authorised, 1204 unknown user, 1205 wrong
// password) travels in the header's Result.
class ComMsgLoginReply : public ComMsgPermissionReply<MsgBodyLoginReply, MsgIdLoginReply, AuthXml::LoginReply> {};
class ComMsgLoginChangeReply
    : public ComMsgPermissionReply<MsgBodyLoginChangeReply, MsgIdLoginChangeReply, AuthXml::LoginChangeReply> {};
class ComMsgLogout : public ComMsgHdrOnly<MsgBodyLogout, MsgIdLogout> {};

} // namespace Vesk
