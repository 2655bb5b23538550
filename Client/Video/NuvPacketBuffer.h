#pragma once

#include <cstddef>

extern "C" {
struct AVBufferRef;
struct AVCodecContext;
struct AVPacket;
}

// The bytes of one access unit as the decoder gets them. libavcodec wants its input in a padded buffer and copies
// any other input into a fresh one, so the wrapper builds every packet here instead: one buffer, reused and only
// grown, that also takes the parameter sets, start codes and emulation-prevention bytes some recorders need.
// Threads: each decoder slot has its own, used under that slot's lock only.
class NuvPacketBuffer {
public:
    // Sees every packet just before the decoder does; for tests.
    using Tap = void (*)(const unsigned char* bytes, size_t length, void* context);

    NuvPacketBuffer() = default;
    ~NuvPacketBuffer();
    NuvPacketBuffer(const NuvPacketBuffer&) = delete;
    NuvPacketBuffer& operator=(const NuvPacketBuffer&) = delete;

    // Starts an empty packet with room for `capacity` bytes; false when out of memory.
    bool Begin(size_t capacity);
    void Append(const void* bytes, size_t length);
    // Appends a NAL unit's payload with an emulation-prevention byte 03 before every byte 00-03 that follows two
    // zero bytes.
    void AppendEscaped(const unsigned char* bytes, size_t length);
    size_t Length() const { return packetLength; }

    // Hands the packet to the decoder; avcodec_send_packet's result.
    int Send(AVCodecContext* context);

    // The most bytes AppendEscaped writes for `length` payload bytes: one inserted byte for every two.
    static size_t EscapedLength(size_t length) { return length + length / 2 + 1; }
    // Writes the escaped payload to `out` (room for EscapedLength bytes); the number of bytes written.
    static size_t Escape(const unsigned char* bytes, size_t length, unsigned char* out);

    static void SetTap(Tap tap, void* context);

private:
    AVBufferRef* buffer = nullptr;
    AVPacket* packet = nullptr;
    size_t bufferCapacity = 0;
    size_t packetLength = 0;
};
