/*
 * Checks the system-resource messages (server inventory, time zones, backend adapters and
 * processor, memory and network status) against their XML bodies. The tests share fixed samples: a
 * time zone with its expected attribute text and an engine time whose text equals SampleText.
 * BodyOf fixes the exact writer output, RoundTrip shows what the reader restores, and Receive with
 * hand-written bodies probes skipped children, last-wins duplicates, truncation and refusal. The
 * messages hold raw pointers that the tests allocate and push straight into the reply lists and
 * maps.
 */
#include "Frameworks/Common/ComMsg/Messages/System/ComMsgSystemResource.h"
#include "Frameworks/Common/ResourceDevServer.h"
#include "Frameworks/Common/ResourceLogServer.h"
#include "Frameworks/Common/ResourceMgntServer.h"
#include "Frameworks/Common/ResourceRecServer.h"
#include "Frameworks/Common/ResourceStrmServer.h"

#include "tests/Frameworks/Common/CatalogXml.h"
#include "tests/Frameworks/Common/Utf8Locale.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <locale>
#include <string>
#include <vector>

namespace {

using namespace Vesk;
using namespace VeskTest;

// The sample time as engine time (milliseconds since 1601) and its text.
const long long SampleEngineTime = VeskTest::SampleSeconds * 1000 + 12 + 11644473600000LL;
// The same instant that SampleEngineTime holds, in the unpadded form the writer uses.
const char* const SampleText = "2014-3-5T7:8:9.12Z";

// Pairs a ResourceServer entry with a fresh record of the chosen type. Kind is the only thing that
// tells a reader which record type ServerRecord points to.
template <class Record> ResourceServer* NewEntry(unsigned long long kind, const std::string& name) {
    auto* entry = new ResourceServer;
    auto* record = new Record;
    record->Name = name;
    entry->Kind = kind;
    entry->ServerRecord = record;
    return entry;
}

// Starts from a zeroed zone so that the year, StandardBias and the other unset parts are 0. The
// date year of 0 shows up as the leading "0-" in SampleZoneAttributes.
TimeZone SampleZone() {
    TimeZone zone = {};
    zone.Bias = -540;
    zone.StandardDate.nMonth = 10;
    zone.StandardDate.nDay = 5;
    zone.DaylightDate.nMonth = 4;
    zone.DaylightDate.nDay = 1;
    zone.DaylightBias = -60;
    // StandardName is set only to show that the writer leaves it out.
    std::wcscpy(zone.StandardName, L"Korea Standard Time");
    return zone;
}

// Expected attribute text for SampleZone; the attribute is spelled DayLightDate, and each date is
// written as year-month-day.
const char* const SampleZoneAttributes =
    "Bias=\"-540\" StandardDate=\"0-10-5\" StandardBias=\"0\" DayLightDate=\"0-4-1\" DayLightBias=\"-60\"";

TEST(SystemResourceMessages, IdentifiersAndBodyForms) {
    const auto identities = VeskTest::Identities<
        ComMsgGetResource, ComMsgGetResourceReply, ComMsgGetTimeZoneList, ComMsgGetTimeZoneListReply,
        ComMsgGetTimeZoneDisplayList, ComMsgGetTimeZoneDisplayListReply, ComMsgGetAvailableBackendAdapter,
        ComMsgGetAvailableBackendAdapterReply, ComMsgGetCpuStatus, ComMsgGetCpuStatusReply, ComMsgGetMemStatus,
        ComMsgGetMemStatusReply, ComMsgGetNicStatus, ComMsgGetNicStatusReply>();
    // Requests use 0x100b and replies 0x200b with matching low halves, and the three status
    // requests are XML where the other requests are binary.
    const decltype(identities) expected = {
        {0x100b0002, BodyFormatBinary}, {0x200b0002, BodyFormatXml},    {0x100b000a, BodyFormatBinary},
        {0x200b000a, BodyFormatXml},    {0x100b000b, BodyFormatBinary}, {0x200b000b, BodyFormatXml},
        {0x100b000c, BodyFormatBinary}, {0x200b000c, BodyFormatXml},    {0x100b000d, BodyFormatXml},
        {0x200b000d, BodyFormatXml},    {0x100b000e, BodyFormatXml},    {0x200b000e, BodyFormatXml},
        {0x100b000f, BodyFormatXml},    {0x200b000f, BodyFormatXml},
    };
    EXPECT_EQ(identities, expected);
}

TEST(SystemResourceMessages, ResourceReplyKeepsEveryKindInListOrder) {
    ComMsgGetResourceReply sent;
    sent.Servers.push_back(NewEntry<ResourceMgntServer>(ResourceServer::KindMgntServer, "Recorder"));
    sent.Servers.push_back(NewEntry<ResourceRecServer>(ResourceServer::KindRecServer, "Rec"));
    sent.Servers.push_back(NewEntry<ResourceStrmServer>(ResourceServer::KindStrmServer, "Strm"));
    sent.Servers.push_back(NewEntry<ResourceDevServer>(ResourceServer::KindDevServer, "Dev"));
    sent.Servers.push_back(NewEntry<ResourceLogServer>(ResourceServer::KindLogServer, "Log"));
    // An entry of no known kind writes nothing.
    sent.Servers.push_back(new ResourceServer);
    // ChildNames gives the element names under the root in order, so the six entries yield five
    // elements with the kind-less one missing.
    const std::string body = BodyOf(sent);
    EXPECT_EQ(ChildNames(body),
              (std::vector<std::string>{"MgntServer", "RecServer", "StrmServer", "DevServer", "LogServer"}))
        << body;

    auto got = RoundTrip(sent);
    const std::vector<unsigned long long> kinds = {ResourceServer::KindMgntServer, ResourceServer::KindRecServer,
                                                   ResourceServer::KindStrmServer, ResourceServer::KindDevServer,
                                                   ResourceServer::KindLogServer};
    // The kind-less entry is not written, so only five entries come back, each still paired with a
    // record.
    ASSERT_EQ(got->Servers.size(), kinds.size());
    auto entry = got->Servers.begin();
    for (unsigned long long kind : kinds) {
        EXPECT_EQ((*entry)->Kind, kind);
        EXPECT_NE((*entry)->ServerRecord, nullptr);
        ++entry;
    }
    // The cast is valid only because Kind identified the record type; the reader must create the
    // record type that matches the element name.
    EXPECT_EQ(static_cast<ResourceMgntServer*>(got->Servers.front()->ServerRecord)->Name, "Recorder");
    EXPECT_EQ(static_cast<ResourceLogServer*>(got->Servers.back()->ServerRecord)->Name, "Log");
}

TEST(SystemResourceMessages, ResourceReplySkipsOtherChildrenAndRefusesMalformedIdentifiers) {
    ComMsgGetResourceReply got;
    // The unknown Device element is skipped without failing the body, and only the LogServer entry
    // is kept.
    ASSERT_EQ(Receive(got, "<GetResourceReply><Device Name=\"x\"/><LogServer Name=\"Log\"/></GetResourceReply>"), 0u);
    ASSERT_EQ(got.Servers.size(), 1u);
    EXPECT_EQ(got.Servers.front()->Kind, ResourceServer::KindLogServer);

    ComMsgGetResourceReply bad;
    // A malformed Id inside a server element refuses the whole body, and no partial entry is left
    // in the list.
    EXPECT_EQ(Receive(bad, "<GetResourceReply><LogServer Id=\"not-an-id\"/></GetResourceReply>"), 1u);
    EXPECT_TRUE(bad.Servers.empty());
}

TEST(SystemResourceMessages, TimeZoneListKeepsBiasesAndDatesButNotNames) {
    ComMsgGetTimeZoneListReply sent;
    sent.TimeZones.push_back(new TimeZone(SampleZone()));
    EXPECT_EQ(BodyOf(sent),
              std::string("<GetTimeZoneListReply><TimeZone ") + SampleZoneAttributes + "/></GetTimeZoneListReply>");
    auto got = RoundTrip(sent);
    ASSERT_EQ(got->TimeZones.size(), 1u);
    const TimeZone& zone = *got->TimeZones.front();
    EXPECT_EQ(zone.Bias, -540);
    EXPECT_EQ(zone.StandardDate.nMonth, 10);
    EXPECT_EQ(zone.StandardDate.nDay, 5);
    EXPECT_EQ(zone.DaylightDate.nMonth, 4);
    EXPECT_EQ(zone.DaylightBias, -60);
    // The name was never written, so the read-back zone has an empty StandardName.
    EXPECT_EQ(zone.StandardName[0], L'\0');

    ComMsgGetTimeZoneListReply named;
    ASSERT_EQ(Receive(named, "<GetTimeZoneListReply><TimeZone StandardName=\"KST\"/></GetTimeZoneListReply>"), 0u);
    // The reader still accepts a StandardName attribute even though the writer never emits it.
    EXPECT_EQ(std::wstring(named.TimeZones.front()->StandardName), L"KST");
}

TEST(SystemResourceMessages, TimeZoneDisplayTextsAndZone) {
    // Display texts are wide strings converted through the current locale, so a UTF-8 locale is
    // needed for the non-ASCII character to survive.
    const Utf8Locale utf8;
    ComMsgGetTimeZoneDisplayListReply sent;
    auto* display = new TimeZoneDisplay{};
    std::wcscpy(display->Display, L"(GMT+09:00) Seoul \u00e9");
    std::wcscpy(display->Std, L"Korea");
    std::wcscpy(display->Dlt, L"Korea DST");
    display->MapID_x = -3;
    display->MapID_y = 7;
    display->Zone = SampleZone();
    sent.TimeZoneDisplays.push_back(display);
    // The é is written as its two UTF-8 bytes, the attributes follow a fixed order with Dlt last,
    // and the zone is a nested TimeZone element.
    EXPECT_EQ(BodyOf(sent), std::string("<GetTimeZoneDisplayListReply><TimeZoneDisplay Display=\"(GMT+09:00) Seoul "
                                        "\xC3\xA9\" Std=\"Korea\" MapID_x=\"-3\" MapID_y=\"7\" Dlt=\"Korea DST\">"
                                        "<TimeZone ") +
                                SampleZoneAttributes + "/></TimeZoneDisplay></GetTimeZoneDisplayListReply>");
    auto got = RoundTrip(sent);
    ASSERT_EQ(got->TimeZoneDisplays.size(), 1u);
    const TimeZoneDisplay& read = *got->TimeZoneDisplays.front();
    EXPECT_EQ(std::wstring(read.Display), std::wstring(display->Display));
    EXPECT_EQ(std::wstring(read.Dlt), L"Korea DST");
    EXPECT_EQ(read.MapID_x, -3);
    EXPECT_EQ(read.Zone.Bias, -540);

    // A zone that is not the first child is not read; a display text is cut to 127 characters.
    ComMsgGetTimeZoneDisplayListReply late;
    // 300 characters of Std go in, but only the first 127 are kept on read.
    ASSERT_EQ(Receive(late, "<GetTimeZoneDisplayListReply><TimeZoneDisplay Std=\"" + std::string(300, 'x') +
                                "\"><Other/><TimeZone Bias=\"60\"/></TimeZoneDisplay></GetTimeZoneDisplayListReply>"),
              0u);
    ASSERT_EQ(late.TimeZoneDisplays.size(), 1u);
    // The zone comes after Other, so it is not read and Bias keeps its zero default.
    EXPECT_EQ(late.TimeZoneDisplays.front()->Zone.Bias, 0);
    EXPECT_EQ(std::wstring(late.TimeZoneDisplays.front()->Std), std::wstring(127, L'x'));
}

TEST(SystemResourceMessages, DisplayTextTheLocaleCannotHoldIsWrittenEmpty) {
    // The classic locale has no form for é, so converting Display fails.
    std::locale::global(std::locale::classic());
    ComMsgGetTimeZoneDisplayListReply sent;
    auto* display = new TimeZoneDisplay{};
    std::wcscpy(display->Display, L"Seoul \u00e9");
    std::wcscpy(display->Std, L"Korea");
    sent.TimeZoneDisplays.push_back(display);
    const std::string body = BodyOf(sent);
    // A failed conversion writes that attribute as empty while the other attributes are still
    // written normally.
    EXPECT_NE(body.find("Display=\"\" Std=\"Korea\""), std::string::npos) << body;
}

TEST(SystemResourceMessages, AvailableAdaptersByPluginIdentifier) {
    ComMsgGetAvailableBackendAdapterReply empty;
    // An empty adapter map still writes the AvailableBackendAdapter wrapper element.
    EXPECT_EQ(BodyOf(empty), "<GetAvailableBackendAdapterReply><AvailableBackendAdapter/>"
                             "</GetAvailableBackendAdapterReply>");

    ComMsgGetAvailableBackendAdapterReply sent;
    // Adapters are keyed by their PluginId; the key and the PluginId field hold the same
    // identifier.
    sent.Adapters[GuidOf(IdA.c_str())] =
        new AvailableBackendAdapter{GuidOf(IdA.c_str()), "Nuv", "H264", -1, "Adapter", "Desc", "Free"};
    EXPECT_EQ(BodyOf(sent), "<GetAvailableBackendAdapterReply><AvailableBackendAdapter><BackendAdapter PluginId=\"" +
                                IdA +
                                "\" Vendor=\"Nuv\" Model=\"H264\" PluginVer=\"-1\" Name=\"Adapter\" "
                                "Desc=\"Desc\" License=\"Free\"/></AvailableBackendAdapter>"
                                "</GetAvailableBackendAdapterReply>");
    auto got = RoundTrip(sent);
    ASSERT_EQ(got->Adapters.size(), 1u);
    // PluginVer is signed, so -1 is written as "-1" and read back unchanged.
    EXPECT_EQ(got->Adapters.at(GuidOf(IdA.c_str()))->PluginVer, -1);

    ComMsgGetAvailableBackendAdapterReply twice;
    ASSERT_EQ(Receive(twice, "<GetAvailableBackendAdapterReply><AvailableBackendAdapter><BackendAdapter PluginId=\"" +
                                 IdB + "\" Name=\"first\"/><BackendAdapter PluginId=\"" + IdB +
                                 "\" Name=\"second\"/></AvailableBackendAdapter></GetAvailableBackendAdapterReply>"),
              0u);
    // Two adapters with the same PluginId share one map key, so the later one replaces the earlier
    // one and one entry remains.
    ASSERT_EQ(twice.Adapters.size(), 1u);
    EXPECT_EQ(twice.Adapters.begin()->second->Name, "second");
}

TEST(SystemResourceMessages, StatusRequestNamesItsServer) {
    ComMsgGetNicStatus sent;
    sent.ServerId = GuidOf(IdA.c_str());
    EXPECT_EQ(BodyOf(sent), "<GetNicStatus><Server Id=\"" + IdA + "\"/></GetNicStatus>");
    EXPECT_EQ(RoundTrip(sent)->ServerId, sent.ServerId);
    // A request with no server set still writes the Server element, with an empty Id.
    EXPECT_EQ(BodyOf(ComMsgGetCpuStatus()), "<GetCpuStatus><Server Id=\"\"/></GetCpuStatus>");

    ComMsgGetMemStatus last;
    ASSERT_EQ(Receive(last, "<GetMemStatus><Server Id=\"" + IdA + "\"/><Server Id=\"" + IdB + "\"/></GetMemStatus>"),
              0u);
    // With two Server children the last one read sets ServerId.
    EXPECT_EQ(last.ServerId, GuidOf(IdB.c_str()));
    // A body for a different status type is refused even though its content has the same shape.
    EXPECT_EQ(Receive(last, "<GetCpuStatus><Server Id=\"" + IdA + "\"/></GetCpuStatus>"), 1u);
}

TEST(SystemResourceMessages, ProcessorReplyInOrder) {
    ComMsgGetCpuStatusReply sent;
    sent.ServerId = GuidOf(IdA.c_str());
    sent.CpuTotalUsage = 55;
    sent.ProcessorsUsage = {10, 20, 30};
    sent.CheckTime = SampleEngineTime;
    const std::string body = BodyOf(sent);
    // Each processor usage becomes its own ProcessorsUsage element, written in list order between
    // the total and CheckTime.
    EXPECT_EQ(body, "<GetCpuStatusReply><Server Id=\"" + IdA +
                        "\"/><CpuTotalUsage Usage=\"55\"/><ProcessorsUsage Usage=\"10\"/><ProcessorsUsage "
                        "Usage=\"20\"/><ProcessorsUsage Usage=\"30\"/><CheckTime Time=\"" +
                        SampleText + "\"/></GetCpuStatusReply>");
    auto got = RoundTrip(sent);
    EXPECT_EQ(got->ServerId, sent.ServerId);
    EXPECT_EQ(got->CpuTotalUsage, 55u);
    EXPECT_EQ(got->ProcessorsUsage, (std::list<unsigned long>{10, 20, 30}));
    EXPECT_EQ(got->CheckTime, SampleEngineTime);
}

TEST(SystemResourceMessages, MemoryAndNetworkReplies) {
    ComMsgGetMemStatusReply memory;
    memory.TotalPhysicalMemoryByte = 3000000000UL;
    memory.AvailPhysicalMemoryByte = 1000;
    const std::string memoryBody = BodyOf(memory);
    // Server and CheckTime are written even though this test never sets them.
    EXPECT_EQ(ChildNames(memoryBody),
              (std::vector<std::string>{"Server", "TotalPhysicalMemoryByte", "AvailPhysicalMemoryByte", "CheckTime"}));
    // A byte count past the signed 32-bit range is written as its signed value, just like Count in
    // the log reply, and reads back sign-extended.
    EXPECT_NE(memoryBody.find("<TotalPhysicalMemoryByte Size=\"-1294967296\"/>"), std::string::npos) << memoryBody;
    auto gotMemory = RoundTrip(memory);
    EXPECT_EQ(gotMemory->TotalPhysicalMemoryByte, 0xFFFFFFFFB2D05E00UL);
    EXPECT_EQ(gotMemory->AvailPhysicalMemoryByte, 1000u);

    ComMsgGetNicStatusReply network;
    // Each NicInfo is held by value in list order: description, bandwidth, then sent and received
    // bytes per second.
    network.NicInfos.push_back({"eth0", 1000, 5, 6});
    network.NicInfos.push_back({"eth1", 100, 7, 8});
    network.CheckTime = SampleEngineTime;
    const std::string networkBody = BodyOf(network);
    EXPECT_NE(networkBody.find("<NicInfo Description=\"eth0\" Bandwidth=\"1000\" BytesSentPerSec=\"5\" "
                               "BytesRecvPerSec=\"6\"/>"),
              std::string::npos)
        << networkBody;
    auto gotNetwork = RoundTrip(network);
    ASSERT_EQ(gotNetwork->NicInfos.size(), 2u);
    // Both entries come back in order with their per-second counters, so the last element read
    // becomes the back of the list.
    EXPECT_EQ(gotNetwork->NicInfos.back().Description, "eth1");
    EXPECT_EQ(gotNetwork->NicInfos.back().BytesRecvPerSec, 8u);
    EXPECT_EQ(gotNetwork->CheckTime, SampleEngineTime);
}

} // namespace
