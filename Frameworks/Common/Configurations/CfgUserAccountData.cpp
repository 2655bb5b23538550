#include "Frameworks/Common/Configurations/CfgUserAccountData.h"

#include "Frameworks/Common/ComMsg/Xml/UserAccountHelper.h"
#include "Frameworks/Common/Configurations/CfgXmlHelper.h"

#include <algorithm>
#include <mutex>

namespace Vesk {

namespace {

constexpr const char* GroupsElement = "Groups";
constexpr const char* GroupElement = "Group";
constexpr const char* UsersElement = "Users";
constexpr const char* UserElement = "User";
constexpr const char* PermissionElement = "Permission";
constexpr size_t FactoryRootPasswordLength = 4;
// The factory user may do everything.
constexpr int FactoryUserRight = 1;

constexpr auto GroupFields = [](auto& group, auto&& field) {
    field("Name", group.Name);
    field("Description", group.Description);
};

constexpr auto UserFields = [](auto& user, auto&& field) {
    field("Id", user.Id);
    field("Name", user.Name);
    field("Password", CfgXmlHelper::Secret(user.Password));
    field("Group", user.Group);
    field("Phone", user.Phone);
    field("Email", user.Email);
    field("Description", user.Description);
};

struct FactoryRootPasswordSetting {
    std::mutex lock;
    std::string password = CfgUserAccountData::DefaultFactoryRootPassword;
};

FactoryRootPasswordSetting& Setting() {
    static FactoryRootPasswordSetting setting;
    return setting;
}

bool SamePermission(const Permission& a, const Permission& b) {
    return a.AllFuncRight == b.AllFuncRight && a.FuncRights == b.FuncRights;
}

// Only a Permission element as the entry's first child gives its rights.
void ReadFirstPermission(VeskXmlReader& reader, XmlReader::Element* entry, Permission& permission) {
    std::string name;
    XmlReader::Element* first = ComMsgCatalogHelper::FirstChild(reader, entry, name);
    if (first && name == PermissionElement)
        UserAccountHelper::ReadPermission(reader, first, permission);
}

void WritePermission(VeskXmlWriter& writer, const Permission& permission) {
    XmlElementScope element(writer, PermissionElement);
    if (element)
        UserAccountHelper::WritePermission(writer, permission);
}

template <class Entry>
bool SameEntries(const std::list<std::unique_ptr<Entry>>& a, const std::list<std::unique_ptr<Entry>>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const std::unique_ptr<Entry>& x, const std::unique_ptr<Entry>& y) { return *x == *y; });
}

template <class Entry>
void AppendCopies(const std::list<std::unique_ptr<Entry>>& from, std::list<std::unique_ptr<Entry>>& to) {
    for (const std::unique_ptr<Entry>& entry : from)
        to.push_back(std::make_unique<Entry>(*entry));
}

// Appends one entry per child named itemName: its attributes, then its rights.
template <class Entry, class Fields>
void ReadEntries(VeskXmlReader& reader, XmlReader::Element* list, const char* itemName, Fields fields,
                 std::list<std::unique_ptr<Entry>>& entries) {
    ComMsgCatalogHelper::ForEachReadableChild(reader, list, [&](XmlReader::Element* item, const std::string& name) {
        if (name != itemName)
            return;
        auto entry = std::make_unique<Entry>();
        CfgXmlHelper::ReadFields(reader, item, *entry, fields);
        ReadFirstPermission(reader, item, entry->Permission);
        entries.push_back(std::move(entry));
    });
}

template <class Entry, class Fields>
void WriteEntries(VeskXmlWriter& writer, const char* listName, const char* itemName, Fields fields,
                  const std::list<std::unique_ptr<Entry>>& entries) {
    XmlElementScope list(writer, listName);
    if (!list)
        return;
    for (const std::unique_ptr<Entry>& entry : entries) {
        XmlElementScope item(writer, itemName);
        if (!item)
            continue;
        CfgXmlHelper::WriteFields(writer, *entry, fields);
        WritePermission(writer, entry->Permission);
    }
}

} // namespace

bool CfgUserAccountData::Group::operator==(const Group& other) const {
    return Name == other.Name && Description == other.Description && SamePermission(Permission, other.Permission);
}

bool CfgUserAccountData::User::operator==(const User& other) const {
    return Id == other.Id && Password == other.Password && Group == other.Group && Name == other.Name &&
           Phone == other.Phone && Email == other.Email && Description == other.Description &&
           SamePermission(Permission, other.Permission);
}

CfgUserAccountData::CfgUserAccountData(const CfgUserAccountData& other) : CfgDataTemplate(other) {
    AppendCopies(other.Groups, Groups);
    AppendCopies(other.Users, Users);
}

CfgUserAccountData& CfgUserAccountData::operator=(const CfgUserAccountData& other) {
    if (this != &other) {
        Clear();
        AppendCopies(other.Groups, Groups);
        AppendCopies(other.Users, Users);
    }
    return *this;
}

bool CfgUserAccountData::SetFactoryRootPassword(const std::string& password) {
    if (password.size() != FactoryRootPasswordLength ||
        !std::all_of(password.begin(), password.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    FactoryRootPasswordSetting& setting = Setting();
    std::lock_guard<std::mutex> guard(setting.lock);
    setting.password = password;
    return true;
}

std::string CfgUserAccountData::GetFactoryRootPassword() {
    FactoryRootPasswordSetting& setting = Setting();
    std::lock_guard<std::mutex> guard(setting.lock);
    return setting.password;
}

void CfgUserAccountData::Clear() {
    Groups.clear();
    Users.clear();
}

void CfgUserAccountData::InitFactoryDefault() {
    Clear();
    auto root = std::make_unique<User>();
    root->Id = FactoryUserId;
    root->Name = FactoryUserId;
    root->Password = GetFactoryRootPassword();
    root->Description = FactoryUserDescription;
    root->Permission.AllFuncRight = FactoryUserRight;
    Users.push_back(std::move(root));
}

bool CfgUserAccountData::Equals(const CfgUserAccountData& other) const {
    return SameEntries(Groups, other.Groups) && SameEntries(Users, other.Users);
}

void CfgUserAccountData::ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
    ComMsgCatalogHelper::ForEachReadableChild(reader, element, [&](XmlReader::Element* child, const std::string& name) {
        if (name == GroupsElement)
            ReadEntries(reader, child, GroupElement, GroupFields, Groups);
        else if (name == UsersElement)
            ReadEntries(reader, child, UserElement, UserFields, Users);
    });
}

void CfgUserAccountData::WriteContent(VeskXmlWriter& writer) const {
    WriteEntries(writer, GroupsElement, GroupElement, GroupFields, Groups);
    WriteEntries(writer, UsersElement, UserElement, UserFields, Users);
}

} // namespace Vesk
