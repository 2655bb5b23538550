#pragma once

#include "Bases/XmlReader.h"
#include "Frameworks/Common/ResourceMgntServer.h"

#include <list>

namespace Vesk {

class VeskXmlReader;
class VeskXmlWriter;

// The XML form of the resource records inside a message body. Readers add to the containers of the record they are
// given; the records they create belong to the record they are appended to. Malformed identifier text throws
// std::runtime_error out of a reader: the record being read then is freed, those appended before it stay. No state;
// any thread, each reader and writer on its own.
class ComMsgResourceHelper {
public:
    static void ReadMgntServer(VeskXmlReader& reader, XmlReader::Element* element, ResourceMgntServer& server);
    static void ReadDevice(VeskXmlReader& reader, XmlReader::Element* element, ResourceDevice& device);
    static void ReadRecServer(VeskXmlReader& reader, XmlReader::Element* element, ResourceRecServer& server);
    static void ReadStrmServer(VeskXmlReader& reader, XmlReader::Element* element, ResourceStrmServer& server);
    static void ReadDevServer(VeskXmlReader& reader, XmlReader::Element* element, ResourceDevServer& server);
    static void ReadLogServer(VeskXmlReader& reader, XmlReader::Element* element, ResourceLogServer& server);
    static void ReadVideoIn(VeskXmlReader& reader, XmlReader::Element* element, ResourceVideoIn& videoIn);
    static void ReadVideoOut(VeskXmlReader& reader, XmlReader::Element* element, ResourceVideoOut& videoOut);
    static void ReadAudioIn(VeskXmlReader& reader, XmlReader::Element* element, ResourceAudioIn& audioIn);
    static void ReadAudioOut(VeskXmlReader& reader, XmlReader::Element* element, ResourceAudioOut& audioOut);
    static void ReadAlarmIn(VeskXmlReader& reader, XmlReader::Element* element, ResourceAlarmIn& alarmIn);
    static void ReadAlarmOut(VeskXmlReader& reader, XmlReader::Element* element, ResourceAlarmOut& alarmOut);

    // Each writes one element inside the element that is open; a record whose element cannot be opened is left
    // out. Devices are written without their credentials.
    static void WriteMgntServer(VeskXmlWriter& writer, const ResourceMgntServer& server);
    static void WriteRecServer(VeskXmlWriter& writer, const ResourceRecServer& server);
    static void WriteStrmServer(VeskXmlWriter& writer, const ResourceStrmServer& server);
    static void WriteDevServer(VeskXmlWriter& writer, const ResourceDevServer& server);
    static void WriteLogServer(VeskXmlWriter& writer, const ResourceLogServer& server);
    static void WriteDevice(VeskXmlWriter& writer, const std::list<ResourceDevice*>& devices);
    static void WriteVideoIn(VeskXmlWriter& writer, const std::list<ResourceVideoIn*>& videoIns);
    static void WriteVideoOut(VeskXmlWriter& writer, const std::list<ResourceVideoOut*>& videoOuts);
    static void WriteAudioIn(VeskXmlWriter& writer, const std::list<ResourceAudioIn*>& audioIns);
    static void WriteAudioOut(VeskXmlWriter& writer, const std::list<ResourceAudioOut*>& audioOuts);
    static void WriteAlarmIn(VeskXmlWriter& writer, const std::list<ResourceAlarmIn*>& alarmIns);
    static void WriteAlarmOut(VeskXmlWriter& writer, const std::list<ResourceAlarmOut*>& alarmOuts);
};

} // namespace Vesk
