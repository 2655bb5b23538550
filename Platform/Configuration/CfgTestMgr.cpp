#include "Platform/Configuration/CfgTestMgr.h"

#include "Platform/Configuration/CfgData.h"

namespace Vesk {

CfgTestMgr::CfgTestMgr() = default;

CfgTestMgr::~CfgTestMgr() {
    Clear(1);
}

Result CfgTestMgr::AddCfgData(CfgData* oldData, CfgData* newData) {
    if (!oldData || !newData || oldData->GetCategory() != newData->GetCategory())
        return ResultCode::InvalidArgument;
    // A refused pair must say so: its records stay the caller's, and the one-record form frees the record it made.
    if (!m_pairs.emplace(oldData->GetCategory(), std::make_pair(oldData, newData)).second)
        return ResultCode::AlreadyExists;
    return ResultCode::Ok;
}

Result CfgTestMgr::AddCfgData(CfgData* oldData) {
    if (!oldData)
        return ResultCode::InvalidArgument;
    CfgData* newData = oldData->NewCfgData();
    const Result result = AddCfgData(oldData, newData);
    if (result != ResultCode::Ok)
        delete newData;
    return result;
}

CfgData* CfgTestMgr::GetOldCfgData(unsigned long category) {
    const auto found = m_pairs.find(category);
    return found == m_pairs.end() ? nullptr : found->second.first;
}

CfgData* CfgTestMgr::GetNewCfgData(unsigned long category) {
    const auto found = m_pairs.find(category);
    return found == m_pairs.end() ? nullptr : found->second.second;
}

int CfgTestMgr::Test(unsigned long category) {
    const auto found = m_pairs.find(category);
    if (found == m_pairs.end())
        return 0;
    return found->second.first->Test(*found->second.second);
}

int CfgTestMgr::Test() {
    for (const auto& entry : m_pairs)
        if (!entry.second.first->Test(*entry.second.second))
            return 0;
    return 1;
}

void CfgTestMgr::Clear(int deleteData) {
    if (deleteData) {
        for (auto& entry : m_pairs) {
            delete entry.second.first;
            delete entry.second.second;
        }
    }
    m_pairs.clear();
}

void CfgTestMgr::Clear(unsigned long category, int deleteData) {
    const auto found = m_pairs.find(category);
    if (found == m_pairs.end())
        return;
    if (deleteData) {
        delete found->second.first;
        delete found->second.second;
    }
    m_pairs.erase(found);
}

} // namespace Vesk
