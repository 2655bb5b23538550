#pragma once

#include "Platform/Common/Result.h"

#include <map>
#include <utility>

namespace Vesk {

class CfgData;

// Pairs an old and a new record per category and compares them. Not locked: its user serialises access.
class CfgTestMgr {
public:
    CfgTestMgr();
    // Deletes every stored record.
    virtual ~CfgTestMgr();
    CfgTestMgr(const CfgTestMgr&) = delete;
    CfgTestMgr& operator=(const CfgTestMgr&) = delete;

    // 104 when either is null or their categories differ; 115 when the category has a pair already (the caller keeps
    // both records). Otherwise the pair is stored and 0 returned.
    Result AddCfgData(CfgData* oldData, CfgData* newData);
    // Pairs the record with an empty one of its class; that empty record is deleted when the pair is not stored.
    Result AddCfgData(CfgData* oldData);

    CfgData* GetOldCfgData(unsigned long category);
    CfgData* GetNewCfgData(unsigned long category);

    // 0 when no pair is stored, else the old record's Test with the new one.
    int Test(unsigned long category);
    // 1 when every pair tests equal (also when none is stored).
    int Test();

    // With deleteData non-zero the records are deleted as well.
    void Clear(int deleteData);
    void Clear(unsigned long category, int deleteData);

private:
    std::map<unsigned long, std::pair<CfgData*, CfgData*>> m_pairs;
};

} // namespace Vesk
