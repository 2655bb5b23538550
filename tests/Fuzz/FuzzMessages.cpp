// A peer's message bodies into the engine: the body of any message class, configuration records inside, and the
// capability tree of a device.

#include "tests/Fuzz/FuzzMessages.h"

#include "tests/Fuzz/FuzzCheck.h"
#include "tests/Fuzz/FuzzTargets.h"
#include "tests/Fuzz/FuzzWire.h"

#include "Bases/XmlReader.h"
#include "Frameworks/Common/ComMsg/Bodies/MsgBodyAllOrControls.h"
#include "Frameworks/Common/ComMsg/Bodies/MsgBodyAllOrIds.h"
#include "Frameworks/Common/ComMsg/Bodies/MsgBodyCfgList.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgAvAdj.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgGetCfg.h"
#include "Frameworks/Common/ComMsg/Messages/Cfg/ComMsgGetCfgExport.h"
#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"
#include "Frameworks/Common/ComMsg/Messages/Device/ComMsgProtocolDevice.h"
#include "Frameworks/Common/ComMsg/Messages/Storage/ComMsgStorage.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemInfo.h"
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemResource.h"
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerStatus.h"
#include "Frameworks/Common/ResourceDevServer.h"
#include "Frameworks/Common/ResourceDevice.h"
#include "Frameworks/Common/ResourceLogServer.h"
#include "Frameworks/Common/ResourceMgntServer.h"
#include "Frameworks/Common/ResourceRecServer.h"
#include "Frameworks/Common/ResourceServer.h"
#include "Frameworks/Common/ResourceStrmServer.h"
#include "Platform/ComService/ComMsgFactory.h"
#include "Platform/Configuration/CfgDataFactory.h"
#include "tests/Frameworks/Common/CfgRecordSamples.h"
#include "tests/Frameworks/Common/ResourceIds.h"

#include <libxml/parser.h>

#include <clocale>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace VeskFuzz {

namespace {

// The engine reads documents into the locale's character set: the program's own, UTF-8.
void UseProgramLocale() {
    // A function-local static makes the call run once per process, on the first use of either
    // factory; if the locale is missing, setlocale returns null and the current locale stays, and
    // the flag that records this is never read.
    static const bool set = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;
    (void)set;
}

} // namespace

// The locale is set before the static factory is built, so records read through it see the locale
// from the start.
Vesk::CfgDataFactory& RecordFactory() {
    UseProgramLocale();
    static Vesk::CfgDataFactory factory;
    // The comma expression turns the fill into the initializer of a static, so every record
    // category is added exactly once, on the first call, however often the factory is asked for.
    static const bool filled = (VeskTest::AddEveryRecordCategory(factory), true);
    (void)filled;
    return factory;
}

Vesk::ComMsgFactory& MessageFactory() {
    UseProgramLocale();
    static Vesk::ComMsgFactory factory;
    // Same pattern as the record factory: the message factory is filled with every class once, on
    // the first call.
    static const bool filled = (AddEveryMessageClass(factory), true);
    (void)filled;
    return factory;
}

// CreateMsg's result is taken into a unique_ptr at once; for an unknown identifier it is null, and
// dynamic_cast of a null pointer gives null, so nothing is dereferenced then.
std::unique_ptr<Vesk::ComMsg> MakeMessage(unsigned int msgId) {
    std::unique_ptr<Vesk::ComMsg> message(MessageFactory().CreateMsg(msgId));
    // Without a factory the records of a configuration message would be passed over unread.
    if (auto* records = dynamic_cast<Vesk::MsgBodyCfgList*>(message.get()))
        records->Factory = &RecordFactory();
    return message;
}

// True only when both hold: the engine's own reader refuses the document, and libxml2 with
// XML_PARSE_HUGE accepts it; any document the engine reads gives false at once.
bool BeyondTheReadersBounds(const void* document, std::size_t length) {
    Vesk::XmlReader reader;
    if (reader.Load(document, static_cast<unsigned long>(length)))
        return false;
    // libxml2 alone, without limits of its own: the document is well-formed.
    xmlDoc* doc = xmlReadMemory(static_cast<const char*>(document), static_cast<int>(length), "noname.xml", nullptr,
                                XML_PARSE_HUGE | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return false;
    // The tree is only needed to learn that parsing succeeded, so it is freed straight away.
    xmlFreeDoc(doc);
    return true;
}

namespace {

// The input of message_xml: the class's place among every class, then the body.
Bytes MessageInput(unsigned int msgId, const Bytes& wire) {
    const std::vector<MessageClass>& classes = EveryMessageClass();
    std::size_t index = 0;
    // AddBodies passes only identifiers taken from this same list, so the search finds each one;
    // with the classes fitting in a byte, MessageXml's data[0] % classes.size() maps the byte back
    // to the same class, e.g. index 5 gives 5 % 203 = 5.
    while (index < classes.size() && classes[index].id != msgId)
        ++index;
    Bytes input{static_cast<std::uint8_t>(index)};
    // The class byte is followed by the body that Body takes from the written message, the same
    // bytes RoundTrip later puts after a header.
    const Bytes body = Body(wire);
    input.insert(input.end(), body.begin(), body.end());
    return input;
}

// The body read into a new message of the class, written, read again and written again: both writes give the same
// bytes. A body that does not read is refused, which is fine.
void RoundTrip(unsigned int msgId, const std::uint8_t* data, std::size_t size) {
    // An empty message is written only to get a valid header of this class; if the class is
    // unknown or its writer fails, there is nothing to test.
    std::unique_ptr<Vesk::ComMsg> blank = MakeMessage(msgId);
    Bytes wire;
    if (!blank || !Marshal(*blank, wire))
        return;
    // The class's own header, with the input as its body.
    wire.resize(Vesk::MsgHdrSize);
    wire.insert(wire.end(), data, data + size);
    SetBodyLength(wire, size);
    std::unique_ptr<Vesk::ComMsg> read = MakeMessage(msgId);
    // A body the reader refuses ends the case without a check.
    if (!Unmarshal(*read, wire))
        return;
    Bytes written;
    // The first write may differ from the input, since reading normalizes it; the checks below
    // compare the second and third generations, which must already be a fixed point.
    if (!Marshal(*read, written))
        return;
    std::unique_ptr<Vesk::ComMsg> again = MakeMessage(msgId);
    if (!Unmarshal(*again, written)) {
        // A written message that cannot be read back is tolerated only when its body is
        // well-formed XML that the engine's reader refuses for its limits; any other refusal stops
        // the run.
        VESK_FUZZ_CHECK(BeyondTheReadersBounds(written.data() + Vesk::MsgHdrSize, written.size() - Vesk::MsgHdrSize));
        return;
    }
    Bytes rewritten;
    VESK_FUZZ_CHECK(Marshal(*again, rewritten));
    // Byte equality of the two writes means read-then-write loses and changes nothing once a body
    // has gone through once.
    VESK_FUZZ_CHECK(written == rewritten);
}

// A heap object handed to the caller; each of the two video inputs uses a different value type, so
// both the list and the range form of every value are written.
Vesk::DeviceCapability* FullCapability(unsigned char seed) {
    auto* device = new Vesk::DeviceCapability;
    device->Id = VeskTest::MakeId(seed);
    device->Result = -3;
    for (unsigned long long type : {Vesk::CapabilityValueList, Vesk::CapabilityValueRange}) {
        Vesk::VideoInCapability video;
        video.CodecId = VeskTest::MakeId(static_cast<unsigned char>(seed + 1));
        video.VideoResValueType = type;
        video.VideoResList = {{352, 240}, {704, 480}, {1920, 1080}};
        video.FrameRateValueType = type;
        video.FrameRateList = {7.5, 15, 29.97};
        video.FrameRateMinimum = 1;
        video.FrameRateMaximum = 30;
        video.BitRateModeValueType = type;
        video.BitRateModeList = {0, 1, 65535};
        video.BitRateModeMinimum = 0;
        video.BitRateModeMaximum = 2;
        video.BitRateValueType = type;
        // 4294967295 is the largest 32-bit unsigned value, so a reader that narrows the bit rate
        // shows up in the round trip.
        video.BitRateList = {64000, 4294967295u};
        video.BitRateMinimum = 32000;
        video.BitRateMaximum = 8000000;
        device->VideoInCapabilities.push_back(video);
    }
    device->ZoneMaxCount = 4;
    device->RegionType = 2;
    device->BlockHorzSplit = 22;
    device->BlockVertSplit = 18;
    device->SensitivityValueType = Vesk::CapabilityValueList;
    device->Sensitivities = {1, 5, 10};
    device->SensitivityMinimum = 1;
    device->SensitivityMaximum = 10;
    device->AudioInCodecIds = {VeskTest::MakeId(40), VeskTest::MakeId(41)};
    device->AudioOutCodecIds = {VeskTest::MakeId(42)};
    return device;
}

// Builds any record type that has Id, Name and State members.
template <class Item> Item* NewItem(unsigned char id, const char* name, unsigned short state) {
    auto* item = new Item;
    item->Id = VeskTest::MakeId(id);
    item->Name = name;
    item->State = state;
    return item;
}

// Three channels with consecutive identifiers: with first = 70 they get 70, 71 and 72, and
// FillResources continues with 73 and 74 for the alarms.
template <class Server> void AddChannels(Server& server, unsigned char first) {
    server.VideoOuts.push_back(NewItem<Vesk::ResourceVideoOut>(first, "Monitor", 1));
    server.AudioIns.push_back(NewItem<Vesk::ResourceAudioIn>(first + 1, "Mic", 2));
    server.AudioOuts.push_back(NewItem<Vesk::ResourceAudioOut>(first + 2, "Speaker", 3));
}

// A recorder's resource tree as the plug-in reports it: the management server with a device of every channel kind,
// a server of every other kind, links and recording kinds; then each other kind of server alone.
void FillResources(Vesk::OwnedRecords<std::list<Vesk::ResourceServer*>>& servers) {
    auto* management = new Vesk::ResourceMgntServer;
    management->Id = VeskTest::MakeId(50);
    // The ampersand and angle brackets make the writer escape text and the reader unescape it.
    management->Name = "Recorder & <co>";
    management->Address = "192.168.0.10";
    management->Port = "80";
    auto* device = new Vesk::ResourceDevice;
    device->Id = VeskTest::MakeId(51);
    device->Type = 3210;
    device->State = 1;
    device->Name = "SIM-DVR-321";
    device->Address = "192.168.0.10";
    device->Port = "554";
    device->UserId = "admin";
    device->UserPassword = "device secret";
    // Four video inputs with identifiers 60 to 63, names CAM 1 to CAM 4, and states alternating 0,
    // 1, 0, 1.
    for (unsigned char channel = 0; channel < 4; ++channel) {
        auto* input = new Vesk::ResourceVideoIn;
        input->Id = VeskTest::MakeId(static_cast<unsigned char>(60 + channel));
        input->Name = "CAM " + std::to_string(channel + 1);
        input->Type = channel;
        input->State = channel % 2;
        device->VideoIns.push_back(input);
    }
    AddChannels(*device, 70);
    device->AlarmIns.push_back(NewItem<Vesk::ResourceAlarmIn>(73, "Door", 1));
    device->AlarmOuts.push_back(NewItem<Vesk::ResourceAlarmOut>(74, "Siren", 0));
    management->Devices.push_back(device);
    auto* recording = new Vesk::ResourceRecServer;
    recording->Id = VeskTest::MakeId(80);
    recording->RecServerType = VeskTest::MakeId(81);
    recording->Name = "Rec";
    recording->ReservedNumber = 7;
    // Refers back to the device's identifier 51, so the recording server's list points at a device
    // that exists in the tree.
    recording->Devices = {VeskTest::MakeId(51)};
    AddChannels(*recording, 82);
    management->RecServers.push_back(recording);
    auto* streaming = new Vesk::ResourceStrmServer;
    streaming->Id = VeskTest::MakeId(90);
    streaming->Name = "Strm";
    AddChannels(*streaming, 91);
    management->StrmServers.push_back(streaming);
    auto* devices = new Vesk::ResourceDevServer;
    devices->Id = VeskTest::MakeId(95);
    devices->Type = 2;
    devices->Name = "Dev";
    management->DevServers.push_back(devices);
    auto* log = new Vesk::ResourceLogServer;
    log->Id = VeskTest::MakeId(96);
    log->Name = "Log";
    management->LogServers.push_back(log);
    // Links video input 60 of the device to identifier 71, the audio input AddChannels gave it.
    management->AvLink[VeskTest::MakeId(60)] = {VeskTest::MakeId(71)};
    auto* av = new Vesk::ResourceAv;
    av->Id = VeskTest::MakeId(60);
    av->RecType = 3;
    management->Avs.push_back(av);
    // Wraps each server record in a ResourceServer with its kind and appends it to the list the
    // reply body holds.
    auto entry = [&](unsigned long long kind, void* record) {
        auto* server = new Vesk::ResourceServer;
        server->Kind = kind;
        server->ServerRecord = record;
        servers.push_back(server);
    };
    entry(Vesk::ResourceServer::KindMgntServer, management);
    // A recording server outside the management server, so a top-level entry of that kind is
    // written too.
    auto* lone = new Vesk::ResourceRecServer;
    lone->Id = VeskTest::MakeId(97);
    lone->Name = "Lone";
    entry(Vesk::ResourceServer::KindRecServer, lone);
}

// Entries of the recorder's log, as the plug-in hands them on.
void FillLog(Vesk::OwnedRecords<std::list<Vesk::MsgBodyLogMsg*>>& entries) {
    for (int i = 0; i < 3; ++i) {
        auto* entry = new Vesk::MsgBodyLogMsg;
        entry->Time = 1394182800000LL + i * 1000;
        entry->Side = static_cast<signed char>(i);
        entry->Address = "10.0.0." + std::to_string(i + 1);
        entry->Type = 14 + i;
        entry->Result = -i;
        entry->Parmas = i == 1 ? "admin & <root>" : "HDD1";
        entries.push_back(entry);
    }
}

Vesk::MsgBodyVideoInAdj* VideoInAdj(unsigned char id) {
    auto* input = new Vesk::MsgBodyVideoInAdj;
    input->VideoInId = VeskTest::MakeId(id);
    // Three adjustments per input with commands 1, 2 and 9; the last field is command * 7, giving
    // 7, 14 and 63.
    for (unsigned short command : {1, 2, 9}) {
        auto* adjustment = new Vesk::MsgBodyVideoAdj;
        *adjustment = {command, -10, 100, 50, command * 7};
        input->Adjs.push_back(adjustment);
    }
    return input;
}

Vesk::MsgBodyStorageDrive* Drive(unsigned char server, const char* path) {
    auto* drive = new Vesk::MsgBodyStorageDrive;
    *drive = {VeskTest::MakeId(server), path, "DATA & more", 3, 2, 2000000000000LL, 123456789012LL};
    return drive;
}

Vesk::MsgBodyHddSmartInfo* Disk(unsigned char server, unsigned long index) {
    auto* disk = new Vesk::MsgBodyHddSmartInfo;
    disk->RecServerId = VeskTest::MakeId(server);
    disk->DiskIndex = index;
    disk->ModelName = "WD20EFRX";
    disk->SerialNumber = "WD-123";
    disk->FirmwareVersion = "80.00A80";
    // Each attribute is stored under the same identifier it carries as its first field, 1 and 194.
    disk->SmartAttrs[1] = {1, 0, 200, 200, 51};
    disk->SmartAttrs[194] = {194, 38, 112, 100, 0};
    return disk;
}

// The body a message class's own writer gives, and where the body has room for more, a fuller one.
void AddBodies(unsigned int msgId, const char* name, std::vector<Seed>& seeds) {
    // The first seed is the body the class's own writer gives for an empty message.
    std::unique_ptr<Vesk::ComMsg> message = MakeMessage(msgId);
    Bytes wire;
    if (!message || !Marshal(*message, wire))
        return;
    seeds.push_back(Seed{"message_xml", name, MessageInput(msgId, wire)});

    bool fuller = false;
    // The casts are independent ifs, not else-ifs, so a body that derives from several of these
    // types is filled by each match; fuller records that at least one matched.
    if (auto* records = dynamic_cast<Vesk::MsgBodyCfgList*>(message.get())) {
        for (auto& record : VeskTest::FullRecordOfEveryCategory())
            records->CfgDataList.push_back(record.release());
        fuller = true;
    }
    if (auto* ids = dynamic_cast<Vesk::MsgBodyAllOrIds*>(message.get())) {
        ids->Ids = {VeskTest::MakeId(1), VeskTest::MakeId(2)};
        fuller = true;
    }
    if (auto* controls = dynamic_cast<Vesk::MsgBodyAllOrControls*>(message.get())) {
        controls->Controls = {{VeskTest::MakeId(1), 1}, {VeskTest::MakeId(2), 65535}};
        fuller = true;
    }
    // The categories run from small values to the largest 32-bit unsigned one.
    const std::set<unsigned long> categories = {1, 2, 24, 4294967295u};
    if (auto* request = dynamic_cast<Vesk::MsgBodyGetCfg*>(message.get())) {
        request->Categories = categories;
        fuller = true;
    }
    if (auto* request = dynamic_cast<Vesk::MsgBodyGetCfgExport*>(message.get())) {
        request->Categories = categories;
        fuller = true;
    }
    if (auto* trigger = dynamic_cast<Vesk::MsgBodyTriggerCfg*>(message.get())) {
        trigger->Categories = categories;
        fuller = true;
    }
    if (auto* resources = dynamic_cast<Vesk::MsgBodyGetResourceReply*>(message.get())) {
        FillResources(resources->Servers);
        fuller = true;
    }
    if (auto* log = dynamic_cast<Vesk::MsgBodyGetLogMsgReply*>(message.get())) {
        log->Count = 3;
        FillLog(log->LogMsgs);
        fuller = true;
    }
    if (auto* log = dynamic_cast<Vesk::MsgBodyTriggerLogMsg*>(message.get())) {
        FillLog(log->LogMsgs);
        fuller = true;
    }
    if (auto* reply = dynamic_cast<Vesk::MsgBodyGetVideoInAdjReply*>(message.get())) {
        reply->VideoInAdjs.push_back(VideoInAdj(60));
        reply->VideoInAdjs.push_back(VideoInAdj(61));
        fuller = true;
    }
    if (auto* request = dynamic_cast<Vesk::MsgBodySetVideoInAdj*>(message.get())) {
        request->VideoInAdjs.push_back(VideoInAdj(60));
        fuller = true;
    }
    if (auto* volumes = dynamic_cast<Vesk::MsgBodyVolumesReply*>(message.get())) {
        volumes->Volumes = {{VeskTest::MakeId(71), 80}, {VeskTest::MakeId(72), -1}};
        fuller = true;
    }
    if (auto* volumes = dynamic_cast<Vesk::MsgBodySetVolumes*>(message.get())) {
        volumes->Volumes = {{VeskTest::MakeId(71), 80}};
        fuller = true;
    }
    if (auto* storage = dynamic_cast<Vesk::MsgBodyGetStorageReply*>(message.get())) {
        storage->Drives.push_back(Drive(80, "/mnt/disk1"));
        storage->Drives.push_back(Drive(80, "/mnt/disk2"));
        fuller = true;
    }
    if (auto* storage = dynamic_cast<Vesk::MsgBodyTriggerStorage*>(message.get())) {
        storage->Drives.push_back(Drive(80, "/mnt/disk1"));
        fuller = true;
    }
    if (auto* request = dynamic_cast<Vesk::MsgBodyGetHddSmartInfo*>(message.get())) {
        // Asks for disks 0 and 1 of recording server 80, the same disks the reply below describes.
        request->Hdds[VeskTest::MakeId(80)] = {0, 1};
        fuller = true;
    }
    if (auto* health = dynamic_cast<Vesk::MsgBodyGetHddSmartInfoReply*>(message.get())) {
        health->Hdds[VeskTest::MakeId(80)].push_back(Disk(80, 0));
        health->Hdds[VeskTest::MakeId(80)].push_back(Disk(80, 1));
        fuller = true;
    }
    if (auto* health = dynamic_cast<Vesk::MsgBodyTriggerHddSmart*>(message.get())) {
        health->Hdds.push_back(Disk(80, 0));
        fuller = true;
    }
    if (auto* tree = dynamic_cast<Vesk::MsgBodyGetDeviceCapabilityReply*>(message.get())) {
        tree->Capabilities[VeskTest::MakeId(1)] = FullCapability(1);
        tree->Capabilities[VeskTest::MakeId(2)] = FullCapability(2);
        fuller = true;
    }
    if (auto* plugins = dynamic_cast<Vesk::MsgBodyGetAvailableDeviceReply*>(message.get())) {
        for (unsigned char n : {60, 61}) {
            auto* device = new Vesk::AvailableDevice;
            // 3000000000 plus n lies above the signed 32-bit range, so a reader that reads the
            // type as signed fails the round trip.
            device->Type = 3000000000u + n;
            device->PluginId = VeskTest::MakeId(n);
            device->Vendor = "Acme & <Sons>";
            device->Model = "DVR-16";
            device->PluginVer = 0x01020304;
            device->Name = "Acme \"DVR\"";
            device->Desc = "Sixteen channels";
            device->License = "(c) Acme";
            // Keyed by the plug-in identifier, 60 and 61, so the two devices are distinct map
            // entries.
            plugins->AvailableDevices[device->PluginId] = device;
        }
        fuller = true;
    }
    // The filled message is written again into wire; the two reply classes that CapabilityTree
    // reads also give seeds of their bare body, without the class byte that message_xml needs.
    if (fuller && Marshal(*message, wire)) {
        seeds.push_back(Seed{"message_xml", std::string(name) + "_full", MessageInput(msgId, wire)});
        if (msgId == Vesk::MsgIdGetDeviceCapabilityReply)
            seeds.push_back(Seed{"capability_tree", "two_devices", Body(wire)});
        if (msgId == Vesk::MsgIdGetAvailableDeviceReply)
            seeds.push_back(Seed{"capability_tree", "two_plugins", Body(wire)});
    }
}

} // namespace

int MessageXml(const std::uint8_t* data, std::size_t size) {
    // An empty input has no byte to choose a class, so it is passed over.
    if (size < 1)
        return 0;
    const std::vector<MessageClass>& classes = EveryMessageClass();
    // The first byte picks the class modulo the class count, so any byte value names some class,
    // and the rest is the body.
    RoundTrip(classes[data[0] % classes.size()].id, data + 1, size - 1);
    return 0;
}

// The same bytes go through both reply classes in turn; each round trip stands alone, so a body
// one reply refuses is still checked by the other.
int CapabilityTree(const std::uint8_t* data, std::size_t size) {
    // The devices' capabilities, and the kinds of device the back end's plug-ins serve: each reply refuses the
    // other's body at its first element.
    RoundTrip(Vesk::MsgIdGetDeviceCapabilityReply, data, size);
    RoundTrip(Vesk::MsgIdGetAvailableDeviceReply, data, size);
    return 0;
}

std::vector<Seed> MessageSeeds() {
    std::vector<Seed> seeds;
    // One or two message_xml seeds per class, plus the two capability_tree seeds, in the order of
    // EveryMessageClass.
    for (const MessageClass& message : EveryMessageClass())
        AddBodies(message.id, message.name, seeds);
    return seeds;
}

} // namespace VeskFuzz
