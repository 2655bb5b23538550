/*
 * Writes and reads the serial-port reply's XML body: a GetComPortReply root holding one COM
 * element per port, with the port's fields as attributes. Reading makes a heap record for each COM
 * element and files it in Ports under its port number, freeing any record it displaces. The
 * destructor frees every record left in the map.
 */
#include "Frameworks/Common/ComMsg/Messages/Io/ComMsgGetComPortReply.h"

#include "Frameworks/Common/ComMsg/Xml/ComMsgXmlHelper.h"
#include "Platform/Common/VeskXmlReader.h"
#include "Platform/Common/VeskXmlWriter.h"

#include <memory>

namespace Vesk {

namespace {

constexpr const char* GetComPortReplyElement = "GetComPortReply";
constexpr const char* ComElement = "COM";
constexpr const char* PortNumberAttribute = "PortNumber";
constexpr const char* UsbDeviceAttribute = "UsbDevice";
constexpr const char* PortNameAttribute = "PortName";
constexpr const char* FriendlyNameAttribute = "FriendlyName";
constexpr const char* PortDescAttribute = "PortDesc";

} // namespace

ComMsgGetComPortReply::ComMsgGetComPortReply() : ComMsgXmlBody(MsgIdGetComPortReply), MsgBodyGetComPortReply() {}

ComMsgGetComPortReply::~ComMsgGetComPortReply() {
    for (auto& entry : Ports)
        delete entry.second;
    // Cleared so the map, destroyed after this body runs, holds no freed pointers.
    Ports.clear();
}

int ComMsgGetComPortReply::WriteXml(VeskXmlWriter& writer) const {
    // When the root cannot be opened, nothing is written and 0 still comes back. EndElement is
    // called only after a BeginElement that succeeded, so each open has its close.
    if (!writer.BeginElement(GetComPortReplyElement))
        return 0;
    for (const auto& [number, port] : Ports) {
        // Null records and ports whose element cannot be opened are left out; the others still
        // follow.
        if (!port || !writer.BeginElement(ComElement))
            continue;
        writer.WriteAttribute(PortNumberAttribute, port->PortNumber);
        writer.WriteAttribute(UsbDeviceAttribute, port->UsbDevice);
        writer.WriteAttribute(PortNameAttribute, port->PortName);
        writer.WriteAttribute(FriendlyNameAttribute, port->FriendlyName);
        writer.WriteAttribute(PortDescAttribute, port->PortDesc);
        writer.EndElement();
    }
    writer.EndElement();
    return 0;
}

int ComMsgGetComPortReply::ReadXml(VeskXmlReader& reader, XmlReader::Element* element) {
    if (!ComMsgXmlHelper::IsElement(reader, element, GetComPortReplyElement))
        return 1;
    ComMsgXmlHelper::ForEachChild(reader, element, [&](const std::string& name, XmlReader::Element* child) {
        if (name != ComElement)
            return;
        auto port = std::make_unique<MsgBodyComPort>();
        ComMsgXmlHelper::ForEachAttribute(reader, child, [&](const std::string& attribute, const std::string& value) {
            if (attribute == PortNumberAttribute)
                port->PortNumber = static_cast<unsigned long>(static_cast<long>(ComMsgXmlHelper::ToInt(value)));
            else if (attribute == UsbDeviceAttribute)
                port->UsbDevice = ComMsgXmlHelper::ToInt(value);
            else if (attribute == PortNameAttribute)
                port->PortName = value;
            else if (attribute == FriendlyNameAttribute)
                port->FriendlyName = value;
            else if (attribute == PortDescAttribute)
                port->PortDesc = value;
        });
        // operator[] makes a null slot for a new port number, and delete on it does nothing; a
        // repeated number frees the earlier record. The unique_ptr owns the record until the slot
        // holds it, so an exception before that point frees it.
        MsgBodyComPort*& slot = Ports[port->PortNumber];
        delete slot;
        slot = port.release();
    });
    // Ports already in the map stay; only port numbers met in this document are replaced.
    return 0;
}

} // namespace Vesk
