#pragma once

#include "Bases/XmlReader.h"

#include <list>
#include <set>

namespace Vesk {

class CfgData;
class CfgDataFactory;
class VeskXmlReader;
class VeskXmlWriter;

// The XML forms the configuration messages share: records as Cfg / XmlData / Configuration with the record's own
// element below, and category lists. No state; any thread, each reader and writer on its own.
class ComMsgCfgListXml {
public:
    // One Cfg per record, in list order, inside the element the caller opened.
    static void WriteRecords(VeskXmlWriter& writer, const std::list<CfgData*>& records);
    // Appends a record made by factory for every well-formed Cfg child of element; others are passed over. A
    // record's own read failure keeps it; an exception out of its read frees it and passes on.
    static void ReadRecords(VeskXmlReader& reader, XmlReader::Element* element, CfgDataFactory* factory,
                            std::list<CfgData*>& records);

    // One empty Cfg with its Category per set member.
    static void WriteCategories(VeskXmlWriter& writer, const std::set<unsigned long>& categories);
    // Adds the Category of the Cfg child when it is not 0.
    static void ReadCategory(VeskXmlReader& reader, XmlReader::Element* cfg, std::set<unsigned long>& categories);

    static constexpr const char* CfgElement = "Cfg";
};

} // namespace Vesk
