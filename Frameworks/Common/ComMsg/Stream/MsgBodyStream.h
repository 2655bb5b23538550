#pragma once

#include "Frameworks/Common/ComMsg/Stream/Stream.h"

namespace Vesk {

// Body of the stream message: the attached frame record, an array allocation owned by the message (null when none).
// A reader may take the record over by setting the pointer to null.
struct MsgBodyStream {
    Stream* StreamData = nullptr;
};

} // namespace Vesk
