#pragma once

#include "Frameworks/Common/Configurations/CfgDataTemplate.h"
#include "Platform/Common/Holiday.h"

#include <string>

namespace Vesk {

// Category 23: the recorder's automatic reboot and log retention; the log settings are element text. A record
// belongs to one thread at a time.
class CfgSystemSettingData : public CfgDataTemplate<CfgSystemSettingData> {
public:
    static constexpr unsigned long Category = 23;
    static constexpr const char* FileName = "CfgSystemSettingData.xml";
    static constexpr const char* ElementName = "SystemSetting";

    struct Log {
        std::string Repository;
        unsigned long RetentionTime = 0;

        bool operator==(const Log& other) const;
    };

    int AutoReboot = 0;
    // The days the recorder reboots on.
    Holiday::HolidayRule RebootDayRule;
    unsigned char RebootHour = 0;
    unsigned char RebootMinute = 0;
    unsigned char RebootSecond = 0;
    CfgSystemSettingData::Log LogSetting;

    void Clear() override;
    bool Equals(const CfgSystemSettingData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
