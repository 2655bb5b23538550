#pragma once

#include "Bases/XmlReader.h"
#include "Platform/Common/Holiday.h"

namespace Vesk {

class XmlWriter;

// The attribute form of a holiday rule, shared by the holiday list and the reboot day of the system settings. The
// days of the week are not carried. Static functions only, any thread.
class HolidayRuleXml {
public:
    // Writes Year to Flags on the element the caller opened; the end storage in both views, the end date and the
    // occurrence count, each whole.
    static void WriteXml(XmlWriter& writer, const Holiday::HolidayRule& rule);
    // Sets the fields whose attributes element carries, leaving the others. The end storage takes the count when
    // there is one, and the end date over it when EndType says the rule ends on a date (or no count is given), so
    // neither view overwrites the other.
    static void ReadXml(XmlReader& reader, XmlReader::Element* element, Holiday::HolidayRule& rule);
};

} // namespace Vesk
