#include "Client/Video/PictureBuffer.h"

#include <new>

namespace {
// Room the decoder callers keep per sample: more than the 1.5 bytes of a 4:2:0 picture.
constexpr size_t kBytesPerSample = 4;
} // namespace

unsigned char* PictureBuffer::Fit(int width, int height) {
    if (m_bytes && width <= m_width && height <= m_height)
        return m_bytes.get();
    m_bytes.reset();
    m_width = width;
    m_height = height;
    const size_t samples = static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0);
    m_bytes.reset(new (std::nothrow) unsigned char[samples * kBytesPerSample + 1]);
    if (!m_bytes)
        m_width = m_height = 0;
    return m_bytes.get();
}
