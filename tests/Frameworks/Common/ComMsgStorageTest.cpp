/*
 * Exercises the storage query messages: ComMsgGetStorage with its reply listing drives, and
 * ComMsgGetHddSmartInfo with its reply carrying per-disk SMART attribute tables. Each case builds
 * a message and compares BodyOf against exact XML. It then either round-trips the message with
 * RoundTrip or feeds hand-written XML through Receive, which returns 0 when the body is accepted
 * and 1 when it is refused. MakeDisk and ExpectSameDisk supply one disk with two attribute rows
 * and the field-by-field comparison used after a round trip. The cases fix which fields travel,
 * how out-of-range numbers are written and which repeated or unknown elements a reader skips.
 */
#include "Frameworks/Common/ComMsg/Messages/Storage/ComMsgStorage.h"

#include "tests/Frameworks/Common/CatalogXml.h"

#include <gtest/gtest.h>

#include <list>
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

namespace {

// Builds a disk with two SMART rows keyed by AttrId. The same row object is reused, so rows 194
// and 5 share every column except AttrId and AttrValue. Values at the top of their ranges
// (3000000000, 4294967295, 65535) check how the writer renders them.
std::unique_ptr<Vesk::MsgBodyHddSmartInfo> MakeDisk(unsigned long index, const char* model) {
    auto disk = std::make_unique<Vesk::MsgBodyHddSmartInfo>();
    disk->DiskIndex = index;
    disk->ModelName = model;
    disk->SerialNumber = "SN-1";
    disk->FirmwareVersion = "1.0";
    Vesk::HddSmartAttr row;
    row.AttrId = 194;
    row.AttrValue = 3000000000u;
    row.Value = 255;
    row.Worst = 1;
    row.Threshold = 4294967295u;
    row.Status = 65535;
    // SmartAttrs is keyed by AttrId, so the key must match the row's own AttrId for a round trip
    // to compare equal.
    disk->SmartAttrs[row.AttrId] = row;
    row.AttrId = 5;
    row.AttrValue = 0;
    disk->SmartAttrs[row.AttrId] = row;
    return disk;
}

// Compares every field that travels in a reply. RecServerId is left out because replies do not
// carry it.
void ExpectSameDisk(const Vesk::MsgBodyHddSmartInfo& got, const Vesk::MsgBodyHddSmartInfo& sent) {
    EXPECT_EQ(got.DiskIndex, sent.DiskIndex);
    EXPECT_EQ(got.ModelName, sent.ModelName);
    EXPECT_EQ(got.SerialNumber, sent.SerialNumber);
    EXPECT_EQ(got.FirmwareVersion, sent.FirmwareVersion);
    EXPECT_EQ(got.SmartAttrs, sent.SmartAttrs);
}

} // namespace

TEST(ComMsgStorage, Identifiers) {
    using namespace Vesk;
    // Each pair is a message identifier and its body format. A request and its reply differ only
    // in the top byte, 0x10 against 0x20.
    const std::vector<std::pair<unsigned int, unsigned char>> expected = {{0x10070001, BodyFormatXml},
                                                                          {0x20070001, BodyFormatXml},
                                                                          {0x10070002, BodyFormatXml},
                                                                          {0x20070002, BodyFormatXml}};
    EXPECT_EQ((VeskTest::Identities<ComMsgGetStorage, ComMsgGetStorageReply, ComMsgGetHddSmartInfo,
                                    ComMsgGetHddSmartInfoReply>()),
              expected);
}

TEST(ComMsgStorage, StorageRequestUsesTheVolumeRequestRoot) {
    Vesk::ComMsgGetStorage sent;
    // With no servers, the writer still emits an empty RecServers container under the
    // GetRecStorage root.
    EXPECT_EQ(BodyOf(sent), "<GetRecStorage><RecServers/></GetRecStorage>");
    sent.RecServers = {VeskTest::A};
    EXPECT_EQ(BodyOf(sent), std::string("<GetRecStorage><RecServers><RecServer ServerId=\"") + IdA +
                                "\"/></RecServers></GetRecStorage>");
    EXPECT_EQ(RoundTrip(sent)->RecServers, sent.RecServers);
    // Setting AllRecServers makes the writer emit only the AllRecServers marker and drop the
    // listed server.
    sent.AllRecServers = 1;
    EXPECT_EQ(BodyOf(sent), "<GetRecStorage><RecServers><AllRecServers/></RecServers></GetRecStorage>");

    Vesk::ComMsgGetStorage got;
    // A body under the GetStorage root is refused with 1, and nothing from it is taken.
    EXPECT_EQ(Receive(got, "<GetStorage><RecServers><AllRecServers/></RecServers></GetStorage>"), 1u);
    EXPECT_EQ(got.AllRecServers, 0);
    // All servers does not end the list; missing, empty and nil servers add nothing.
    ASSERT_EQ(Receive(got, std::string("<GetRecStorage><RecServers><AllRecServers/><RecServer ServerId=\"") + IdB +
                               "\"/><RecServer/><RecServer ServerId=\"\"/><RecServer "
                               "ServerId=\"00000000-0000-0000-0000-000000000000\"/></RecServers></GetRecStorage>"),
              0u);
    EXPECT_EQ(got.AllRecServers, 1);
    // Only B is kept; the other three RecServer entries add nothing.
    EXPECT_EQ(got.RecServers, std::set<Vesk::Guid>{VeskTest::B});
}

TEST(ComMsgStorage, DrivesRoundTripWithoutTheirServer) {
    Vesk::ComMsgGetStorageReply sent;
    auto drive = std::make_unique<Vesk::MsgBodyStorageDrive>();
    drive->RecServerId = VeskTest::A;
    drive->RootPath = "/mnt/disk1";
    drive->VolumeName = "Disk 1";
    // Negative and 64-bit sizes show that FileSystem, TotalSize and FreeSize are written as signed
    // decimal text.
    drive->FileSystem = -1;
    drive->DriveType = 3;
    drive->TotalSize = 4000000000000LL;
    drive->FreeSize = -5;
    sent.Drives.Append(std::move(drive));
    // A default drive still writes every attribute, with empty strings and zero numbers.
    sent.Drives.Append(std::make_unique<Vesk::MsgBodyStorageDrive>());
    // RecServerId is set on the first drive but does not appear among the written attributes.
    EXPECT_EQ(BodyOf(sent), "<GetStorageReply><Drive RootPath=\"/mnt/disk1\" VolumeName=\"Disk 1\" DriveType=\"3\" "
                            "FileSystem=\"-1\" TotalSize=\"4000000000000\" FreeSize=\"-5\"/><Drive RootPath=\"\" "
                            "VolumeName=\"\" DriveType=\"0\" FileSystem=\"0\" TotalSize=\"0\" "
                            "FreeSize=\"0\"/></GetStorageReply>");
    const auto got = RoundTrip(sent);
    ASSERT_EQ(got->Drives.size(), 2u);
    const Vesk::MsgBodyStorageDrive& first = *got->Drives.front();
    EXPECT_EQ(first.RootPath, "/mnt/disk1");
    EXPECT_EQ(first.VolumeName, "Disk 1");
    EXPECT_EQ(first.FileSystem, -1);
    EXPECT_EQ(first.DriveType, 3);
    EXPECT_EQ(first.TotalSize, 4000000000000LL);
    EXPECT_EQ(first.FreeSize, -5);

    Vesk::ComMsgGetStorageReply read;
    ASSERT_EQ(Receive(read, std::string("<GetStorageReply><Drive RecServerId=\"") + IdA + "\"/></GetStorageReply>"),
              0u);
    ASSERT_EQ(read.Drives.size(), 1u);
    // RecServerId stays unset even when the XML carries it.
    EXPECT_EQ(read.Drives.front()->RecServerId, Vesk::GuidNone);
}

TEST(ComMsgStorage, DiskRequest) {
    Vesk::ComMsgGetHddSmartInfo sent;
    // Server A asks for disks 0 and 2147483647. Server B's empty list still writes a self-closed
    // RecServer element.
    sent.Hdds[VeskTest::A] = {0, 2147483647ul};
    sent.Hdds[VeskTest::B] = {};
    EXPECT_EQ(BodyOf(sent), std::string("<GetHddSmartInfo><RecServer Id=\"") + IdA +
                                "\"><HDD Index=\"0\"/><HDD Index=\"2147483647\"/></RecServer><RecServer Id=\"" + IdB +
                                "\"/></GetHddSmartInfo>");
    EXPECT_EQ(RoundTrip(sent)->Hdds, sent.Hdds);
    // AllRecServers replaces the per-server lists in the written body.
    sent.AllRecServers = 1;
    EXPECT_EQ(BodyOf(sent), "<GetHddSmartInfo><AllRecServers/></GetHddSmartInfo>");

    // Each case gives a body, the expected AllRecServers flag and the expected disk lists per
    // server.
    const struct {
        const char* label;
        std::string body;
        int all;
        std::map<Vesk::Guid, std::list<unsigned long>> hdds;
    } cases[] = {
        {"all servers first ends the body",
         std::string("<GetHddSmartInfo><AllRecServers/><RecServer Id=\"") + IdA + "\"/></GetHddSmartInfo>",
         1,
         {}},
        {"the first item of a server counts",
         std::string("<GetHddSmartInfo><RecServer Id=\"") + IdA +
             "\"><HDD Index=\"1\"/><Other Index=\"9\"/><HDD Index=\"-1\"/></RecServer><RecServer Id=\"" + IdA +
             "\"><HDD Index=\"2\"/></RecServer></GetHddSmartInfo>",
         0,
         {{VeskTest::A, {1, static_cast<unsigned long>(-1L)}}}},
    };
    // In the first case AllRecServers ends reading, so server A is never read. In the second,
    // Other is skipped, Index -1 wraps to the largest unsigned long, and the repeated RecServer A
    // is ignored, so disk 2 is absent.
    for (const auto& c : cases) {
        Vesk::ComMsgGetHddSmartInfo got;
        ASSERT_EQ(Receive(got, c.body), 0u) << c.label;
        EXPECT_EQ(got.AllRecServers, c.all) << c.label;
        EXPECT_EQ(got.Hdds, c.hdds) << c.label;
    }
}

TEST(ComMsgStorage, DiskReplyRoundTripsItsAttributeTables) {
    Vesk::ComMsgGetHddSmartInfoReply sent;
    // B is filled first, yet the written body must start with server A, so servers come out in map
    // order, not insertion order.
    sent.Hdds[VeskTest::B].Append(MakeDisk(1, "Model B"));
    sent.Hdds[VeskTest::A].Append(MakeDisk(0, "Model A0"));
    sent.Hdds[VeskTest::A].Append(MakeDisk(1, "Model A1"));
    const std::string body = BodyOf(sent);
    // rfind from position 0 returns 0 only if the body starts with this text. SMART rows appear in
    // AttrId order (5 before 194). The unsigned values 4294967295 and 3000000000 are written as -1
    // and -1294967296.
    EXPECT_EQ(body.rfind(std::string("<GetHddSmartInfoReply><RecServer Id=\"") + IdA +
                             "\"><HDD DiskIndex=\"0\" ModelName=\"Model A0\" SerialNumber=\"SN-1\" "
                             "FirmwareVersion=\"1.0\"><SMARTInfo AttrId=\"5\" AttrValue=\"0\" Value=\"255\" "
                             "Worst=\"1\" Threshold=\"-1\" Status=\"65535\"/><SMARTInfo AttrId=\"194\" "
                             "AttrValue=\"-1294967296\"",
                         0),
              0u)
        << body;

    const auto got = RoundTrip(sent);
    ASSERT_EQ(got->Hdds.size(), 2u);
    ASSERT_EQ(got->Hdds[VeskTest::A].size(), 2u);
    ExpectSameDisk(*got->Hdds[VeskTest::A].front(), *sent.Hdds[VeskTest::A].front());
    ExpectSameDisk(*got->Hdds[VeskTest::A].back(), *sent.Hdds[VeskTest::A].back());
    ExpectSameDisk(*got->Hdds[VeskTest::B].front(), *sent.Hdds[VeskTest::B].front());
    // RecServerId is not carried, so the disk read back holds GuidNone.
    EXPECT_EQ(got->Hdds[VeskTest::A].front()->RecServerId, Vesk::GuidNone);
}

TEST(ComMsgStorage, DiskReplyReadingRules) {
    Vesk::ComMsgGetHddSmartInfoReply got;
    // The HDD's RecServerId attribute, the Other element and the second RecServer A are all
    // ignored, so server A ends up with one disk.
    ASSERT_EQ(Receive(got, std::string("<GetHddSmartInfoReply><RecServer Id=\"") + IdA +
                               "\"><HDD DiskIndex=\"-1\" RecServerId=\"" + IdB +
                               "\"><SMARTInfo AttrId=\"7\" Worst=\"9\" Value=\"1\"/><SMARTInfo AttrId=\"7\" "
                               "Value=\"2\"/><SMARTInfo AttrId=\"258\" Status=\"65537\"/></HDD><Other/></RecServer>"
                               "<RecServer Id=\"" +
                               IdA + "\"><HDD DiskIndex=\"5\"/></RecServer></GetHddSmartInfoReply>"),
              0u);
    ASSERT_EQ(got.Hdds.size(), 1u);
    ASSERT_EQ(got.Hdds[VeskTest::A].size(), 1u);
    const Vesk::MsgBodyHddSmartInfo& disk = *got.Hdds[VeskTest::A].front();
    // DiskIndex -1 becomes the largest unsigned long.
    EXPECT_EQ(disk.DiskIndex, static_cast<unsigned long>(-1L));
    EXPECT_EQ(disk.RecServerId, Vesk::GuidNone);
    ASSERT_EQ(disk.SmartAttrs.size(), 2u);
    // The later row of a number replaces the earlier one, missing columns read as 0.
    EXPECT_EQ(disk.SmartAttrs.at(7).Value, 2);
    EXPECT_EQ(disk.SmartAttrs.at(7).Worst, 0);
    EXPECT_EQ(disk.SmartAttrs.at(7).AttrId, 7);
    // AttrId 258 is stored under 2 and Status 65537 as 1, each cut to the width of its field.
    EXPECT_EQ(disk.SmartAttrs.at(258 % 256).Status, 1);

    Vesk::ComMsgGetHddSmartInfoReply wrong;
    // A body under the request's root is refused with 1.
    EXPECT_EQ(Receive(wrong, "<GetHddSmartInfo/>"), 1u);
}
