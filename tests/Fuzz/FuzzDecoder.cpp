// Frames of a recorder into the decoder wrapper.

#include "tests/Fuzz/FuzzCheck.h"
#include "tests/Fuzz/FuzzTargets.h"

#include "Client/Video/NuvDecode.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace VeskFuzz {

namespace {

struct Size {
    int width;
    int height;
};

// The sizes the recorder families code, and one that only the unlinked family takes.
const Size kSizes[] = {{352, 240}, {704, 480}, {704, 240}, {704, 576}, {704, 288}, {352, 288}, {320, 180}};
constexpr std::size_t kFrameHead = 3; // key flag, then the payload length in two bytes, big-endian

} // namespace

int Decoder(const std::uint8_t* data, std::size_t size) {
    // Set up on the first input of all: libFuzzer's first, empty call counts no coverage.
    if (size < 2)
        return 0;
    static const bool initialised = (av_log_set_level(AV_LOG_QUIET), nuv_decode_init(), true);
    (void)initialised;
    const Size& picture = kSizes[data[0] % (sizeof kSizes / sizeof kSizes[0])];
    const int host = data[1] % 5;
    const int slot = nuv_decode_create();
    VESK_FUZZ_CHECK(slot >= 0);
    // Exactly the picture the caller is told to give: anything written beyond it is caught.
    std::vector<unsigned char> out(static_cast<std::size_t>(picture.width) * picture.height * 3 / 2);
    std::size_t offset = 2;
    while (offset + kFrameHead <= size) {
        const int key = data[offset] & 1;
        std::size_t length = static_cast<std::size_t>(data[offset + 1]) << 8 | data[offset + 2];
        offset += kFrameHead;
        length = std::min(length, size - offset);
        // The payload in an allocation of its own size, so that reading beyond it is caught as well.
        std::vector<unsigned char> payload(data + offset, data + offset + length);
        offset += length;
        stDecodeHeader header{};
        header.width = static_cast<uint16_t>(picture.width);
        header.height = static_cast<uint16_t>(picture.height);
        header.length = length;
        header.key_flag = static_cast<uint8_t>(key);
        header.host_type = static_cast<uint8_t>(host);
        const int result = nuv_decode_process(slot, &header, payload.empty() ? nullptr : payload.data(), out.data());
        VESK_FUZZ_CHECK(result >= -2 && result <= 1);
    }
    VESK_FUZZ_CHECK(nuv_decode_delete(slot) == 0);
    return 0;
}

} // namespace VeskFuzz
