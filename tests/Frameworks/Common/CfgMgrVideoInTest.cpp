/*
 * Checks that a configuration manager saves a video-input record as a file in the folder given to
 * SetDir, and that a second manager pointed at the same folder loads an equal record. The local
 * creator lets the shared factory build an empty video-input record by category, which the reading
 * manager needs before it can parse the file.
 */
#include "Frameworks/Common/Configurations/CfgResourceVideoInData.h"
#include "Platform/Configuration/CfgDataCreator.h"
#include "Platform/Configuration/CfgDataFactory.h"
#include "Platform/Configuration/CfgMgr.h"

#include "tests/Bases/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

class VideoInCreator : public Vesk::CfgDataCreator {
public:
    unsigned long GetCategory() const override { return Vesk::CfgResourceVideoInData::Category; }
    Vesk::CfgData* NewCfgData() override { return new Vesk::CfgResourceVideoInData; }
};

// The video-input record kept by a manager: its file in the manager's folder, written and read back whole.
TEST(CfgMgrVideoInTest, VideoInputsLiveInTheirFileInTheManagersFolder) {
    TempDir dir;
    Vesk::CfgDataFactory factory;
    factory.AddCreator(new VideoInCreator);
    Vesk::CfgMgr manager;
    manager.SetDataFactory(&factory);
    // The writer gets the folder with a trailing slash and the reader gets it without one, so both
    // forms must lead to the same file.
    ASSERT_EQ(manager.SetDir(dir / "device/"), 0u);

    auto record = std::make_shared<Vesk::CfgResourceVideoInData>();
    Vesk::Guid id;
    id.FromString("6f1c2d3e-4a5b-4c6d-8e7f-0a1b2c3d4e5f");
    Vesk::CfgResourceVideoInData::VideoIn input;
    input.Name = "Gate";
    input.BitRate = 2000000;
    record->VideoIns[id] = input;
    std::list<Vesk::CfgDataPtr> records{record};
    ASSERT_EQ(manager.SetCfgData(records), 0u);
    const std::string file = dir / "device/CfgResourceVideoInData.xml";
    ASSERT_TRUE(std::filesystem::exists(file));

    Vesk::CfgMgr reader;
    reader.SetDataFactory(&factory);
    reader.SetDir(dir / "device");
    std::set<unsigned long> failed;
    // Load adds each category it could not read to failed, so an empty set means every file was
    // read.
    ASSERT_EQ(reader.Load(&failed), 0u);
    EXPECT_TRUE(failed.empty());
    Vesk::CfgDataPtr loaded;
    ASSERT_EQ(reader.GetCfgData(Vesk::CfgResourceVideoInData::Category, loaded), 0u);
    // Test returns nonzero when the records match, so this compares every field; the cast below
    // reaches one field through the concrete type.
    EXPECT_NE(loaded->Test(*record), 0);
    EXPECT_EQ(static_cast<Vesk::CfgResourceVideoInData&>(*loaded).VideoIns.at(id).Name, "Gate");
}

} // namespace
