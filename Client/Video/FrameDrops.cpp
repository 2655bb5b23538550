/*
 * Sums the per-reason counters with relaxed loads, one counter at a time.
 */
#include "Client/Video/FrameDrops.h"

quint64 FrameDrops::Total() const {
    quint64 total = 0;
    for (const auto& count : counts)
        total += count.load(std::memory_order_relaxed);
    return total;
}
