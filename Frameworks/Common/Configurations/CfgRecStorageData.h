#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/Configurations/CfgDataTemplate.h"

#include <list>
#include <map>
#include <set>
#include <string>

namespace Vesk {

// Category 12: the recorder's recording volumes, the alarm output raised when recording reaches the end once, and
// how long recordings are kept. RemovedVolumeMode is the device's own: clearing and copying leave it. A record
// belongs to one thread at a time.
class CfgRecStorageData : public CfgDataTemplate<CfgRecStorageData> {
public:
    static constexpr unsigned long Category = 12;
    static constexpr const char* FileName = "CfgRecStorageData.xml";
    static constexpr const char* ElementName = "RecStorage";

    static constexpr int DefaultRemovedVolumeMode = 3;
    static constexpr unsigned short ClearedRecMode = 1;
    static constexpr int ClearedTimeSyncMode = 1;

    struct Volume {
        int VolumeMode = 0;
        Guid RecServerId = {};
        Guid VolumeId = {};
        // Every recording type.
        unsigned int RecType = 0xffffffffu;
        unsigned long long Size = 0;
        // Every video input records on the volume; Avs is then not written.
        int AllAvs = 1;
        std::set<Guid> Avs;
        std::string Path;

        // The volume mode does not count.
        bool operator==(const Volume& other) const;
    };

    struct OnceEnd {
        int UseAlarmOut = 0;
        Guid AlarmOutId = {};
        unsigned long AlarmOutDwellTime = 0;

        bool operator==(const OnceEnd& other) const;
    };

    struct TimeRetention {
        int UseTimeRetention = 0;
        unsigned long RetentionTime = 0;

        bool operator==(const TimeRetention& other) const;
    };

    int RemovedVolumeMode = DefaultRemovedVolumeMode;
    std::list<Volume> Volumes;
    // A new record starts with the cleared modes, so no field is ever undefined.
    unsigned short RecMode = ClearedRecMode;
    CfgRecStorageData::OnceEnd OnceEndAction;
    int TimeSyncMode = ClearedTimeSyncMode;
    CfgRecStorageData::TimeRetention CommonTimeRetention;
    // Video input -> its own retention.
    std::map<Guid, CfgRecStorageData::TimeRetention> TimeRetentions;

    // Keeps the target's RemovedVolumeMode.
    void Clone(CfgData& target) const override;
    void Clear() override;
    bool Equals(const CfgRecStorageData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
