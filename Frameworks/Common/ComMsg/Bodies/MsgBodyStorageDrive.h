#pragma once

#include "Bases/Guid.h"
#include "Bases/XmlReader.h"

#include <string>

namespace Vesk {

class XmlWriter;

// One drive of a recording server, as the storage reply and the storage notification carry it. A plain value;
// whoever holds it by pointer in a list owns it.
struct MsgBodyStorageDrive {
    // Whether the XML form carries the owning server: the storage reply leaves it out, the notification has it.
    enum class ServerIdForm { Without, With };

    Guid RecServerId = GuidNone;
    std::string RootPath;
    std::string VolumeName;
    int FileSystem = 0;
    int DriveType = 0;
    long long TotalSize = 0;
    long long FreeSize = 0;

    // Takes the attributes of the element that it knows; the others keep their values.
    void ReadXmlAttributes(XmlReader& reader, XmlReader::Element* element, ServerIdForm form);
    // Writes the element with RecServerId (in the form that has it), RootPath, VolumeName, DriveType, FileSystem,
    // TotalSize and FreeSize; nothing when the element cannot be opened.
    void WriteXml(XmlWriter& writer, const char* elementName, ServerIdForm form) const;
};

} // namespace Vesk
