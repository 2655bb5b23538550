#pragma once

// Frame records and wire bytes for the stream and parser tests.

#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace VeskTest {

using Bytes = std::vector<unsigned char>;

struct RecordShape {
    unsigned char mediaKind;
    unsigned char codecForm;
    unsigned int payloadLength;
    unsigned int trailerLength;
};

// A record with distinct values in every number field, the payload and trailer filled with a counting pattern.
inline Vesk::Stream* NewRecord(const RecordShape& shape) {
    const unsigned long total = 84UL + shape.payloadLength + shape.trailerLength;
    unsigned char* bytes = new unsigned char[total]();
    auto* record = reinterpret_cast<Vesk::Stream*>(bytes);
    record->HeaderLength = Vesk::StreamHeaderLength;
    record->MediaKind = shape.mediaKind;
    record->Direction = Vesk::StreamDirectionForward;
    record->State = Vesk::StreamStateFrame;
    record->CodecForm = shape.codecForm;
    if (shape.mediaKind == Vesk::StreamMediaKindVideo) {
        record->VideoStandard = 1;
        record->PictureStructure = 1;
        record->Width = 704;
        record->Height = 480;
        for (int i = 0; i < 16; ++i)
            record->VideoCodecId.Bytes[i] = static_cast<unsigned char>(0xA0 + i);
        record->FrameType = Vesk::StreamFrameTypeKey;
    } else {
        for (int i = 0; i < 16; ++i)
            bytes[8 + i] = static_cast<unsigned char>(0xB0 + i);
    }
    record->StreamIndex = 3;
    for (int i = 0; i < 16; ++i)
        record->SourceId.Bytes[i] = static_cast<unsigned char>(0xC0 + i);
    record->SourceFormatId = 1;
    record->Time = 13046000000123LL;
    record->PayloadLength = shape.payloadLength;
    record->TrailerLength = shape.trailerLength;
    record->FrameRate = 30;
    for (unsigned long i = 84; i < total; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7);
    return record;
}

inline Bytes RecordBytes(const Vesk::Stream* record) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    return Bytes(bytes, bytes + record->GetTotalLength());
}

inline Bytes MarshalToBytes(const Vesk::ComMsg& message) {
    unsigned char* data = nullptr;
    unsigned long length = 0;
    EXPECT_EQ(message.Marshal(data, length), 0u);
    std::unique_ptr<unsigned char[]> owned(data);
    return data ? Bytes(data, data + length) : Bytes();
}

// Wire bytes of a stream message carrying a record of this shape.
inline Bytes StreamWire(const RecordShape& shape) {
    Vesk::ComMsgStream message;
    message.StreamData = NewRecord(shape);
    message.MediaRoute = 51;
    return MarshalToBytes(message);
}

} // namespace VeskTest
