#include "Platform/Configuration/CfgTestMgr.h"

#include "tests/Platform/Configuration/CfgNumberData.h"

#include <gtest/gtest.h>

#include <memory>

using Vesk::CfgTestMgr;

namespace {

CfgNumberData* Number(unsigned long category, unsigned long value) {
    auto* record = new CfgNumberData(category);
    record->Value = value;
    return record;
}

TEST(CfgTestMgrTest, ComparesEveryPairInCategoryOrder) {
    CfgTestMgr tester;
    EXPECT_EQ(tester.Test(), 1);
    EXPECT_EQ(tester.Test(1), 0);

    ASSERT_EQ(tester.AddCfgData(Number(1, 5), Number(1, 5)), 0u);
    ASSERT_EQ(tester.AddCfgData(Number(2, 5), Number(2, 6)), 0u);
    EXPECT_EQ(tester.Test(1), 1);
    EXPECT_EQ(tester.Test(2), 0);
    EXPECT_EQ(tester.Test(), 0);
    EXPECT_EQ(static_cast<CfgNumberData*>(tester.GetNewCfgData(2))->Value, 6u);
    EXPECT_EQ(tester.GetOldCfgData(3), nullptr);

    tester.Clear(2, 1);
    EXPECT_EQ(tester.Test(), 1);
    EXPECT_EQ(tester.GetNewCfgData(2), nullptr);
}

TEST(CfgTestMgrTest, PairsWithAnEmptyRecordOfTheSameClass) {
    CfgTestMgr tester;
    ASSERT_EQ(tester.AddCfgData(Number(4, 0)), 0u);
    ASSERT_NE(tester.GetNewCfgData(4), nullptr);
    EXPECT_EQ(tester.GetNewCfgData(4)->GetCategory(), 4u);
    EXPECT_EQ(tester.Test(4), 1);
}

TEST(CfgTestMgrTest, RefusedPairsStayTheCallers) {
    CfgTestMgr tester;
    std::unique_ptr<CfgNumberData> one(Number(1, 1));
    std::unique_ptr<CfgNumberData> other(Number(2, 1));
    EXPECT_EQ(tester.AddCfgData(one.get(), nullptr), 104u);
    EXPECT_EQ(tester.AddCfgData(nullptr), 104u);
    EXPECT_EQ(tester.AddCfgData(one.get(), other.get()), 104u);

    ASSERT_EQ(tester.AddCfgData(Number(1, 1), Number(1, 2)), 0u);
    std::unique_ptr<CfgNumberData> second(Number(1, 3));
    EXPECT_EQ(tester.AddCfgData(one.get(), second.get()), 115u);
    // The one-record form frees the empty record it made for a refused pair (the leak checker sees it).
    EXPECT_EQ(tester.AddCfgData(one.get()), 115u);
    EXPECT_EQ(tester.Test(1), 0); // the first pair stayed

    // Cleared without deleting: the records remain usable by whoever holds them.
    CfgNumberData* kept = static_cast<CfgNumberData*>(tester.GetOldCfgData(1));
    std::unique_ptr<Vesk::CfgData> keptNew(tester.GetNewCfgData(1));
    tester.Clear(0);
    std::unique_ptr<CfgNumberData> keptOld(kept);
    EXPECT_EQ(keptOld->Value, 1u);
}

} // namespace
