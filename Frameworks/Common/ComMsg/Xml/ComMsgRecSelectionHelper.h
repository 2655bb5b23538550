#pragma once

#include "Frameworks/Common/ComMsg/Bodies/RecSelection.h"
#include "Frameworks/Common/ComMsg/Xml/ComMsgCatalogHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <set>

namespace Vesk {

// The XML form of the shared field groups of the recording and storage bodies. Static functions only, any thread.
// Malformed identifier text throws std::runtime_error.
class ComMsgRecSelectionHelper {
public:
    // The elements of the three groups.
    static constexpr const char* AvsElement = "Avs";
    static constexpr const char* RecServersElement = "RecServers";
    static constexpr const char* TimeRangeElement = "TimeRange";

    // Reads the items of an input selection among the children of parent (the Avs element, or a root that holds
    // the items itself): AllAvs sets the flag and ends the walk; each Av adds one identifier per Id attribute, each
    // starting from the nil identifier.
    static void ReadAvItems(VeskXmlReader& reader, XmlReader::Element* parent, int& allAvs, std::set<Guid>& avs);
    // Writes the items into the open element: one empty AllAvs when the flag is set, else one Av (Id) per member.
    static void WriteAvItems(VeskXmlWriter& writer, int allAvs, const std::set<Guid>& avs);
    // Writes the element Avs with the items, also when there are none.
    static void WriteAvs(VeskXmlWriter& writer, int allAvs, const std::set<Guid>& avs);

    // Walks the children of the RecServers element: AllRecServers sets the flag and the walk goes on; each
    // RecServer adds its ServerId unless it is InvalidServerId (missing, empty or nil).
    static void ReadRecServers(VeskXmlReader& reader, XmlReader::Element* recServers, RecServerSelection& selection);
    // Writes the element RecServers, also when empty: one empty AllRecServers when the flag is set, else one
    // RecServer (ServerId) per member.
    static void WriteRecServers(VeskXmlWriter& writer, const RecServerSelection& selection);

    // The attributes StartTime and EndTime of a TimeRange element, as times of the given unit.
    static void ReadTimeRange(VeskXmlReader& reader, XmlReader::Element* timeRange, long long& startTime,
                              long long& endTime, ComMsgCatalogHelper::TimeUnit unit);
    // Writes the element TimeRange with StartTime and EndTime.
    static void WriteTimeRange(VeskXmlWriter& writer, long long startTime, long long endTime,
                               ComMsgCatalogHelper::TimeUnit unit);
};

} // namespace Vesk
