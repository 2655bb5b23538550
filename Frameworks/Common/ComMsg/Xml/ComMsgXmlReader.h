#pragma once

#include "Platform/Common/VeskXmlReader.h"

namespace Vesk {

// Reads a message body: the envelope must hold Protocol, with no attribute but Version "1". A reader serves one
// Unmarshal call on one thread.
class ComMsgXmlReader : public VeskXmlReader {
public:
    ComMsgXmlReader();
    ~ComMsgXmlReader() override;

    // The message element, the first element inside Protocol; null when the document is not a message body.
    Element* GetRootElement() override;
};

} // namespace Vesk
