/*
 * Turns an assembled device frame into an engine stream frame. Make calls Convert to fill a zeroed
 * Stream header from the device header and the stream traits, then checks the size. It then
 * allocates one array holding the header, the frame bytes and, on routes other than live, a
 * trailer carrying the request id. Convert drops some frame kinds and runs video through the
 * per-channel GOP check in gopTable, which ResetGopNum clears to -1. Make records the source of
 * each frame it makes, so the end-of-stream frame can repeat it.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrFrameConverter.h"

#include "Frameworks/Common/ComMsg/Messages/MsgHdr.h"
#include "Frameworks/Common/EngineTime.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrCodecId.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrDataHelper.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace Vesk {

namespace {

constexpr std::size_t kTrailerBytes = 26;
// Above this speed the recorder's pictures other than key frames are not handed up.
constexpr unsigned long kMaxSpeedAllFrames = 7;
// Each tick in the device header counts this many milliseconds.
constexpr long long kTickMs = 5;

// Picture fields of the recorder's resolution codes; -1 leaves a byte as it is.
struct Resolution {
    uint8_t code;
    uint32_t width;
    uint32_t height;
    uint8_t standard;
    int structure;
    int flags;
};

// Searched linearly by code. A code that is not listed leaves width, height and standard as the
// zeroed header had them.
constexpr Resolution kResolutions[] = {
    {0x01, 352, 240, 1, -1, -1},   {0x02, 704, 240, 1, -1, -1},   {0x04, 704, 480, 1, 1, 4},
    {0x11, 352, 288, 2, -1, -1},   {0x12, 704, 288, 2, -1, -1},   {0x14, 704, 576, 2, 1, 4},
    {0x41, 480, 240, 1, -1, -1},   {0x42, 960, 240, 1, -1, -1},   {0x44, 960, 480, 1, 2, 0},
    {0xC4, 960, 480, 1, 2, 0},     {0x51, 480, 288, 2, -1, -1},   {0x52, 960, 288, 2, -1, -1},
    {0x54, 960, 576, 2, 2, 0},     {0xD4, 960, 576, 2, 2, 0},     {0x84, 704, 480, 1, 2, 0},
    {0x85, 640, 480, 1, -1, -1},   {0x86, 720, 480, 1, -1, -1},   {0x87, 720, 576, 1, -1, -1},
    {0x88, 800, 600, 1, -1, -1},   {0x89, 1024, 768, 1, -1, -1},  {0x8A, 1280, 1024, 1, -1, -1},
    {0x8B, 1600, 1200, 1, -1, -1}, {0x8C, 1280, 720, 1, -1, -1},  {0x8D, 1920, 1080, 1, -1, -1},
    {0x8E, 640, 352, 1, -1, -1},   {0x8F, 640, 360, 1, -1, -1},   {0x90, 640, 360, 1, 1, 4},
    {0x92, 1280, 720, 1, 1, 4},    {0x93, 1920, 1080, 1, 1, 4},   {0x94, 704, 576, 2, 2, 0},
    {0xA0, 640, 400, 1, -1, -1},   {0xA1, 800, 450, 1, -1, -1},   {0xA2, 1440, 900, 1, -1, -1},
    {0xA3, 320, 180, 1, -1, -1},   {0xA4, 2304, 1296, 1, -1, -1}, {0xA5, 2048, 1536, 1, -1, -1},
    {0xA6, 2560, 1440, 1, -1, -1}, {0xA7, 2688, 1520, 1, -1, -1}, {0xA8, 2560, 1600, 1, -1, -1},
    {0xA9, 2560, 1920, 1, -1, -1}, {0xAA, 2592, 1920, 1, -1, -1}, {0xAB, 2592, 1944, 1, -1, -1},
    {0xAC, 2992, 1680, 1, -1, -1}, {0xAD, 2880, 1800, 1, -1, -1}, {0xAE, 3200, 1800, 1, -1, -1},
    {0xAF, 2880, 2160, 1, -1, -1}, {0xE0, 3072, 2048, 1, -1, -1}, {0xE1, 3200, 2400, 1, -1, -1},
    {0xE2, 3840, 2160, 1, -1, -1},
};
// The 704 x 480 code of the KRV family sets other picture flags.
constexpr uint8_t kResolutionD1 = 0x04;
// For the KRV family, code 0x04 uses these values in place of both of the table's entries.
constexpr int kKrvStructure = 2;
constexpr int kKrvFlags = 0;

void WriteTrailer(unsigned char* trailer, unsigned long long requestId) {
    // "Search frame", then the request id; the rest of the trailer stays zero.
    std::memset(trailer, 0, kTrailerBytes);
    WriteStreamTrailer(trailer, StreamTrailerTagSearch, requestId);
}

} // namespace

DvrFrameConverter::DvrFrameConverter(const NuvH264ResourceProperties& properties) : store(&properties) {
    // Every channel starts with no previous GOP, so the first checked video frame of each channel
    // must have gop 0.
    ResetGopNum();
}

void DvrFrameConverter::ResetGopNum() {
    std::fill(std::begin(gopTable), std::end(gopTable), -1);
}

bool DvrFrameConverter::CheckGopNum(const DvrVFrameInfo& info, int32_t model) {
    if (!checkGopNumberModel(model))
        return true;
    // Only models under the check reach this test, so only for them is a channel beyond the table
    // rejected.
    if (info.channel >= kGopChannels)
        return false;
    int32_t& previous = gopTable[info.channel];
    // With previous -1, only gop 0 passes. With previous 3, gop 0 or 4 passes, but 5 is rejected
    // and previous stays 3, so frames are rejected until a gop 0 restarts the sequence.
    bool passes = previous == -1 ? info.gop == 0 : (info.gop == 0 || info.gop == previous + 1);
    if (passes)
        previous = info.gop;
    return passes;
}

bool DvrFrameConverter::Convert(const DvrVFrameInfo& info, const StreamTraits& traits, Stream* stream) {
    stream->HeaderLength = StreamHeaderLength;
    stream->Direction = traits.direction;
    stream->StreamIndex = traits.index;
    // The listed kinds are never handed up. Plain video is dropped above speed 7, while key frames
    // still pass.
    switch (info.type) {
    case DvrFrameTypeThree:
    case DvrFrameTypeFour:
    case DvrFrameTypeFive:
    case DvrFrameTypeNine:
    case DvrFrameOverwrite:
        return false;
    case DvrFrameVideo:
        if (traits.speed > kMaxSpeedAllFrames)
            return false;
        break;
    default:
        break;
    }
    // The end frame carries the request's end time and the source of the last frame made, not its
    // own header's time or channel.
    if (info.type == DvrFrameEnd) {
        stream->State = StreamStateEnd;
        stream->SourceId = lastSource;
        stream->SourceFormatId = lastSourceFormat;
        stream->Time = traits.endTime;
        stream->MediaKind = StreamMediaKindVideo;
        stream->CodecForm = StreamCodecFormNumbers;
    } else {
        stream->State = StreamStateFrame;
        // For example, seconds 1000 with ticks 3 gives 1000015 ms, which Ms1601To1970 then shifts
        // onto the engine's epoch.
        stream->Time = static_cast<long long>(info.seconds) * 1000 + info.ticks * kTickMs + Ms1601To1970;
    }
    // Make lowers this when fewer bytes arrived than the header claims.
    stream->PayloadLength = info.size;

    // The picture fields are zeroed first, so fields the table marks -1, or a code it lacks, end
    // up as 0.
    if (info.type == DvrFrameVideo || info.type == DvrFrameVideoKey) {
        stream->SourceId = store->GetVideoInIdByChannel(info.channel);
        stream->SourceFormatId = 0;
        stream->MediaKind = StreamMediaKindVideo;
        stream->CodecForm = StreamCodecFormGuid;
        stream->PictureStructure = 0;
        stream->PictureFlags = 0;
        for (const Resolution& resolution : kResolutions) {
            if (resolution.code != info.resolution)
                continue;
            stream->Width = resolution.width;
            stream->Height = resolution.height;
            stream->VideoStandard = resolution.standard;
            int structure = resolution.structure;
            int flags = resolution.flags;
            if (resolution.code == kResolutionD1 && isKRVModel(traits.model)) {
                structure = kKrvStructure;
                flags = kKrvFlags;
            }
            if (structure >= 0)
                stream->PictureStructure = static_cast<unsigned char>(structure);
            if (flags >= 0)
                stream->PictureFlags = static_cast<unsigned char>(flags);
            break;
        }
        // Any codec other than these two is taken as Imm5K.
        if (info.codec == DvrCodecH264)
            stream->VideoCodecId = CodecIdH264;
        else if (info.codec == DvrCodecImm5)
            stream->VideoCodecId = CodecIdImm5;
        else
            stream->VideoCodecId = CodecIdImm5K;
        stream->FrameType = info.type == DvrFrameVideoKey ? StreamFrameTypeKey : StreamFrameTypeOther;
    } else if (info.type == DvrFrameAudio) {
        // Live audio takes the channel's audio input id. Playback and backup audio take the
        // channel's video input id.
        stream->SourceId = traits.route == MediaRouteLive ? store->GetAudioInIdByChannel(info.channel)
                                                          : store->GetVideoInIdByChannel(info.channel);
        stream->SourceFormatId = 0;
        stream->MediaKind = StreamMediaKindAudio;
        stream->CodecForm = StreamCodecFormGuid;
        stream->SetAudioCodecId(isAudioCodecG723Model(traits.model) ? CodecIdG723 : CodecIdG711);
    }
    // End frames are also marked video here, so they pass through the GOP check as well.
    if (stream->MediaKind == StreamMediaKindVideo && !CheckGopNum(info, traits.model))
        return false;
    return true;
}

DvrFrameConverter::Outcome DvrFrameConverter::Make(const DvrVFrameInfo& info, const unsigned char* bytes,
                                                   std::size_t collected, const StreamTraits& traits,
                                                   std::unique_ptr<unsigned char[]>& frame) {
    Stream header{};
    // On Rejected nothing is allocated and frame is left as it was.
    if (!Convert(info, traits, &header))
        return Outcome::Rejected;
    // Checked before anything is allocated: the size must be one the recorder may send, and no byte beyond what
    // arrived (an earlier frame's) is handed up.
    if (info.size > DvrMaxFrameSize)
        return Outcome::Oversized;
    // For example, a header size of 5000 with 4800 collected copies 4800 bytes and sets
    // PayloadLength to 4800.
    std::size_t size = info.size;
    if (size > collected) {
        // Some recorders keep claiming more than their packets carry. The marker bit ended the frame, so what came
        // is the whole frame; dropping it would drop every frame of such a recorder.
        size = collected;
        header.PayloadLength = static_cast<unsigned int>(size);
    }
    // Live frames carry no trailer; playback and backup frames end with kTrailerBytes.
    const std::size_t trailer = traits.route == MediaRouteLive ? 0 : kTrailerBytes;
    // A single allocation: the header, then the frame bytes, then the trailer, for example
    // sizeof(Stream) + 4800 + 26.
    frame.reset(new (std::nothrow) unsigned char[sizeof(Stream) + size + trailer]);
    if (!frame)
        return Outcome::Dropped;
    // Set after Convert, in the local header, before it is copied to the front of the array.
    header.TrailerLength = static_cast<unsigned int>(trailer);
    header.FrameRate = info.frameRate;
    std::memcpy(frame.get(), &header, sizeof header);
    std::memcpy(frame.get() + sizeof header, bytes, size);
    if (trailer)
        WriteTrailer(frame.get() + sizeof header + size, traits.requestId);
    // Only a made frame updates these, so an end frame repeats the last frame actually handed up,
    // or GuidNone if none was.
    lastSource = header.SourceId;
    lastSourceFormat = header.SourceFormatId;
    return Outcome::Made;
}

} // namespace Vesk
