#pragma once

#include "Bases/Guid.h"
#include "Bases/XmlReader.h"
#include "Frameworks/Common/ComMsg/Bodies/StreamId.h"

#include <initializer_list>
#include <set>
#include <utility>

namespace Vesk {

class XmlWriter;

// Element and attribute names of the streaming requests.
namespace MediaXml {
inline constexpr char FlowId[] = "FlowId";
inline constexpr char StreamDir[] = "StreamDir";
inline constexpr char VideoStreams[] = "VideoStreams";
inline constexpr char AllVideoStreams[] = "AllVideoStreams";
inline constexpr char AudioStreams[] = "AudioStreams";
inline constexpr char AllAudioStreams[] = "AllAudioStreams";
inline constexpr char TimeRange[] = "TimeRange";
inline constexpr char StartTime[] = "StartTime";
inline constexpr char EndTime[] = "EndTime";
inline constexpr char RecType[] = "RecType";
inline constexpr char Type[] = "Type";
inline constexpr char Path[] = "Path";
inline constexpr char LastPresentationTime[] = "LastPresentationTime";
inline constexpr char RecServerId[] = "RecServerId";
} // namespace MediaXml

// The XML pieces the streaming requests share: stream groups with their all form, and flags written as empty
// elements. No state; any thread, each reader and writer on its own.
class ComMsgStreamHelper {
public:
    static constexpr const char* StreamElement = "Stream";
    static constexpr const char* AvIdAttribute = "AvId";
    static constexpr const char* FormatIdAttribute = "FormatId";
    static constexpr const char* AudioOutElement = "AudioOut";

    // The group element, holding one empty allItem element when all is set, else one Stream per set member
    // (attributes AvId, FormatId); written even when empty. A null allItem writes the set whatever all says.
    static void WriteStreams(XmlWriter& writer, const char* group, const char* allItem, unsigned int all,
                             const std::set<StreamId>& streams);
    // Reads a group element: allItem sets all and ends the group; each Stream starts from the nil identifier and
    // format 0 and is added to the set. Malformed identifier text throws.
    static void ReadStreams(XmlReader& reader, XmlReader::Element* group, const char* allItem, unsigned int& all,
                            std::set<StreamId>& streams);

    // An empty element for each set flag, in the order given.
    static void WriteFlags(XmlWriter& writer, std::initializer_list<std::pair<const char*, unsigned int>> flags);
    // Clears the flags, then sets each whose element is a child of element; AudioOut children add their Id to
    // audioOuts when it is given. Malformed identifier text throws.
    static void ReadFlags(XmlReader& reader, XmlReader::Element* element,
                          std::initializer_list<std::pair<const char*, unsigned int*>> flags,
                          std::set<Guid>* audioOuts);
    // One AudioOut with the attribute Id per member.
    static void WriteAudioOuts(XmlWriter& writer, const std::set<Guid>& audioOuts);
    // A one-byte number as element text, and read back into its low 8 bits.
    static void WriteByte(XmlWriter& writer, const char* name, unsigned char value);
    static void ReadByte(XmlReader& reader, XmlReader::Element* element, unsigned char& value);
};

} // namespace Vesk
