#include "Frameworks/Common/ComMsg/Stream/ComMsgByteOrderHelper.h"

#include "Frameworks/Common/ComMsg/Messages/MsgHdr.h"

namespace Vesk {

void ComMsgByteOrderHelper::ConvertMsgHdr(unsigned char* header) {
    Convert16(header + offsetof(MsgHdr, Magic));
    Convert16(header + offsetof(MsgHdr, Version));
    Convert16(header + offsetof(MsgHdr, Reserved0));
    Convert32(header + offsetof(MsgHdr, MsgId));
    Convert32(header + offsetof(MsgHdr, Result));
    Convert32(header + offsetof(MsgHdr, BodyLength));
    Convert16(header + offsetof(MsgHdr, Reserved1));
}

} // namespace Vesk
