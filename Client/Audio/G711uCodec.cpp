/*
 * Converts 16-bit samples to mu-law bytes with the native-range routines, and converts them back
 * with those of G711.h.
 */
#include "Client/Audio/G711uCodec.h"

#include "Client/Audio/G711.h"
#include "Client/Audio/G711NativeRange.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

G711uCodec::G711uCodec(int parameter) : parameter(parameter) {}

int G711uCodec::encode(QDataStream& in, QDataStream& out) {
    int samples = 0;
    while (!in.atEnd()) {
        qint16 sample = 0;
        in >> sample;
        // A read past the end, such as a lone final byte, ends the loop without counting a sample.
        if (in.status() != QDataStream::Ok)
            break;
        out << static_cast<qint8>(G711NativeRange::linear2ulaw(sample));
        ++samples;
    }
    return samples;
}

int G711uCodec::decode(QBuffer& in, QBuffer& out) {
    in.seek(0);
    const QByteArray codes = in.read(in.size());
    QByteArray samples(codes.size() * 2, Qt::Uninitialized);
    for (int n = 0; n < codes.size(); ++n) {
        const int sample = ulaw2linear(static_cast<unsigned char>(codes[n]));
        // Low byte first, so code 0xCE (sample 988) gives the bytes 0xDC, 0x03.
        samples[2 * n] = static_cast<char>(sample & 0xFF);
        samples[2 * n + 1] = static_cast<char>((sample >> 8) & 0xFF);
    }
    out.write(samples);
    return codes.size();
}
