#pragma once

#include "Frameworks/Common/ComMsg/Bodies/Permission.h"
#include "Frameworks/Common/Configurations/CfgDataTemplate.h"

#include <list>
#include <memory>
#include <string>

namespace Vesk {

// Category 10: the recorder's user groups and user accounts with their rights; the factory default is the single
// factory user. Passwords are written only enciphered. A record belongs to one thread at a time; the factory root
// password setting may be read and set from any thread (it has its own lock).
class CfgUserAccountData : public CfgDataTemplate<CfgUserAccountData> {
public:
    static constexpr unsigned long Category = 10;
    static constexpr const char* FileName = "CfgUserAccountData.xml";
    static constexpr const char* ElementName = "UserAccount";

    // The factory root password until the installation sets its own.
    static constexpr const char* DefaultFactoryRootPassword = "9368";
    static constexpr const char* FactoryUserId = "root";
    static constexpr const char* FactoryUserDescription =
        "This user setted up by factory default. System administrator must change user account policies.";

    struct Group {
        std::string Name;
        std::string Description;
        Vesk::Permission Permission;

        bool operator==(const Group& other) const;
    };

    struct User {
        std::string Id;
        std::string Password;
        // The name of the user's group.
        std::string Group;
        std::string Name;
        std::string Phone;
        std::string Email;
        std::string Description;
        Vesk::Permission Permission;

        bool operator==(const User& other) const;
    };

    // Each entry is owned by the record; copies of the record copy the entries.
    std::list<std::unique_ptr<Group>> Groups;
    std::list<std::unique_ptr<User>> Users;

    CfgUserAccountData() = default;
    CfgUserAccountData(const CfgUserAccountData& other);
    CfgUserAccountData& operator=(const CfgUserAccountData& other);

    // The password the factory user gets: exactly four decimal digits; false (setting unchanged) for anything else.
    static bool SetFactoryRootPassword(const std::string& password);
    static std::string GetFactoryRootPassword();

    void Clear() override;
    // Clear, then the factory user alone.
    void InitFactoryDefault() override;
    bool Equals(const CfgUserAccountData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
