#pragma once

#include "Frameworks/Common/ComMsg/Messages/ComMsgHdr.h"

namespace Vesk {

// A message of the header alone with its (empty) body record; each family names its classes on it. An object
// belongs to one thread at a time.
template <class Body, unsigned int Id> class ComMsgHdrOnly : public ComMsgHdr, public Body {
public:
    ComMsgHdrOnly() : ComMsgHdr(Id), Body() {}
};

} // namespace Vesk
