#pragma once

class QBuffer;
class QDataStream;

// G.711 mu-law on Qt streams: 16-bit samples to one code byte each and back. Stateless; one object per thread.
class G711uCodec {
public:
    // The value is kept; neither operation uses it.
    explicit G711uCodec(int parameter);

    // Reads signed 16-bit samples (in the stream's byte order) until `in` ends and writes one code byte each to
    // `out`; the number of samples. A trailing half sample is not a sample.
    int encode(QDataStream& in, QDataStream& out);
    // Expands every byte of `in`, from its start, into a 16-bit little-endian sample written to `out`; the number
    // of samples.
    int decode(QBuffer& in, QBuffer& out);

private:
    int parameter;
};
