/*
 * Converts a management server's resource tree to nested XML and back. The tree holds devices with
 * six channel lists, the recording, streaming, device and log servers, audio-to-video links and Av
 * entries. Each record type's attributes are listed once as a tuple of Field bindings. ReadFields
 * matches them by attribute name through Take, and WriteFields emits them in order through Put.
 * Reading builds each child record through ReadInto and appends it to an OwnedRecords list,
 * passing over unknown elements. Writing skips null entries and any element that cannot be opened,
 * together with its contents.
 */
#include "Frameworks/Common/ComMsg/Xml/ComMsgResourceHelper.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Frameworks/Common/OwnedRecords.h"
#include "Frameworks/Common/VeskEncrypt.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <memory>
#include <set>
#include <string>
#include <tuple>

namespace Vesk {

namespace {

constexpr const char* MgntServerElement = "MgntServer";
constexpr const char* DevicesElement = "Devices";
constexpr const char* DeviceElement = "Device";
constexpr const char* RecServerElement = "RecServer";
constexpr const char* StrmServerElement = "StrmServer";
constexpr const char* DevServerElement = "DevServer";
constexpr const char* LogServerElement = "LogServer";
constexpr const char* VideoInElement = "VideoIn";
constexpr const char* VideoOutElement = "VideoOut";
constexpr const char* AudioInElement = "AudioIn";
constexpr const char* AudioOutElement = "AudioOut";
constexpr const char* AlarmInElement = "AlarmIn";
constexpr const char* AlarmOutElement = "AlarmOut";
constexpr const char* AvLinkElement = "AvLink";
// The link uses hyphenated names, distinct from the VideoIn and AudioIn channel elements.
constexpr const char* AvLinkVideoInElement = "Video-In";
constexpr const char* AvLinkAudioInElement = "Audio-In";
constexpr const char* AvsElement = "Avs";
constexpr const char* AvElement = "Av";

constexpr const char* IdAttribute = ComMsgXmlHelper::IdAttribute;
constexpr const char* NameAttribute = "Name";
constexpr const char* TypeAttribute = "Type";
constexpr const char* StateAttribute = "State";
constexpr const char* AddressAttribute = "Address";
constexpr const char* PortAttribute = "Port";
constexpr const char* UserIdAttribute = "UserId";
constexpr const char* UserPasswordAttribute = "UserPassword";
constexpr const char* RecServerTypeAttribute = "RecServerType";
constexpr const char* RecTypeAttribute = "RecType";

using Element = XmlReader::Element;

// One attribute of a record: its name and the field it fills, for reading and writing alike.
template <class T> struct Field {
    const char* name;
    // A reference into the record, so copying the Field or its tuple still fills the record
    // itself; built from a const record, T is const and only Put can take it.
    T& value;
};
// Deduces T from the bound member, so the field lists never spell out types.
template <class T> Field<T> MakeField(const char* name, T& value) {
    return Field<T>{name, value};
}

// A password field: deciphered when read.
struct Enciphered {
    // Its own type makes overload resolution pick the deciphering Take over the plain string one;
    // no Put takes it, so it serves reading only.
    std::string& plain;
};

// The overload is chosen by the type of the bound field, so a field whose type has no Take does
// not compile.
void Take(const std::string& text, Guid& id) {
    id.FromString(text);
}
void Take(const std::string& text, std::string& value) {
    value = text;
}
void Take(const std::string& text, unsigned int& value) {
    ComMsgXmlHelper::ReadValue(text, value);
}
void Take(const std::string& text, unsigned short& value) {
    ComMsgXmlHelper::ReadValue(text, value);
}
// 64-bit fields carry a 32-bit number, widened with its sign.
void Take(const std::string& text, unsigned long& value) {
    // For example "-1" becomes the largest unsigned long.
    value = static_cast<unsigned long>(static_cast<long>(ComMsgXmlHelper::ToInt(text)));
}
void Take(const std::string& text, Enciphered& password) {
    VeskEncrypt::Decrypt(text, password.plain);
}

// Put mirrors Take for writing; unsigned long goes to the writer directly, the other types through
// ComMsgXmlHelper.
void Put(VeskXmlWriter& writer, const char* name, const Guid& id) {
    ComMsgXmlHelper::WriteGuid(writer, name, id);
}
void Put(VeskXmlWriter& writer, const char* name, const std::string& value) {
    ComMsgXmlHelper::WriteValue(writer, name, value);
}
void Put(VeskXmlWriter& writer, const char* name, unsigned int value) {
    ComMsgXmlHelper::WriteValue(writer, name, value);
}
void Put(VeskXmlWriter& writer, const char* name, unsigned short value) {
    ComMsgXmlHelper::WriteValue(writer, name, value);
}
void Put(VeskXmlWriter& writer, const char* name, unsigned long value) {
    writer.WriteAttribute(name, value);
}

// Reads the element's attributes into the fields of the same names; other attributes are passed over.
template <class... T> void ReadFields(VeskXmlReader& reader, Element* element, std::tuple<Field<T>...> fields) {
    // Called once per attribute. The fold tries the fields left to right, and || stops at the
    // first field whose name matches. So when two fields share a name only the first is filled,
    // and a repeated attribute overwrites its field.
    ComMsgXmlHelper::ForEachAttribute(reader, element, [&fields](const std::string& name, const std::string& value) {
        std::apply(
            [&](auto&... field) { (void)((name == field.name ? (Take(value, field.value), true) : false) || ...); },
            fields);
    });
}

// Writes the fields as attributes in their order.
template <class... T> void WriteFields(VeskXmlWriter& writer, std::tuple<Field<T>...> fields) {
    // The comma fold runs Put left to right, so attributes appear in tuple order; DevServerFields,
    // for one, writes Type before Id. Reading matches by name and does not depend on this order.
    std::apply([&writer](auto&... field) { (Put(writer, field.name, field.value), ...); }, fields);
}

// The attributes of each record, in writing order; R is the record, const when writing.
template <class R> auto IdNameState(R& r) {
    // Shared by VideoOut, AudioIn, AudioOut, AlarmIn and AlarmOut; only VideoIn adds Type.
    return std::make_tuple(MakeField(IdAttribute, r.Id), MakeField(NameAttribute, r.Name),
                           MakeField(StateAttribute, r.State));
}
template <class R> auto VideoInFields(R& r) {
    return std::make_tuple(MakeField(IdAttribute, r.Id), MakeField(NameAttribute, r.Name),
                           MakeField(TypeAttribute, r.Type), MakeField(StateAttribute, r.State));
}
template <class R> auto DeviceFields(R& r) {
    // UserId and UserPassword are not listed here: ReadDevice appends them for reading, so
    // WriteDevice writes devices without them.
    return std::make_tuple(MakeField(IdAttribute, r.Id), MakeField(TypeAttribute, r.Type),
                           MakeField(StateAttribute, r.State), MakeField(NameAttribute, r.Name),
                           MakeField(AddressAttribute, r.Address), MakeField(PortAttribute, r.Port));
}
// Shared by MgntServer and StrmServer.
template <class R> auto IdNameAddressPort(R& r) {
    return std::make_tuple(MakeField(IdAttribute, r.Id), MakeField(NameAttribute, r.Name),
                           MakeField(AddressAttribute, r.Address), MakeField(PortAttribute, r.Port));
}
template <class R> auto RecServerFields(R& r) {
    return std::make_tuple(MakeField(IdAttribute, r.Id), MakeField(NameAttribute, r.Name),
                           MakeField(RecServerTypeAttribute, r.RecServerType));
}
template <class R> auto DevServerFields(R& r) {
    return std::make_tuple(MakeField(TypeAttribute, r.Type), MakeField(IdAttribute, r.Id),
                           MakeField(NameAttribute, r.Name));
}
template <class R> auto IdName(R& r) {
    return std::make_tuple(MakeField(IdAttribute, r.Id), MakeField(NameAttribute, r.Name));
}
// Av entries carry only Id and RecType.
template <class R> auto AvFields(R& r) {
    return std::make_tuple(MakeField(IdAttribute, r.Id), MakeField(RecTypeAttribute, r.RecType));
}

// One element per non-null list entry with the attributes fields gives; an entry whose element cannot be opened
// is left out, and so are its children (written by children, when given).
template <class Record, class Fields, class Children>
void WriteEach(VeskXmlWriter& writer, const std::list<Record*>& records, const char* element, Fields fields,
               Children children) {
    for (const Record* record : records) {
        if (!record || !writer.BeginElement(element))
            continue;
        // The attributes come first, while this element is the open one, and then the children
        // nest inside it.
        WriteFields(writer, fields(*record));
        children(*record);
        writer.EndElement();
    }
}
template <class Record, class Fields>
void WriteEach(VeskXmlWriter& writer, const std::list<Record*>& records, const char* element, Fields fields) {
    WriteEach(writer, records, element, fields, [](const Record&) {});
}

// A new record read from child by read, appended to list; freed when reading throws.
template <class Record>
void ReadInto(VeskXmlReader& reader, Element* child, OwnedRecords<std::list<Record*>>& list,
              void (*read)(VeskXmlReader&, Element*, Record&)) {
    // Value-initialized, so fields whose attributes are missing keep what construction gave them.
    auto record = std::make_unique<Record>();
    read(reader, child, *record);
    // Appended only after read returns, so a throwing read leaves the list unchanged; ownership
    // then moves to the list.
    list.Append(std::move(record));
}

// The channels a recording or streaming server holds.
template <class Server>
bool ReadServerChannel(VeskXmlReader& reader, const std::string& name, Element* child, Server& server) {
    // Fits both ResourceRecServer and ResourceStrmServer, which hold the same three channel lists.
    // It returns true when name was one of them; on false, server is left untouched.
    if (name == VideoOutElement)
        ReadInto(reader, child, server.VideoOuts, &ComMsgResourceHelper::ReadVideoOut);
    else if (name == AudioInElement)
        ReadInto(reader, child, server.AudioIns, &ComMsgResourceHelper::ReadAudioIn);
    else if (name == AudioOutElement)
        ReadInto(reader, child, server.AudioOuts, &ComMsgResourceHelper::ReadAudioOut);
    else
        return false;
    return true;
}

template <class Server> void WriteServerChannels(VeskXmlWriter& writer, const Server& server) {
    // Fixed order VideoOut, AudioIn, AudioOut; ReadServerChannel accepts the children in any
    // order.
    ComMsgResourceHelper::WriteVideoOut(writer, server.VideoOuts);
    ComMsgResourceHelper::WriteAudioIn(writer, server.AudioIns);
    ComMsgResourceHelper::WriteAudioOut(writer, server.AudioOuts);
}

// Inserts the identifiers of the element's Id attributes; empty and nil texts add nothing.
void InsertIds(VeskXmlReader& reader, Element* element, std::set<Guid>& ids) {
    ComMsgXmlHelper::ForEachAttribute(reader, element, [&ids](const std::string& name, const std::string& value) {
        Guid id = GuidNone;
        if (name == IdAttribute && id.FromString(value))
            ids.insert(id);
    });
}

void ReadAvLink(VeskXmlReader& reader, Element* element, std::map<Guid, std::set<Guid>>& link) {
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, Element* videoIn) {
        if (name != AvLinkVideoInElement)
            return;
        // Stays nil when there is no Id attribute, and such an entry is dropped below.
        Guid id = GuidNone;
        ComMsgXmlHelper::ForEachAttribute(reader, videoIn,
                                          [&id](const std::string& attribute, const std::string& value) {
                                              if (attribute == IdAttribute)
                                                  id.FromString(value);
                                          });
        // Gathered per Video-In from its Audio-In children: Audio-In elements with Id A, Id A and
        // Id B give {A, B}.
        std::set<Guid> audioIns;
        ComMsgXmlHelper::ForEachChild(reader, videoIn, [&](const std::string& item, Element* audioIn) {
            if (item == AvLinkAudioInElement)
                InsertIds(reader, audioIn, audioIns);
        });
        // The first entry for a video input stays.
        if (!id.None() && !audioIns.empty())
            link.emplace(id, std::move(audioIns));
    });
}

void ReadAv(VeskXmlReader& reader, Element* element, ResourceAv& av) {
    // Has the reader signature ReadInto expects, so Av children go through it like the member
    // readers.
    ReadFields(reader, element, AvFields(av));
}

} // namespace

void ComMsgResourceHelper::ReadMgntServer(VeskXmlReader& reader, Element* element, ResourceMgntServer& server) {
    // Attributes first, then children; the lists and the map are only added to, so reading into a
    // filled server extends it.
    ReadFields(reader, element, IdNameAddressPort(server));
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, Element* child) {
        // Devices sit inside a Devices wrapper, while server records sit directly under
        // MgntServer; every Devices element found appends its devices.
        if (name == DevicesElement) {
            ComMsgXmlHelper::ForEachChild(reader, child, [&](const std::string& item, Element* device) {
                if (item == DeviceElement)
                    ReadInto(reader, device, server.Devices, &ReadDevice);
            });
        } else if (name == RecServerElement) {
            ReadInto(reader, child, server.RecServers, &ReadRecServer);
        } else if (name == StrmServerElement) {
            ReadInto(reader, child, server.StrmServers, &ReadStrmServer);
        } else if (name == DevServerElement) {
            ReadInto(reader, child, server.DevServers, &ReadDevServer);
        } else if (name == LogServerElement) {
            ReadInto(reader, child, server.LogServers, &ReadLogServer);
        } else if (name == AvLinkElement) {
            // Merged into the map with emplace, so an id already present keeps its earlier set.
            ReadAvLink(reader, child, server.AvLink);
        } else if (name == AvsElement) {
            ComMsgXmlHelper::ForEachChild(reader, child, [&](const std::string& item, Element* av) {
                if (item == AvElement)
                    ReadInto(reader, av, server.Avs, &ReadAv);
            });
        }
    });
}

void ComMsgResourceHelper::ReadDevice(VeskXmlReader& reader, Element* element, ResourceDevice& device) {
    // The wrapper refers to device.UserPassword, so the Take chosen for it deciphers straight into
    // the device; as a local it lives until ReadFields returns.
    Enciphered password{device.UserPassword};
    ReadFields(reader, element,
               std::tuple_cat(DeviceFields(device), std::make_tuple(MakeField(UserIdAttribute, device.UserId),
                                                                    MakeField(UserPasswordAttribute, password))));
    // Six channel kinds, each child one new record; any other child is passed over.
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, Element* child) {
        if (name == VideoInElement)
            ReadInto(reader, child, device.VideoIns, &ReadVideoIn);
        else if (name == VideoOutElement)
            ReadInto(reader, child, device.VideoOuts, &ReadVideoOut);
        else if (name == AudioInElement)
            ReadInto(reader, child, device.AudioIns, &ReadAudioIn);
        else if (name == AudioOutElement)
            ReadInto(reader, child, device.AudioOuts, &ReadAudioOut);
        else if (name == AlarmInElement)
            ReadInto(reader, child, device.AlarmIns, &ReadAlarmIn);
        else if (name == AlarmOutElement)
            ReadInto(reader, child, device.AlarmOuts, &ReadAlarmOut);
    });
}

void ComMsgResourceHelper::ReadRecServer(VeskXmlReader& reader, Element* element, ResourceRecServer& server) {
    ReadFields(reader, element, RecServerFields(server));
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, Element* child) {
        // Device children of a recording server carry only an Id, collected into a set, unlike the
        // full Device records under MgntServer.
        if (name == DeviceElement)
            InsertIds(reader, child, server.Devices);
        else
            ReadServerChannel(reader, name, child, server);
    });
}

void ComMsgResourceHelper::ReadStrmServer(VeskXmlReader& reader, Element* element, ResourceStrmServer& server) {
    ReadFields(reader, element, IdNameAddressPort(server));
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, Element* child) {
        ReadServerChannel(reader, name, child, server);
    });
}

void ComMsgResourceHelper::ReadDevServer(VeskXmlReader& reader, Element* element, ResourceDevServer& server) {
    ReadFields(reader, element, DevServerFields(server));
}

void ComMsgResourceHelper::ReadLogServer(VeskXmlReader& reader, Element* element, ResourceLogServer& server) {
    ReadFields(reader, element, IdName(server));
}

void ComMsgResourceHelper::ReadVideoIn(VeskXmlReader& reader, Element* element, ResourceVideoIn& videoIn) {
    ReadFields(reader, element, VideoInFields(videoIn));
}

void ComMsgResourceHelper::ReadVideoOut(VeskXmlReader& reader, Element* element, ResourceVideoOut& videoOut) {
    ReadFields(reader, element, IdNameState(videoOut));
}

void ComMsgResourceHelper::ReadAudioIn(VeskXmlReader& reader, Element* element, ResourceAudioIn& audioIn) {
    ReadFields(reader, element, IdNameState(audioIn));
}

void ComMsgResourceHelper::ReadAudioOut(VeskXmlReader& reader, Element* element, ResourceAudioOut& audioOut) {
    ReadFields(reader, element, IdNameState(audioOut));
}

void ComMsgResourceHelper::ReadAlarmIn(VeskXmlReader& reader, Element* element, ResourceAlarmIn& alarmIn) {
    ReadFields(reader, element, IdNameState(alarmIn));
}

void ComMsgResourceHelper::ReadAlarmOut(VeskXmlReader& reader, Element* element, ResourceAlarmOut& alarmOut) {
    ReadFields(reader, element, IdNameState(alarmOut));
}

void ComMsgResourceHelper::WriteMgntServer(VeskXmlWriter& writer, const ResourceMgntServer& server) {
    // When MgntServer cannot be opened nothing at all is written.
    if (!writer.BeginElement(MgntServerElement))
        return;
    WriteFields(writer, IdNameAddressPort(server));
    // The Devices wrapper is written even for an empty list, matching the wrapper ReadMgntServer
    // looks for.
    if (writer.BeginElement(DevicesElement)) {
        WriteDevice(writer, server.Devices);
        writer.EndElement();
    }
    // Server records go directly under MgntServer grouped by kind: all RecServer, then StrmServer,
    // DevServer and LogServer.
    for (const ResourceRecServer* recServer : server.RecServers)
        if (recServer)
            WriteRecServer(writer, *recServer);
    for (const ResourceStrmServer* strmServer : server.StrmServers)
        if (strmServer)
            WriteStrmServer(writer, *strmServer);
    for (const ResourceDevServer* devServer : server.DevServers)
        if (devServer)
            WriteDevServer(writer, *devServer);
    for (const ResourceLogServer* logServer : server.LogServers)
        if (logServer)
            WriteLogServer(writer, *logServer);
    // The map iterates by ascending video identifier, and each set by ascending audio identifier.
    if (writer.BeginElement(AvLinkElement)) {
        for (const auto& [videoIn, audioIns] : server.AvLink) {
            // A Video-In that cannot be opened is skipped with all its Audio-In children.
            if (!writer.BeginElement(AvLinkVideoInElement))
                continue;
            Put(writer, IdAttribute, videoIn);
            for (const Guid& audioIn : audioIns) {
                if (!writer.BeginElement(AvLinkAudioInElement))
                    continue;
                Put(writer, IdAttribute, audioIn);
                writer.EndElement();
            }
            writer.EndElement();
        }
        writer.EndElement();
    }
    if (writer.BeginElement(AvsElement)) {
        WriteEach(writer, server.Avs, AvElement, [](const ResourceAv& av) { return AvFields(av); });
        writer.EndElement();
    }
    writer.EndElement();
}

void ComMsgResourceHelper::WriteRecServer(VeskXmlWriter& writer, const ResourceRecServer& server) {
    if (!writer.BeginElement(RecServerElement))
        return;
    WriteFields(writer, RecServerFields(server));
    // One Device per identifier, in set order, with only the Id attribute, the form ReadRecServer
    // collects.
    for (const Guid& device : server.Devices) {
        if (!writer.BeginElement(DeviceElement))
            continue;
        Put(writer, IdAttribute, device);
        writer.EndElement();
    }
    // Channels follow the devices; the reader takes children in any order.
    WriteServerChannels(writer, server);
    writer.EndElement();
}

void ComMsgResourceHelper::WriteStrmServer(VeskXmlWriter& writer, const ResourceStrmServer& server) {
    if (!writer.BeginElement(StrmServerElement))
        return;
    WriteFields(writer, IdNameAddressPort(server));
    WriteServerChannels(writer, server);
    writer.EndElement();
}

void ComMsgResourceHelper::WriteDevServer(VeskXmlWriter& writer, const ResourceDevServer& server) {
    if (!writer.BeginElement(DevServerElement))
        return;
    WriteFields(writer, DevServerFields(server));
    writer.EndElement();
}

void ComMsgResourceHelper::WriteLogServer(VeskXmlWriter& writer, const ResourceLogServer& server) {
    if (!writer.BeginElement(LogServerElement))
        return;
    WriteFields(writer, IdName(server));
    writer.EndElement();
}

void ComMsgResourceHelper::WriteDevice(VeskXmlWriter& writer, const std::list<ResourceDevice*>& devices) {
    // Each device gets DeviceFields as attributes and its six channel lists nested inside, in the
    // order the lambda below calls them.
    WriteEach(
        writer, devices, DeviceElement, [](const ResourceDevice& device) { return DeviceFields(device); },
        [&writer](const ResourceDevice& device) {
            WriteVideoIn(writer, device.VideoIns);
            WriteVideoOut(writer, device.VideoOuts);
            WriteAudioIn(writer, device.AudioIns);
            WriteAudioOut(writer, device.AudioOuts);
            WriteAlarmIn(writer, device.AlarmIns);
            WriteAlarmOut(writer, device.AlarmOuts);
        });
}

void ComMsgResourceHelper::WriteVideoIn(VeskXmlWriter& writer, const std::list<ResourceVideoIn*>& videoIns) {
    // VideoInFields adds Type, which the writers of the other five channel kinds leave out.
    WriteEach(writer, videoIns, VideoInElement, [](const ResourceVideoIn& videoIn) { return VideoInFields(videoIn); });
}

void ComMsgResourceHelper::WriteVideoOut(VeskXmlWriter& writer, const std::list<ResourceVideoOut*>& videoOuts) {
    WriteEach(writer, videoOuts, VideoOutElement, [](const ResourceVideoOut& leaf) { return IdNameState(leaf); });
}

void ComMsgResourceHelper::WriteAudioIn(VeskXmlWriter& writer, const std::list<ResourceAudioIn*>& audioIns) {
    WriteEach(writer, audioIns, AudioInElement, [](const ResourceAudioIn& leaf) { return IdNameState(leaf); });
}

void ComMsgResourceHelper::WriteAudioOut(VeskXmlWriter& writer, const std::list<ResourceAudioOut*>& audioOuts) {
    WriteEach(writer, audioOuts, AudioOutElement, [](const ResourceAudioOut& leaf) { return IdNameState(leaf); });
}

void ComMsgResourceHelper::WriteAlarmIn(VeskXmlWriter& writer, const std::list<ResourceAlarmIn*>& alarmIns) {
    WriteEach(writer, alarmIns, AlarmInElement, [](const ResourceAlarmIn& leaf) { return IdNameState(leaf); });
}

void ComMsgResourceHelper::WriteAlarmOut(VeskXmlWriter& writer, const std::list<ResourceAlarmOut*>& alarmOuts) {
    WriteEach(writer, alarmOuts, AlarmOutElement, [](const ResourceAlarmOut& leaf) { return IdNameState(leaf); });
}

} // namespace Vesk
