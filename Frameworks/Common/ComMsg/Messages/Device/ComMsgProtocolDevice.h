/*
 * Declares the device family's message identifiers, XML element names and body records, and binds
 * each message to the generic form that marshals it. The four requests share the
 * all-or-identifiers form, with AllDevices and Device as element names. The name, type and state
 * replies use the identifier-to-value form, each choosing its map by member pointer. The
 * available-device request, its reply and the capability reply use ComMsgXmlCatalog, which takes
 * the body as a public base; their ReadBodyXml and WriteBodyXml overloads are declared here.
 */
#pragma once

// The device family (family 0x002): names, types and states of the devices a back end serves, the kinds of device
// it can serve, and what each device can do. Records held by pointer belong to the reply.

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Bodies/AvailableDevice.h"
#include "Frameworks/Common/ComMsg/Bodies/DeviceCapability.h"
#include "Frameworks/Common/ComMsg/Bodies/MsgBodyAllOrIds.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgAllOrIds.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgIdValueReply.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlCatalog.h"
#include "Frameworks/Common/OwnedRecords.h"

#include <map>
#include <string>

namespace Vesk {

// Each reply's identifier matches its request's except the top hex digit, 1 for the request and 2
// for the reply.
inline constexpr unsigned int MsgIdGetDeviceName = 0x10020001;
inline constexpr unsigned int MsgIdGetDeviceNameReply = 0x20020001;
inline constexpr unsigned int MsgIdGetDeviceType = 0x10020002;
inline constexpr unsigned int MsgIdGetDeviceTypeReply = 0x20020002;
inline constexpr unsigned int MsgIdGetDeviceState = 0x10020003;
inline constexpr unsigned int MsgIdGetDeviceStateReply = 0x20020003;
inline constexpr unsigned int MsgIdGetAvailableDevice = 0x10020004;
inline constexpr unsigned int MsgIdGetAvailableDeviceReply = 0x20020004;
inline constexpr unsigned int MsgIdGetDeviceCapability = 0x10020005;
inline constexpr unsigned int MsgIdGetDeviceCapabilityReply = 0x20020005;

namespace DeviceXml {
// Arrays rather than pointers to literals, because they are passed as const char* template
// arguments, which must point to a named object with static storage; a string literal cannot be
// such an argument.
inline constexpr char GetDeviceName[] = "GetDeviceName";
inline constexpr char GetDeviceNameReply[] = "GetDeviceNameReply";
inline constexpr char GetDeviceType[] = "GetDeviceType";
inline constexpr char GetDeviceTypeReply[] = "GetDeviceTypeReply";
inline constexpr char GetDeviceState[] = "GetDeviceState";
inline constexpr char GetDeviceStateReply[] = "GetDeviceStateReply";
inline constexpr char GetAvailableDevice[] = "GetAvailableDevice";
inline constexpr char GetAvailableDeviceReply[] = "GetAvailableDeviceReply";
inline constexpr char GetDeviceCapability[] = "GetDeviceCapability";
inline constexpr char GetDeviceCapabilityReply[] = "GetDeviceCapabilityReply";
inline constexpr char AllDevices[] = "AllDevices";
// Device also names each record inside an AvailableDevice group of the available-device reply.
inline constexpr char Device[] = "Device";
inline constexpr char Name[] = "Name";
inline constexpr char Type[] = "Type";
inline constexpr char State[] = "State";
} // namespace DeviceXml

// Each request gets its own type, though all four share MsgBodyAllOrIds's fields, so the message
// classes and any overloads on body type stay apart.
struct MsgBodyGetDeviceName : MsgBodyAllOrIds {};
struct MsgBodyGetDeviceType : MsgBodyAllOrIds {};
struct MsgBodyGetDeviceState : MsgBodyAllOrIds {};
struct MsgBodyGetDeviceCapability : MsgBodyAllOrIds {};
// The available-device request carries no fields.
struct MsgBodyGetAvailableDevice {};

struct MsgBodyGetDeviceNameReply {
    std::map<Guid, std::string> Names;
};
struct MsgBodyGetDeviceTypeReply {
    // The back end's type codes, carried unchanged.
    std::map<Guid, unsigned int> Types;
};
struct MsgBodyGetDeviceStateReply {
    // The back end's state codes, carried unchanged.
    std::map<Guid, unsigned int> States;
};
struct MsgBodyGetAvailableDeviceReply {
    // By plug-in identifier.
    OwnedRecords<std::map<Guid, AvailableDevice*>> AvailableDevices;
};
// Unlike the available-device reply, which keeps the last record for a key, reading keeps the
// first record for a device identifier and frees later ones.
struct MsgBodyGetDeviceCapabilityReply {
    // By device identifier.
    OwnedRecords<std::map<Guid, DeviceCapability*>> Capabilities;
};

// Found from ComMsgXmlCatalog's unqualified calls by argument-dependent lookup on the body type,
// which lives in this namespace. A catalogue message whose body lacks such a pair fails to compile
// once its ReadXml or WriteXml is instantiated.
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetAvailableDevice& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetAvailableDevice& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetAvailableDeviceReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetAvailableDeviceReply& body);
void ReadBodyXml(VeskXmlReader& reader, XmlReader::Element* root, MsgBodyGetDeviceCapabilityReply& body);
void WriteBodyXml(VeskXmlWriter& writer, const MsgBodyGetDeviceCapabilityReply& body);

// The four requests differ only in identifier and root element; they share the AllDevices and
// Device element names.
class ComMsgGetDeviceName : public ComMsgAllOrIds<MsgBodyGetDeviceName, MsgIdGetDeviceName, DeviceXml::GetDeviceName,
                                                  DeviceXml::AllDevices, DeviceXml::Device> {};
class ComMsgGetDeviceType : public ComMsgAllOrIds<MsgBodyGetDeviceType, MsgIdGetDeviceType, DeviceXml::GetDeviceType,
                                                  DeviceXml::AllDevices, DeviceXml::Device> {};
class ComMsgGetDeviceState
    : public ComMsgAllOrIds<MsgBodyGetDeviceState, MsgIdGetDeviceState, DeviceXml::GetDeviceState,
                            DeviceXml::AllDevices, DeviceXml::Device> {};
class ComMsgGetDeviceCapability
    : public ComMsgAllOrIds<MsgBodyGetDeviceCapability, MsgIdGetDeviceCapability, DeviceXml::GetDeviceCapability,
                            DeviceXml::AllDevices, DeviceXml::Device> {};

// The member pointer chooses which map of the body the shared reply form fills; Device, and then
// Name, Type or State, are its element names.
class ComMsgGetDeviceNameReply
    : public ComMsgIdValueReply<MsgBodyGetDeviceNameReply, MsgIdGetDeviceNameReply, DeviceXml::GetDeviceNameReply,
                                DeviceXml::Device, DeviceXml::Name, &MsgBodyGetDeviceNameReply::Names> {};
class ComMsgGetDeviceTypeReply
    : public ComMsgIdValueReply<MsgBodyGetDeviceTypeReply, MsgIdGetDeviceTypeReply, DeviceXml::GetDeviceTypeReply,
                                DeviceXml::Device, DeviceXml::Type, &MsgBodyGetDeviceTypeReply::Types> {};
class ComMsgGetDeviceStateReply
    : public ComMsgIdValueReply<MsgBodyGetDeviceStateReply, MsgIdGetDeviceStateReply, DeviceXml::GetDeviceStateReply,
                                DeviceXml::Device, DeviceXml::State, &MsgBodyGetDeviceStateReply::States> {};

using ComMsgGetAvailableDevice =
    ComMsgXmlCatalog<MsgIdGetAvailableDevice, MsgBodyGetAvailableDevice, DeviceXml::GetAvailableDevice>;
using ComMsgGetAvailableDeviceReply =
    ComMsgXmlCatalog<MsgIdGetAvailableDeviceReply, MsgBodyGetAvailableDeviceReply, DeviceXml::GetAvailableDeviceReply>;
using ComMsgGetDeviceCapabilityReply = ComMsgXmlCatalog<MsgIdGetDeviceCapabilityReply, MsgBodyGetDeviceCapabilityReply,
                                                        DeviceXml::GetDeviceCapabilityReply>;

} // namespace Vesk
