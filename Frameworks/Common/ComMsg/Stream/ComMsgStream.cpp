#include "Frameworks/Common/ComMsg/Stream/ComMsgStream.h"

#include "Bases/SerialBuffer.h"
#include "Frameworks/Common/ComMsg/Stream/ComMsgByteOrderHelper.h"

#include <cstring>

namespace Vesk {

namespace {

// An audio record with its codec given as numbers holds a u16, a u32 and a u16 here.
constexpr std::size_t AudioFormatFirstOffset = 8;
constexpr std::size_t AudioFormatSecondOffset = 10;
constexpr std::size_t AudioFormatThirdOffset = 14;

} // namespace

ComMsgStream::ComMsgStream() : ComMsgHdr(MsgIdStream), MsgBodyStream() {}

ComMsgStream::~ComMsgStream() {
    FreeRecord();
}

void ComMsgStream::FreeRecord() {
    delete[] reinterpret_cast<unsigned char*>(StreamData);
    StreamData = nullptr;
}

Vesk::Result ComMsgStream::Marshal(unsigned char*& data, unsigned long& length) const {
    const bool valid = StreamData && StreamData->HeaderLength == StreamHeaderLength;
    const unsigned long recordLength = valid ? static_cast<unsigned long>(StreamData->GetTotalLength()) : 0;
    SerialBuffer buffer(MsgHdrSize + recordLength);
    MarshalMsgHdr(buffer);
    if (valid) {
        buffer.AddBuffer(StreamData, recordLength, 1);
        ConvertRecord(buffer.GetBuffer() + MsgHdrSize);
    }
    HandOver(buffer, data, length);
    return 0;
}

Vesk::Result ComMsgStream::Unmarshal(unsigned char* data, unsigned long length) {
    if (!UnmarshalMsgHdr(data, length))
        return 1;
    const unsigned long bodyLength = BodyLength;
    if (bodyLength > length)
        return 1;
    if (bodyLength > 0) {
        // Lengths are still in wire order here; a record must fill the body exactly.
        if (bodyLength < StreamHeaderLength || data[0] != StreamHeaderLength)
            return 1;
        const unsigned long long payload = ComMsgByteOrderHelper::LoadNetwork32(data + offsetof(Stream, PayloadLength));
        const unsigned long long trailer = ComMsgByteOrderHelper::LoadNetwork32(data + offsetof(Stream, TrailerLength));
        if (StreamHeaderLength + payload + trailer != bodyLength)
            return 1;
    }
    unsigned char* record = new unsigned char[bodyLength + ZeroPaddingLength];
    std::memcpy(record, data, bodyLength);
    std::memset(record + bodyLength, 0, ZeroPaddingLength);
    ConvertRecord(record);
    FreeRecord();
    StreamData = reinterpret_cast<Stream*>(record);
    return 0;
}

void ComMsgStream::ConvertRecord(unsigned char* record) {
    const unsigned char mediaKind = record[offsetof(Stream, MediaKind)];
    const unsigned char codecForm = record[offsetof(Stream, CodecForm)];
    if (mediaKind == StreamMediaKindAudio && codecForm == StreamCodecFormNumbers) {
        ComMsgByteOrderHelper::Convert16(record + AudioFormatFirstOffset);
        ComMsgByteOrderHelper::Convert32(record + AudioFormatSecondOffset);
        ComMsgByteOrderHelper::Convert16(record + AudioFormatThirdOffset);
    } else if (mediaKind == StreamMediaKindVideo) {
        ComMsgByteOrderHelper::Convert32(record + offsetof(Stream, Width));
        ComMsgByteOrderHelper::Convert32(record + offsetof(Stream, Height));
        if (codecForm != StreamCodecFormNumbers)
            ComMsgByteOrderHelper::Convert16(record + offsetof(Stream, FrameType));
        else
            ComMsgByteOrderHelper::Convert32(record + offsetof(Stream, VideoCodecId));
    }
    ComMsgByteOrderHelper::Convert64(record + offsetof(Stream, Time));
    ComMsgByteOrderHelper::Convert32(record + offsetof(Stream, PayloadLength));
    ComMsgByteOrderHelper::Convert32(record + offsetof(Stream, TrailerLength));
}

} // namespace Vesk
