#include "Client/Video/FrameDrops.h"

quint64 FrameDrops::Total() const {
    quint64 total = 0;
    for (const auto& count : counts)
        total += count.load(std::memory_order_relaxed);
    return total;
}

const char* FrameDrops::Name(Reason reason) {
    switch (reason) {
    case UnknownSource:
        return "unknown_source";
    case BeforeKeyFrame:
        return "before_key";
    case Flushed:
        return "flushed";
    case Cleared:
        return "cleared";
    case DecodeFailed:
        return "decode_failed";
    case Unsupported:
        return "unsupported";
    case kReasons:
        break;
    }
    return "?";
}
