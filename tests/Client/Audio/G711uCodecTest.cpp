/*
 * Checks that G711uCodec turns 16-bit PCM into one mu-law byte per sample in whichever byte order
 * the input stream uses, drops a trailing odd byte, and decodes every one of the 256 codes to a
 * little-endian sample. Each result is compared with the plain linear2ulaw and ulaw2linear
 * routines.
 */
#include "Client/Audio/G711uCodec.h"
#include "Client/Audio/G711.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Zero, -1, the range ends and samples on mu-law decision levels from the G.711 tests (4, 124,
// -125, 16252), so reading bytes in the wrong order would give wrong codes.
const qint16 kSamples[] = {0, -1, 4, 124, -125, 16252, 32767, -32768};
constexpr int kCount = sizeof(kSamples) / sizeof(kSamples[0]);

// Writes each sample as two bytes in the given order: 16 bytes for the 8 samples.
QByteArray samplesIn(QDataStream::ByteOrder order) {
    QByteArray bytes;
    QDataStream writer(&bytes, QIODevice::WriteOnly);
    writer.setByteOrder(order);
    for (qint16 sample : kSamples)
        writer << sample;
    return bytes;
}

// Samples are read in the stream's byte order, whichever it is, one code byte each.
TEST(G711uCodec, EncodesEachSampleToOneCodeByte) {
    for (QDataStream::ByteOrder order : {QDataStream::LittleEndian, QDataStream::BigEndian}) {
        SCOPED_TRACE(order == QDataStream::LittleEndian ? "little-endian" : "big-endian");
        const QByteArray pcm = samplesIn(order);
        QDataStream in(pcm);
        in.setByteOrder(order);
        QByteArray codes;
        QDataStream out(&codes, QIODevice::WriteOnly);
        G711uCodec codec(0);
        EXPECT_EQ(codec.encode(in, out), kCount);
        ASSERT_EQ(codes.size(), kCount);
        for (int n = 0; n < kCount; ++n)
            EXPECT_EQ(static_cast<unsigned char>(codes[n]), linear2ulaw(kSamples[n])) << "sample " << kSamples[n];
    }
}

TEST(G711uCodec, TrailingHalfSampleIsNotASample) {
    // Five bytes hold two whole samples and one odd byte, so only two codes come out.
    QByteArray pcm = samplesIn(QDataStream::LittleEndian).left(5);
    QDataStream in(pcm);
    in.setByteOrder(QDataStream::LittleEndian);
    QByteArray codes;
    QDataStream out(&codes, QIODevice::WriteOnly);
    EXPECT_EQ(G711uCodec(0).encode(in, out), 2);
    EXPECT_EQ(codes.size(), 2);
}

TEST(G711uCodec, DecodesEachByteToALittleEndianSample) {
    QByteArray codes;
    for (int code = 0; code < 256; ++code)
        codes.append(static_cast<char>(code));
    QBuffer in(&codes);
    in.open(QIODevice::ReadOnly);
    in.seek(100); // decoding starts at the first byte wherever the buffer stands
    QByteArray samples;
    QBuffer out(&samples);
    out.open(QIODevice::WriteOnly);
    EXPECT_EQ(G711uCodec(0).decode(in, out), 256);
    // Two bytes per code: 256 times 2 is 512.
    ASSERT_EQ(samples.size(), 512);
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(qFromLittleEndian<qint16>(samples.constData() + 2 * code),
                  ulaw2linear(static_cast<unsigned char>(code)))
            << "code " << code;
}

} // namespace
