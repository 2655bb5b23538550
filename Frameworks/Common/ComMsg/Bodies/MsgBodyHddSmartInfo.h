#pragma once

#include "Bases/Guid.h"
#include "Bases/XmlReader.h"
#include "Frameworks/Common/ComMsg/Bodies/HddSmartAttr.h"

#include <map>
#include <string>

namespace Vesk {

class XmlWriter;

// The self-monitoring data of one disk, as the disk-health reply and notification carry it. A plain value; whoever
// holds it by pointer in a list owns it.
struct MsgBodyHddSmartInfo {
    // Whether the XML form carries the disk's server: the reply leaves it out (its list names the server), the
    // notification has it.
    enum class ServerIdForm { Without, With };

    static constexpr const char* ElementName = "HDD";

    Guid RecServerId = GuidNone;
    // Index of the disk within its server.
    unsigned long DiskIndex = 0;
    std::string ModelName;
    std::string SerialNumber;
    std::string FirmwareVersion;
    // Keyed by the row's AttrId.
    std::map<unsigned char, HddSmartAttr> SmartAttrs;

    // Takes the attributes of an HDD element that it knows and one row per SMARTInfo child (a later row of the same
    // number replaces the earlier one); other children are passed over.
    void ReadXml(XmlReader& reader, XmlReader::Element* element, ServerIdForm form);
    // Writes the element HDD with RecServerId (in the form that has it), DiskIndex, ModelName, SerialNumber and
    // FirmwareVersion, and one SMARTInfo per row in ascending number; nothing when HDD cannot be opened.
    void WriteXml(XmlWriter& writer, ServerIdForm form) const;
};

} // namespace Vesk
