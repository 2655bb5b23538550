#include "Platform/Configuration/CfgMgr.h"

#include "Platform/Configuration/CfgDataFactory.h"
#include "tests/Bases/TempDir.h"
#include "tests/Platform/Configuration/CfgNumberData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

using Vesk::CfgDataMap;
using Vesk::CfgDataPtr;
using Vesk::CfgMgr;

namespace {

struct Report {
    bool factoryDefault;
    std::set<unsigned long> categories;
    bool operator==(const Report& other) const {
        return factoryDefault == other.factoryDefault && categories == other.categories;
    }
};

std::ostream& operator<<(std::ostream& out, const Report& report) {
    out << (report.factoryDefault ? "default{" : "changed{");
    for (unsigned long category : report.categories)
        out << category << ' ';
    return out << '}';
}

class RecordingObserver : public Vesk::CfgMgrObserver {
public:
    void OnCfgDataChanged(CfgMgr*, const CfgDataMap& records) override { Record(false, records); }
    void OnCfgDataFactoryDefault(CfgMgr*, const CfgDataMap& records) override { Record(true, records); }

    std::vector<Report> reports;
    CfgDataMap lastRecords;

private:
    void Record(bool factoryDefault, const CfgDataMap& records) {
        Report report{factoryDefault, {}};
        for (const auto& entry : records)
            report.categories.insert(entry.first);
        reports.push_back(report);
        lastRecords = records;
    }
};

// Three categories, registered out of order, in a manager over a temporary folder.
class CfgMgrTest : public ::testing::Test {
protected:
    CfgMgrTest() {
        for (unsigned long category : {3ul, 1ul, 2ul})
            factory.AddCreator(new CfgNumberDataCreator(category));
        manager.SetDataFactory(&factory);
        manager.SetObserver(&observer);
        EXPECT_EQ(manager.SetDir(dir.Path()), 0u);
    }

    std::string FileOf(unsigned long category) const {
        return dir / ("CfgNumberData" + std::to_string(category) + ".xml");
    }
    void WriteRecordFile(unsigned long category, unsigned long value) const {
        CfgNumberData record(category);
        record.Value = value;
        ASSERT_EQ(record.Save(FileOf(category)), 0);
    }
    CfgNumberData* Held(unsigned long category) {
        CfgDataPtr record;
        if (manager.GetCfgData(category, record) != 0)
            return nullptr;
        return static_cast<CfgNumberData*>(record.get());
    }
    static CfgDataPtr Number(unsigned long category, unsigned long value) {
        auto record = std::make_shared<CfgNumberData>(category);
        record->Value = value;
        return record;
    }

    TempDir dir;
    Vesk::CfgDataFactory factory;
    RecordingObserver observer;
    CfgMgr manager;
};

TEST_F(CfgMgrTest, LoadReportsTheLoadedRecordsAndNamesTheFailedOnes) {
    WriteRecordFile(1, 11);
    WriteRecordFile(3, 33);
    std::set<unsigned long> failed{99};
    EXPECT_EQ(manager.Load(&failed), 0u);
    EXPECT_EQ(failed, (std::set<unsigned long>{2}));
    ASSERT_EQ(observer.reports, (std::vector<Report>{{false, {1, 3}}}));
    ASSERT_NE(Held(1), nullptr);
    EXPECT_EQ(Held(1)->Value, 11u);
    EXPECT_EQ(Held(3)->Value, 33u);

    // A registered category that never loaded, and one that is not registered at all.
    CfgDataPtr out;
    EXPECT_EQ(manager.GetCfgData(2, out), 121u);
    EXPECT_EQ(manager.GetCfgData(7, out), 121u);
    std::set<unsigned long> categories{5};
    manager.GetCfgCategories(categories);
    EXPECT_EQ(categories, (std::set<unsigned long>{1, 3, 5}));

    // Loading one category reports just that one; a failed load reports nothing and keeps no new record.
    WriteRecordFile(2, 22);
    EXPECT_EQ(manager.Load(2), 0u);
    EXPECT_EQ(observer.reports.back(), (Report{false, {2}}));
    std::filesystem::remove(FileOf(2));
    manager.Clear(2);
    EXPECT_EQ(manager.Load(2), 1u);
    EXPECT_EQ(observer.reports.size(), 2u);
    EXPECT_EQ(manager.GetCfgData(2, out), 121u);
    EXPECT_EQ(manager.Load(7), 1u);
}

TEST_F(CfgMgrTest, HeldRecordThatFailsToLoadStaysCleared) {
    WriteRecordFile(1, 11);
    ASSERT_EQ(manager.Load(1), 0u);
    WriteFile(FileOf(1), "<not a document");
    EXPECT_EQ(manager.Load(1), 1u);
    ASSERT_NE(Held(1), nullptr);
    EXPECT_EQ(Held(1)->Value, 0u);
}

TEST_F(CfgMgrTest, SaveReportsARecordThatFailedAndStillSavesTheOthers) {
    manager.InitFactoryDefault();
    for (unsigned long category : {1ul, 2ul, 3ul})
        Held(category)->Value = category * 100;
    Held(1)->FailWrite = true;
    WriteFile(FileOf(1), "earlier");

    EXPECT_EQ(manager.Save(), 1u);
    EXPECT_EQ(ReadFile(FileOf(1)), "earlier");
    for (unsigned long category : {2ul, 3ul}) {
        CfgNumberData saved(category);
        ASSERT_EQ(saved.Load(FileOf(category)), 0);
        EXPECT_EQ(saved.Value, category * 100);
    }
    EXPECT_EQ(manager.Save(std::set<unsigned long>{1, 2}), 1u);
    EXPECT_EQ(manager.Save(1), 1u);

    Held(1)->FailWrite = false;
    EXPECT_EQ(manager.Save(), 0u);
    EXPECT_EQ(manager.Save(std::set<unsigned long>{1, 3}), 0u);
    // A category asked for by name but holding no record, or not registered, is a failed save.
    manager.Clear(2);
    EXPECT_EQ(manager.Save(2), 1u);
    EXPECT_EQ(manager.Save(7), 1u);
    EXPECT_EQ(manager.Save(std::set<unsigned long>{2, 3}), 1u);
    // Saving everything held does not count the category without a record.
    EXPECT_EQ(manager.Save(), 0u);
}

TEST_F(CfgMgrTest, SetDirDropsOneSlashAndSavingCreatesTheMissingFolders) {
    EXPECT_EQ(manager.SetDir(""), 104u);
    ASSERT_EQ(manager.SetDir(dir.Path() + "/one/two/"), 0u);
    // No held record: a default record is made, stored and written, creating the folders first.
    ASSERT_EQ(manager.InitFactoryDefault(std::set<unsigned long>{1}), 0u);
    CfgNumberData saved(1);
    ASSERT_EQ(saved.Load(dir / "one/two/CfgNumberData1.xml"), 0);
    EXPECT_EQ(saved.Value, CfgNumberData::DefaultValue);

    CfgMgr withoutFactory;
    EXPECT_EQ(withoutFactory.Load(1), 1u);
    EXPECT_EQ(withoutFactory.Save(1), 1u);
}

TEST_F(CfgMgrTest, FactoryDefaultResetsHeldRecordsInMemoryOnly) {
    WriteRecordFile(1, 11);
    ASSERT_EQ(manager.Load(1), 0u);
    observer.reports.clear();
    const std::string before = ReadFile(FileOf(1));

    EXPECT_EQ(manager.InitFactoryDefault(std::set<unsigned long>{}), 104u);
    ASSERT_EQ(manager.InitFactoryDefault(std::set<unsigned long>{1, 2, 7}), 0u);
    EXPECT_EQ(Held(1)->Value, CfgNumberData::DefaultValue);
    EXPECT_EQ(ReadFile(FileOf(1)), before);          // held: not saved
    EXPECT_TRUE(std::filesystem::exists(FileOf(2))); // new: saved
    EXPECT_EQ(observer.reports, (std::vector<Report>{{true, {1, 2}}, {false, {1, 2}}}));

    observer.reports.clear();
    ASSERT_EQ(manager.InitFactoryDefault(), 0u);
    EXPECT_EQ(observer.reports, (std::vector<Report>{{true, {1, 2, 3}}, {false, {1, 2, 3}}}));
}

TEST_F(CfgMgrTest, SetCfgDataTakesRegisteredRecordsAndSavesOnlyChangedOnes) {
    std::list<CfgDataPtr> empty;
    EXPECT_EQ(manager.SetCfgData(empty), 104u);

    WriteRecordFile(1, 11);
    ASSERT_EQ(manager.Load(1), 0u);
    observer.reports.clear();
    std::filesystem::remove(FileOf(1));

    const CfgDataPtr equal = Number(1, 11);
    const CfgDataPtr fresh = Number(2, 22);
    const CfgDataPtr unregistered = Number(7, 77);
    const CfgDataPtr secondOfTwo = Number(2, 23);
    std::list<CfgDataPtr> records{equal, nullptr, fresh, unregistered, secondOfTwo};
    ASSERT_EQ(manager.SetCfgData(records), 0u);

    EXPECT_EQ(records, (std::list<CfgDataPtr>{nullptr, unregistered}));
    EXPECT_FALSE(std::filesystem::exists(FileOf(1))); // equal to the held record: not saved
    ASSERT_EQ(observer.reports, (std::vector<Report>{{false, {1, 2}}}));
    EXPECT_EQ(observer.lastRecords.at(1), equal);
    EXPECT_EQ(observer.lastRecords.at(2), fresh); // the first record of a category reaches the observer
    EXPECT_EQ(Held(2)->Value, 23u);               // the last one is held and saved
    CfgNumberData saved(2);
    ASSERT_EQ(saved.Load(FileOf(2)), 0);
    EXPECT_EQ(saved.Value, 23u);
}

TEST_F(CfgMgrTest, RecordsHandedOutOutliveTheirReplacement) {
    manager.InitFactoryDefault();
    CfgDataPtr before;
    ASSERT_EQ(manager.GetCfgData(1, before), 0u);
    std::list<CfgDataPtr> records{Number(1, 5)};
    manager.SetCfgData(records);
    manager.Clear();
    EXPECT_EQ(static_cast<CfgNumberData&>(*before).Value, CfgNumberData::DefaultValue);
    std::list<CfgDataPtr> all;
    manager.GetCfgData(all);
    EXPECT_TRUE(all.empty());
}

TEST_F(CfgMgrTest, GettersAndSetNewLoadedWorkInCategoryOrder) {
    manager.InitFactoryDefault();
    observer.reports.clear();
    std::list<CfgDataPtr> some;
    manager.GetCfgData(std::set<unsigned long>{3, 1, 9}, some);
    ASSERT_EQ(some.size(), 2u);
    EXPECT_EQ(some.front()->GetCategory(), 1u);
    EXPECT_EQ(some.back()->GetCategory(), 3u);

    EXPECT_EQ(manager.SetNewLoaded(std::set<unsigned long>{2, 9}), 0u);
    EXPECT_EQ(manager.SetNewLoaded(9), 0u); // nothing held: nothing reported
    EXPECT_EQ(observer.reports, (std::vector<Report>{{false, {2}}}));
}

// The observer is called after the manager let go of its lock: another thread can use the manager meanwhile.
class CallingBackObserver : public Vesk::CfgMgrObserver {
public:
    void OnCfgDataChanged(CfgMgr* manager, const CfgDataMap&) override {
        auto other = std::async(std::launch::async, [manager] {
            std::set<unsigned long> categories;
            manager->GetCfgCategories(categories);
            return categories.size();
        });
        reachable = other.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        if (reachable)
            other.get();
    }
    void OnCfgDataFactoryDefault(CfgMgr*, const CfgDataMap&) override {}
    bool reachable = false;
};

TEST_F(CfgMgrTest, ObserverRunsWithoutTheManagersLock) {
    CallingBackObserver callingBack;
    manager.SetObserver(&callingBack);
    manager.InitFactoryDefault(std::set<unsigned long>{1});
    EXPECT_TRUE(callingBack.reachable);
}

} // namespace
