#include "Platform/Configuration/UserAccount.h"

#include <gtest/gtest.h>

#include <string>

using Vesk::UserAccount;

namespace {

constexpr UserAccount::Right Yes = UserAccount::Granted;
constexpr UserAccount::Right No = UserAccount::Refused;
constexpr UserAccount::Right Ask = UserAccount::AsGroup;

UserAccount::Group* NewGroup(const std::string& name, UserAccount::Right all,
                             std::map<std::string, UserAccount::Right> rights) {
    auto* group = new UserAccount::Group;
    group->Name = name;
    group->Permission.AllFuncRight = all;
    group->Permission.FuncRights = std::move(rights);
    return group;
}

UserAccount::User* NewUser(const std::string& id, const std::string& group, UserAccount::Right all,
                           std::map<std::string, UserAccount::Right> rights) {
    auto* user = new UserAccount::User;
    user->Id = id;
    user->Password = "Secret-" + id;
    user->Group = group;
    user->Permission.AllFuncRight = all;
    user->Permission.FuncRights = std::move(rights);
    return user;
}

// Groups: "ops" grants live view and everything asked of it through its overall right for "admins"; "viewers"
// has entries of each kind. Users exercise each way a right is decided.
class UserAccountTest : public ::testing::Test {
protected:
    UserAccountTest() {
        account.AddGroup(NewGroup("viewers", No, {{"Live", Yes}, {"Ptz", Ask}, {"Setup", No}}));
        account.AddGroup(NewGroup("admins", Yes, {}));
        account.AddUser(NewUser("root", "", Yes, {}));
        account.AddUser(NewUser("plain", "", No, {{"Live", Yes}}));
        account.AddUser(NewUser("viewer", "viewers", No,
                                {{"Live", Ask}, {"Ptz", Ask}, {"Setup", Ask}, {"Backup", Ask}, {"Search", No}}));
        account.AddUser(NewUser("admin", "admins", Ask, {}));
        account.AddUser(NewUser("orphan", "nobody", Ask, {{"Live", Ask}}));
    }

    UserAccount account;
};

TEST_F(UserAccountTest, FunctionRightsFollowUserThenGroup) {
    struct Case {
        const char* user;
        const char* function;
        Vesk::Result expected;
    } cases[] = {
        {"root", "Anything", 0},   // overall right granted
        {"plain", "Live", 0},      // own entry
        {"plain", "Ptz", 127},     // no entry, overall right refused
        {"viewer", "Live", 0},     // defers to the group, which grants
        {"viewer", "Setup", 127},  // defers to the group, which refuses
        {"viewer", "Backup", 127}, // defers to the group, which has no entry
        {"viewer", "Ptz", 1},      // the group defers as well
        {"viewer", "Search", 127}, // own refusal
        {"admin", "Anything", 0},  // overall right deferred to a granting group
        {"orphan", "Live", 127},   // defers to a group that does not exist
        {"ghost", "Live", 1204},   // no such user
    };
    for (const Case& c : cases)
        EXPECT_EQ(account.HasFuncRight(c.user, c.function), c.expected) << c.user << " " << c.function;
}

TEST_F(UserAccountTest, PermissionsMergeDeferredEntriesFromTheGroup) {
    UserAccount::Permission raw;
    ASSERT_EQ(account.GetPermission("viewer", raw, 0), 0u);
    EXPECT_EQ(raw.AllFuncRight, No);
    EXPECT_EQ(raw.FuncRights, (std::map<std::string, UserAccount::Right>{
                                  {"Live", Ask}, {"Ptz", Ask}, {"Setup", Ask}, {"Backup", Ask}, {"Search", No}}));

    UserAccount::Permission merged;
    merged.FuncRights["Earlier"] = Yes; // entries already there stay
    ASSERT_EQ(account.GetPermission("viewer", merged, 1), 0u);
    EXPECT_EQ(merged.FuncRights, (std::map<std::string, UserAccount::Right>{
                                     {"Earlier", Yes}, {"Live", Yes}, {"Ptz", Ask}, {"Setup", No}, {"Search", No}}));

    UserAccount::Permission admin;
    ASSERT_EQ(account.GetPermission("admin", admin, 1), 0u);
    EXPECT_EQ(admin.AllFuncRight, Yes);
    ASSERT_EQ(account.GetPermission("admin", admin, 0), 0u);
    EXPECT_EQ(admin.AllFuncRight, Ask);
    EXPECT_EQ(account.GetPermission("ghost", admin, 1), 1204u);
}

TEST_F(UserAccountTest, WrongPasswordAndUnknownUserAnswerAlike) {
    struct Case {
        const char* id;
        const char* password;
        Vesk::Result expected;
    } cases[] = {
        {"viewer", "Secret-viewer", 0},
        {"viewer", "secret-viewer", 1203}, // letter case counts
        {"viewer", "Secret-viewe", 1203},
        {"viewer", "Secret-viewer\n", 1203},
        {"viewer", "", 1203},
        {"ghost", "Secret-ghost", 1203},
        {"ghost", "", 1203},
        {"", "", 1203},
    };
    for (const Case& c : cases)
        EXPECT_EQ(account.Authenticate(c.id, c.password), c.expected) << c.id << " / " << c.password;

    // A user whose password is empty logs in with the empty password only.
    auto* open = NewUser("open", "", No, {});
    open->Password.clear();
    ASSERT_EQ(account.AddUser(open), 1);
    EXPECT_EQ(account.Authenticate("open", ""), 0u);
    EXPECT_EQ(account.Authenticate("open", "x"), 1203u);
}

TEST_F(UserAccountTest, AddingAndReadingBackInKeyOrder) {
    UserAccount::Group* duplicate = NewGroup("admins", No, {});
    EXPECT_EQ(account.AddGroup(duplicate), 0); // the caller keeps it
    delete duplicate;
    EXPECT_EQ(account.AddGroup(nullptr), 0);
    std::unique_ptr<UserAccount::User> twin(NewUser("root", "", No, {}));
    EXPECT_EQ(account.AddUser(twin.get()), 0);

    ASSERT_EQ(account.GetGroupCount(), 2u);
    UserAccount::Group group;
    ASSERT_EQ(account.GetGroup(0, group), 1);
    EXPECT_EQ(group.Name, "admins");
    EXPECT_EQ(group.Permission.AllFuncRight, Yes); // the first one stayed
    EXPECT_EQ(account.GetGroup(2, group), 0);
    EXPECT_EQ(account.GetGroup("viewers", group), 1);
    EXPECT_EQ(account.GetGroup("Viewers", group), 0);

    ASSERT_EQ(account.GetUserCount(), 5u);
    UserAccount::User user;
    ASSERT_EQ(account.GetUser(4, user), 1);
    EXPECT_EQ(user.Id, "viewer");
    std::unique_ptr<UserAccount::User> copy(user.Clone());
    EXPECT_TRUE(*copy == user);
    copy->Phone = "1";
    EXPECT_FALSE(*copy == user);
    copy->Phone.clear();
    copy->Permission.FuncRights["Live"] = Yes;
    EXPECT_TRUE(*copy != user);

    account.Clear();
    EXPECT_EQ(account.GetUserCount(), 0u);
    EXPECT_EQ(account.GetGroupCount(), 0u);
    EXPECT_EQ(account.Authenticate("root", "Secret-root"), 1203u);
}

} // namespace
