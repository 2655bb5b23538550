/*
 * Declares the network family's message ids, XML names, bodies and message classes. A request and
 * its reply share the low 28 bits of the id and differ in the top nibble: 1 for a request, 2 for a
 * reply, and 3 for the post. Messages with empty bodies build on ComMsgHdrOnly. Those with a few
 * attributes build on ComMsgSingleItem, with a Fields class defined in the matching source file.
 * The two device lists build on ComMsgDiscoveredDevices.
 */
#pragma once

// The network family: remote connection count, network port confirmation and device discovery.

#include "Frameworks/Common/ComMsg/Bodies/DiscoveredDevice.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdrOnly.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgSingleItem.h"
#include "Frameworks/Common/ComMsg/Messages/Network/ComMsgDiscoveredDevices.h"
#include "Frameworks/Common/OwnedRecords.h"

#include <list>
#include <string>

namespace Vesk {

// Only named here: the Fields functions take it by reference, and their definitions see the full
// type.
class XmlWriter;

inline constexpr unsigned int MsgIdGetRemoteCount = 0x100A0001;
inline constexpr unsigned int MsgIdGetRemoteCountReply = 0x200A0001;
inline constexpr unsigned int MsgIdConfirmNetworkPort = 0x100A0002;
inline constexpr unsigned int MsgIdConfirmNetworkPortReply = 0x200A0002;
inline constexpr unsigned int MsgIdStartDeviceDiscovery = 0x100A0003;
inline constexpr unsigned int MsgIdStartDeviceDiscoveryReply = 0x200A0003;
inline constexpr unsigned int MsgIdStopDeviceDiscovery = 0x100A0004;
inline constexpr unsigned int MsgIdStopDeviceDiscoveryReply = 0x200A0004;
inline constexpr unsigned int MsgIdGetDiscoveredDevice = 0x100A0005;
inline constexpr unsigned int MsgIdGetDiscoveredDeviceReply = 0x200A0005;
inline constexpr unsigned int MsgIdPostDiscoveredDevice = 0x300A0006;

namespace NetworkXml {
// Root names. The last three are passed to ComMsgSingleItem after a root name, and NetworkPort
// serves both the port request and its reply; the header-only messages need no name.
inline constexpr char GetRemoteCountReply[] = "GetRemoteCountReply";
inline constexpr char ConfirmNetworkPort[] = "ConfirmNetworkPort";
inline constexpr char ConfirmNetworkPortReply[] = "ConfirmNetworkPortReply";
inline constexpr char StartDeviceDiscovery[] = "StartDeviceDiscovery";
inline constexpr char GetDiscoveredDevice[] = "GetDiscoveredDevice";
inline constexpr char GetDiscoveredDeviceReply[] = "GetDiscoveredDeviceReply";
inline constexpr char PostDiscoveredDevice[] = "PostDiscoveredDevice";
inline constexpr char RemoteCount[] = "RemoteCount";
inline constexpr char NetworkPort[] = "NetworkPort";
inline constexpr char DeviceDiscovery[] = "DeviceDiscovery";
} // namespace NetworkXml

// Empty bodies go with the header-only messages below.
struct MsgBodyGetRemoteCount {};
struct MsgBodyGetRemoteCountReply {
    // 64 bits in memory; its XML form carries the low 32 bits.
    unsigned long Count = 0;
};
struct MsgBodyConfirmNetworkPort {
    // 64 bits in memory; its XML form carries the low 32 bits.
    unsigned long PortNumber = 0;
};
struct MsgBodyConfirmNetworkPortReply {
    unsigned long PortNumber = 0;
    // Holds 0 or 1 after reading XML, whatever text the attribute held.
    int Available = 0;
};
struct MsgBodyStartDeviceDiscovery {
    // Both discovery requests use the same member name, so the DiscoveryTypeFields templates serve
    // both bodies.
    unsigned int Type = 0;
};
struct MsgBodyStartDeviceDiscoveryReply {};
struct MsgBodyStopDeviceDiscovery {};
struct MsgBodyStopDeviceDiscoveryReply {};
struct MsgBodyGetDiscoveredDevice {
    unsigned int Type = 0;
};
struct MsgBodyGetDiscoveredDeviceReply {
    // Owned by the message.
    OwnedRecords<std::list<DiscoveredDevice*>> DiscoveredDevices;
};
struct MsgBodyPostDiscoveredDevice {
    // Same list as the reply's, so ComMsgDiscoveredDevices reads and writes both through the
    // member name DiscoveredDevices; ownership is as for the reply.
    OwnedRecords<std::list<DiscoveredDevice*>> DiscoveredDevices;
};

// The attribute forms of the family's single-item messages.
struct RemoteCountFields {
    // Write puts the body's fields as attributes; Read gets one attribute name and value and
    // ignores names it doesn't know.
    static void Write(XmlWriter& writer, const MsgBodyGetRemoteCountReply& body);
    static void Read(const std::string& name, const std::string& value, MsgBodyGetRemoteCountReply& body);
};
struct NetworkPortFields {
    static void Write(XmlWriter& writer, const MsgBodyConfirmNetworkPort& body);
    static void Read(const std::string& name, const std::string& value, MsgBodyConfirmNetworkPort& body);
};
struct NetworkPortReplyFields {
    static void Write(XmlWriter& writer, const MsgBodyConfirmNetworkPortReply& body);
    static void Read(const std::string& name, const std::string& value, MsgBodyConfirmNetworkPortReply& body);
};
struct DiscoveryTypeFields {
    // Any body with an unsigned int member Type fits; the work goes to the out-of-line helpers, so
    // one definition serves both requests.
    template <class Body> static void Write(XmlWriter& writer, const Body& body) { WriteType(writer, body.Type); }
    template <class Body> static void Read(const std::string& name, const std::string& value, Body& body) {
        ReadType(name, value, body.Type);
    }
    static void WriteType(XmlWriter& writer, unsigned int type);
    static void ReadType(const std::string& name, const std::string& value, unsigned int& type);
};

// Carries no body beyond the header.
class ComMsgGetRemoteCount : public ComMsgHdrOnly<MsgBodyGetRemoteCount, MsgIdGetRemoteCount> {};
// Carries Count through RemoteCountFields under the RemoteCount name.
class ComMsgGetRemoteCountReply
    : public ComMsgSingleItem<MsgBodyGetRemoteCountReply, MsgIdGetRemoteCountReply, NetworkXml::GetRemoteCountReply,
                              NetworkXml::RemoteCount, RemoteCountFields> {};
// Every NetworkPort child is read: the last one wins.
class ComMsgConfirmNetworkPort
    : public ComMsgSingleItem<MsgBodyConfirmNetworkPort, MsgIdConfirmNetworkPort, NetworkXml::ConfirmNetworkPort,
                              NetworkXml::NetworkPort, NetworkPortFields, false> {};
// Takes the template's default for its last parameter, where the request passes false.
class ComMsgConfirmNetworkPortReply
    : public ComMsgSingleItem<MsgBodyConfirmNetworkPortReply, MsgIdConfirmNetworkPortReply,
                              NetworkXml::ConfirmNetworkPortReply, NetworkXml::NetworkPort, NetworkPortReplyFields> {};
// Both discovery requests carry Type on a DeviceDiscovery element and differ only in id and root.
class ComMsgStartDeviceDiscovery
    : public ComMsgSingleItem<MsgBodyStartDeviceDiscovery, MsgIdStartDeviceDiscovery, NetworkXml::StartDeviceDiscovery,
                              NetworkXml::DeviceDiscovery, DiscoveryTypeFields> {};
class ComMsgStartDeviceDiscoveryReply
    : public ComMsgHdrOnly<MsgBodyStartDeviceDiscoveryReply, MsgIdStartDeviceDiscoveryReply> {};
class ComMsgStopDeviceDiscovery : public ComMsgHdrOnly<MsgBodyStopDeviceDiscovery, MsgIdStopDeviceDiscovery> {};
class ComMsgStopDeviceDiscoveryReply
    : public ComMsgHdrOnly<MsgBodyStopDeviceDiscoveryReply, MsgIdStopDeviceDiscoveryReply> {};
class ComMsgGetDiscoveredDevice
    : public ComMsgSingleItem<MsgBodyGetDiscoveredDevice, MsgIdGetDiscoveredDevice, NetworkXml::GetDiscoveredDevice,
                              NetworkXml::DeviceDiscovery, DiscoveryTypeFields> {};
// The reply and the post share one list form and differ only in id and root.
class ComMsgGetDiscoveredDeviceReply
    : public ComMsgDiscoveredDevices<MsgBodyGetDiscoveredDeviceReply, MsgIdGetDiscoveredDeviceReply,
                                     NetworkXml::GetDiscoveredDeviceReply> {};
class ComMsgPostDiscoveredDevice
    : public ComMsgDiscoveredDevices<MsgBodyPostDiscoveredDevice, MsgIdPostDiscoveredDevice,
                                     NetworkXml::PostDiscoveredDevice> {};

} // namespace Vesk
