/*
 * Builds sample configuration records for the tests: one per maker, with every field moved off its
 * default, often to the largest, smallest or most awkward value its type or text form allows, plus
 * a video-input record with many inputs and full privacy grids. FullRecordOfEveryCategory calls
 * each maker in the Makers table in order, and FullestConfiguration takes that list and swaps its
 * video-input record for the large one. AddEveryRecordCategory registers a creator for each record
 * class, so a factory can build empty records by category when saved files are read back.
 */
#include "tests/Frameworks/Common/CfgRecordSamples.h"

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
#include "Platform/Configuration/CfgDataCreator.h"
#include "tests/Frameworks/Common/ResourceIds.h"

#include <cwchar>
#include <string>

namespace VeskTest {

using namespace Vesk;

namespace {

// Above 32 bits, so a field kept in 31 or 32 bits loses it.
constexpr unsigned long Big = 5000000000UL;

// A rule that ends on a date, and one that ends after a count of 64 bits.
Holiday::HolidayRule EndDateRule() {
    Holiday::HolidayRule rule;
    rule.Date = {2024, 12, 0, 25};
    rule.RepeatType = 5;
    // Big is above 32 bits, so a count field that keeps only 32 bits would come back changed.
    rule.RepeatTimes = Big;
    rule.Duration.StartType = 1;
    rule.Duration.EndType = 3;
    rule.Duration.Start = {2024, 1, 0, 2};
    // The rule ends on a date, the case where the end date and the count share storage.
    rule.Duration.End = {2030, 11, 0, 30};
    // Sets bits 0, 1, 32 and 33, so a field kept in 32 bits would lose the top two.
    rule.Flags = 0x300000003ULL;
    return rule;
}

Holiday::HolidayRule CountRule() {
    Holiday::HolidayRule rule;
    // A negative year and February 29 sit at the edges of what a date holds, and RepeatType and
    // RepeatTimes hold the largest 32-bit and 64-bit unsigned values.
    rule.Date = {-1, 2, 0, 29};
    rule.RepeatType = 4294967295u;
    rule.RepeatTimes = 18446744073709551615ULL;
    rule.Duration.StartType = 1;
    // EndType 2 makes this rule end after a count, so DurationTimes is the value kept.
    rule.Duration.EndType = 2;
    rule.Duration.Start = {2012, 2, 0, 29};
    // Each byte of the count differs from the others, so a byte lost or moved while writing or
    // reading changes the value read back.
    rule.Duration.DurationTimes = 0x0123456789abcdefULL;
    rule.Flags = 1;
    return rule;
}

// Gives the all-functions right the value passed in and adds two named rights, one cast from -1,
// so negative rights are written and read as well.
Permission Rights(int all) {
    Permission permission;
    permission.AllFuncRight = all;
    permission.FuncRights["Live"] = static_cast<Permission::Right>(2);
    permission.FuncRights["Setup"] = static_cast<Permission::Right>(-1);
    return permission;
}

// Sound and the first screen popup come from seed; every other action is set off its default, and
// the screen popup dwell time is the largest 32-bit unsigned value.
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
    // The mail entry carries a server list reference and its own server password, so nested mail
    // settings are written inside each event source.
    Email email;
    email.MailServerListRef = 2;
    email.MailServer.UserPassword = "mail secret";
    email.To_EmailAddress = "guard@example.com";
    email.Subject = "Motion";
    actions.Emails = {email};
    return actions;
}

// Works for any event record with a Sources map keyed by id: key 2 gets full actions and key 1 a
// default EventCommon, so both filled and empty entries are written.
template <class Record> std::unique_ptr<CfgData> FullSources() {
    auto data = std::make_unique<Record>();
    data->Sources[MakeId(2)] = Actions(2);
    data->Sources[MakeId(1)] = EventCommon();
    return data;
}

} // namespace

std::unique_ptr<CfgData> FullResources() {
    auto data = std::make_unique<CfgResourceData>();
    CfgResourceData::Device device;
    // 3000000000 is above 2147483647, the largest signed 32-bit value, so it comes back whole only
    // if read as unsigned.
    device.DeviceType = 3000000000u;
    device.Id = MakeId(1);
    device.PluginId = MakeId(2);
    device.ConnectionType = 65535;
    // The name holds <, >, & and quotes, which the XML writer must escape and the reader must
    // restore.
    device.DeviceName = "Hall <recorder> & \"co\"";
    device.Address = "192.168.0.10";
    // The port is text, so its leading zeros must survive the round trip.
    device.Port = "0080";
    device.UserId = "admin";
    device.UserPassword = "device secret";
    device.ConnectionTimeout = Big;
    device.MaxRetryConnectionCount = 1;
    device.StreamingTimeout = 2;
    device.MaxRetryStreamingCount = 0;
    // The list keeps a repeated id and its order.
    device.VideoIns = {MakeId(3), MakeId(3), MakeId(1)};
    device.VideoOuts = {MakeId(4)};
    device.AudioIns = {MakeId(5)};
    device.AudioOuts = {MakeId(6)};
    device.AlarmIns = {MakeId(7)};
    device.AlarmOuts = {MakeId(8)};
    // A default device follows the full one, so both filled and empty devices are written.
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
    // The management server has an identifier here, so unlike the rules test it is written.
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
    // Fields at -1, 65535 and 4294967295 reach the ends of their ranges.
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
    // Key 2 maps to an empty set, which must still be written as an entry.
    data->AvLinks[MakeId(2)] = {};
    return data;
}

std::unique_ptr<CfgData> FullHolidays() {
    auto data = std::make_unique<CfgHolidayData>();
    // The end-date rule appears twice, and the rule list keeps both copies.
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
    // A negative all-functions right for the user, next to the group's 3.
    user->Permission = Rights(-2);
    data->Users.push_back(std::move(user));
    // The second user copies the first, same Id included, and is kept as its own entry.
    data->Users.push_back(std::make_unique<CfgUserAccountData::User>(*data->Users.back()));
    return data;
}

std::unique_ptr<CfgData> FullSchedules() {
    auto data = std::make_unique<CfgRecScheduleData>();
    RecProfile profile;
    profile.Name = "Weekend";
    // The colour has its top bit set, so a signed 32-bit read would turn it negative.
    profile.Color = 0xff00ff00u;
    profile.ContinuousRecList = {MakeId(1), MakeId(2)};
    profile.RecPriority = {3, 1, 2};
    // Profile number Big is above 32 bits, and a default profile is keyed 1.
    data->Profiles[Big] = profile;
    data->Profiles[1] = RecProfile();
    data->Schedules = {{-1, 2024, 12, 24, Big, Big + 1, Big}, {2, 0, 0, 0, 0, 86399, 1}};
    return data;
}

std::unique_ptr<CfgData> FullStorage() {
    auto data = std::make_unique<CfgRecStorageData>();
    // A negative mode, while RecMode below holds the largest 16-bit unsigned value.
    data->RemovedVolumeMode = -5;
    CfgRecStorageData::Volume listed;
    listed.VolumeMode = 2;
    listed.RecServerId = MakeId(1);
    listed.VolumeId = MakeId(2);
    listed.RecType = 7;
    // Size holds the largest 64-bit unsigned value.
    listed.Size = 18446744073709551615ULL;
    // AllAvs is 0, so the listed ids themselves are written, unlike the rules test where the ids
    // give way to the AllAvs marker.
    listed.AllAvs = 0;
    listed.Avs = {MakeId(3), MakeId(4)};
    listed.Path = "/mnt/disk 1";
    CfgRecStorageData::Volume all;
    all.Size = Big;
    // The second volume keeps its defaults except a size above 32 bits.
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
    // Key 4294967295 is the largest 32-bit value, and its name needs escaping.
    data->EventNames = {{1, "Motion"}, {4294967295u, "Last & <least>"}};
    // The format's % signs and spaces must pass through writing and reading unchanged.
    data->EventDateTimeFormat = "%Y-%m-%d %H:%M:%S";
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
    // The same server appears twice, and the list keeps both.
    data->MailServers = {server, server};
    return data;
}

std::unique_ptr<CfgData> FullSystemSetting() {
    auto data = std::make_unique<CfgSystemSettingData>();
    data->AutoReboot = 1;
    data->RebootDayRule = EndDateRule();
    data->RebootHour = 23;
    data->RebootMinute = 59;
    // 255 is the largest 8-bit value.
    data->RebootSecond = 255;
    data->LogSetting = {"/var/log/dvr & co", Big};
    return data;
}

std::unique_ptr<CfgData> FullDateTime() {
    auto data = std::make_unique<CfgSystemDateTimeData>();
    // The same server name appears twice, and the list keeps both in order.
    data->TimeServers = {"pool.ntp.org", "pool.ntp.org", "time.example.com"};
    data->TimeSyncAfterBooting = 1;
    data->TimeSyncSchedule = 1;
    data->TimeSyncScheduleInterval = Big;
    data->Zone.Bias = -60;
    // wcsncpy copies at most 31 wide characters; this name is shorter, so it is copied whole with
    // its terminator.
    std::wcsncpy(data->Zone.StandardName, L"W. Europe Standard Time", 31);
    data->Zone.StandardDate = {0, 10, 0, 5, 3, 0, 0, 0, -1};
    data->Zone.StandardBias = 0;
    std::wcsncpy(data->Zone.DaylightName, L"W. Europe Daylight Time", 31);
    data->Zone.DaylightDate = {0, 3, 0, 5, 2, 0, 0, 0, -1};
    data->Zone.DaylightBias = -60;
    return data;
}

// These identifier texts sit outside the unnamed namespace, so other files can name them; the
// second one also serves as the codec id in FullVideoIn.
const char* const FrontVideoInId = "6f1c2d3e-4a5b-4c6d-8e7f-0a1b2c3d4e5f";
const char* const YardVideoInId = "00112233-4455-4677-8899-aabbccddeeff";

namespace {

Guid IdOf(const char* text) {
    // The id is value-initialised before FromString fills it from the text.
    Guid id = {};
    id.FromString(text);
    return id;
}

} // namespace

// Every field away from its default, with values at the edges of their text forms.
CfgResourceVideoInData::VideoIn FullVideoIn() {
    CfgResourceVideoInData::VideoIn videoIn;
    videoIn.Name = "Front door & <gate>";
    videoIn.Use = 1;
    videoIn.VideoStd = 255;
    // A frame rate with a fractional part, so the text form of the number must keep its decimals.
    videoIn.FrameRate = 29.97;
    videoIn.VideoResWidth = 1920;
    videoIn.VideoResHeight = 1080;
    videoIn.CodecId = IdOf(YardVideoInId);
    videoIn.BitRateMode = 65535;
    // 3000000000 is above the largest signed 32-bit value.
    videoIn.BitRate = 3000000000u;
    videoIn.UsePtz = 1;
    videoIn.Ptz = {4294967295u, 9600, 7, 1, 2, 3, 8, 1};
    videoIn.UseCovert = 1;
    videoIn.UsePrivacyZone = 1;
    CfgResourceVideoInData::PrivacyZone zone;
    // The first zone uses -1, 65535 and a block value of 255, and a default zone follows it.
    zone.UseLayer = -1;
    zone.HorzBlockCount = 2;
    zone.VertBlockCount = 65535;
    zone.Blocks = {0, 1, 255};
    videoIn.PrivacyZones = {zone, CfgResourceVideoInData::PrivacyZone()};
    // A negative watermark value.
    videoIn.Watermark = -7;
    return videoIn;
}

// One full input and one carrying only a name, keyed by the two fixed ids.
CfgResourceVideoInData TwoVideoIns() {
    CfgResourceVideoInData data;
    data.VideoIns[IdOf(FrontVideoInId)] = FullVideoIn();
    CfgResourceVideoInData::VideoIn yard;
    yard.Name = "Yard";
    data.VideoIns[IdOf(YardVideoInId)] = yard;
    return data;
}

std::unique_ptr<CfgData> FullMotions() {
    return FullSources<CfgEventMotionData>();
}

std::unique_ptr<CfgData> FullAlarmInEvents() {
    return FullSources<CfgEventAlarmInData>();
}

std::unique_ptr<CfgData> FullVideoLosses() {
    return FullSources<CfgEventVideoLossData>();
}

namespace {

std::unique_ptr<CfgData> FullVideoIns() {
    // Kept in the unnamed namespace because the Makers table is its only user here.
    return std::make_unique<CfgResourceVideoInData>(TwoVideoIns());
}

// Registers one record class by its Category constant and makes new empty records of it.
template <class Record> class RecordCreator : public CfgDataCreator {
public:
    unsigned long GetCategory() const override { return Record::Category; }
    CfgData* NewCfgData() override { return new Record(); }
};

using Maker = std::unique_ptr<CfgData> (*)();

// Both this table and AddEveryRecordCategory name the same 21 record classes in the same order, so
// a new record class needs an entry in each.
const Maker Makers[] = {
    FullResources,   FullVideoIns,      FullAudioIns,     FullAudioOuts, FullAlarmIns, FullAlarmOuts,
    FullAvLinks,     FullHolidays,      FullUserAccounts, FullSchedules, FullStorage,  FullEventNames,
    FullMotions,     FullAlarmInEvents, FullVideoLosses,  FullEmergency, FullNetwork,  FullRemote,
    FullMailServers, FullSystemSetting, FullDateTime,
};

} // namespace

std::vector<std::unique_ptr<CfgData>> FullRecordOfEveryCategory() {
    std::vector<std::unique_ptr<CfgData>> records;
    // Each maker runs once per call, so every call returns new records.
    for (Maker make : Makers)
        records.push_back(make());
    return records;
}

// Builds inputs records, each holding FullVideoIn values, a long name and one privacy grid of
// PrivacyGridColumns by PrivacyGridRows blocks.
CfgResourceVideoInData VideoInsWithPrivacyGrids(std::size_t inputs) {
    CfgResourceVideoInData data;
    for (std::size_t i = 0; i < inputs; ++i) {
        Guid id = MakeId(static_cast<unsigned char>(i));
        // Inputs beyond 256 differ in two more bytes.
        id.Bytes[1] = static_cast<unsigned char>(i >> 8);
        id.Bytes[2] = static_cast<unsigned char>(i >> 16);
        CfgResourceVideoInData::VideoIn videoIn = FullVideoIn();
        // Names count from 1, so input 0 is named Camera 1.
        videoIn.Name = "Camera " + std::to_string(i + 1) + " at the front gate, looking down the drive";
        CfgResourceVideoInData::PrivacyZone grid;
        grid.UseLayer = 1;
        grid.HorzBlockCount = PrivacyGridColumns;
        grid.VertBlockCount = PrivacyGridRows;
        // The block count is multiplied as size_t, so a narrower type cannot overflow.
        for (std::size_t block = 0; block < std::size_t{PrivacyGridColumns} * PrivacyGridRows; ++block)
            grid.Blocks.push_back(static_cast<unsigned char>((block * 7 + i) % 256));
        videoIn.PrivacyZones = {grid};
        data.VideoIns[id] = videoIn;
    }
    return data;
}

std::vector<std::unique_ptr<CfgData>> FullestConfiguration() {
    std::vector<std::unique_ptr<CfgData>> records = FullRecordOfEveryCategory();
    for (auto& record : records)
        if (record->GetCategory() == CfgResourceVideoInData::Category)
            record = std::make_unique<CfgResourceVideoInData>(VideoInsWithPrivacyGrids(LargestRecorderInputs));
    return records;
}

// Each creator is passed to the factory as a new object.
void AddEveryRecordCategory(CfgDataFactory& factory) {
    factory.AddCreator(new RecordCreator<CfgResourceData>);
    factory.AddCreator(new RecordCreator<CfgResourceVideoInData>);
    factory.AddCreator(new RecordCreator<CfgResourceAudioInData>);
    factory.AddCreator(new RecordCreator<CfgResourceAudioOutData>);
    factory.AddCreator(new RecordCreator<CfgResourceAlarmInData>);
    factory.AddCreator(new RecordCreator<CfgResourceAlarmOutData>);
    factory.AddCreator(new RecordCreator<CfgResourceAvLinkData>);
    factory.AddCreator(new RecordCreator<CfgHolidayData>);
    factory.AddCreator(new RecordCreator<CfgUserAccountData>);
    factory.AddCreator(new RecordCreator<CfgRecScheduleData>);
    factory.AddCreator(new RecordCreator<CfgRecStorageData>);
    factory.AddCreator(new RecordCreator<CfgEventData>);
    factory.AddCreator(new RecordCreator<CfgEventMotionData>);
    factory.AddCreator(new RecordCreator<CfgEventAlarmInData>);
    factory.AddCreator(new RecordCreator<CfgEventVideoLossData>);
    factory.AddCreator(new RecordCreator<CfgEventEmergencyData>);
    factory.AddCreator(new RecordCreator<CfgNetworkData>);
    factory.AddCreator(new RecordCreator<CfgNetworkRemoteData>);
    factory.AddCreator(new RecordCreator<CfgNetworkEmailData>);
    factory.AddCreator(new RecordCreator<CfgSystemSettingData>);
    factory.AddCreator(new RecordCreator<CfgSystemDateTimeData>);
}

} // namespace VeskTest
