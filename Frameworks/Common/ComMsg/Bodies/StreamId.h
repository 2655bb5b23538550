#pragma once

#include "Bases/Guid.h"

namespace Vesk {

// One stream of an audio or video channel: the channel and the stream's format number. Ordered by the channel's
// identifier, then by the format number. A plain value; any thread.
struct StreamId {
    Guid AvId = GuidNone;
    unsigned char FormatId = 0;

    bool operator<(const StreamId& other) const {
        const int order = AvId.Compare(other.AvId);
        return order != 0 ? order < 0 : FormatId < other.FormatId;
    }
    bool operator==(const StreamId& other) const { return AvId == other.AvId && FormatId == other.FormatId; }
    bool operator!=(const StreamId& other) const { return !(*this == other); }
};

} // namespace Vesk
