#include "Platform/Configuration/CfgMgr.h"

#include "Bases/Cs.h"
#include "Bases/FileSys.h"
#include "Platform/Configuration/CfgData.h"
#include "Platform/Configuration/CfgDataFactory.h"

namespace Vesk {

struct CfgMgr::PrivateData {
    CfgMgrObserver* observer = nullptr;
    std::string dir;
    CfgDataMap records;
    CfgDataFactory* factory = nullptr;
    Cs lock;

    bool IsRegistered(unsigned long category) const { return factory && factory->IsExistCategory(category); }
};

CfgMgr::CfgMgr() : d(new PrivateData) {}

CfgMgr::~CfgMgr() = default;

void CfgMgr::SetObserver(CfgMgrObserver* observer) {
    d->observer = observer;
}

void CfgMgr::SetDataFactory(CfgDataFactory* factory) {
    d->factory = factory;
}

CfgDataFactory* CfgMgr::GetDataFactory() {
    return d->factory;
}

Result CfgMgr::SetDir(const std::string& dir) {
    if (dir.empty())
        return ResultCode::InvalidArgument;
    CsLocker locker(d->lock);
    d->dir = dir;
    // The root folder stays itself rather than becoming the working folder.
    if (d->dir.size() > 1 && d->dir.back() == '/')
        d->dir.pop_back();
    return ResultCode::Ok;
}

Result CfgMgr::Load(std::set<unsigned long>* failed) {
    if (failed)
        failed->clear();
    CfgDataMap loaded;
    {
        CsLocker locker(d->lock);
        for (unsigned long category : FactoryCategories()) {
            if (LoadOne(category) == ResultCode::Ok)
                loaded.emplace(category, d->records[category]);
            else if (failed)
                failed->insert(category);
        }
    }
    ReportChanged(loaded);
    return ResultCode::Ok;
}

Result CfgMgr::Load(unsigned long category) {
    CfgDataMap loaded;
    Result result;
    {
        CsLocker locker(d->lock);
        result = LoadOne(category);
        if (result == ResultCode::Ok)
            loaded.emplace(category, d->records[category]);
    }
    ReportChanged(loaded);
    return result;
}

Result CfgMgr::Save() {
    CsLocker locker(d->lock);
    Result result = ResultCode::Ok;
    for (unsigned long category : FactoryCategories()) {
        // A category without a record has nothing to save.
        if (d->records.count(category) == 0)
            continue;
        const Result saved = SaveOne(category);
        if (result == ResultCode::Ok)
            result = saved;
    }
    return result;
}

Result CfgMgr::Save(unsigned long category) {
    CsLocker locker(d->lock);
    return SaveOne(category);
}

Result CfgMgr::Save(const std::set<unsigned long>& categories) {
    CsLocker locker(d->lock);
    Result result = ResultCode::Ok;
    for (unsigned long category : categories) {
        const Result saved = SaveOne(category);
        if (result == ResultCode::Ok)
            result = saved;
    }
    return result;
}

Result CfgMgr::SetNewLoaded(unsigned long category) {
    return SetNewLoaded(std::set<unsigned long>{category});
}

Result CfgMgr::SetNewLoaded(const std::set<unsigned long>& categories) {
    CfgDataMap held;
    {
        CsLocker locker(d->lock);
        held = HeldRecords(categories);
    }
    ReportChanged(held);
    return ResultCode::Ok;
}

Result CfgMgr::GetCfgCategories(std::set<unsigned long>& out) {
    CsLocker locker(d->lock);
    for (const auto& entry : d->records)
        out.insert(entry.first);
    return ResultCode::Ok;
}

Result CfgMgr::GetCfgData(unsigned long category, CfgDataPtr& out) {
    CsLocker locker(d->lock);
    if (!d->IsRegistered(category))
        return ResultCode::NoSuchRecord;
    const auto found = d->records.find(category);
    if (found == d->records.end())
        return ResultCode::NoSuchRecord;
    out = found->second;
    return ResultCode::Ok;
}

Result CfgMgr::GetCfgData(const std::set<unsigned long>& categories, std::list<CfgDataPtr>& out) {
    CsLocker locker(d->lock);
    for (const auto& entry : HeldRecords(categories))
        out.push_back(entry.second);
    return ResultCode::Ok;
}

Result CfgMgr::GetCfgData(std::list<CfgDataPtr>& out) {
    CsLocker locker(d->lock);
    for (const auto& entry : d->records)
        out.push_back(entry.second);
    return ResultCode::Ok;
}

Result CfgMgr::SetCfgData(std::list<CfgDataPtr>& records) {
    if (records.empty())
        return ResultCode::InvalidArgument;
    CfgDataMap taken;
    {
        CsLocker locker(d->lock);
        for (auto entry = records.begin(); entry != records.end();) {
            if (*entry && SetOne(*entry) == ResultCode::Ok) {
                taken.emplace((*entry)->GetCategory(), *entry);
                entry = records.erase(entry);
            } else {
                ++entry;
            }
        }
    }
    ReportChanged(taken);
    return ResultCode::Ok;
}

Result CfgMgr::InitFactoryDefault() {
    ReportReset(ResetAll(FactoryCategories()));
    return ResultCode::Ok;
}

Result CfgMgr::InitFactoryDefault(const std::set<unsigned long>& categories) {
    if (categories.empty())
        return ResultCode::InvalidArgument;
    ReportReset(ResetAll(std::vector<unsigned long>(categories.begin(), categories.end())));
    return ResultCode::Ok;
}

void CfgMgr::Clear() {
    CsLocker locker(d->lock);
    d->records.clear();
}

void CfgMgr::Clear(unsigned long category) {
    CsLocker locker(d->lock);
    if (d->IsRegistered(category))
        d->records.erase(category);
}

Result CfgMgr::LoadOne(unsigned long category) {
    if (!d->IsRegistered(category))
        return ResultCode::Failure;
    CfgDataPtr record;
    const auto held = d->records.find(category);
    const bool made = held == d->records.end();
    if (made)
        record.reset(d->factory->NewCfgData(category));
    else
        record = held->second;
    if (!record)
        return ResultCode::Failure;
    const std::string path = FilePath(*record);
    if (path.empty())
        return ResultCode::NoFileName;
    // A held record that fails to load stays, cleared or partly read.
    const Result result = record->Load(path);
    if (result == ResultCode::Ok && made)
        d->records.emplace(category, record);
    return result;
}

Result CfgMgr::SaveOne(unsigned long category) {
    if (!d->IsRegistered(category))
        return ResultCode::Failure;
    const auto held = d->records.find(category);
    if (held == d->records.end())
        return ResultCode::Failure;
    const std::string path = FilePath(*held->second);
    if (path.empty())
        return ResultCode::NoFileName;
    if (!d->dir.empty() && !FileSys::IsDirectory(d->dir.c_str()))
        FileSys::CreateDirLevel(d->dir.c_str(), 0, 1);
    return held->second->Save(path);
}

Result CfgMgr::SetOne(const CfgDataPtr& record) {
    if (!record)
        return ResultCode::InvalidArgument;
    const unsigned long category = record->GetCategory();
    if (!d->IsRegistered(category))
        return ResultCode::Failure;
    const auto held = d->records.find(category);
    if (held != d->records.end()) {
        if (held->second == record || held->second->Test(*record))
            return ResultCode::Ok;
        held->second = record;
    } else {
        d->records.emplace(category, record);
    }
    // The record is taken whether or not its file could be written; a later Save reports the failure.
    SaveOne(category);
    return ResultCode::Ok;
}

Result CfgMgr::ResetOne(unsigned long category) {
    if (!d->IsRegistered(category))
        return ResultCode::Failure;
    const auto held = d->records.find(category);
    if (held != d->records.end()) {
        held->second->InitFactoryDefault();
        return ResultCode::Ok;
    }
    CfgDataPtr record(d->factory->NewCfgData(category));
    if (!record)
        return ResultCode::CannotCreate;
    record->InitFactoryDefault();
    SetOne(record);
    return ResultCode::Ok;
}

std::vector<unsigned long> CfgMgr::FactoryCategories() const {
    std::vector<unsigned long> categories;
    const unsigned long count = d->factory ? d->factory->GetCategoryCount() : 0;
    for (unsigned long index = 0; index < count; ++index)
        categories.push_back(d->factory->GetCategory(index));
    return categories;
}

CfgDataMap CfgMgr::ResetAll(const std::vector<unsigned long>& categories) {
    CsLocker locker(d->lock);
    CfgDataMap reset;
    for (unsigned long category : categories)
        if (ResetOne(category) == ResultCode::Ok)
            reset.emplace(category, d->records[category]);
    return reset;
}

void CfgMgr::ReportReset(const CfgDataMap& records) {
    if (d->observer && !records.empty())
        d->observer->OnCfgDataFactoryDefault(this, records);
    ReportChanged(records);
}

std::string CfgMgr::FilePath(const CfgData& record) const {
    std::string name;
    record.GetFileName(name);
    return d->dir.empty() ? name : d->dir + "/" + name;
}

CfgDataMap CfgMgr::HeldRecords(const std::set<unsigned long>& categories) const {
    CfgDataMap held;
    for (unsigned long category : categories) {
        const auto found = d->records.find(category);
        if (found != d->records.end())
            held.emplace(category, found->second);
    }
    return held;
}

void CfgMgr::ReportChanged(const CfgDataMap& records) {
    if (d->observer && !records.empty())
        d->observer->OnCfgDataChanged(this, records);
}

} // namespace Vesk
