#pragma once

#include "tools/time/DvrDTime.h"

#include <cstdint>

namespace Vesk {

// One entry of the recorder's event log.
struct DvrLogUnit {
    DvrDTime time;   // recorder-local, with the zone index and daylight flag it was made with
    int32_t channel; // counted from 0
    int16_t type;    // the recorder's log type code
    int16_t subType; // the type's detail code
    int16_t param;   // always -1
    uint8_t spare;   // always 0
    char text[64];   // zero-terminated
};

// A block of event-log entries, allocated with the C allocator, zero-filled and handed to the caller, who releases
// it with ReleaseDvrLog. It has room for count + 1 entries.
struct DvrLog {
    uint32_t reserved[2];
    int32_t count;
    DvrLogUnit units[1];
};

// The entries of a block, to be indexed from 0 to count - 1.
inline DvrLogUnit* DvrLogEntries(DvrLog* log) {
    return log->units;
}

inline const DvrLogUnit* DvrLogEntries(const DvrLog* log) {
    return log->units;
}

// Releases a block of the event-log search; null does nothing.
void ReleaseDvrLog(DvrLog* log);

} // namespace Vesk
