/*
 * Builds each access unit in one reusable, padded libavcodec buffer and hands it to the decoder.
 * Begin resets the length and replaces the buffer only when it is too small or the decoder still
 * references it. Append and AppendEscaped copy at the current length, so the capacity given to
 * Begin must cover everything appended. Send zeroes the padding, shows the bytes to the optional
 * process-wide tap, then lends the buffer to the packet for one avcodec_send_packet.
 */
#include "Client/Video/NuvPacketBuffer.h"

#include <atomic>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

struct TapSlot {
    NuvPacketBuffer::Tap tap;
    void* context;
};
std::atomic<TapSlot*> g_tap{nullptr};
TapSlot g_tapSlot;

} // namespace

NuvPacketBuffer::~NuvPacketBuffer() {
    av_packet_free(&packet);
    av_buffer_unref(&buffer);
}

bool NuvPacketBuffer::Begin(size_t capacity) {
    packetLength = 0;
    if (!packet && !(packet = av_packet_alloc()))
        return false;
    // The decoder may still hold the last packet (its reference makes the buffer read-only): take a new one then.
    if (buffer && bufferCapacity >= capacity && av_buffer_is_writable(buffer))
        return true;
    // Grows by a quarter over the request, so slightly larger later packets reuse the buffer:
    // asking for 1000 bytes allocates 1250 plus padding.
    size_t grown = capacity + capacity / 4;
    av_buffer_unref(&buffer);
    bufferCapacity = 0;
    buffer = av_buffer_alloc(grown + AV_INPUT_BUFFER_PADDING_SIZE);
    if (!buffer)
        return false;
    bufferCapacity = grown;
    return true;
}

void NuvPacketBuffer::Append(const void* bytes, size_t length) {
    if (length == 0)
        return;
    std::memcpy(buffer->data + packetLength, bytes, length);
    packetLength += length;
}

void NuvPacketBuffer::AppendEscaped(const unsigned char* bytes, size_t length) {
    packetLength += Escape(bytes, length, buffer->data + packetLength);
}

size_t NuvPacketBuffer::Escape(const unsigned char* bytes, size_t length, unsigned char* out) {
    unsigned char* start = out;
    int zeros = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char byte = bytes[i];
        // After two zeros, a byte 0-3 gets a 03 before it and the zero count restarts: 00 00 01
        // becomes 00 00 03 01.
        if (zeros == 2 && byte <= 3) {
            *out++ = 3;
            zeros = 0;
        }
        *out++ = byte;
        zeros = byte == 0 ? zeros + 1 : 0;
    }
    return static_cast<size_t>(out - start);
}

int NuvPacketBuffer::Send(AVCodecContext* context) {
    // libavcodec requires the padding bytes after the payload to be zero.
    std::memset(buffer->data + packetLength, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    if (TapSlot* slot = g_tap.load(std::memory_order_acquire))
        slot->tap(buffer->data, packetLength, slot->context);
    // The packet borrows the buffer; the decoder takes its own reference to it.
    packet->buf = buffer;
    packet->data = buffer->data;
    packet->size = static_cast<int>(packetLength);
    int result = avcodec_send_packet(context, packet);
    // Clearing the borrowed fields keeps the av_packet_free in the destructor from releasing a
    // buffer this object still owns.
    packet->buf = nullptr;
    packet->data = nullptr;
    packet->size = 0;
    return result;
}

void NuvPacketBuffer::SetTap(Tap tap, void* context) {
    if (!tap) {
        g_tap.store(nullptr, std::memory_order_release);
        return;
    }
    g_tapSlot = TapSlot{tap, context};
    // The release store pairs with the acquire load in Send, so a thread that sees the slot also
    // sees both of its fields.
    g_tap.store(&g_tapSlot, std::memory_order_release);
}
