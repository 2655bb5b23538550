#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgXmlBody.h"

#include <map>
#include <string>

namespace Vesk {

inline constexpr unsigned int MsgIdGetComPortReply = 0x20040001;

// One serial port of the back end.
struct MsgBodyComPort {
    // 64 bits in memory; its XML form carries the low 32 bits.
    unsigned long PortNumber = 0;
    int UsbDevice = 0;
    std::string PortName;
    std::string FriendlyName;
    std::string PortDesc;
};

struct MsgBodyGetComPortReply {
    // By port number; owned by the reply from the moment a record is in the map.
    std::map<unsigned long, MsgBodyComPort*> Ports;
};

// The serial ports of a back end. An object belongs to one thread at a time.
class ComMsgGetComPortReply : public ComMsgXmlBody, public MsgBodyGetComPortReply {
public:
    ComMsgGetComPortReply();
    ~ComMsgGetComPortReply() override;
    ComMsgGetComPortReply(const ComMsgGetComPortReply&) = delete;
    ComMsgGetComPortReply& operator=(const ComMsgGetComPortReply&) = delete;

    int WriteXml(VeskXmlWriter& writer) const override;
    // Each COM element gives a new record under its PortNumber (0 without one); a record it replaces is freed.
    int ReadXml(VeskXmlReader& reader, XmlReader::Element* element) override;
};

} // namespace Vesk
