#include "Platform/Configuration/UserAccount.h"

#include "Bases/CryptoHashMd5.h"

#include <iterator>

namespace Vesk {

namespace {

// Compares digests of both texts, byte by byte without stopping early, so the time taken tells nothing about how
// much of a guess was right or how long the stored password is.
bool SamePassword(const std::string& stored, const std::string& given) {
    CryptoHashMd5::MD5Digest_struct storedDigest;
    CryptoHashMd5::MD5Digest_struct givenDigest;
    CryptoHashMd5::MD5Sum(reinterpret_cast<const unsigned char*>(stored.data()),
                          static_cast<unsigned long>(stored.size()), &storedDigest);
    CryptoHashMd5::MD5Sum(reinterpret_cast<const unsigned char*>(given.data()),
                          static_cast<unsigned long>(given.size()), &givenDigest);
    unsigned char difference = 0;
    for (unsigned long i = 0; i < CryptoHashMd5::DigestSize; ++i)
        difference |= storedDigest.bytes[i] ^ givenDigest.bytes[i];
    return difference == 0;
}

// 1 when the map took the object under its key; 0, the caller keeping it, when the key is there already.
template <typename Map, typename Value> int Take(Map& map, const std::string& key, Value* value) {
    if (map.count(key))
        return 0;
    map.emplace(key, std::unique_ptr<Value>(value));
    return 1;
}

template <typename Map, typename Value> int CopyAt(const Map& map, unsigned long index, Value& out) {
    if (index >= map.size())
        return 0;
    out = *std::next(map.begin(), static_cast<long>(index))->second;
    return 1;
}

template <typename Map, typename Value> int CopyNamed(const Map& map, const std::string& key, Value& out) {
    const auto found = map.find(key);
    if (found == map.end())
        return 0;
    out = *found->second;
    return 1;
}

} // namespace

bool UserAccount::Permission::operator==(const Permission& other) const {
    return AllFuncRight == other.AllFuncRight && FuncRights == other.FuncRights;
}

UserAccount::Group* UserAccount::Group::Clone() const {
    return new Group(*this);
}

bool UserAccount::Group::operator==(const Group& other) const {
    return Name == other.Name && Description == other.Description && Permission == other.Permission;
}

UserAccount::User* UserAccount::User::Clone() const {
    return new User(*this);
}

bool UserAccount::User::operator==(const User& other) const {
    return Id == other.Id && Password == other.Password && Group == other.Group && Name == other.Name &&
           Phone == other.Phone && Email == other.Email && Description == other.Description &&
           Permission == other.Permission;
}

UserAccount::UserAccount() = default;

UserAccount::~UserAccount() = default;

int UserAccount::AddGroup(Group* group) {
    CsLocker locker(m_lock);
    return group ? Take(m_groups, group->Name, group) : 0;
}

unsigned long UserAccount::GetGroupCount() {
    CsLocker locker(m_lock);
    return static_cast<unsigned long>(m_groups.size());
}

int UserAccount::GetGroup(unsigned long index, Group& out) {
    CsLocker locker(m_lock);
    return CopyAt(m_groups, index, out);
}

int UserAccount::GetGroup(const std::string& name, Group& out) {
    CsLocker locker(m_lock);
    return CopyNamed(m_groups, name, out);
}

int UserAccount::AddUser(User* user) {
    CsLocker locker(m_lock);
    return user ? Take(m_users, user->Id, user) : 0;
}

unsigned long UserAccount::GetUserCount() {
    CsLocker locker(m_lock);
    return static_cast<unsigned long>(m_users.size());
}

int UserAccount::GetUser(unsigned long index, User& out) {
    CsLocker locker(m_lock);
    return CopyAt(m_users, index, out);
}

int UserAccount::GetUser(const std::string& id, User& out) {
    CsLocker locker(m_lock);
    return CopyNamed(m_users, id, out);
}

Result UserAccount::Authenticate(const std::string& id, const std::string& password) {
    CsLocker locker(m_lock);
    const auto found = m_users.find(id);
    // An unknown user costs the same comparison as a known one.
    const bool known = found != m_users.end();
    const bool same = SamePassword(known ? found->second->Password : std::string(), password);
    return known && same ? ResultCode::Ok : ResultCode::NotAuthorised;
}

Result UserAccount::GetPermission(const std::string& id, Permission& out, int merge) {
    CsLocker locker(m_lock);
    const auto found = m_users.find(id);
    if (found == m_users.end())
        return ResultCode::UnknownUser;
    const User& user = *found->second;
    const Group* group = FindGroup(user);

    out.AllFuncRight = user.Permission.AllFuncRight;
    if (merge && group && user.Permission.AllFuncRight == AsGroup)
        out.AllFuncRight = group->Permission.AllFuncRight;
    for (const auto& right : user.Permission.FuncRights) {
        if (!merge || right.second != AsGroup) {
            out.FuncRights[right.first] = right.second;
            continue;
        }
        if (!group)
            continue;
        const auto groupRight = group->Permission.FuncRights.find(right.first);
        if (groupRight != group->Permission.FuncRights.end())
            out.FuncRights[right.first] = groupRight->second;
    }
    return ResultCode::Ok;
}

Result UserAccount::HasFuncRight(const std::string& id, const std::string& function) {
    CsLocker locker(m_lock);
    const auto found = m_users.find(id);
    if (found == m_users.end())
        return ResultCode::UnknownUser;
    const User& user = *found->second;
    const Group* group = FindGroup(user);

    const Right all = user.Permission.AllFuncRight;
    if (all == Granted || (all == AsGroup && group && group->Permission.AllFuncRight == Granted))
        return ResultCode::Ok;
    const auto entry = user.Permission.FuncRights.find(function);
    if (entry == user.Permission.FuncRights.end())
        return ResultCode::NotCarriedOut;
    Right deciding = entry->second;
    if (deciding == AsGroup) {
        if (!group)
            return ResultCode::NotCarriedOut;
        const auto groupRight = group->Permission.FuncRights.find(function);
        if (groupRight == group->Permission.FuncRights.end())
            return ResultCode::NotCarriedOut;
        deciding = groupRight->second;
    }
    if (deciding == Granted)
        return ResultCode::Ok;
    return deciding == AsGroup ? ResultCode::Failure : ResultCode::NotCarriedOut;
}

void UserAccount::Clear() {
    CsLocker locker(m_lock);
    m_users.clear();
    m_groups.clear();
}

const UserAccount::Group* UserAccount::FindGroup(const User& user) const {
    const auto found = m_groups.find(user.Group);
    return found == m_groups.end() ? nullptr : found->second.get();
}

} // namespace Vesk
