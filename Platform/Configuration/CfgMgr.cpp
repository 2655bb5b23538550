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

CfgMgr::CfgMgr() : m_private(new PrivateData) {}

CfgMgr::~CfgMgr() = default;

void CfgMgr::SetObserver(CfgMgrObserver* observer) {
    m_private->observer = observer;
}

void CfgMgr::SetDataFactory(CfgDataFactory* factory) {
    m_private->factory = factory;
}

CfgDataFactory* CfgMgr::GetDataFactory() {
    return m_private->factory;
}

Result CfgMgr::SetDir(const std::string& dir) {
    if (dir.empty())
        return ResultCode::InvalidArgument;
    CsLocker locker(m_private->lock);
    m_private->dir = dir;
    // The root folder stays itself rather than becoming the working folder.
    if (m_private->dir.size() > 1 && m_private->dir.back() == '/')
        m_private->dir.pop_back();
    return ResultCode::Ok;
}

Result CfgMgr::Load(std::set<unsigned long>* failed) {
    if (failed)
        failed->clear();
    CfgDataMap loaded;
    {
        CsLocker locker(m_private->lock);
        for (unsigned long category : FactoryCategories()) {
            if (LoadOne(category) == ResultCode::Ok)
                loaded.emplace(category, m_private->records[category]);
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
        CsLocker locker(m_private->lock);
        result = LoadOne(category);
        if (result == ResultCode::Ok)
            loaded.emplace(category, m_private->records[category]);
    }
    ReportChanged(loaded);
    return result;
}

Result CfgMgr::Save() {
    CsLocker locker(m_private->lock);
    Result result = ResultCode::Ok;
    for (unsigned long category : FactoryCategories()) {
        // A category without a record has nothing to save.
        if (m_private->records.count(category) == 0)
            continue;
        const Result saved = SaveOne(category);
        if (result == ResultCode::Ok)
            result = saved;
    }
    return result;
}

Result CfgMgr::Save(unsigned long category) {
    CsLocker locker(m_private->lock);
    return SaveOne(category);
}

Result CfgMgr::Save(const std::set<unsigned long>& categories) {
    CsLocker locker(m_private->lock);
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
        CsLocker locker(m_private->lock);
        held = HeldRecords(categories);
    }
    ReportChanged(held);
    return ResultCode::Ok;
}

Result CfgMgr::GetCfgCategories(std::set<unsigned long>& out) {
    CsLocker locker(m_private->lock);
    for (const auto& entry : m_private->records)
        out.insert(entry.first);
    return ResultCode::Ok;
}

Result CfgMgr::GetCfgData(unsigned long category, CfgDataPtr& out) {
    CsLocker locker(m_private->lock);
    if (!m_private->IsRegistered(category))
        return ResultCode::NoSuchRecord;
    const auto found = m_private->records.find(category);
    if (found == m_private->records.end())
        return ResultCode::NoSuchRecord;
    out = found->second;
    return ResultCode::Ok;
}

Result CfgMgr::GetCfgData(const std::set<unsigned long>& categories, std::list<CfgDataPtr>& out) {
    CsLocker locker(m_private->lock);
    for (const auto& entry : HeldRecords(categories))
        out.push_back(entry.second);
    return ResultCode::Ok;
}

Result CfgMgr::GetCfgData(std::list<CfgDataPtr>& out) {
    CsLocker locker(m_private->lock);
    for (const auto& entry : m_private->records)
        out.push_back(entry.second);
    return ResultCode::Ok;
}

Result CfgMgr::SetCfgData(std::list<CfgDataPtr>& records) {
    if (records.empty())
        return ResultCode::InvalidArgument;
    CfgDataMap taken;
    {
        CsLocker locker(m_private->lock);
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
    CsLocker locker(m_private->lock);
    m_private->records.clear();
}

void CfgMgr::Clear(unsigned long category) {
    CsLocker locker(m_private->lock);
    if (m_private->IsRegistered(category))
        m_private->records.erase(category);
}

Result CfgMgr::LoadOne(unsigned long category) {
    if (!m_private->IsRegistered(category))
        return ResultCode::Failure;
    CfgDataPtr record;
    const auto held = m_private->records.find(category);
    const bool made = held == m_private->records.end();
    if (made)
        record.reset(m_private->factory->NewCfgData(category));
    else
        record = held->second;
    if (!record)
        return ResultCode::Failure;
    const std::string path = FilePath(*record);
    if (path.empty())
        return ResultCode::NoFileName;
    // A held record that fails to load stays: as it was when the file holds a text the locale cannot hold (CfgData),
    // else cleared or partly read.
    const Result result = record->Load(path);
    if (result == ResultCode::Ok && made)
        m_private->records.emplace(category, record);
    return result;
}

Result CfgMgr::SaveOne(unsigned long category) {
    if (!m_private->IsRegistered(category))
        return ResultCode::Failure;
    const auto held = m_private->records.find(category);
    if (held == m_private->records.end())
        return ResultCode::Failure;
    const std::string path = FilePath(*held->second);
    if (path.empty())
        return ResultCode::NoFileName;
    if (!m_private->dir.empty() && !FileSys::IsDirectory(m_private->dir.c_str()))
        FileSys::CreateDirLevel(m_private->dir.c_str(), 0, 1);
    return held->second->Save(path);
}

Result CfgMgr::SetOne(const CfgDataPtr& record) {
    if (!record)
        return ResultCode::InvalidArgument;
    const unsigned long category = record->GetCategory();
    if (!m_private->IsRegistered(category))
        return ResultCode::Failure;
    const auto held = m_private->records.find(category);
    if (held != m_private->records.end()) {
        if (held->second == record || held->second->Test(*record))
            return ResultCode::Ok;
        held->second = record;
    } else {
        m_private->records.emplace(category, record);
    }
    // The record is taken whether or not its file could be written; a later Save reports the failure.
    SaveOne(category);
    return ResultCode::Ok;
}

Result CfgMgr::ResetOne(unsigned long category) {
    if (!m_private->IsRegistered(category))
        return ResultCode::Failure;
    const auto held = m_private->records.find(category);
    if (held != m_private->records.end()) {
        held->second->InitFactoryDefault();
        return ResultCode::Ok;
    }
    CfgDataPtr record(m_private->factory->NewCfgData(category));
    if (!record)
        return ResultCode::CannotCreate;
    record->InitFactoryDefault();
    SetOne(record);
    return ResultCode::Ok;
}

std::vector<unsigned long> CfgMgr::FactoryCategories() const {
    std::vector<unsigned long> categories;
    const unsigned long count = m_private->factory ? m_private->factory->GetCategoryCount() : 0;
    for (unsigned long index = 0; index < count; ++index)
        categories.push_back(m_private->factory->GetCategory(index));
    return categories;
}

CfgDataMap CfgMgr::ResetAll(const std::vector<unsigned long>& categories) {
    CsLocker locker(m_private->lock);
    CfgDataMap reset;
    for (unsigned long category : categories)
        if (ResetOne(category) == ResultCode::Ok)
            reset.emplace(category, m_private->records[category]);
    return reset;
}

void CfgMgr::ReportReset(const CfgDataMap& records) {
    if (m_private->observer && !records.empty())
        m_private->observer->OnCfgDataFactoryDefault(this, records);
    ReportChanged(records);
}

std::string CfgMgr::FilePath(const CfgData& record) const {
    std::string name;
    record.GetFileName(name);
    return m_private->dir.empty() ? name : m_private->dir + "/" + name;
}

CfgDataMap CfgMgr::HeldRecords(const std::set<unsigned long>& categories) const {
    CfgDataMap held;
    for (unsigned long category : categories) {
        const auto found = m_private->records.find(category);
        if (found != m_private->records.end())
            held.emplace(category, found->second);
    }
    return held;
}

void CfgMgr::ReportChanged(const CfgDataMap& records) {
    if (m_private->observer && !records.empty())
        m_private->observer->OnCfgDataChanged(this, records);
}

} // namespace Vesk
