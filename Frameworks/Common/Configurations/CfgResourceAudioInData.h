#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/Configurations/CfgDataTemplate.h"

#include <map>
#include <string>

namespace Vesk {

// Category 4: the recorder's audio inputs, keyed by the input's identifier. A record belongs to one thread at a time.
class CfgResourceAudioInData : public CfgDataTemplate<CfgResourceAudioInData> {
public:
    static constexpr unsigned long Category = 4;
    static constexpr const char* FileName = "CfgResourceAudioInData.xml";
    static constexpr const char* ElementName = "AudioInList";

    struct AudioIn {
        int Use = 0;
        std::string Name;
        unsigned short Channel = 0;
        unsigned int SampleRate = 0;
        unsigned short SamplePreBits = 0;

        bool operator==(const AudioIn& other) const;
    };

    std::map<Guid, AudioIn> AudioIns;

    void Clear() override;
    bool Equals(const CfgResourceAudioInData& other) const;
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element);
    void WriteContent(VeskXmlWriter& writer) const;
};

} // namespace Vesk
