#pragma once

#include "Client/Video/NuvDecode.h"
#include "Client/Video/PictureBuffer.h"
#include "Client/Video/StreamAdapter.h"

#include <functional>

namespace Vesk {
class ComMsgStream;
struct Stream;
} // namespace Vesk

// What both frame queues read from a stream frame. Stateless: any thread.
class FrameQueueHelper {
public:
    static constexpr int kChannels = 16;

    // The message's frame record when it holds a whole one (header length 84 and, where the message gives its body
    // length, a payload within it); null otherwise.
    static Vesk::Stream* Record(Vesk::ComMsgStream* message);
    // The decoder's description of the frame: size from the low 16 bits, key flag 1 for frame types 0 and 2.
    static stDecodeHeader DecodeHeader(const Vesk::Stream& record, int hostType);
    // The channel's picture buffer made ready for the frame's picture; null when that cannot be, or when the size
    // is none a recorder of the header's host type sends (a size from outside would otherwise ask for up to
    // 17 GB).
    static unsigned char* FitPicture(PictureBuffer& picture, const stDecodeHeader& header);
    // A new record for the sink describing the frame's picture.
    static stFrameInfo* NewFrameInfo(const Vesk::Stream& record, int deviceIndex, int channel, int timeZone,
                                     int dstFlag);
    // A new end-of-stream record: status 3, every other field 0.
    static stFrameInfo* NewEndOfStream();
    // How many workers a queue runs: as asked, or for 0 one for every two processors; one to 16.
    static int WorkerCount(int asked);
    // The channels of worker `worker` of `count` as bits: channel c belongs to worker c % count.
    static unsigned WorkerChannels(int worker, int count);
    // Runs serve(0) on the calling thread and serve(1) .. serve(count - 1) on threads named `name`, and returns once
    // all have returned.
    static void RunPool(size_t count, const char* name, const std::function<void(size_t)>& serve);
};
