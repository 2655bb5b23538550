/*
 * Checks the status notifications: their identifiers and body formats, then the body each writes
 * and what it reads back. Categories form a set; drives, disks and log records are lists of owned
 * records that reading appends to; and the recording and system messages carry one record each.
 * Readers of one record look only at the first child under the root, while the size reader takes
 * every matching child, and values too wide for a field keep their low bits.
 */
#include "Frameworks/Common/ComMsg/Messages/Trigger/ComMsgTriggerStatus.h"

#include "tests/Frameworks/Common/CatalogXml.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using VeskTest::BodyOf;
using VeskTest::IdA;
using VeskTest::IdB;
using VeskTest::Receive;
using VeskTest::RoundTrip;

TEST(ComMsgTriggerStatus, Identifiers) {
    using namespace Vesk;
    // Identities gives each listed class's MsgId and BodyFormat in the listed order; resource and
    // resource device use the binary format, the rest XML.
    const auto identities =
        VeskTest::Identities<ComMsgTriggerCfg, ComMsgTriggerStorage, ComMsgTriggerHddSmart, ComMsgTriggerRecType,
                             ComMsgTriggerRecState, ComMsgTriggerRecSize, ComMsgTriggerRecStorage,
                             ComMsgTriggerRemoteCount, ComMsgTriggerResource, ComMsgTriggerResourceDevice,
                             ComMsgTriggerLogMsg, ComMsgTriggerSystemState>();
    const std::vector<std::pair<unsigned int, unsigned char>> expected = {
        {0x300c0190, BodyFormatXml},    {0x300c01f5, BodyFormatXml}, {0x300c01f6, BodyFormatXml},
        {0x300c0258, BodyFormatXml},    {0x300c0259, BodyFormatXml}, {0x300c025a, BodyFormatXml},
        {0x300c025b, BodyFormatXml},    {0x300c02bc, BodyFormatXml}, {0x300c0320, BodyFormatBinary},
        {0x300c0321, BodyFormatBinary}, {0x300c032a, BodyFormatXml}, {0x300c032b, BodyFormatXml},
    };
    EXPECT_EQ(identities, expected);
}

TEST(ComMsgTriggerStatus, ConfigurationCategories) {
    Vesk::ComMsgTriggerCfg empty;
    EXPECT_EQ(BodyOf(empty), "<TriggerCfg/>");
    Vesk::ComMsgTriggerCfg sent;
    // Categories is a set, so the entries are written in ascending order, 2 before 22, whatever
    // order they were assigned in.
    sent.Categories = {22, 2};
    EXPECT_EQ(BodyOf(sent), "<TriggerCfg><Cfg Category=\"2\"/><Cfg Category=\"22\"/></TriggerCfg>");
    EXPECT_EQ(RoundTrip(sent)->Categories, sent.Categories);

    Vesk::ComMsgTriggerCfg got;
    // Category 0 and a Cfg with no Category add nothing, and the repeated 3 is kept once, leaving
    // {3, 7}.
    ASSERT_EQ(Receive(got, "<TriggerCfg><Cfg Category=\"3\"/><Cfg Category=\"0\"/><Cfg/><Cfg Category=\"3\"/><Cfg "
                           "Category=\"7\"/></TriggerCfg>"),
              0u);
    EXPECT_EQ(got.Categories, (std::set<unsigned long>{3, 7}));
}

TEST(ComMsgTriggerStatus, DrivesAndDisksCarryTheirServers) {
    Vesk::ComMsgTriggerStorage storage;
    auto drive = std::make_unique<Vesk::MsgBodyStorageDrive>();
    drive->RecServerId = VeskTest::A;
    drive->RootPath = "/mnt/a";
    drive->TotalSize = 9000000000LL;
    // Append takes ownership of the drive; the body writes the fields left unset with their
    // defaults, and the 64-bit TotalSize in full.
    storage.Drives.Append(std::move(drive));
    EXPECT_EQ(BodyOf(storage), std::string("<TriggerStorage><Storage RecServerId=\"") + IdA +
                                   "\" RootPath=\"/mnt/a\" VolumeName=\"\" DriveType=\"0\" FileSystem=\"0\" "
                                   "TotalSize=\"9000000000\" FreeSize=\"0\"/></TriggerStorage>");
    const auto drives = RoundTrip(storage);
    ASSERT_EQ(drives->Drives.size(), 1u);
    EXPECT_EQ(drives->Drives.front()->RecServerId, VeskTest::A);
    EXPECT_EQ(drives->Drives.front()->TotalSize, 9000000000LL);

    Vesk::ComMsgTriggerHddSmart disks;
    auto disk = std::make_unique<Vesk::MsgBodyHddSmartInfo>();
    disk->RecServerId = VeskTest::B;
    disk->DiskIndex = 2;
    disk->ModelName = "M";
    Vesk::HddSmartAttr row;
    row.AttrId = 9;
    row.AttrValue = 4294967295u;
    row.Status = 65535;
    // SMART rows are keyed by attribute id; AttrValue is written as signed 32-bit text, "-1",
    // while the 16-bit Status stays "65535".
    disk->SmartAttrs[9] = row;
    disks.Hdds.Append(std::move(disk));
    EXPECT_EQ(BodyOf(disks), std::string("<TriggerHddSmart><HDD RecServerId=\"") + IdB +
                                 "\" DiskIndex=\"2\" ModelName=\"M\" SerialNumber=\"\" FirmwareVersion=\"\"><SMARTInfo "
                                 "AttrId=\"9\" AttrValue=\"-1\" Value=\"0\" Worst=\"0\" Threshold=\"0\" "
                                 "Status=\"65535\"/></HDD></TriggerHddSmart>");
    const auto got = RoundTrip(disks);
    ASSERT_EQ(got->Hdds.size(), 1u);
    EXPECT_EQ(got->Hdds.front()->RecServerId, VeskTest::B);
    // The whole row map must read back equal, unset fields included.
    EXPECT_EQ(got->Hdds.front()->SmartAttrs, disks.Hdds.front()->SmartAttrs);

    Vesk::ComMsgTriggerStorage emptyStorage;
    EXPECT_EQ(BodyOf(emptyStorage), "<TriggerStorage/>");
}

TEST(ComMsgTriggerStatus, RecordingNotifications) {
    Vesk::ComMsgTriggerRecType types;
    types.RecTypes[VeskTest::A] = 4294967295u;
    EXPECT_EQ(BodyOf(types),
              std::string("<TriggerRecType><VideoIn Id=\"") + IdA + "\" RecType=\"-1\"/></TriggerRecType>");
    EXPECT_EQ(RoundTrip(types)->RecTypes, types.RecTypes);

    Vesk::ComMsgTriggerRecState state;
    state.RecServerId = VeskTest::A;
    state.Mode = 65535;
    state.State = 2;
    EXPECT_EQ(BodyOf(state), std::string("<TriggerRecState><RecState RecServerId=\"") + IdA +
                                 "\" Mode=\"65535\" State=\"2\"/></TriggerRecState>");
    const auto stateBack = RoundTrip(state);
    EXPECT_EQ(stateBack->RecServerId, VeskTest::A);
    EXPECT_EQ(stateBack->Mode, 65535);
    EXPECT_EQ(stateBack->State, 2);

    Vesk::ComMsgTriggerRecSize size;
    size.RecServerId = VeskTest::B;
    // NormalSize -1 and an EventSize beyond 32 bits both survive as 64-bit values.
    size.NormalSize = -1;
    size.EventSize = 5000000000LL;
    const auto sizeBack = RoundTrip(size);
    EXPECT_EQ(sizeBack->RecServerId, VeskTest::B);
    EXPECT_EQ(sizeBack->NormalSize, -1);
    EXPECT_EQ(sizeBack->EventSize, 5000000000LL);

    Vesk::ComMsgTriggerRecStorage storage;
    storage.RecServerId = VeskTest::B;
    EXPECT_EQ(RoundTrip(storage)->RecServerId, VeskTest::B);

    Vesk::ComMsgTriggerRemoteCount count;
    count.Count = 12;
    EXPECT_EQ(BodyOf(count), "<TriggerRemoteCount><RemoteCount Count=\"12\"/></TriggerRemoteCount>");
    EXPECT_EQ(RoundTrip(count)->Count, 12u);
}

TEST(ComMsgTriggerStatus, OneRecordReadersLookAtTheFirstChildOnly) {
    Vesk::ComMsgTriggerRecState state;
    // Other is the first child, so nothing is read and Mode keeps 0.
    ASSERT_EQ(Receive(state, "<TriggerRecState><Other/><RecState Mode=\"3\"/></TriggerRecState>"), 0u);
    EXPECT_EQ(state.Mode, 0);
    // The same message is read again: Mode 65539 keeps its low 16 bits, 3, and the second RecState
    // is ignored.
    ASSERT_EQ(Receive(state, "<TriggerRecState><RecState Mode=\"65539\"/><RecState Mode=\"4\"/></TriggerRecState>"),
              0u);
    EXPECT_EQ(state.Mode, 3);

    Vesk::ComMsgTriggerRemoteCount count;
    // The first child is not RemoteCount, so Count stays 0 even though Other has a Count
    // attribute.
    ASSERT_EQ(Receive(count, "<TriggerRemoteCount><Other Count=\"1\"/></TriggerRemoteCount>"), 0u);
    EXPECT_EQ(count.Count, 0u);

    // The size reader takes every RecSize element; the last value of each attribute counts.
    Vesk::ComMsgTriggerRecSize size;
    ASSERT_EQ(Receive(size, "<TriggerRecSize><Other/><RecSize NormalSize=\"1\" EventSize=\"2\"/><RecSize "
                            "NormalSize=\"3\"/></TriggerRecSize>"),
              0u);
    EXPECT_EQ(size.NormalSize, 3);
    EXPECT_EQ(size.EventSize, 2);
}

TEST(ComMsgTriggerStatus, LogEntriesAppend) {
    Vesk::ComMsgTriggerLogMsg sent;
    auto record = std::make_unique<Vesk::MsgBodyLogMsg>();
    record->Time = 1394183100012LL;
    record->Side = 1;
    record->Address = "10.0.0.1";
    record->Type = 4;
    record->Result = -1;
    record->Parmas = "motion";
    sent.LogMsgs.Append(std::move(record));
    const std::string body = BodyOf(sent);
    // The log time's 12 ms are written as ".12".
    EXPECT_EQ(body.rfind("<TriggerLogMsg><LogMsg Time=\"2014-3-7T9:5:0.12Z\" Side=\"1\" Address=\"10.0.0.1\" "
                         "Type=\"4\" Result=\"-1\" Parmas=\"motion\"/>",
                         0),
              0u)
        << body;

    Vesk::ComMsgTriggerLogMsg got;
    // A record put in before reading stays; reading appends, so the list ends with two records and
    // the one read last.
    got.LogMsgs.Append(std::make_unique<Vesk::MsgBodyLogMsg>());
    ASSERT_EQ(Receive(got, body), 0u);
    ASSERT_EQ(got.LogMsgs.size(), 2u);
    EXPECT_EQ(got.LogMsgs.back()->Time, 1394183100012LL);
    EXPECT_EQ(got.LogMsgs.back()->Parmas, "motion");
}

TEST(ComMsgTriggerStatus, SystemState) {
    Vesk::ComMsgTriggerSystemState sent;
    sent.ServerId = VeskTest::A;
    sent.Time = 1394183100120LL;
    sent.State = 200;
    // The 120 ms are written as ".120", the count itself.
    EXPECT_EQ(BodyOf(sent), std::string("<TriggerSystemState><Server Id=\"") + IdA +
                                "\"/><SystemState Time=\"2014-3-7T9:5:0.120Z\" State=\"200\"/></TriggerSystemState>");
    const auto got = RoundTrip(sent);
    EXPECT_EQ(got->ServerId, VeskTest::A);
    EXPECT_EQ(got->Time, 1394183100120LL);
    EXPECT_EQ(got->State, 200);

    Vesk::ComMsgTriggerSystemState other;
    // An Other child is skipped, so its bad Id causes no failure and ServerId stays GuidNone.
    ASSERT_EQ(Receive(other, "<TriggerSystemState><Other Id=\"x\"/></TriggerSystemState>"), 0u);
    EXPECT_EQ(other.ServerId, Vesk::GuidNone);
    // The time text lacks the Z the time reader requires, so Time stays 0 while the read still
    // succeeds; State 257 keeps its low 8 bits, 1.
    ASSERT_EQ(
        Receive(other, "<TriggerSystemState><SystemState Time=\"2014-3-7T9:5:0\" State=\"257\"/></TriggerSystemState>"),
        0u);
    EXPECT_EQ(other.Time, 0);
    EXPECT_EQ(other.State, 1);
}
