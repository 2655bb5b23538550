#pragma once

#include "Bases/Guid.h"
#include "Frameworks/Common/ComMsg/Messages/Av/ComMsgSetPtzControl.h"
#include "Frameworks/Common/OwnedRecords.h"

#include <list>

namespace Vesk {

// One picture adjustment of a video input. Values are carried as the back end gives them; nothing checks Value
// against the bounds.
struct MsgBodyVideoAdj {
    // A code of VideoAdjCmdConvertor; 0 means none.
    unsigned short Command = 0;
    int MinValue = 0;
    int MaxValue = 0;
    int DefaultValue = 0;
    int Value = 0;
};

// The adjustments of one video input, in document order.
struct MsgBodyVideoInAdj {
    Guid VideoInId = InvalidVideoInId;
    OwnedRecords<std::list<MsgBodyVideoAdj*>> Adjs;
};

} // namespace Vesk
