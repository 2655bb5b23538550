/*
 * Turns a stream message into what the frame queues need: the checked frame record, the decoder's
 * header, a sized picture buffer and the sink's records, plus the sharing of channels among
 * workers and a pool that runs them. The functions keep no state; Record comes first, since the
 * others take the record it has vouched for.
 */
#include "Client/Video/FrameQueueHelper.h"

#include "Client/Video/NuvParamSets.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"

#include <QThread>

#include <pthread.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {
// The frame head's field flag value for a single-field picture.
constexpr unsigned char kSingleField = 1;
} // namespace

Vesk::Stream* FrameQueueHelper::Record(Vesk::ComMsgStream* message) {
    if (!message || !message->StreamData)
        return nullptr;
    Vesk::Stream* record = message->StreamData;
    if (record->HeaderLength != Vesk::StreamHeaderLength)
        return nullptr;
    // A body length of 0 leaves the record's total length unchecked.
    if (message->BodyLength != 0 && record->GetTotalLength() > message->BodyLength)
        return nullptr;
    return record;
}

stDecodeHeader FrameQueueHelper::DecodeHeader(const Vesk::Stream& record, int hostType) {
    stDecodeHeader header{};
    header.width = static_cast<uint16_t>(record.Width);
    header.height = static_cast<uint16_t>(record.Height);
    header.length = record.PayloadLength;
    header.key_flag =
        record.FrameType == Vesk::StreamFrameTypeUnknown || record.FrameType == Vesk::StreamFrameTypeKey ? 1 : 0;
    header.host_type = static_cast<uint8_t>(hostType);
    header.codec_type = 0;
    return header;
}

unsigned char* FrameQueueHelper::FitPicture(PictureBuffer& picture, const stDecodeHeader& header) {
    // Refuses sizes the host type never sends before Fit can allocate for them.
    if (!NuvParamSets::SizeAllowed(header.host_type, header.width, header.height))
        return nullptr;
    return picture.Fit(header.width, header.height);
}

stFrameInfo* FrameQueueHelper::NewFrameInfo(const Vesk::Stream& record, int deviceIndex, int channel, int timeZone,
                                            int dstFlag) {
    auto* info = new stFrameInfo{};
    info->deviceIndex = deviceIndex;
    info->channel = channel;
    info->frameType = record.FrameType;
    info->status = record.State;
    info->frameRate = record.FrameRate;
    info->width = static_cast<uint16_t>(record.Width);
    info->height = static_cast<uint16_t>(record.Height);
    info->timeStamp = record.Time;
    info->timeZone = timeZone;
    info->dstFlag = dstFlag;
    info->fieldFlag = record.PictureStructure == kSingleField ? 1 : 0;
    return info;
}

stFrameInfo* FrameQueueHelper::NewEndOfStream() {
    auto* info = new stFrameInfo{};
    info->status = Vesk::StreamStateEnd;
    return info;
}

int FrameQueueHelper::WorkerCount(int asked) {
    // Decoding is all processor work, and every recorder has two queues: half the processors are enough.
    if (asked <= 0)
        asked = QThread::idealThreadCount() / 2;
    // For example, asked 0 on 8 processors gives 4 workers, on 1 processor 0 raised to 1; asked 40
    // gives 16.
    return std::clamp(asked, 1, kChannels);
}

unsigned FrameQueueHelper::WorkerChannels(int worker, int count) {
    unsigned channels = 0;
    // Round-robin: worker 1 of 3 gets channels 1, 4, 7, 10 and 13, bits 0x2492.
    for (int channel = worker; channel < kChannels; channel += count)
        channels |= 1u << channel;
    return channels;
}

void FrameQueueHelper::RunPool(size_t count, const char* name, const std::function<void(size_t)>& serve) {
    std::vector<std::thread> helpers;
    for (size_t worker = 1; worker < count; ++worker)
        helpers.emplace_back([&serve, name, worker] {
            pthread_setname_np(pthread_self(), name);
            serve(worker);
        });
    // Worker 0 runs on the caller, so a count of 0 or 1 starts no thread.
    serve(0);
    for (auto& helper : helpers)
        helper.join();
}
