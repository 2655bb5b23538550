#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/Configurations/CfgDataTemplate.h"
#include "Frameworks/Common/Configurations/CfgXmlHelper.h"
#include "Frameworks/Common/Configurations/EventCommon.h"
#include "Frameworks/Common/Configurations/EventCommonHelper.h"

#include <map>

namespace Vesk {

// The key of a source element that has named no source yet; such an element is dropped.
inline constexpr Guid InvalidAlarmInId = {};

// The shape the per-source event records share: one action record per event source, keyed by the source's
// identifier. Record names its Category, FileName, ElementName, SourceElement and KeyAttribute. A record belongs to
// one thread at a time.
template <class Record> class CfgEventSourceData : public CfgDataTemplate<Record> {
public:
    // Source -> what its event does.
    std::map<Guid, EventCommon> Sources;

    void Clear() override { Sources.clear(); }
    bool Equals(const Record& other) const { return Sources == other.Sources; }

    // The first element of a source stays; one without a usable key is dropped.
    void ReadContent(VeskXmlReader& reader, XmlReader::Element* element) {
        CfgXmlHelper::ReadKeyedItems(
            reader, element, Sources, Record::SourceElement, Record::KeyAttribute, false,
            [&](XmlReader::Element* item, EventCommon& actions) { EventCommonHelper::ReadXml(reader, item, actions); });
    }

    void WriteContent(VeskXmlWriter& writer) const {
        CfgXmlHelper::WriteKeyedItems(
            writer, Sources, Record::SourceElement, Record::KeyAttribute,
            [&](const EventCommon& actions) { EventCommonHelper::WriteXml(writer, actions); });
    }
};

} // namespace Vesk
