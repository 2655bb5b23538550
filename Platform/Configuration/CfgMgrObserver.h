#pragma once

#include <map>
#include <memory>

namespace Vesk {

class CfgData;
class CfgMgr;

// Records held by a configuration manager, shared with whoever asked for them.
using CfgDataPtr = std::shared_ptr<CfgData>;
using CfgDataMap = std::map<unsigned long, CfgDataPtr>;

// Told by a CfgMgr which records changed, on the thread that made the change, after the manager released its lock:
// an observer may call back into the manager.
class CfgMgrObserver {
public:
    virtual void OnCfgDataChanged(CfgMgr* manager, const CfgDataMap& records) = 0;
    // Before OnCfgDataChanged with the same records, when they were reset to their factory defaults.
    virtual void OnCfgDataFactoryDefault(CfgMgr* manager, const CfgDataMap& records) = 0;

protected:
    ~CfgMgrObserver() = default;
};

} // namespace Vesk
