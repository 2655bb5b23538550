#pragma once

// Configuration records of every category with every field away from its default (64-bit fields above 32 bits),
// for the record tests and the fuzz seeds, and a factory that knows every category.

#include "Frameworks/Common/Configurations/CfgResourceVideoInData.h"
#include "Platform/Configuration/CfgData.h"
#include "Platform/Configuration/CfgDataFactory.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace VeskTest {

std::unique_ptr<Vesk::CfgData> FullResources();
std::unique_ptr<Vesk::CfgData> FullAudioIns();
std::unique_ptr<Vesk::CfgData> FullAudioOuts();
std::unique_ptr<Vesk::CfgData> FullAlarmIns();
std::unique_ptr<Vesk::CfgData> FullAlarmOuts();
std::unique_ptr<Vesk::CfgData> FullAvLinks();
std::unique_ptr<Vesk::CfgData> FullHolidays();
std::unique_ptr<Vesk::CfgData> FullUserAccounts();
std::unique_ptr<Vesk::CfgData> FullSchedules();
std::unique_ptr<Vesk::CfgData> FullStorage();
std::unique_ptr<Vesk::CfgData> FullEventNames();
std::unique_ptr<Vesk::CfgData> FullMotions();
std::unique_ptr<Vesk::CfgData> FullAlarmInEvents();
std::unique_ptr<Vesk::CfgData> FullVideoLosses();
std::unique_ptr<Vesk::CfgData> FullEmergency();
std::unique_ptr<Vesk::CfgData> FullNetwork();
std::unique_ptr<Vesk::CfgData> FullRemote();
std::unique_ptr<Vesk::CfgData> FullMailServers();
std::unique_ptr<Vesk::CfgData> FullSystemSetting();
std::unique_ptr<Vesk::CfgData> FullDateTime();

// Two video inputs under these identifiers: the first with every field away from its default, the second named only.
extern const char* const FrontVideoInId;
extern const char* const YardVideoInId;
Vesk::CfgResourceVideoInData::VideoIn FullVideoIn();
Vesk::CfgResourceVideoInData TwoVideoIns();

// The full record of every category, in category order.
std::vector<std::unique_ptr<Vesk::CfgData>> FullRecordOfEveryCategory();

// The largest recorder the engine serves has 16 video inputs; a privacy grid covers a PAL picture of 704 x 576 in
// blocks of 16 x 16.
constexpr std::size_t LargestRecorderInputs = 16;
constexpr unsigned short PrivacyGridColumns = 44;
constexpr unsigned short PrivacyGridRows = 36;
// inputs video inputs, each with every field away from its default and a whole privacy grid.
Vesk::CfgResourceVideoInData VideoInsWithPrivacyGrids(std::size_t inputs);
// The full record of every category with the video inputs of the largest recorder: the fullest configuration the
// engine writes, in one document (a configuration reply) or one file each.
std::vector<std::unique_ptr<Vesk::CfgData>> FullestConfiguration();
// Registers a creator for every record category.
void AddEveryRecordCategory(Vesk::CfgDataFactory& factory);

} // namespace VeskTest
