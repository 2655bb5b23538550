#pragma once

#include "Platform/Common/Result.h"
#include "Platform/Configuration/CfgMgrObserver.h"

#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Vesk {

class CfgDataFactory;

// Keeps one configuration record per category of its factory, each loaded from and saved to its own file in one
// directory. Any thread; the pointer setters and getters are not locked and are meant for set-up. Observer calls come
// after the lock is released, on the calling thread.
class CfgMgr {
public:
    CfgMgr();
    virtual ~CfgMgr();
    CfgMgr(const CfgMgr&) = delete;
    CfgMgr& operator=(const CfgMgr&) = delete;

    void SetObserver(CfgMgrObserver* observer);
    void SetDataFactory(CfgDataFactory* factory);
    CfgDataFactory* GetDataFactory();

    // 104 for an empty text; one trailing '/' is dropped.
    Result SetDir(const std::string& dir);

    // Loads every category of the factory, in registration order; failed receives the categories that did not load.
    Result Load(std::set<unsigned long>* failed);
    Result Load(unsigned long category);

    // Saves every held record; the first failing save's result when any failed (the others are saved all the same).
    Result Save();
    Result Save(unsigned long category);
    // Saves each category; the first failing save's result when any failed, a category without a record included.
    Result Save(const std::set<unsigned long>& categories);

    // Reports the held records of those categories to the observer as changed.
    Result SetNewLoaded(unsigned long category);
    Result SetNewLoaded(const std::set<unsigned long>& categories);

    // Adds the category of every held record to out.
    Result GetCfgCategories(std::set<unsigned long>& out);
    // 121 when the category is not registered or holds no record.
    Result GetCfgData(unsigned long category, CfgDataPtr& out);
    // Appends the held records, in category order.
    Result GetCfgData(const std::set<unsigned long>& categories, std::list<CfgDataPtr>& out);
    Result GetCfgData(std::list<CfgDataPtr>& out);
    // Takes each record that differs from the held one (saving its category) or equals it; those leave the list and
    // reach the observer. Records of unregistered categories and null entries stay in the list. 104 for an empty
    // list.
    Result SetCfgData(std::list<CfgDataPtr>& records);

    // Resets held records in memory; a category without a record gets a new default record, stored and saved.
    Result InitFactoryDefault();
    // 104 for an empty set.
    Result InitFactoryDefault(const std::set<unsigned long>& categories);

    void Clear();
    void Clear(unsigned long category);

private:
    struct PrivateData;

    Result LoadOne(unsigned long category);
    Result SaveOne(unsigned long category);
    Result SetOne(const CfgDataPtr& record);
    Result ResetOne(unsigned long category);
    // The factory's categories in registration order.
    std::vector<unsigned long> FactoryCategories() const;
    // Resets each category under the lock; the held records of those that were reset.
    CfgDataMap ResetAll(const std::vector<unsigned long>& categories);
    void ReportReset(const CfgDataMap& records);
    std::string FilePath(const CfgData& record) const;
    CfgDataMap HeldRecords(const std::set<unsigned long>& categories) const;
    void ReportChanged(const CfgDataMap& records);

    std::unique_ptr<PrivateData> m_private;
};

} // namespace Vesk
