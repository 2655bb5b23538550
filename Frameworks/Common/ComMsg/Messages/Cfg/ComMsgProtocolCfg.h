/*
 * Declares the configuration family's message identifiers, root element names, body records and
 * message classes. The four messages that carry configuration records are built on ComMsgCfgList,
 * which owns the records and reads them only while a factory is set. The other messages are
 * header-only. The request messages of the family that carry no records, GetCfg and GetCfgExport,
 * are declared in their own headers.
 */
#pragma once

// The configuration family: configuration records between a client and a back end.

#include "Frameworks/Common/ComMsg/Bodies/MsgBodyCfgList.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgCfgList.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgGetCfg.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgGetCfgExport.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdrOnly.h"

namespace Vesk {

// Each reply's identifier matches its request's except for the top digit, which is 1 for a request
// and 2 for a reply, as with GetCfg 0x10060001 and GetCfgReply 0x20060001.
inline constexpr unsigned int MsgIdGetCfgReply = 0x20060001;
inline constexpr unsigned int MsgIdSetCfg = 0x10060002;
inline constexpr unsigned int MsgIdSetCfgReply = 0x20060002;
inline constexpr unsigned int MsgIdGetCfgExportReply = 0x20060003;
inline constexpr unsigned int MsgIdSetCfgImport = 0x10060004;
inline constexpr unsigned int MsgIdSetCfgImportReply = 0x20060004;
inline constexpr unsigned int MsgIdSetCfgEnter = 0x10060005;
inline constexpr unsigned int MsgIdSetCfgEnterReply = 0x20060005;
inline constexpr unsigned int MsgIdSetCfgLeave = 0x10060006;
inline constexpr unsigned int MsgIdSetCfgLeaveReply = 0x20060006;
// The post has no matching request or reply, and its top digit is 3.
inline constexpr unsigned int MsgIdSetCfgForcelyLeavePost = 0x30060007;

namespace CfgXml {
// These are char arrays rather than string literals because a literal cannot be passed as the
// const char* template argument that ComMsgCfgList takes.
inline constexpr char GetCfgReply[] = "GetCfgReply";
inline constexpr char SetCfg[] = "SetCfg";
inline constexpr char GetCfgExportReply[] = "GetCfgExportReply";
inline constexpr char SetCfgImport[] = "SetCfgImport";
} // namespace CfgXml

// Each of these derives from MsgBodyCfgList and adds nothing, which gives each message a body type
// of its own.
struct MsgBodyGetCfgReply : MsgBodyCfgList {};
struct MsgBodySetCfg : MsgBodyCfgList {};
struct MsgBodyGetCfgExportReply : MsgBodyCfgList {};
struct MsgBodySetCfgImport : MsgBodyCfgList {};
// These empty records exist because ComMsgHdrOnly takes a body record as a public base.
struct MsgBodySetCfgReply {};
struct MsgBodySetCfgImportReply {};
struct MsgBodySetCfgEnter {};
struct MsgBodySetCfgEnterReply {};
struct MsgBodySetCfgLeave {};
struct MsgBodySetCfgLeaveReply {};
struct MsgBodySetCfgForcelyLeavePost {};

// Each class only fixes the template's body, identifier and root element. Before a message reads
// records, SetCfgDataFactory must have been given a factory, or no records are read.
class ComMsgGetCfgReply : public ComMsgCfgList<MsgBodyGetCfgReply, MsgIdGetCfgReply, CfgXml::GetCfgReply> {};
class ComMsgSetCfg : public ComMsgCfgList<MsgBodySetCfg, MsgIdSetCfg, CfgXml::SetCfg> {};
class ComMsgGetCfgExportReply
    : public ComMsgCfgList<MsgBodyGetCfgExportReply, MsgIdGetCfgExportReply, CfgXml::GetCfgExportReply> {};
class ComMsgSetCfgImport : public ComMsgCfgList<MsgBodySetCfgImport, MsgIdSetCfgImport, CfgXml::SetCfgImport> {};

// Replies carry their outcome in the header's Result; the post carries nothing but its identifier.
class ComMsgSetCfgReply : public ComMsgHdrOnly<MsgBodySetCfgReply, MsgIdSetCfgReply> {};
class ComMsgSetCfgImportReply : public ComMsgHdrOnly<MsgBodySetCfgImportReply, MsgIdSetCfgImportReply> {};
class ComMsgSetCfgEnter : public ComMsgHdrOnly<MsgBodySetCfgEnter, MsgIdSetCfgEnter> {};
class ComMsgSetCfgEnterReply : public ComMsgHdrOnly<MsgBodySetCfgEnterReply, MsgIdSetCfgEnterReply> {};
class ComMsgSetCfgLeave : public ComMsgHdrOnly<MsgBodySetCfgLeave, MsgIdSetCfgLeave> {};
class ComMsgSetCfgLeaveReply : public ComMsgHdrOnly<MsgBodySetCfgLeaveReply, MsgIdSetCfgLeaveReply> {};
class ComMsgSetCfgForcelyLeavePost : public ComMsgHdrOnly<MsgBodySetCfgForcelyLeavePost, MsgIdSetCfgForcelyLeavePost> {
};

} // namespace Vesk
