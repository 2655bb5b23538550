/*
 * Reads the stream connection through the interleaved reader, four prefix bytes at a time, and
 * builds whole device frames in the frame buffer from channel-0 RTP packets. Next sorts each
 * prefix into one of three cases: packets of other data channels are skipped, a prefix that is not
 * an interleaved packet is reported as Answer so that ReadAnswer can read the RTSP text, and
 * channel-0 payloads are appended to the open frame. Allocate must come before Attach, because
 * Attach hands the packet buffer to the reader. frameOpen and collected carry a frame across calls
 * to Next.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrFrameAssembler.h"

#include <cstring>
#include <new>

namespace Vesk {

namespace {

constexpr std::size_t kFrameBufferBytes = DvrMaxFrameSize;
constexpr std::size_t kPacketBufferBytes = DvrMaxFrameSize;
constexpr std::size_t kRtpHeaderBytes = 12;
constexpr unsigned char kInterleaved = '$';
constexpr unsigned char kMarkerBit = 0x80;
// A channel byte above this means the prefix is not an interleaved packet, so Next reports it as
// answer text.
constexpr unsigned char kMaxDataChannel = 3;

} // namespace

bool DvrFrameAssembler::Allocate() {
    frames.reset(new (std::nothrow) unsigned char[kFrameBufferBytes]);
    packets.reset(new (std::nothrow) unsigned char[kPacketBufferBytes]);
    // False if either allocation failed; Release resets both buffers either way.
    return frames && packets;
}

void DvrFrameAssembler::Release() {
    reader.Attach(nullptr, nullptr, 0);
    frames.reset();
    packets.reset();
}

void DvrFrameAssembler::Attach(DvrTcpSocket* socket) {
    reader.Attach(socket, socket ? packets.get() : nullptr, socket ? kPacketBufferBytes : 0);
    frameOpen = false;
    collected = 0;
}

bool DvrFrameAssembler::Acceptable(const DvrVFrameInfo& header) {
    if (header.type == DvrFrameTypeFour || header.type == DvrFrameEnd)
        return true;
    return header.size <= DvrMaxFrameSize && header.channel <= DvrMaxFrameChannel;
}

DvrFrameAssembler::Step DvrFrameAssembler::Next() {
    if (!reader.Read(prefix, sizeof prefix))
        return Step::Closed;
    // A 16-bit big-endian length, for example 0x05 0xDC gives 1500. It counts the RTP header and
    // payload but not the four prefix bytes.
    const std::size_t length = static_cast<std::size_t>(prefix[2]) << 8 | prefix[3];
    if (prefix[0] != kInterleaved || prefix[1] > kMaxDataChannel)
        return Step::Answer;
    if (prefix[1] != 0)
        return reader.Skip(length) ? Step::Packet : Step::Closed;
    // A packet too short for its RTP header carries nothing: it ends where its length says.
    if (length < kRtpHeaderBytes)
        return reader.Skip(length) ? Step::Packet : Step::Closed;
    unsigned char rtp[kRtpHeaderBytes];
    if (!reader.Read(rtp, sizeof rtp))
        return Step::Closed;
    const bool marker = (rtp[1] & kMarkerBit) != 0;
    std::size_t payload = length - kRtpHeaderBytes;
    // A frame's first packet carries the device header ahead of the frame bytes. For example, a
    // length of 1500 leaves a payload of 1488, of which 1464 bytes follow the header.
    if (!frameOpen) {
        if (payload < DvrVFrameInfoSize) {
            // Too short for the frame header: dropped without starting a frame.
            return reader.Skip(payload) ? Step::Packet : Step::Closed;
        }
        unsigned char header[DvrVFrameInfoSize];
        if (!reader.Read(header, sizeof header))
            return Step::Closed;
        info = DvrVFrameInfo::FromBytes(header);
        if (!Acceptable(info))
            return Step::Invalid;
        payload -= DvrVFrameInfoSize;
        collected = 0;
        frameOpen = true;
    } else if (collected + payload > kFrameBufferBytes) {
        return Step::Invalid;
    }
    if (!reader.Read(frames.get() + collected, payload))
        return Step::Closed;
    collected += payload;
    // Without the marker the frame stays open, and the next packet's payload is appended at
    // collected.
    if (!marker)
        return Step::Packet;
    frameOpen = false;
    return Step::Frame;
}

bool DvrFrameAssembler::ReadAnswer(char* copy, std::size_t size) {
    std::size_t kept = 0;
    std::size_t length = 0;
    char last[kPrefixBytes] = {};
    // Copies at most size - 1 bytes so the terminator fits. It also keeps a sliding window of the
    // last four bytes to detect the blank line, and length counts every byte, including those not
    // copied.
    auto take = [&](char c) {
        if (kept + 1 < size)
            copy[kept++] = c;
        std::memmove(last, last + 1, sizeof last - 1);
        last[sizeof last - 1] = c;
        ++length;
    };
    for (unsigned char byte : prefix)
        take(static_cast<char>(byte));
    while (std::memcmp(last, "\r\n\r\n", kPrefixBytes) != 0) {
        // An answer must end within the packet buffer.
        if (length + 1 >= kPacketBufferBytes)
            return false;
        char c = 0;
        if (!reader.Read(&c, 1))
            return false;
        take(c);
    }
    copy[kept] = '\0';
    return true;
}

bool DvrFrameAssembler::Read(void* out, std::size_t length) {
    return reader.Read(out, length);
}

} // namespace Vesk
