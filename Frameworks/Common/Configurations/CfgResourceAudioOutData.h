#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/Configurations/CfgDataTemplate.h"

#include <map>
#include <string>

namespace Vesk {

// Category 5: the recorder's audio outputs, keyed by the output's identifier. A record belongs to one thread at a time.
class CfgResourceAudioOutData : public CfgDataTemplate<CfgResourceAudioOutData> {
public:
    static constexpr unsigned long Category = 5;
    static constexpr const char* FileName = "CfgResourceAudioOutData.xml";
    static constexpr const char* ElementName = "AudioOutList";

    struct AudioOut {
        int Use = 0;
        std::string Name;

        bool operator==(const AudioOut& other) const;
    };

    std::map<Guid, AudioOut> AudioOuts;

    void Clear() override;
    bool Equals(const CfgResourceAudioOutData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
