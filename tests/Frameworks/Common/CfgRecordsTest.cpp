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
#include "tests/Frameworks/Common/CfgRecordSamples.h"
#include "tests/Frameworks/Common/CfgRecordText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace Vesk;

namespace {

using namespace VeskTest;

// One row per record category: the file name and category number the record must report, a factory
// for its full sample, texts that must not appear in its saved file, an optional element with an
// unparsable identifier, and whether Clear leaves the record equal to a new one.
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

// Google Test finds this overload through argument-dependent lookup, since it shares the anonymous
// namespace with RecordCase, and prints a row by its file name in failure messages instead of as
// raw bytes.
void PrintTo(const RecordCase& record, std::ostream* out) {
    *out << record.fileName;
}

// Categories run 1 and 4 to 17, then 20 to 24; video inputs, category 2, have their own suite.
// Rows that leave clearEmpties out take its default true, so only the date-time row sets false.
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
    {"CfgEventMotionData.xml", 14, FullMotions, {"mail secret"}, "<MotionList><Motion VideoInId=\"x\"/></MotionList>"},
    {"CfgEventAlarmInData.xml",
     15,
     FullAlarmInEvents,
     {"mail secret"},
     "<AlarmInList><AlarmIn AlarmInId=\"x\"/></AlarmInList>"},
    {"CfgEventVideoLossData.xml",
     16,
     FullVideoLosses,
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

// Names each instance by category, e.g. the row with category 14 runs as
// AllRecords/CfgRecordsTest.SavedToItsFileAndLoadedBackEqual/Category14; the numbers are unique in
// the table, as Google Test requires of parameter names.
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
    // Save to a path answers 0 on success; every later step needs the file, hence ASSERT.
    ASSERT_EQ(saved->Save(dir / record.fileName), 0);
    const std::string text = ReadFile(dir / record.fileName);
    // The secrets are searched as plain text in the whole file, so any spelling of them fails the
    // test.
    for (const std::string& secret : record.secrets)
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;

    // NewCfgData gives a new record of the same class, which Load then fills from the file.
    std::unique_ptr<CfgData> loaded(saved->NewCfgData());
    ASSERT_EQ(loaded->Load(dir / record.fileName), 0);
    // Test is checked in both directions, so a comparison that only holds one way still fails.
    EXPECT_TRUE(loaded->Test(*saved));
    EXPECT_TRUE(saved->Test(*loaded));
    // Also the fields that equality leaves out come back.
    EXPECT_EQ(VeskTest::SaveCfgText(*loaded), VeskTest::SaveCfgText(*saved));

    std::unique_ptr<CfgData> copy(saved->NewCfgData());
    saved->Clone(*copy);
    EXPECT_TRUE(copy->Test(*saved));
    std::unique_ptr<CfgData> empty(saved->NewCfgData());
    // The full sample must differ from a new record, or the round trip above would prove nothing.
    EXPECT_FALSE(empty->Test(*saved));
    loaded->Clear();
    // After Clear, the record equals a new one exactly when clearEmpties is true; the date-time
    // record keeps its settings and zone and so still differs.
    EXPECT_EQ(loaded->Test(*empty) != 0, record.clearEmpties);
}

TEST_P(CfgRecordsTest, NewRecordRoundTrips) {
    // The new record's saved text, loaded into a full record, must replace all of its content
    // rather than merge into it; the record then equals the new one and saves the same text byte
    // for byte.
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
    // A document whose record element has another name answers 1, and the record is left in the
    // same state as after Clear.
    EXPECT_EQ(VeskTest::LoadCfgText(*data, VeskTest::CfgDocument("<Other/>")), 1);
    std::unique_ptr<CfgData> empty(data->NewCfgData());
    EXPECT_EQ(data->Test(*empty) != 0, record.clearEmpties);

    std::unique_ptr<CfgData> full = record.makeFull();
    std::string text = VeskTest::SaveCfgText(*full);
    const std::string version = "Version=\"1\"";
    // Relies on the saved text holding Version="1"; if it did not, find would return npos and
    // replace would throw std::out_of_range.
    text.replace(text.find(version), version.size(), "Version=\"2\"");
    EXPECT_EQ(VeskTest::LoadCfgText(*data, text), 1);

    VeskXmlReader reader;
    // A default reader and a null element must answer 1.
    EXPECT_EQ(data->ReadXml(reader, nullptr), 1);

    // Only rows that carry an unparsable identifier run this step.
    if (record.malformedId) {
        int result = 0;
        EXPECT_NO_THROW(result = VeskTest::LoadCfgText(*data, VeskTest::CfgDocument(record.malformedId)));
        EXPECT_EQ(result, 1);
    }
}

// ValuesIn runs every test above once per row of Records, each under the name CaseName gives it.
INSTANTIATE_TEST_SUITE_P(AllRecords, CfgRecordsTest, testing::ValuesIn(Records), CaseName);
