#pragma once

#include "Bases/Cs.h"
#include "Platform/Common/Result.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Vesk {

// Users and groups with their rights per function. Any thread: every operation takes the account's lock.
class UserAccount {
public:
    // 1 granted, -1 as the user's group says, anything else refused.
    using Right = std::int32_t;
    static constexpr Right Granted = 1;
    static constexpr Right AsGroup = -1;
    static constexpr Right Refused = 0;

    struct Permission {
        Right AllFuncRight = Refused;
        std::map<std::string, Right> FuncRights;

        bool operator==(const Permission& other) const;
        bool operator!=(const Permission& other) const { return !(*this == other); }
    };

    struct Group {
        std::string Name;
        std::string Description;
        UserAccount::Permission Permission;

        // A copy owned by the caller.
        Group* Clone() const;
        bool operator==(const Group& other) const;
        bool operator!=(const Group& other) const { return !(*this == other); }
    };

    struct User {
        std::string Id;
        std::string Password;
        std::string Group; // the Name of the user's group
        std::string Name;
        std::string Phone;
        std::string Email;
        std::string Description;
        UserAccount::Permission Permission;

        // A copy owned by the caller.
        User* Clone() const;
        bool operator==(const User& other) const;
        bool operator!=(const User& other) const { return !(*this == other); }
    };

    UserAccount();
    virtual ~UserAccount();
    UserAccount(const UserAccount&) = delete;
    UserAccount& operator=(const UserAccount&) = delete;

    // 1 when taken (the account owns it); 0 for null or a name already there, and the caller keeps it.
    int AddGroup(Group* group);
    unsigned long GetGroupCount();
    // The group at index in name order; 0 when index is not below the count.
    int GetGroup(unsigned long index, Group& out);
    int GetGroup(const std::string& name, Group& out);

    int AddUser(User* user);
    unsigned long GetUserCount();
    int GetUser(unsigned long index, User& out);
    int GetUser(const std::string& id, User& out);

    // 0 for a known user with exactly this password; 1203 otherwise, the same for an unknown user as for a wrong
    // password, so a caller cannot learn which user ids exist.
    Result Authenticate(const std::string& id, const std::string& password);
    // Fills out with the user's rights, -1 entries taken from the group when merge is non-zero; entries already in
    // out stay unless overwritten. 1204 for an unknown user.
    Result GetPermission(const std::string& id, Permission& out, int merge);
    // 0 allowed, 127 not allowed, 1 when the deciding right is itself -1, 1204 for an unknown user.
    Result HasFuncRight(const std::string& id, const std::string& function);

    void Clear();

private:
    const Group* FindGroup(const User& user) const;

    std::map<std::string, std::unique_ptr<Group>> m_groups;
    std::map<std::string, std::unique_ptr<User>> m_users;
    Cs m_lock;
};

} // namespace Vesk
