#pragma once

#include <QtGlobal>

#include <array>
#include <atomic>

// What a frame queue throws away, counted per reason, so that benchmarks and tests see the losses instead of
// guessing them. The counters only grow. Any thread.
class FrameDrops {
public:
    enum Reason {
        UnknownSource,  // the frame's source is not in the queue's map, or the message carries no whole frame
        BeforeKeyFrame, // its channel has had no key frame since the last flush
        Flushed,        // dropped with a backlog that fell a second behind
        Cleared,        // emptied out when the stream stopped
        DecodeFailed,   // the decoder gave no picture
        Unsupported,    // a frame type the queue does not decode
        kReasons
    };

    void Count(Reason reason, quint64 frames = 1) { counts[reason].fetch_add(frames, std::memory_order_relaxed); }
    quint64 Read(Reason reason) const { return counts[reason].load(std::memory_order_relaxed); }
    quint64 Total() const;

private:
    std::array<std::atomic<quint64>, kReasons> counts{};
};
