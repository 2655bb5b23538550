/*
 * Reads and writes three field groups: an input selection (an AllAvs flag or a set of Av
 * identifiers), a recording server selection, and a time range. Writers open each element through
 * XmlElementScope and write nothing inside it when it tests false. Readers walk children and
 * attributes through ComMsgCatalogHelper. They only set flags, add to sets or overwrite times, and
 * never clear what the caller passed in.
 */
#include "Frameworks/Common/ComMsg/Xml/ComMsgRecSelectionHelper.h"

#include "Frameworks/Common/ComMsg/Xml/XmlElementScope.h"

namespace Vesk {

namespace {

using Helper = ComMsgCatalogHelper;
using Element = XmlReader::Element;
using Attribute = XmlReader::Attribute;

constexpr const char* AllAvsName = "AllAvs";
constexpr const char* AvName = "Av";
constexpr const char* IdAttr = "Id";
constexpr const char* AllRecServersName = "AllRecServers";
constexpr const char* RecServerName = "RecServer";
constexpr const char* ServerIdAttr = "ServerId";
constexpr const char* StartTimeAttr = "StartTime";
constexpr const char* EndTimeAttr = "EndTime";

} // namespace

void ComMsgRecSelectionHelper::ReadAvItems(VeskXmlReader& reader, Element* parent, int& allAvs, std::set<Guid>& avs) {
    Helper::ForEachChild(reader, parent, [&](Element* child, const std::string& name) {
        if (name == AllAvsName) {
            // The flag is only ever set, so without an AllAvs child it keeps whatever value the
            // caller passed in.
            allAvs = 1;
            // Returning false stops the walk: for the children Av(A), AllAvs, Av(B) the result is
            // allAvs 1 with avs {A}, since B is never reached.
            return false;
        }
        if (name == AvName) {
            Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
                if (attr != IdAttr)
                    return;
                Guid id = GuidNone;
                Helper::ToGuid(value, id);
                // The set drops repeated identifiers, and one Av carrying several Id attributes
                // adds each of them.
                avs.insert(id);
            });
        }
        return true;
    });
}

void ComMsgRecSelectionHelper::WriteAvItems(VeskXmlWriter& writer, int allAvs, const std::set<Guid>& avs) {
    // The flag wins over the set: writing (1, {A}) produces only AllAvs, which reads back as (1,
    // {}).
    if (allAvs) {
        Helper::WriteEmptyElement(writer, AllAvsName);
        return;
    }
    // Set order, so the Av items come out sorted by identifier.
    for (const Guid& id : avs) {
        XmlElementScope item(writer, AvName);
        if (item)
            writer.WriteAttribute(IdAttr, id, Helper::GuidForm);
    }
}

void ComMsgRecSelectionHelper::WriteAvs(VeskXmlWriter& writer, int allAvs, const std::set<Guid>& avs) {
    // When Avs cannot be opened, none of its items are written either.
    XmlElementScope element(writer, AvsElement);
    if (element)
        WriteAvItems(writer, allAvs, avs);
}

void ComMsgRecSelectionHelper::ReadRecServers(VeskXmlReader& reader, Element* recServers,
                                              RecServerSelection& selection) {
    Helper::ForEachChild(reader, recServers, [&](Element* child, const std::string& name) {
        // Unlike ReadAvItems, the walk goes on after the flag, so both the flag and the set can be
        // filled from one element.
        if (name == AllRecServersName) {
            selection.AllRecServers = 1;
        } else if (name == RecServerName) {
            Guid id = InvalidServerId;
            Helper::ForEachAttribute(reader, child, [&](Attribute*, const std::string& attr, const std::string& value) {
                if (attr == ServerIdAttr)
                    Helper::ToGuid(value, id);
            });
            if (id != InvalidServerId)
                selection.RecServers.insert(id);
        }
    });
}

void ComMsgRecSelectionHelper::WriteRecServers(VeskXmlWriter& writer, const RecServerSelection& selection) {
    XmlElementScope recServers(writer, RecServersElement);
    if (!recServers)
        return;
    // As with the inputs, a set flag writes no RecServer items even when the set has members.
    if (selection.AllRecServers) {
        Helper::WriteEmptyElement(writer, AllRecServersName);
        return;
    }
    for (const Guid& id : selection.RecServers) {
        XmlElementScope item(writer, RecServerName);
        if (item)
            writer.WriteAttribute(ServerIdAttr, id, Helper::GuidForm);
    }
}

void ComMsgRecSelectionHelper::ReadTimeRange(VeskXmlReader& reader, Element* timeRange, long long& startTime,
                                             long long& endTime, ComMsgCatalogHelper::TimeUnit unit) {
    // A missing attribute leaves the caller's value as it was; a repeated one overwrites the
    // earlier value.
    Helper::ForEachAttribute(reader, timeRange, [&](Attribute*, const std::string& attr, const std::string& value) {
        if (attr == StartTimeAttr)
            startTime = Helper::TextTime(value, unit);
        else if (attr == EndTimeAttr)
            endTime = Helper::TextTime(value, unit);
    });
}

void ComMsgRecSelectionHelper::WriteTimeRange(VeskXmlWriter& writer, long long startTime, long long endTime,
                                              ComMsgCatalogHelper::TimeUnit unit) {
    XmlElementScope element(writer, TimeRangeElement);
    if (!element)
        return;
    // Both attributes are always written once the element is open, each turned to text through the
    // given unit.
    writer.WriteAttribute(StartTimeAttr, Helper::TimeText(startTime, unit));
    writer.WriteAttribute(EndTimeAttr, Helper::TimeText(endTime, unit));
}

} // namespace Vesk
