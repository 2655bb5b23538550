// The reading, writing and equality rules where configuration records differ from one another.

#include "Frameworks/Common/Configurations/CfgEventAlarmInData.h"
#include "Frameworks/Common/Configurations/CfgEventData.h"
#include "Frameworks/Common/Configurations/CfgEventEmergencyData.h"
#include "Frameworks/Common/Configurations/CfgEventMotionData.h"
#include "Frameworks/Common/Configurations/CfgHolidayData.h"
#include "Frameworks/Common/Configurations/CfgNetworkData.h"
#include "Frameworks/Common/Configurations/CfgNetworkRemoteData.h"
#include "Frameworks/Common/Configurations/CfgRecScheduleData.h"
#include "Frameworks/Common/Configurations/CfgRecStorageData.h"
#include "Frameworks/Common/Configurations/CfgResourceAudioInData.h"
#include "Frameworks/Common/Configurations/CfgResourceAvLinkData.h"
#include "Frameworks/Common/Configurations/CfgResourceData.h"
#include "Frameworks/Common/Configurations/CfgSystemDateTimeData.h"
#include "Frameworks/Common/Configurations/CfgSystemSettingData.h"
#include "Frameworks/Common/Configurations/CfgUserAccountData.h"
#include "Platform/Configuration/CfgXmlReader.h"
#include "tests/Frameworks/Common/CfgRecordText.h"
#include "tests/Frameworks/Common/ResourceIds.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

using namespace Vesk;
using VeskTest::CfgDocument;
using VeskTest::IdText;
using VeskTest::LoadCfgText;
using VeskTest::MakeId;
using VeskTest::SaveCfgText;

namespace {

// Starts with a space so it can follow an element name directly, as in "<Device" + Id(1), giving
// an Id attribute holding the text form of MakeId(n).
std::string Id(unsigned char n) {
    return " Id=\"" + IdText(n) + "\"";
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

// A device read from text gets 10 for each timeout and retry count it does not carry, not zero,
// while its type and password stay empty.
TEST(CfgResourceRecordsTest, DevicesReadFromDocumentsWaitTenByDefault) {
    CfgResourceData data;
    ASSERT_EQ(LoadCfgText(data, CfgDocument("<Resources><Device" + Id(1) +
                                            " DeviceName=\"Hall\"><VideoIns><VideoIn Name=\"x\"" + Id(2) +
                                            "/><VideoIn" + Id(3) +
                                            "/><VideoIn Id=\"\"/></VideoIns></Device>"
                                            "<MgntServer ServerName=\"lost\"/></Resources>")),
              0);
    // The MgntServer element after the device is read into its own member and adds no device, so
    // Devices holds only the one Device element.
    ASSERT_EQ(data.Devices.size(), 1u);
    const CfgResourceData::Device& device = data.Devices.front();
    EXPECT_EQ(device.Id, MakeId(1));
    EXPECT_EQ(device.DeviceName, "Hall");
    EXPECT_EQ(device.ConnectionTimeout, 10u);
    EXPECT_EQ(device.MaxRetryConnectionCount, 10u);
    EXPECT_EQ(device.StreamingTimeout, 10u);
    EXPECT_EQ(device.MaxRetryStreamingCount, 10u);
    EXPECT_EQ(device.DeviceType, 0u);
    EXPECT_TRUE(device.UserPassword.empty());
    // An item whose first attribute is not Id adds nothing; an empty Id repeats the one before.
    EXPECT_EQ(device.VideoIns, (std::deque<Guid>{MakeId(3), MakeId(3)}));

    // A management server without an identifier is not written.
    EXPECT_EQ(data.MgntServer.ServerName, "lost");
    // The server name was read, but the record has no server identifier, so saving drops the whole
    // element; the empty output list is not written either.
    const std::string text = SaveCfgText(data);
    EXPECT_FALSE(Contains(text, "MgntServer"));
    EXPECT_FALSE(Contains(text, "VideoOuts"));
}

// Two devices still compare equal when only their video and audio output lists differ, but an
// alarm output list does count.
TEST(CfgResourceRecordsTest, OutputListsTakeNoPartInEquality) {
    CfgResourceData a;
    a.Devices.emplace_back();
    CfgResourceData b;
    b.Devices.emplace_back();
    b.Devices.back().VideoOuts = {MakeId(1)};
    b.Devices.back().AudioOuts = {MakeId(2)};
    EXPECT_TRUE(a.Test(b));
    b.Devices.back().AlarmOuts = {MakeId(3)};
    EXPECT_FALSE(a.Test(b));
}

// Keyed lists keep the first item of a key: the second item with key 1 is ignored, and an item
// with no Id is dropped, leaving one entry.
TEST(CfgResourceRecordsTest, DuplicateKeys) {
    CfgResourceAudioInData audio;
    ASSERT_EQ(LoadCfgText(audio, CfgDocument("<AudioInList><AudioIn" + Id(1) + " Name=\"first\"/><AudioIn" + Id(1) +
                                             " Name=\"second\"/><AudioIn Name=\"no key\"/></AudioInList>")),
              0);
    ASSERT_EQ(audio.AudioIns.size(), 1u);
    EXPECT_EQ(audio.AudioIns[MakeId(1)].Name, "first");

    // The audio inputs of every element of one video input end up in one set.
    CfgResourceAvLinkData links;
    // Both VideoIn elements have key 1, and their audio inputs 5 and 6 are merged into one set
    // rather than the second replacing the first.
    ASSERT_EQ(LoadCfgText(links, CfgDocument("<AvLinkList><VideoIn" + Id(1) + "><AudioInList><AudioIn" + Id(5) +
                                             "/></AudioInList></VideoIn><VideoIn" + Id(1) + "><AudioInList><AudioIn" +
                                             Id(6) + "/></AudioInList></VideoIn><VideoIn" + Id(2) + "/></AvLinkList>")),
              0);
    EXPECT_EQ(links.AvLinks[MakeId(1)], (std::set<Guid>{MakeId(5), MakeId(6)}));
    // A VideoIn with no children still creates an entry for key 2, holding an empty set.
    EXPECT_TRUE(links.AvLinks.count(MakeId(2)));
}

// The end date and the count share one storage: a rule that ends on a date keeps its end date also when the count
// comes after it in a file whose writer kept only 32 bits of the count.
TEST(CfgHolidayDataTest, EndDateSurvivesTheCountOfOlderFiles) {
    // EndType 3 makes the rule end on a date, and the DurationTimes attribute comes last, after
    // the end-date attributes, so reading it must not overwrite the date just read.
    const std::string rule = "<HolidayRule Year=\"2024\" Month=\"12\" Day=\"25\" RepeatType=\"5\" StartType=\"1\" "
                             "EndType=\"3\" StartYear=\"2024\" StartMonth=\"1\" StartDay=\"2\" EndYear=\"2030\" "
                             "EndMonth=\"11\" EndDay=\"30\" DurationTimes=\"722926\" Flags=\"0\"/>";
    CfgHolidayData data;
    // The Other element is not a rule and is skipped, so the list holds exactly one rule.
    ASSERT_EQ(LoadCfgText(data, CfgDocument("<HolidayList>" + rule + "<Other/></HolidayList>")), 0);
    ASSERT_EQ(data.HolidayRules.size(), 1u);
    const Holiday::Date& end = data.HolidayRules.front().Duration.End;
    EXPECT_EQ(end.Year, 2030);
    EXPECT_EQ(end.Month, 11);
    EXPECT_EQ(end.Day, 30);

    // A rule that ends after a count keeps the count whole.
    CfgHolidayData counted;
    // With EndType 2 the count is the value kept; 5000000000 is larger than 2^32 = 4294967296, so
    // it only comes back if all 64 bits are read.
    ASSERT_EQ(LoadCfgText(counted, CfgDocument("<HolidayList><HolidayRule EndType=\"2\" EndYear=\"1\" EndMonth=\"2\" "
                                               "EndDay=\"3\" DurationTimes=\"5000000000\"/></HolidayList>")),
              0);
    EXPECT_EQ(counted.HolidayRules.front().Duration.DurationTimes, 5000000000ULL);

    // Copies compare by value, so changing only the day of the copy's date makes Test fail; a
    // record of another category does not match either.
    CfgHolidayData other = data;
    other.HolidayRules.front().Date.Day = 24;
    EXPECT_FALSE(data.Test(other));
    CfgUserAccountData accounts;
    EXPECT_FALSE(accounts.Test(data));
}

// The factory root password is a static setting shared by all records, so TearDown restores the
// default after each test; otherwise a password changed in one test would carry into the next.
class CfgUserAccountDataTest : public testing::Test {
protected:
    void TearDown() override {
        CfgUserAccountData::SetFactoryRootPassword(CfgUserAccountData::DefaultFactoryRootPassword);
    }
};

TEST_F(CfgUserAccountDataTest, FactoryDefaultIsTheFactoryUserAlone) {
    CfgUserAccountData data;
    // Two groups and three users are added first, so the test shows that InitFactoryDefault
    // replaces existing entries rather than appending to them.
    for (int i = 0; i < 2; ++i)
        data.Groups.push_back(std::make_unique<CfgUserAccountData::Group>());
    for (int i = 0; i < 3; ++i)
        data.Users.push_back(std::make_unique<CfgUserAccountData::User>());
    data.InitFactoryDefault();
    EXPECT_TRUE(data.Groups.empty());
    ASSERT_EQ(data.Users.size(), 1u);
    const CfgUserAccountData::User& root = *data.Users.front();
    EXPECT_EQ(root.Id, "root");
    EXPECT_EQ(root.Name, "root");
    EXPECT_EQ(root.Password, "9368");
    EXPECT_EQ(root.Description, "This user setted up by factory default. System administrator must change user "
                                "account policies.");
    // The factory user gets the all-functions right and no per-function rights.
    EXPECT_EQ(root.Permission.AllFuncRight, 1);
    EXPECT_TRUE(root.Permission.FuncRights.empty());

    // The factory password is never written in the clear, and comes back.
    const std::string text = SaveCfgText(data);
    EXPECT_FALSE(Contains(text, "9368"));
    CfgUserAccountData loaded;
    // Loading the saved text must give a record equal to the original, so whatever form the
    // password takes in the text, reading restores it.
    ASSERT_EQ(LoadCfgText(loaded, text), 0);
    EXPECT_TRUE(loaded.Test(data));
}

TEST_F(CfgUserAccountDataTest, FactoryRootPasswordIsASetting) {
    // Each refused value has the wrong length or contains a letter; a failed call leaves the
    // setting at its default, as the next check shows. The streamed value names the case that
    // failed.
    for (const char* refused : {"", "123", "12345", "12a4", "abcd"})
        EXPECT_FALSE(CfgUserAccountData::SetFactoryRootPassword(refused)) << refused;
    EXPECT_EQ(CfgUserAccountData::GetFactoryRootPassword(), "9368");
    // A four-digit value is accepted, and InitFactoryDefault then gives it to the root user.
    ASSERT_TRUE(CfgUserAccountData::SetFactoryRootPassword("0417"));
    CfgUserAccountData data;
    data.InitFactoryDefault();
    EXPECT_EQ(data.Users.front()->Password, "0417");
}

TEST_F(CfgUserAccountDataTest, RightsOnlyFromAFirstPermissionChild) {
    CfgUserAccountData data;
    // The group's first child is Note, not Permission, so its rights are not read and keep
    // AllFuncRight 0; the second user's first child is Permission, so it gets 7 and one function
    // right.
    ASSERT_EQ(LoadCfgText(data, CfgDocument("<UserAccount><Groups><Group Name=\"g\"><Note/><Permission><AllFuncRight "
                                            "Right=\"5\"/></Permission></Group></Groups><Users><User Id=\"u\"/><User "
                                            "Id=\"u\"><Permission><AllFuncRight Right=\"7\"/><FuncRight Name=\"Live\" "
                                            "Right=\"2\"/></Permission></User></Users></UserAccount>")),
              0);
    ASSERT_EQ(data.Groups.size(), 1u);
    EXPECT_EQ(data.Groups.front()->Permission.AllFuncRight, 0);
    EXPECT_TRUE(data.Groups.front()->Permission.FuncRights.empty());
    // Unlike the keyed maps of other records, both users with Id u are kept.
    ASSERT_EQ(data.Users.size(), 2u);
    EXPECT_EQ(data.Users.back()->Permission.AllFuncRight, 7);
    EXPECT_EQ(data.Users.back()->Permission.FuncRights.size(), 1u);

    // Copies share no entry.
    CfgUserAccountData copy;
    // Clone makes new user objects instead of sharing pointers, so renaming the copy's user leaves
    // the original's name empty.
    data.Clone(copy);
    copy.Users.back()->Name = "changed";
    EXPECT_TRUE(data.Users.back()->Name.empty());
}

TEST(CfgRecScheduleDataTest, FirstProfileOfANumberAndTheSpecialDay) {
    CfgRecScheduleData data;
    // Profiles are keyed by their Id, and the second profile with Id 3 is ignored.
    ASSERT_EQ(LoadCfgText(data, CfgDocument("<RecSchedule><ProfileList><Profile Id=\"3\" Name=\"first\"/><Profile "
                                            "Id=\"3\" Name=\"second\"/></ProfileList><ScheduleList><Schedule "
                                            "SpecialDayD=\"1\" TimeEnd=\"5\"/></ScheduleList></RecSchedule>")),
              0);
    ASSERT_EQ(data.Profiles.size(), 1u);
    EXPECT_EQ(data.Profiles[3].Name, "first");
    // Test ignores SpecialDayD but compares TimeEnd, so only the second change makes the records
    // differ.
    CfgRecScheduleData other = data;
    other.Schedules.front().SpecialDayD = 2;
    EXPECT_TRUE(data.Test(other));
    other.Schedules.front().TimeEnd = 6;
    EXPECT_FALSE(data.Test(other));
}

TEST(CfgRecStorageDataTest, NewClearedAndCopiedModes) {
    CfgRecStorageData data;
    // A new record starts with modes 3, 1 and 1; Clear resets RecMode and TimeSyncMode to 1 but
    // leaves RemovedVolumeMode at 9.
    EXPECT_EQ(data.RemovedVolumeMode, 3);
    EXPECT_EQ(data.RecMode, 1);
    EXPECT_EQ(data.TimeSyncMode, 1);
    data.RemovedVolumeMode = 9;
    data.RecMode = 4;
    data.TimeSyncMode = 5;
    data.Clear();
    EXPECT_EQ(data.RemovedVolumeMode, 9);
    EXPECT_EQ(data.RecMode, 1);
    EXPECT_EQ(data.TimeSyncMode, 1);

    CfgRecStorageData target;
    // The fresh target has RemovedVolumeMode 3 and data has 9, yet they match, so that mode takes
    // no part in Test.
    EXPECT_TRUE(target.Test(data));
    data.Volumes.emplace_back();
    // Clone copies the volume list, while the target keeps its own RemovedVolumeMode of 3 instead
    // of taking 9.
    data.Clone(target);
    EXPECT_EQ(target.RemovedVolumeMode, 3);
    EXPECT_EQ(target.Volumes.size(), 1u);
}

TEST(CfgRecStorageDataTest, VolumesAndRetentions) {
    CfgRecStorageData data;
    data.Volumes.emplace_back();
    data.Volumes.back().Avs = {MakeId(1), MakeId(2), MakeId(3)};
    // Although Avs lists three ids, the saved text holds only the AllAvs marker, and loading
    // yields AllAvs 1 with an empty list.
    const std::string text = SaveCfgText(data);
    EXPECT_TRUE(Contains(text, "<Avs><AllAvs/></Avs>"));
    // A new volume's RecType is written as -1; 4294967295, read below, is the same 32 bits taken
    // as unsigned.
    EXPECT_TRUE(Contains(text, "RecType=\"-1\""));
    CfgRecStorageData loaded;
    ASSERT_EQ(LoadCfgText(loaded, text), 0);
    EXPECT_EQ(loaded.Volumes.front().AllAvs, 1);
    EXPECT_TRUE(loaded.Volumes.front().Avs.empty());

    // The volume read from the bare element replaces the one loaded before, as its AllAvs is 0
    // where the earlier one had 1.
    ASSERT_EQ(
        LoadCfgText(loaded, CfgDocument("<RecStorage><Volume/><TimeRetentions><TimeRetention AvId=\"" + IdText(1) +
                                        "\" TimeRetention=\"2\" RetentionTime=\"7\"/><TimeRetention "
                                        "AvId=\"" +
                                        IdText(2) + "\"/></TimeRetentions></RecStorage>")),
        0);
    const CfgRecStorageData::Volume& bare = loaded.Volumes.front();
    // A Volume element with no attributes gets VolumeMode 1, RecType with all 32 bits set, and
    // AllAvs 0.
    EXPECT_EQ(bare.VolumeMode, 1);
    EXPECT_EQ(bare.RecType, 4294967295u);
    EXPECT_EQ(bare.AllAvs, 0);
    // What an entry does not carry comes from the one before it.
    EXPECT_EQ(loaded.TimeRetentions[MakeId(2)].UseTimeRetention, 2);
    // The second entry carries only AvId, so it takes UseTimeRetention 2 and RetentionTime 7 from
    // the first, whose flag attribute is named TimeRetention in the text.
    EXPECT_EQ(loaded.TimeRetentions[MakeId(2)].RetentionTime, 7u);
}

TEST(CfgNetworkRecordsTest, NewRecordsHoldTheClearedValues) {
    CfgNetworkRemoteData remote;
    // A new remote record already holds the values Clear sets, so a cleared record equals a fresh
    // one.
    EXPECT_EQ(remote.Bandwidth, 0u);
    EXPECT_EQ(remote.AcceptableCount, 10);
    EXPECT_EQ(remote.WebSupport, 1);
    EXPECT_EQ(remote.VMSSupport, 1);
    EXPECT_EQ(remote.Port, 20118u);
    remote.Port = 1;
    remote.Clear();
    EXPECT_TRUE(remote.Test(CfgNetworkRemoteData()));
    ASSERT_EQ(
        LoadCfgText(remote, CfgDocument("<RemoteInfo AcceptableCount=\"70000\"><Child Port=\"1\"/></RemoteInfo>")), 0);
    // 70000 is read back as 4464, which is 70000 - 65536, so only the low 16 bits are kept; the
    // Port on a child element is not read, leaving 20118.
    EXPECT_EQ(remote.AcceptableCount, 4464);
    EXPECT_EQ(remote.Port, 20118u);

    CfgNetworkData network;
    EXPECT_EQ(network.IpAutoAllocation, 1);
    EXPECT_EQ(network.AutoDNS, 1);
    // IpAutoAllocation is set to 0 before loading, and a document without that attribute brings it
    // back to 1, so a missing attribute gets its default and does not keep the old value.
    network.IpAutoAllocation = 0;
    ASSERT_EQ(LoadCfgText(network, CfgDocument("<NetworkInfo IP=\"10.0.0.2\"/>")), 0);
    EXPECT_EQ(network.IpAutoAllocation, 1);
    EXPECT_EQ(network.AutoDNS, 1);
    EXPECT_EQ(network.IP, "10.0.0.2");
}

TEST(CfgSystemSettingDataTest, TextValuesAndPartialRules) {
    CfgSystemSettingData data;
    data.RebootDayRule.Date.Month = 6;
    // With no element to read, ReadXml returns 1; the month set just before is checked again at
    // the end.
    ASSERT_EQ(data.ReadXml(*std::make_unique<VeskXmlReader>(), nullptr), 1);
    const std::string document =
        CfgDocument("<SystemSetting><Log><Repository>disk</Repository><RetentionTime>30</RetentionTime></Log>"
                    "<Reboot AutoReboot=\"1\"><RebootDayRule Year=\"2025\"/><RebootTime Hour=\"300\"/></Reboot>"
                    "</SystemSetting>");
    // Read without Load, which would clear the record first.
    CfgXmlReader reader;
    ASSERT_TRUE(reader.Load(document.data(), document.size()));
    // ReadXml on the root element returns 0; the log values come from element text, while Reboot
    // uses attributes.
    ASSERT_EQ(data.ReadXml(reader, reader.GetRootElement()), 0);
    EXPECT_EQ(data.LogSetting.Repository, "disk");
    EXPECT_EQ(data.LogSetting.RetentionTime, 30u);
    EXPECT_EQ(data.AutoReboot, 1);
    // Only the year changes; the rest of the rule stays.
    EXPECT_EQ(data.RebootDayRule.Date.Year, 2025);
    EXPECT_EQ(data.RebootDayRule.Date.Month, 6);
    // Hour 300 keeps only its low 8 bits: 300 - 256 = 44.
    EXPECT_EQ(data.RebootHour, 44);
}

// The zone is the device's: it takes no part in equality, copies and Clear; its names are written and read.
TEST(CfgSystemDateTimeDataTest, ZoneIsKeptAndNamed) {
    CfgSystemDateTimeData data;
    data.TimeServers = {"ntp"};
    data.TimeSyncSchedule = 1;
    data.Zone.Bias = -540;
    std::wcsncpy(data.Zone.StandardName, L"Tokyo Standard Time", 31);
    CfgSystemDateTimeData other;
    other.TimeServers = data.TimeServers;
    other.TimeSyncSchedule = 1;
    // The bias and standard name are set only on data, yet the records match, and Clone leaves the
    // target's bias at 0.
    EXPECT_TRUE(data.Test(other));
    data.Clone(other);
    EXPECT_EQ(other.Zone.Bias, 0);

    const std::string text = SaveCfgText(data);
    EXPECT_TRUE(Contains(text, "StandardName=\"Tokyo Standard Time\""));
    CfgSystemDateTimeData loaded;
    ASSERT_EQ(LoadCfgText(loaded, text), 0);
    EXPECT_STREQ(loaded.Zone.StandardName, L"Tokyo Standard Time");
    EXPECT_EQ(loaded.Zone.Bias, -540);

    // Clear empties the server list and sets TimeSyncSchedule to 1, while the zone read from the
    // text stays.
    loaded.Clear();
    EXPECT_TRUE(loaded.TimeServers.empty());
    EXPECT_EQ(loaded.TimeSyncSchedule, 1);
    EXPECT_EQ(loaded.Zone.Bias, -540);

    // A longer name is cut to 31 characters.
    ASSERT_EQ(LoadCfgText(loaded, CfgDocument("<SystemDateTime><TimeZone DaylightName=\"" + std::string(40, 'x') +
                                              "\"/><TimeServerList><TimeServer/></TimeServerList></SystemDateTime>")),
              0);
    // 40 characters in the text become 31 in the zone name, and a TimeServer element with no text
    // adds no server.
    EXPECT_EQ(std::wcslen(loaded.Zone.DaylightName), 31u);
    EXPECT_TRUE(loaded.TimeServers.empty());
}

TEST(CfgEventRecordsTest, EventNames) {
    CfgEventData empty;
    // An empty record writes an empty EventName element and an EventDateTimeFormat element with a
    // separate closing tag.
    const std::string emptyText = SaveCfgText(empty);
    EXPECT_TRUE(Contains(emptyText, "<Event><EventName/><EventDateTimeFormat></EventDateTimeFormat></Event>"))
        << emptyText;
    CfgEventData data;
    ASSERT_EQ(LoadCfgText(data, CfgDocument("<Event><EventName><Event Type=\"3\">first</Event><Event Type=\"3\">second"
                                            "</Event><Event Type=\"4\">four</Event><Event Type=\"5\"/></EventName>"
                                            "<EventDateTimeFormat/></Event>")),
              0);
    // The second item of type 3 does not replace the first, and the empty format element leaves
    // the format empty.
    EXPECT_EQ(data.EventNames[3], "first");
    EXPECT_EQ(data.EventNames[5], "four");
    EXPECT_TRUE(data.EventDateTimeFormat.empty());
}

TEST(CfgEventRecordsTest, SourcesNeedAKeyAndTheFirstStays) {
    CfgEventMotionData motion;
    // Neither Motion has a usable VideoInId, one lacking it and one with an empty value, so no
    // source is added.
    ASSERT_EQ(LoadCfgText(motion, CfgDocument("<MotionList><Motion Beep=\"1\"/><Motion VideoInId=\"\" Beep=\"1\"/>"
                                              "</MotionList>")),
              0);
    EXPECT_TRUE(motion.Sources.empty());

    CfgEventAlarmInData alarms;
    ASSERT_EQ(LoadCfgText(alarms, CfgDocument("<AlarmInList><AlarmIn AlarmInId=\"" + IdText(1) +
                                              "\" Sound=\"1\"/><AlarmIn AlarmInId=\"" + IdText(1) +
                                              "\" Sound=\"2\"/></AlarmInList>")),
              0);
    ASSERT_EQ(alarms.Sources.size(), 1u);
    // The second AlarmIn with the same key is ignored, so Sound stays 1.
    EXPECT_EQ(alarms.Sources[MakeId(1)].Sound, 1);

    CfgEventEmergencyData emergency;
    // A record with empty lists may be written as a self-closing element or as an open and close
    // pair; either is accepted.
    EXPECT_TRUE(Contains(SaveCfgText(emergency), "<Emergency/>") ||
                Contains(SaveCfgText(emergency), "<Emergency></Emergency>"));
}
