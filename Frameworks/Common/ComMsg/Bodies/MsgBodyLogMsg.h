#pragma once

#include "Bases/XmlReader.h"
#include "Bases/XmlWriter.h"
#include "Frameworks/Common/OwnedRecords.h"

#include <list>
#include <string>

namespace Vesk {

// One log record, as the log search, the log write, the log notification and the management log messages carry it.
// Only Time to Parmas travel in XML; the fields behind them pass between the plug-in and the window program in
// process. A plain value; whoever holds it by pointer in a list owns it.
struct MsgBodyLogMsg {
    // Element and attribute names of the record's XML form.
    static constexpr const char* ElementName = "LogMsg";

    // Milliseconds since 1970 UTC.
    long long Time = 0;
    signed char Side = 0;
    std::string Address;
    int Type = 0;
    int Result = 0;
    // The entry's text (spelled so on the wire as well).
    std::string Parmas;
    // Recorder-local calendar time: year, month (1-12), day, hour, minute, second, millisecond.
    std::list<int> DateTime;
    // Counted from 0.
    int Channel = 0;
    unsigned short SubType = 0;
    unsigned short Extra1 = 0;
    unsigned short Extra2 = 0;

    // Takes the attributes of a LogMsg element that it knows; the others keep their values.
    void ReadXmlAttributes(XmlReader& reader, XmlReader::Element* element);
    // Writes the element LogMsg with the attributes Time, Side, Address, Type, Result and Parmas; nothing when the
    // element cannot be opened.
    void WriteXml(XmlWriter& writer) const;

    // Appends a new record read from a LogMsg element to the list that owns its records.
    static void AppendFromXml(XmlReader& reader, XmlReader::Element* element,
                              OwnedRecords<std::list<MsgBodyLogMsg*>>& list);
    // One LogMsg element per record, in list order.
    static void WriteListXml(XmlWriter& writer, const std::list<MsgBodyLogMsg*>& list);
};

} // namespace Vesk
