// Every configuration record of the family: saved to its file and loaded back equal, its defaults, and the
// documents it refuses.

#include "Frameworks/Common/Configurations/CfgEventAlarmInData.h"
#include "Frameworks/Common/Configurations/CfgEventData.h"
#include "Frameworks/Common/Configurations/CfgEventEmergencyData.h"
#include "Frameworks/Common/Configurations/CfgEventMotionData.h"
#include "Frameworks/Common/Configurations/CfgEventVideoLossData.h"
#include "Frameworks/Common/Configurations/CfgHolidayData.h"
#include "Frameworks/Common/Configurations/CfgNetworkData.h"
#include "Frameworks/Common/Configurations/CfgNetworkEmailData.h"
#include "Frameworks/Common/Configurations/CfgNetworkRemoteData.h"
#include "Frameworks/Common/Configurations/CfgRecScheduleData.h"
#include "Frameworks/Common/Configurations/CfgRecStorageData.h"
#include "Frameworks/Common/Configurations/CfgResourceAlarmInData.h"
#include "Frameworks/Common/Configurations/CfgResourceAlarmOutData.h"
#include "Frameworks/Common/Configurations/CfgResourceAudioInData.h"
#include "Frameworks/Common/Configurations/CfgResourceAudioOutData.h"
#include "Frameworks/Common/Configurations/CfgResourceAvLinkData.h"
#include "Frameworks/Common/Configurations/CfgResourceData.h"
#include "Frameworks/Common/Configurations/CfgSystemDateTimeData.h"
#include "Frameworks/Common/Configurations/CfgSystemSettingData.h"
#include "Frameworks/Common/Configurations/CfgUserAccountData.h"
#include "tests/Bases/TempDir.h"
#include "tests/Frameworks/Common/CfgRecordText.h"
#include "tests/Frameworks/Common/ResourceIds.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace Vesk;
using VeskTest::MakeId;

namespace {

// Above 32 bits, so a field kept in 31 or 32 bits loses it.
constexpr unsigned long Big = 5000000000UL;

// A rule that ends on a date, and one that ends after a count of 64 bits.
Holiday::HolidayRule EndDateRule() {
    Holiday::HolidayRule rule;
    rule.Date = {2024, 12, 0, 25};
    rule.RepeatType = 5;
    rule.RepeatTimes = Big;
    rule.Duration.StartType = 1;
    rule.Duration.EndType = 3;
    rule.Duration.Start = {2024, 1, 0, 2};
    rule.Duration.End = {2030, 11, 0, 30};
    rule.Flags = 0x300000003ULL;
    return rule;
}

Holiday::HolidayRule CountRule() {
    Holiday::HolidayRule rule;
    rule.Date = {-1, 2, 0, 29};
    rule.RepeatType = 4294967295u;
    rule.RepeatTimes = 18446744073709551615ULL;
    rule.Duration.StartType = 1;
    rule.Duration.EndType = 2;
    rule.Duration.Start = {2012, 2, 0, 29};
    rule.Duration.DurationTimes = 0x0123456789abcdefULL;
    rule.Flags = 1;
    return rule;
}

Permission Rights(int all) {
    Permission permission;
    permission.AllFuncRight = all;
    permission.FuncRights["Live"] = static_cast<Permission::Right>(2);
    permission.FuncRights["Setup"] = static_cast<Permission::Right>(-1);
    return permission;
}

EventCommon Actions(unsigned char seed) {
    EventCommon actions;
    actions.Beep = 1;
    actions.Sound = seed;
    actions.ScreenPopup = 1;
    actions.ScreenPopupDwellTime = 4294967295u;
    actions.LinkedScreenPopup = {MakeId(seed), MakeId(9)};
    actions.SpotPopup = 1;
    actions.SpotPopupDwellTime = 30;
    actions.LinkedSpotPopup = {MakeId(3)};
    actions.LinkedPtzPreset = {{MakeId(4), 7}};
    actions.AlarmOuts = {MakeId(5)};
    Email email;
    email.MailServerListRef = 2;
    email.MailServer.UserPassword = "mail secret";
    email.To_EmailAddress = "guard@example.com";
    email.Subject = "Motion";
    actions.Emails = {email};
    return actions;
}

std::unique_ptr<CfgData> FullResources() {
    auto data = std::make_unique<CfgResourceData>();
    CfgResourceData::Device device;
    device.DeviceType = 3000000000u;
    device.Id = MakeId(1);
    device.PluginId = MakeId(2);
    device.ConnectionType = 65535;
    device.DeviceName = "Hall <recorder> & \"co\"";
    device.Address = "192.168.0.10";
    device.Port = "0080";
    device.UserId = "admin";
    device.UserPassword = "device secret";
    device.ConnectionTimeout = Big;
    device.MaxRetryConnectionCount = 1;
    device.StreamingTimeout = 2;
    device.MaxRetryStreamingCount = 0;
    device.VideoIns = {MakeId(3), MakeId(3), MakeId(1)};
    device.VideoOuts = {MakeId(4)};
    device.AudioIns = {MakeId(5)};
    device.AudioOuts = {MakeId(6)};
    device.AlarmIns = {MakeId(7)};
    device.AlarmOuts = {MakeId(8)};
    data->Devices = {device, CfgResourceData::Device()};
    CfgResourceData::RecServer server;
    server.ServerId = MakeId(10);
    server.PluginId = MakeId(11);
    server.ServerName = "Rec";
    server.Address = "10.0.0.1";
    server.Port = "9000";
    server.UserId = "rec";
    server.UserPassword = "server secret";
    server.Devices = {MakeId(1), MakeId(2)};
    data->RecServers = {server};
    data->MgntServer = {MakeId(12), "Mgnt"};
    data->StrmServer.ServerId = MakeId(13);
    data->StrmServer.ServerName = "Strm";
    data->StrmServer.Address = "a";
    data->StrmServer.Port = "1";
    data->StrmServer.Devices = {MakeId(1)};
    data->DevServer.ServerId = MakeId(14);
    data->DevServer.ServerName = "Dev";
    data->DevServer.Devices = {MakeId(2)};
    data->LogServer = {MakeId(15), "Log", "b", "2"};
    return data;
}

std::unique_ptr<CfgData> FullAudioIns() {
    auto data = std::make_unique<CfgResourceAudioInData>();
    data->AudioIns[MakeId(2)] = {1, "Mic", 65535, 4294967295u, 16};
    data->AudioIns[MakeId(1)] = {-1, "Line", 2, 8000, 8};
    return data;
}

std::unique_ptr<CfgData> FullAudioOuts() {
    auto data = std::make_unique<CfgResourceAudioOutData>();
    data->AudioOuts[MakeId(1)] = {1, "Speaker"};
    return data;
}

std::unique_ptr<CfgData> FullAlarmIns() {
    auto data = std::make_unique<CfgResourceAlarmInData>();
    data->AlarmIns[MakeId(1)] = {"Door", 65535};
    return data;
}

std::unique_ptr<CfgData> FullAlarmOuts() {
    auto data = std::make_unique<CfgResourceAlarmOutData>();
    data->AlarmOuts[MakeId(1)] = {"Siren", Big};
    return data;
}

std::unique_ptr<CfgData> FullAvLinks() {
    auto data = std::make_unique<CfgResourceAvLinkData>();
    data->AvLinks[MakeId(1)] = {MakeId(5), MakeId(6)};
    data->AvLinks[MakeId(2)] = {};
    return data;
}

std::unique_ptr<CfgData> FullHolidays() {
    auto data = std::make_unique<CfgHolidayData>();
    data->HolidayRules = {EndDateRule(), CountRule(), EndDateRule()};
    return data;
}

std::unique_ptr<CfgData> FullUserAccounts() {
    auto data = std::make_unique<CfgUserAccountData>();
    auto group = std::make_unique<CfgUserAccountData::Group>();
    group->Name = "Operators";
    group->Description = "Watch & play";
    group->Permission = Rights(3);
    data->Groups.push_back(std::move(group));
    auto user = std::make_unique<CfgUserAccountData::User>();
    user->Id = "op1";
    user->Password = "user secret";
    user->Group = "Operators";
    user->Name = "Operator One";
    user->Phone = "+49 30 1234";
    user->Email = "op1@example.com";
    user->Description = "Night shift";
    user->Permission = Rights(-2);
    data->Users.push_back(std::move(user));
    data->Users.push_back(std::make_unique<CfgUserAccountData::User>(*data->Users.back()));
    return data;
}

std::unique_ptr<CfgData> FullSchedules() {
    auto data = std::make_unique<CfgRecScheduleData>();
    RecProfile profile;
    profile.Name = "Weekend";
    profile.Color = 0xff00ff00u;
    profile.ContinuousRecList = {MakeId(1), MakeId(2)};
    profile.RecPriority = {3, 1, 2};
    data->Profiles[Big] = profile;
    data->Profiles[1] = RecProfile();
    data->Schedules = {{-1, 2024, 12, 24, Big, Big + 1, Big}, {2, 0, 0, 0, 0, 86399, 1}};
    return data;
}

std::unique_ptr<CfgData> FullStorage() {
    auto data = std::make_unique<CfgRecStorageData>();
    data->RemovedVolumeMode = -5;
    CfgRecStorageData::Volume listed;
    listed.VolumeMode = 2;
    listed.RecServerId = MakeId(1);
    listed.VolumeId = MakeId(2);
    listed.RecType = 7;
    listed.Size = 18446744073709551615ULL;
    listed.AllAvs = 0;
    listed.Avs = {MakeId(3), MakeId(4)};
    listed.Path = "/mnt/disk 1";
    CfgRecStorageData::Volume all;
    all.Size = Big;
    data->Volumes = {listed, all};
    data->RecMode = 65535;
    data->OnceEndAction = {1, MakeId(5), Big};
    data->TimeSyncMode = -1;
    data->CommonTimeRetention = {1, Big};
    data->TimeRetentions[MakeId(6)] = {2, 30};
    data->TimeRetentions[MakeId(7)] = {0, Big};
    return data;
}

std::unique_ptr<CfgData> FullEventNames() {
    auto data = std::make_unique<CfgEventData>();
    data->EventNames = {{1, "Motion"}, {4294967295u, "Last & <least>"}};
    data->EventDateTimeFormat = "%Y-%m-%d %H:%M:%S";
    return data;
}

template <class Record> std::unique_ptr<CfgData> FullSources() {
    auto data = std::make_unique<Record>();
    data->Sources[MakeId(2)] = Actions(2);
    data->Sources[MakeId(1)] = EventCommon();
    return data;
}

std::unique_ptr<CfgData> FullEmergency() {
    auto data = std::make_unique<CfgEventEmergencyData>();
    data->Motions = {MakeId(1), MakeId(2)};
    data->AlarmIns = {MakeId(3)};
    data->VideoLosses = {MakeId(4)};
    return data;
}

std::unique_ptr<CfgData> FullNetwork() {
    auto data = std::make_unique<CfgNetworkData>();
    data->IpAutoAllocation = 0;
    data->IP = "10.1.2.3";
    data->SubMask = "255.0.0.0";
    data->Gateway = "10.0.0.1";
    data->AutoDNS = 0;
    data->PrimaryDNS = "8.8.8.8";
    data->SecondDNS = "1.1.1.1";
    return data;
}

std::unique_ptr<CfgData> FullRemote() {
    auto data = std::make_unique<CfgNetworkRemoteData>();
    data->Bandwidth = 4294967295u;
    data->AcceptableCount = 65535;
    data->WebSupport = 0;
    data->VMSSupport = 0;
    data->Port = 8080;
    return data;
}

std::unique_ptr<CfgData> FullMailServers() {
    auto data = std::make_unique<CfgNetworkEmailData>();
    MailServer server;
    server.EmailAddress = "dvr@example.com";
    server.HostName = "smtp.example.com";
    server.AuthMethod = 2;
    server.Port = 465;
    server.SSL = 1;
    server.UserId = "dvr";
    server.UserPassword = "smtp secret";
    data->MailServers = {server, server};
    return data;
}

std::unique_ptr<CfgData> FullSystemSetting() {
    auto data = std::make_unique<CfgSystemSettingData>();
    data->AutoReboot = 1;
    data->RebootDayRule = EndDateRule();
    data->RebootHour = 23;
    data->RebootMinute = 59;
    data->RebootSecond = 255;
    data->LogSetting = {"/var/log/dvr & co", Big};
    return data;
}

std::unique_ptr<CfgData> FullDateTime() {
    auto data = std::make_unique<CfgSystemDateTimeData>();
    data->TimeServers = {"pool.ntp.org", "pool.ntp.org", "time.example.com"};
    data->TimeSyncAfterBooting = 1;
    data->TimeSyncSchedule = 1;
    data->TimeSyncScheduleInterval = Big;
    data->Zone.Bias = -60;
    std::wcsncpy(data->Zone.StandardName, L"W. Europe Standard Time", 31);
    data->Zone.StandardDate = {0, 10, 0, 5, 3, 0, 0, 0, -1};
    data->Zone.StandardBias = 0;
    std::wcsncpy(data->Zone.DaylightName, L"W. Europe Daylight Time", 31);
    data->Zone.DaylightDate = {0, 3, 0, 5, 2, 0, 0, 0, -1};
    data->Zone.DaylightBias = -60;
    return data;
}

struct RecordCase {
    const char* fileName;
    unsigned long category;
    std::function<std::unique_ptr<CfgData>()> makeFull;
    // Texts that must never appear in a saved document.
    std::vector<std::string> secrets;
    // A record element with an identifier that cannot be parsed; null for records without identifiers.
    const char* malformedId;
    // Clear empties the record; the date-time record keeps its settings and zone.
    bool clearEmpties = true;
};

void PrintTo(const RecordCase& record, std::ostream* out) {
    *out << record.fileName;
}

const RecordCase Records[] = {
    {"CfgResourceData.xml",
     1,
     FullResources,
     {"device secret", "server secret"},
     "<Resources><Device Id=\"not-an-id\"/></Resources>"},
    {"CfgResourceAudioInData.xml", 4, FullAudioIns, {}, "<AudioInList><AudioIn Id=\"x\"/></AudioInList>"},
    {"CfgResourceAudioOutData.xml", 5, FullAudioOuts, {}, "<AudioOutList><AudioOut Id=\"x\"/></AudioOutList>"},
    {"CfgResourceAlarmInData.xml", 6, FullAlarmIns, {}, "<AlarmInList><AlarmIn Id=\"x\"/></AlarmInList>"},
    {"CfgResourceAlarmOutData.xml", 7, FullAlarmOuts, {}, "<AlarmOutList><AlarmOut Id=\"x\"/></AlarmOutList>"},
    {"CfgResourceAvLinkData.xml", 8, FullAvLinks, {}, "<AvLinkList><VideoIn Id=\"x\"/></AvLinkList>"},
    {"CfgRecHolidayData.xml", 9, FullHolidays, {}, nullptr},
    {"CfgUserAccountData.xml", 10, FullUserAccounts, {"user secret"}, nullptr},
    {"CfgRecScheduleData.xml", 11, FullSchedules, {}, nullptr},
    {"CfgRecStorageData.xml", 12, FullStorage, {}, "<RecStorage><Volume VolumeId=\"x\"/></RecStorage>"},
    {"CfgEventData.xml", 13, FullEventNames, {}, nullptr},
    {"CfgEventMotionData.xml",
     14,
     FullSources<CfgEventMotionData>,
     {"mail secret"},
     "<MotionList><Motion VideoInId=\"x\"/></MotionList>"},
    {"CfgEventAlarmInData.xml",
     15,
     FullSources<CfgEventAlarmInData>,
     {"mail secret"},
     "<AlarmInList><AlarmIn AlarmInId=\"x\"/></AlarmInList>"},
    {"CfgEventVideoLossData.xml",
     16,
     FullSources<CfgEventVideoLossData>,
     {"mail secret"},
     "<VideoLossList><VideoLoss VideoInId=\"x\"/></VideoLossList>"},
    {"CfgEventEmergencyData.xml",
     17,
     FullEmergency,
     {},
     "<Emergency><Motions><VideoIn Id=\"x\"/></Motions></Emergency>"},
    {"CfgNetworkData.xml", 20, FullNetwork, {}, nullptr},
    {"CfgNetworkRemoteData.xml", 21, FullRemote, {}, nullptr},
    {"CfgNetworkEmailData.xml", 22, FullMailServers, {"smtp secret"}, nullptr},
    {"CfgSystemSettingData.xml", 23, FullSystemSetting, {}, nullptr},
    {"CfgSystemDateTimeData.xml", 24, FullDateTime, {}, nullptr, false},
};

class CfgRecordsTest : public testing::TestWithParam<RecordCase> {};

std::string CaseName(const testing::TestParamInfo<RecordCase>& info) {
    return "Category" + std::to_string(info.param.category);
}

} // namespace

// Every field away from its default, 64-bit fields above 32 bits: the file holds it all, the secrets only enciphered.
TEST_P(CfgRecordsTest, SavedToItsFileAndLoadedBackEqual) {
    const RecordCase& record = GetParam();
    std::unique_ptr<CfgData> saved = record.makeFull();
    EXPECT_EQ(saved->GetCategory(), record.category);
    std::string name;
    saved->GetFileName(name);
    EXPECT_EQ(name, record.fileName);

    TempDir dir;
    ASSERT_EQ(saved->Save(dir / record.fileName), 0);
    const std::string text = ReadFile(dir / record.fileName);
    for (const std::string& secret : record.secrets)
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;

    std::unique_ptr<CfgData> loaded(saved->NewCfgData());
    ASSERT_EQ(loaded->Load(dir / record.fileName), 0);
    EXPECT_TRUE(loaded->Test(*saved));
    EXPECT_TRUE(saved->Test(*loaded));
    // Also the fields that equality leaves out come back.
    EXPECT_EQ(VeskTest::SaveCfgText(*loaded), VeskTest::SaveCfgText(*saved));

    std::unique_ptr<CfgData> copy(saved->NewCfgData());
    saved->Clone(*copy);
    EXPECT_TRUE(copy->Test(*saved));
    std::unique_ptr<CfgData> empty(saved->NewCfgData());
    EXPECT_FALSE(empty->Test(*saved));
    loaded->Clear();
    EXPECT_EQ(loaded->Test(*empty) != 0, record.clearEmpties);
}

TEST_P(CfgRecordsTest, NewRecordRoundTrips) {
    std::unique_ptr<CfgData> full = GetParam().makeFull();
    std::unique_ptr<CfgData> empty(full->NewCfgData());
    const std::string text = VeskTest::SaveCfgText(*empty);
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(VeskTest::LoadCfgText(*full, text), 0);
    EXPECT_TRUE(full->Test(*empty));
    EXPECT_EQ(VeskTest::SaveCfgText(*full), text);
}

// Refused: another record element, another envelope, a null element; a malformed identifier fails without throwing.
TEST_P(CfgRecordsTest, RefusedDocuments) {
    const RecordCase& record = GetParam();
    std::unique_ptr<CfgData> data = record.makeFull();
    EXPECT_EQ(VeskTest::LoadCfgText(*data, VeskTest::CfgDocument("<Other/>")), 1);
    std::unique_ptr<CfgData> empty(data->NewCfgData());
    EXPECT_EQ(data->Test(*empty) != 0, record.clearEmpties);

    std::unique_ptr<CfgData> full = record.makeFull();
    std::string text = VeskTest::SaveCfgText(*full);
    const std::string version = "Version=\"1\"";
    text.replace(text.find(version), version.size(), "Version=\"2\"");
    EXPECT_EQ(VeskTest::LoadCfgText(*data, text), 1);

    VeskXmlReader reader;
    EXPECT_EQ(data->ReadXml(reader, nullptr), 1);

    if (record.malformedId) {
        int result = 0;
        EXPECT_NO_THROW(result = VeskTest::LoadCfgText(*data, VeskTest::CfgDocument(record.malformedId)));
        EXPECT_EQ(result, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(AllRecords, CfgRecordsTest, testing::ValuesIn(Records), CaseName);
