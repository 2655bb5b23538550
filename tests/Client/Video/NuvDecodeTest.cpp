/*
 * Tests the slot-based decoder wrapper end to end: the slot table, the parameter sets and packet
 * layout each host type hands the decoder, host type 4's escaping, the exact diagnostic lines,
 * pictures compared with stock libavcodec output, slots used concurrently or deleted mid-decode,
 * and the reference layer's copy functions. Slot owns one created number for the scope of a test,
 * and PacketTap hooks NuvPacketBuffer to record each packet while it lives. Decode builds a header
 * and calls nuv_decode_process into a zeroed width x height x 4 buffer, and Packed then cuts out
 * the planar 4:2:0 part for comparison. Each test calls nuv_decode_init first, and standard output
 * is captured around decodes either to check the lines printed or to keep them out of the log.
 */
#include "Client/Video/NuvDecode.h"
#include "Client/Video/NuvPacketBuffer.h"
#include "Client/Video/NuvParamSets.h"
#include "Client/Video/NuvRefLayer.h"

#include "StockDecoder.h"
#include "tests/Media/H264Clip.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using VeskTest::H264Clip;
using Bytes = std::vector<unsigned char>;

namespace {

// A slot that is given back at the end of the test.
class Slot {
public:
    // Holds whatever nuv_decode_create returns, including -1 when the table is full; the
    // destructor deletes only a number of zero or more.
    Slot() : m_slot(nuv_decode_create()) {}
    ~Slot() {
        if (m_slot >= 0)
            nuv_decode_delete(m_slot);
    }
    // Copying is deleted so that each slot has exactly one owner to delete it.
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    int get() const { return m_slot; }

private:
    int m_slot;
};

// Records every packet handed to the decoder while it exists.
class PacketTap {
public:
    // Registers the static Seen with this object as its context. The destructor clears the tap so
    // that no packet reaches a destroyed object, which is why the tests scope each tap to the
    // decodes they check.
    PacketTap() { NuvPacketBuffer::SetTap(&PacketTap::Seen, this); }
    ~PacketTap() { NuvPacketBuffer::SetTap(nullptr, nullptr); }
    std::vector<Bytes> packets;

private:
    // Copies the bytes into a vector of its own, so the record does not depend on the packet
    // buffer staying alive.
    static void Seen(const unsigned char* bytes, size_t length, void* context) {
        static_cast<PacketTap*>(context)->packets.emplace_back(bytes, bytes + length);
    }
};

// Width and height are narrowed to 16 bits, and key and host to 8 bits, so a host of 260 would
// arrive as 4; codec_type is always 0 here.
stDecodeHeader Header(int width, int height, size_t length, int key, int host) {
    stDecodeHeader header{};
    header.width = static_cast<uint16_t>(width);
    header.height = static_cast<uint16_t>(height);
    header.length = length;
    header.key_flag = static_cast<uint8_t>(key);
    header.host_type = static_cast<uint8_t>(host);
    header.codec_type = 0;
    return header;
}

// Decodes one frame into a picture buffer of the size the callers give (width x height x 4).
int Decode(int slot, int width, int height, Bytes payload, int key, int host, Bytes* picture = nullptr) {
    // Writes into the caller's buffer when one is given, and otherwise into a local one that is
    // dropped. Either way it is zeroed and sized width x height x 4 from the header, whatever size
    // the stream really has; 704x480 gives 1,351,680 bytes.
    Bytes local;
    Bytes& out = picture ? *picture : local;
    out.assign(static_cast<size_t>(width) * height * 4, 0);
    stDecodeHeader header = Header(width, height, payload.size(), key, host);
    // The result is passed through unchanged. The tests read 0 as a picture written, 1 (seen with
    // host type 3) as a frame taken with no picture out yet, and -1 as refused or failed.
    return nuv_decode_process(slot, &header, payload.data(), out.data());
}

// The packed 4:2:0 part of a picture buffer.
Bytes Packed(const Bytes& picture, int width, int height) {
    // Luma, then the two quarter-size planes: for 352x240 that is 84,480 + 2 x 176 x 120 = 126,720
    // bytes. Odd sizes round the chroma planes down.
    return Bytes(picture.begin(), picture.begin() + width * height + 2 * (width / 2) * (height / 2));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A failed lookup is recorded as a test failure rather than ending the test.
Bytes Sps(int host, int cls) {
    NuvParamSets::Sets sets;
    EXPECT_TRUE(NuvParamSets::ForHost(host, cls, sets));
    return Bytes(sets.sps.data, sets.sps.data + sets.sps.length);
}

// The picture set is always taken for class 0, and the packet cases pair it with other classes'
// sequence sets, so they expect a single picture set per host.
Bytes Pps(int host) {
    NuvParamSets::Sets sets;
    EXPECT_TRUE(NuvParamSets::ForHost(host, 0, sets));
    return Bytes(sets.pps.data, sets.pps.data + sets.pps.length);
}

// The four-byte Annex B start code. Host type 4 puts it ahead of its payloads, and it begins each
// sequence set checked below.
const Bytes kStartCode = {0, 0, 0, 1};
// Not a decodable slice; the tests that use it look only at the bytes handed to the decoder.
const Bytes kPayload = {0x65, 0x88, 0x84, 0x00, 0x21, 0xff};

} // namespace

TEST(NuvDecodeSlots, TableHoldsOneThousandTwentyFourAndReusesTheLowestFreeSlot) {
    // Relies on nuv_decode_init leaving every slot free: the first create must return 0 and the
    // 1025th must return -1.
    nuv_decode_init();
    std::vector<int> slots;
    for (int i = 0; i < 1024; ++i)
        slots.push_back(nuv_decode_create());
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(slots[i], i);
    EXPECT_EQ(nuv_decode_create(), -1);

    // Creates take the lowest free number, so freeing 5 in a full table hands 5 out again.
    EXPECT_EQ(nuv_decode_delete(5), 0);
    EXPECT_EQ(nuv_decode_create(), 5);

    // Both numbers just outside 0..1023 are refused with -1.
    EXPECT_EQ(nuv_decode_delete(-1), -1);
    EXPECT_EQ(nuv_decode_delete(1024), -1);
    for (int slot : slots)
        EXPECT_EQ(nuv_decode_delete(slot), 0);
    EXPECT_EQ(nuv_decode_delete(0), -1) << "no slot is in use";
}

TEST(NuvDecodeSlots, DeletingAFreeSlotKeepsTheCountOfTheOthers) {
    nuv_decode_init();
    int a = nuv_decode_create(), b = nuv_decode_create();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(nuv_decode_delete(a), 0);
    // Deleting a slot that is already free still returns 0.
    EXPECT_EQ(nuv_decode_delete(a), 0);
    // b is still counted: its delete frees it, so the next create may take it again.
    EXPECT_EQ(nuv_decode_delete(b), 0);
    // With both slots free, creates refill the lowest numbers first; a was created first, so it is
    // lower than b and comes back first.
    EXPECT_EQ(nuv_decode_create(), a);
    EXPECT_EQ(nuv_decode_create(), b);
    nuv_decode_delete(a);
    nuv_decode_delete(b);
}

TEST(NuvDecodeSlots, ProcessRefusesSlotsOutOfRangeOrNotInUse) {
    nuv_decode_init();
    Bytes payload = kPayload;
    Bytes picture(704 * 480 * 4);
    stDecodeHeader header = Header(704, 480, payload.size(), 1, 3);
    // Numbers just outside the table are refused before any decoding.
    EXPECT_EQ(nuv_decode_process(-1, &header, payload.data(), picture.data()), -1);
    EXPECT_EQ(nuv_decode_process(1024, &header, payload.data(), picture.data()), -1);
    int slot;
    {
        // The slot is freed when s leaves this block, so its number is in range but no longer in
        // use.
        Slot s;
        slot = s.get();
    }
    EXPECT_EQ(nuv_decode_process(slot, &header, payload.data(), picture.data()), -1);
}

// The sequence parameter sets: read back with a bit reader, they must say what the wrapper relies on.
namespace {

class BitReader {
public:
    explicit BitReader(const Bytes& rbsp) : m_bytes(rbsp) {}
    // Reads n bits, most significant first, from the current position. at() throws
    // std::out_of_range if the set ends early, which fails the test instead of reading past the
    // vector.
    unsigned Bits(int n) {
        unsigned value = 0;
        while (n--) {
            value = value << 1 | ((m_bytes.at(m_pos / 8) >> (7 - m_pos % 8)) & 1);
            ++m_pos;
        }
        return value;
    }
    // Exp-Golomb ue(v): count the leading zeros, consume the 1, then add that many bits. For
    // example, 00111 gives zeros 2, (1 << 2) - 1 = 3, plus bits 11 = 3, so 6. A lone 1 gives 0,
    // because Bits(0) returns 0.
    unsigned Ue() {
        int zeros = 0;
        while (Bits(1) == 0)
            ++zeros;
        return (1u << zeros) - 1 + Bits(zeros);
    }

private:
    // Only a reference, so the vector passed in must outlive the reader, as rbsp does in ReadSps.
    const Bytes& m_bytes;
    size_t m_pos = 0;
};

struct SpsFields {
    unsigned profile, constraints, level, id, log2MaxFrameNum, pocType, log2MaxPocLsb, refFrames, width, height,
        frameMbsOnly, direct8x8, cropping, vui;
};

// Follows the H.264 sequence parameter set syntax up to vui_parameters_present_flag, for profile
// 66, which carries no chroma-format fields. Only pic_order_cnt_type 0 has its extra field read;
// that is the type the tests expect.
SpsFields ReadSps(const Bytes& nal) {
    // Behind the start code and the NAL header; these sets hold no emulation-prevention bytes.
    Bytes rbsp(nal.begin() + 5, nal.end());
    BitReader r(rbsp);
    SpsFields f{};
    f.profile = r.Bits(8);
    f.constraints = r.Bits(8);
    f.level = r.Bits(8);
    f.id = r.Ue();
    // Coded as minus-4 values, so a coded 0 means 4 bits.
    f.log2MaxFrameNum = r.Ue() + 4;
    f.pocType = r.Ue();
    if (f.pocType == 0)
        f.log2MaxPocLsb = r.Ue() + 4;
    f.refFrames = r.Ue();
    r.Bits(1); // gaps_in_frame_num_allowed
    // Macroblock counts are coded minus one: a coded 43 gives 44 x 16 = 704 pixels.
    f.width = (r.Ue() + 1) * 16;
    unsigned mapUnits = r.Ue() + 1;
    f.frameMbsOnly = r.Bits(1);
    // A map unit is a macroblock row when frame_mbs_only is 1 and a pair of rows when it is 0; 30
    // units with the flag set give 480 rows.
    f.height = mapUnits * 16 * (2 - f.frameMbsOnly);
    f.direct8x8 = r.Bits(1);
    f.cropping = r.Bits(1);
    f.vui = r.Bits(1);
    return f;
}

} // namespace

TEST(NuvParamSets, EverySequenceSetCodesItsClassSizeAsBaselineLevelThree) {
    // Row cls holds the size SizeClass must map to class cls, and the width and height the
    // sequence set for that class must code.
    const int sizes[6][2] = {{704, 480}, {704, 240}, {352, 240}, {704, 576}, {704, 288}, {352, 288}};
    struct Expected {
        int host;
        unsigned constraints, log2MaxFrameNum, log2MaxPocLsb, direct8x8;
    };
    // Per host: constraint byte 0x80 sets only constraint_set0 for host 0, and hosts 2 and 4 set
    // none. Profile 66 (Baseline) and level_idc 30 (level 3.0) are checked for all three.
    const Expected sets[] = {{0, 0x80, 4, 4, 0}, {2, 0x00, 9, 10, 1}, {4, 0x00, 4, 16, 0}};
    for (const auto& set : sets)
        for (int cls = 0; cls < 6; ++cls) {
            SCOPED_TRACE("host " + std::to_string(set.host) + " class " + std::to_string(cls));
            EXPECT_EQ(NuvParamSets::SizeClass(sizes[cls][0], sizes[cls][1]), cls);
            Bytes sps = Sps(set.host, cls);
            // Each set starts with the start code and NAL header 0x67, which marks an H.264
            // sequence parameter set; ReadSps skips both.
            ASSERT_EQ(Bytes(sps.begin(), sps.begin() + 5), Concat({kStartCode, {0x67}}));
            SpsFields f = ReadSps(sps);
            EXPECT_EQ(f.profile, 66u);
            EXPECT_EQ(f.constraints, set.constraints);
            EXPECT_EQ(f.level, 30u);
            EXPECT_EQ(f.id, 0u);
            EXPECT_EQ(f.log2MaxFrameNum, set.log2MaxFrameNum);
            EXPECT_EQ(f.pocType, 0u);
            EXPECT_EQ(f.log2MaxPocLsb, set.log2MaxPocLsb);
            EXPECT_EQ(f.refFrames, 1u);
            EXPECT_EQ(f.frameMbsOnly, 1u);
            EXPECT_EQ(f.width, static_cast<unsigned>(sizes[cls][0]));
            EXPECT_EQ(f.height, static_cast<unsigned>(sizes[cls][1]));
            EXPECT_EQ(f.direct8x8, set.direct8x8);
            EXPECT_EQ(f.cropping, 0u);
            EXPECT_EQ(f.vui, 0u);
        }
    // Hosts 1 and 3 have no sets at all, and host 0 has none for the other-size class.
    NuvParamSets::Sets none;
    EXPECT_FALSE(NuvParamSets::ForHost(1, 0, none));
    EXPECT_FALSE(NuvParamSets::ForHost(3, 0, none));
    EXPECT_FALSE(NuvParamSets::ForHost(0, NuvParamSets::kOtherSizeClass, none));
    EXPECT_EQ(NuvParamSets::SizeClass(1280, 720), NuvParamSets::kOtherSizeClass);
    // Matching depends on orientation: 480x704 is not treated as 704x480 turned.
    EXPECT_EQ(NuvParamSets::SizeClass(480, 704), NuvParamSets::kOtherSizeClass);
}

// The bytes the decoder gets, per host type, for the frame that opens a context, a later key frame and a predicted
// frame.
TEST(NuvDecodePackets, EachHostTypeHandsTheDecoderItsOwnLayout) {
    nuv_decode_init();
    const Bytes escaped = {0x65, 0x88, 0x84, 0x00, 0x21, 0xff}; // nothing to escape in kPayload
    struct Case {
        int host, width, height;
        Bytes opening, laterKey, predicted;
    };
    // Hosts 0 and 2 put their class's sets ahead of the first key frame only and pass later frames
    // as given. Hosts 1 and 3 never change the bytes, at any size. Host 4 also adds the sets once,
    // but start-codes and escapes every frame.
    const Case cases[] = {
        {0, 704, 240, Concat({Sps(0, 1), Pps(0), kPayload}), kPayload, kPayload},
        {1, 704, 480, kPayload, kPayload, kPayload},
        {2, 352, 288, Concat({Sps(2, 5), Pps(2), kPayload}), kPayload, kPayload},
        {3, 1280, 720, kPayload, kPayload, kPayload},
        {4, 704, 576, Concat({Sps(4, 3), Pps(4), kStartCode, escaped}), Concat({kStartCode, escaped}),
         Concat({kStartCode, escaped})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("host " + std::to_string(c.host));
        Slot slot;
        PacketTap tap;
        // The payload cannot be decoded, so whatever lines the decodes print are captured and
        // dropped; only the tapped packets are checked.
        testing::internal::CaptureStdout();
        Decode(slot.get(), c.width, c.height, kPayload, 1, c.host);
        Decode(slot.get(), c.width, c.height, kPayload, 1, c.host);
        Decode(slot.get(), c.width, c.height, kPayload, 0, c.host);
        testing::internal::GetCapturedStdout();
        // One packet is expected per decode call, whatever each call returns.
        ASSERT_EQ(tap.packets.size(), 3u);
        EXPECT_EQ(tap.packets[0], c.opening);
        EXPECT_EQ(tap.packets[1], c.laterKey);
        EXPECT_EQ(tap.packets[2], c.predicted);
    }
}

TEST(NuvDecodePackets, HostZeroKeyFrameAt704x240CarriesTwentyBytesOfSetA) {
    nuv_decode_init();
    Slot slot;
    PacketTap tap;
    testing::internal::CaptureStdout();
    Decode(slot.get(), 704, 240, kPayload, 1, 0);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(tap.packets.size(), 1u);
    // Pinned byte for byte, so any change to host 0's sets for class 1 shows up here; the payload
    // follows these 20 bytes unchanged.
    const Bytes expected = {0x00, 0x00, 0x00, 0x01, 0x67, 0x42, 0x80, 0x1e, 0xf4, 0x05,
                            0x83, 0xe2, 0x00, 0x00, 0x00, 0x01, 0x68, 0xde, 0x3c, 0x80};
    EXPECT_EQ(tap.packets[0].size(), kPayload.size() + 20);
    EXPECT_EQ(tap.packets[0], Concat({expected, kPayload}));
}

TEST(NuvDecodePackets, HostFourInsertsEmulationPreventionBytes) {
    nuv_decode_init();
    struct Case {
        Bytes payload, escaped;
    };
    // Escaping inserts 0x03 after two zeros when the next byte is 0 to 3, and the zero count
    // restarts after each inserted byte. So 00 00 00 00 01 becomes 00 00 03 00 00 03 01, 00 00 04
    // needs nothing, and zeros at the very end are left as they are.
    const Case cases[] = {
        {{0x00, 0x00, 0x00, 0x00, 0x01}, {0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x01}},
        {{0x00, 0x00, 0x03, 0x00}, {0x00, 0x00, 0x03, 0x03, 0x00}},
        {{0x00, 0x00, 0x04}, {0x00, 0x00, 0x04}},
        {{0x00, 0x00, 0x02, 0x00, 0x00}, {0x00, 0x00, 0x03, 0x02, 0x00, 0x00}},
        {{0x41, 0x00, 0x00}, {0x41, 0x00, 0x00}},
    };
    Slot slot;
    testing::internal::CaptureStdout();
    // A key frame opens the context first, so each case's predicted frame gets only the start code
    // and the escaped bytes, with no sets.
    Decode(slot.get(), 704, 480, kPayload, 1, 4);
    for (const auto& c : cases) {
        // A new tap per case, so each one sees only its own packet.
        PacketTap tap;
        Decode(slot.get(), 704, 480, c.payload, 0, 4);
        ASSERT_EQ(tap.packets.size(), 1u);
        EXPECT_EQ(tap.packets[0], Concat({kStartCode, c.escaped}));
    }
    testing::internal::GetCapturedStdout();

    // The worst case stays within the room the buffer keeps for it.
    for (size_t n : {0u, 1u, 2u, 3u, 10u, 1001u}) {
        // All zeros needs the most inserted bytes. Escape returns the length it wrote, and that
        // must not exceed EscapedLength, the empty input included.
        Bytes zeros(n, 0), out(NuvPacketBuffer::EscapedLength(n));
        EXPECT_LE(NuvPacketBuffer::Escape(zeros.data(), n, out.data()), out.size());
    }
}

// The diagnostic lines, exactly as they appear on standard output.
TEST(NuvDecodeDiagnostics, FailuresPrintTheirLineAndResult) {
    nuv_decode_init();
    struct Step {
        int width, height, key, host;
        Bytes payload;
    };
    struct Case {
        const char* name;
        std::vector<Step> before;
        Step step;
        int result;
        std::string line;
    };
    // Each line must match exactly, trailing space and newline included. Host type 5 returns -1
    // and prints nothing. A change of host type reports the mismatch and then the decode failure.
    // A change of size reports the mismatch and then waits for a key frame, like a fresh slot.
    const Case cases[] = {
        {"predicted before any key frame", {}, {704, 480, 0, 1, kPayload}, -1, "[sarn] Does not process I frame\n"},
        {"key flag 2", {}, {704, 480, 2, 1, kPayload}, -1, "[sarn] RFH Undefined data header. 3\n"},
        {"size outside the table",
         {},
         {1280, 720, 1, 0, kPayload},
         -1,
         "[sarn] [icodec_decode_ffmpeg] undefined size!!\n"},
        {"host type 5", {}, {704, 480, 1, 5, kPayload}, -1, ""},
        {"empty frame", {}, {704, 480, 1, 1, {}}, -1, "[sarn] Error while decoding frame \n"},
        {"host type changes",
         {{704, 480, 1, 1, kPayload}},
         {704, 480, 1, 3, {}},
         -1,
         "[nuv_decode_process] Does not match previous host_type,codec_type\n"
         "[sarn] Error while decoding frame \n"},
        {"size changes, the new class waits for its key frame",
         {{704, 480, 1, 1, kPayload}},
         {352, 240, 0, 1, kPayload},
         -1,
         "[nuv_decode_process] Does not match previous width,height\n[sarn] Does not process I frame\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Slot slot;
        testing::internal::CaptureStdout();
        // Output from the setup steps is captured and thrown away, so only the checked step's
        // lines are compared.
        for (const auto& s : c.before)
            Decode(slot.get(), s.width, s.height, s.payload, s.key, s.host);
        testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        int result = Decode(slot.get(), c.step.width, c.step.height, c.step.payload, c.step.key, c.step.host);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        EXPECT_EQ(result, c.result);
    }
}

// Real streams from libx264, against what stock libavcodec makes of the same bytes.
namespace {

struct Decoded {
    std::vector<int> results;
    std::vector<Bytes> pictures;
};

// Pictures are kept only for results of 0, so once any frame returns something else, pictures[i]
// need not belong to clip[i].
Decoded DecodeClip(int slot, const std::vector<H264Clip::Frame>& clip, int width, int height, int host) {
    Decoded out;
    for (const auto& frame : clip) {
        Bytes picture;
        int result = Decode(slot, width, height, frame.bytes, frame.key ? 1 : 0, host, &picture);
        out.results.push_back(result);
        if (result == 0)
            out.pictures.push_back(Packed(picture, width, height));
    }
    return out;
}

} // namespace

TEST(NuvDecodeStreams, BaselineClipsDecodeAsStockLibavcodecDecodesThem) {
    nuv_decode_init();
    struct Case {
        const char* name;
        int width, height, gop, host;
    };
    // Host types 1 and 0 decode each predicted frame against the key picture before it: right for clips whose
    // predicted frames refer to nothing else. Host type 2 restores the last picture, which is what the decoder holds.
    const Case cases[] = {
        {"host 3, table size", 704, 480, 12, 3},
        {"host 3, other size", 320, 176, 5, 3},
        {"host 3, small picture", 64, 48, 4, 3},
        {"host 1, key every second picture", 352, 240, 2, 1},
        {"host 0, key every second picture", 704, 240, 2, 0},
        {"host 2", 704, 480, 10, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each clip has 12 frames at the case's size and key spacing, and the stock decode must
        // give one picture per frame, so every comparison below is frame by frame.
        auto clip = H264Clip::Make(c.width, c.height, 12, c.gop);
        auto expected = StockDecoder::Decode(clip);
        ASSERT_EQ(expected.size(), clip.size());
        Slot slot;
        testing::internal::CaptureStdout();
        Decoded got = DecodeClip(slot.get(), clip, c.width, c.height, c.host);
        // Host type 3 takes sizes outside the six classes, such as 320x176 and 64x48, because it
        // adds no sets. Every case must decode without printing a line and return 0 for each
        // frame.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(got.results, std::vector<int>(clip.size(), 0));
        ASSERT_EQ(got.pictures.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(got.pictures[i] == expected[i]) << "picture " << i;
    }
}

TEST(NuvDecodeStreams, RestoringTheKeyPictureDecodesAPredictedFrameTheSameAgain) {
    nuv_decode_init();
    auto clip = H264Clip::Make(352, 240, 3, 30);
    ASSERT_TRUE(clip[0].key);
    ASSERT_FALSE(clip[1].key);
    Slot slot;
    Bytes first, again, key;
    ASSERT_EQ(Decode(slot.get(), 352, 240, clip[0].bytes, 1, 1, &key), 0);
    ASSERT_EQ(Decode(slot.get(), 352, 240, clip[1].bytes, 0, 1, &first), 0);
    // The decoder now refers to the first predicted picture; host type 1 puts the key picture back first.
    ASSERT_EQ(Decode(slot.get(), 352, 240, clip[1].bytes, 0, 1, &again), 0);
    // The repeated frame matches its first decode and differs from the key picture, so the match
    // is not just an untouched buffer.
    EXPECT_TRUE(Packed(first, 352, 240) == Packed(again, 352, 240));
    EXPECT_FALSE(Packed(first, 352, 240) == Packed(key, 352, 240));

    // Without the restore (host type 3) the same frame lands on the predicted picture and comes out different.
    Slot plain;
    Bytes plainFirst, plainAgain;
    ASSERT_EQ(Decode(plain.get(), 352, 240, clip[0].bytes, 1, 3), 0);
    ASSERT_EQ(Decode(plain.get(), 352, 240, clip[1].bytes, 0, 3, &plainFirst), 0);
    ASSERT_EQ(Decode(plain.get(), 352, 240, clip[1].bytes, 0, 3, &plainAgain), 0);
    // The restore does not change a first decode, since hosts 1 and 3 agree on it; only the repeat
    // differs.
    EXPECT_TRUE(Packed(plainFirst, 352, 240) == Packed(first, 352, 240));
    EXPECT_FALSE(Packed(plainFirst, 352, 240) == Packed(plainAgain, 352, 240));
}

TEST(NuvDecodeStreams, ASizeChangeReopensWithTheNextKeyFrame) {
    nuv_decode_init();
    auto large = H264Clip::Make(704, 480, 4, 4);
    auto small = H264Clip::Make(352, 240, 4, 2);
    auto expectedSmall = StockDecoder::Decode(small);
    Slot slot;
    testing::internal::CaptureStdout();
    // The large clip only sets the slot's current size; its output is checked for silence and
    // nothing else.
    DecodeClip(slot.get(), large, 704, 480, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // Joined mid-stream: the predicted frame of the new size comes before its key frame.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Decode(slot.get(), 352, 240, small[1].bytes, 0, 3), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[nuv_decode_process] Does not match previous width,height\n[sarn] Does not process I frame\n");
    // With key spacing 2, small[2] is the next key frame, so decoding restarts there, and stock
    // pictures 2 and 3 are the reference.
    std::vector<H264Clip::Frame> rest(small.begin() + 2, small.end());
    Decoded got = DecodeClip(slot.get(), rest, 352, 240, 3);
    EXPECT_EQ(got.results, std::vector<int>(rest.size(), 0));
    ASSERT_EQ(got.pictures.size(), 2u);
    EXPECT_TRUE(got.pictures[0] == expectedSmall[2]);
    EXPECT_TRUE(got.pictures[1] == expectedSmall[3]);
}

TEST(NuvDecodeStreams, WhileTheDecoderHoldsPicturesBackHostThreeGivesOneAndOthersFail) {
    nuv_decode_init();
    // B pictures make the decoder hold pictures back for reordering.
    auto clip = H264Clip::Make(704, 480, 8, 8, "main");
    auto expected = StockDecoder::Decode(clip);
    Slot three, one;
    std::vector<int> results3, results1;
    std::vector<Bytes> pictures;
    testing::internal::CaptureStdout();
    for (const auto& frame : clip) {
        Bytes picture;
        // Both slots get the same frames in turn. Only host 3's pictures are kept, and host 1's
        // results are compared with host 3's below.
        results3.push_back(Decode(three.get(), 704, 480, frame.bytes, frame.key ? 1 : 0, 3, &picture));
        if (results3.back() == 0)
            pictures.push_back(Packed(picture, 704, 480));
        results1.push_back(Decode(one.get(), 704, 480, frame.bytes, frame.key ? 1 : 0, 1));
    }
    testing::internal::GetCapturedStdout();
    // The first frame is already held back. On every frame where host 3 returns 1, host 1 must
    // fail with -1.
    ASSERT_EQ(results3.front(), 1);
    EXPECT_EQ(results1.front(), -1);
    for (size_t i = 0; i < clip.size(); ++i) {
        if (results3[i] == 1) {
            EXPECT_EQ(results1[i], -1) << "frame " << i;
        }
    }
    // What comes out is what stock libavcodec gives, in display order.
    ASSERT_FALSE(pictures.empty());
    // Host 3's pictures, in the order returned, must equal the first stock pictures; fewer may
    // come out than frames went in.
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_TRUE(pictures[i] == expected[i]) << "picture " << i;
    EXPECT_EQ(results3.back(), 0);
}

TEST(NuvDecodeStreams, OtherPictureFormatsAreConvertedTo420) {
    nuv_decode_init();
    // A high 4:4:4 profile stream: the pictures must still come out packed 4:2:0 and equal what
    // StockDecoder gives.
    auto clip = H264Clip::Make(320, 240, 3, 3, "high444");
    auto expected = StockDecoder::Decode(clip);
    Slot slot;
    Decoded got = DecodeClip(slot.get(), clip, 320, 240, 3);
    EXPECT_EQ(got.results, std::vector<int>(3, 0));
    ASSERT_EQ(got.pictures.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(got.pictures[i] == expected[i]) << "picture " << i;
}

// Each slot decodes on its own: several threads decoding on their own slots at once, with host types that build
// packets, restore references and convert pictures, give exactly what each slot gives decoding alone.
TEST(NuvDecodeStreams, SlotsDecodingAtOnceGiveWhatEachGivesAlone) {
    nuv_decode_init();
    struct Stream {
        int width, height, gop, host;
        const char* profile;
    };
    const Stream streams[] = {
        {704, 480, 10, 3, "baseline"}, {352, 240, 2, 0, "baseline"}, {704, 480, 10, 2, "baseline"},
        {320, 176, 5, 3, "baseline"},  {320, 240, 3, 3, "high444"},  {352, 240, 2, 1, "baseline"},
    };
    constexpr int kRounds = 4;
    std::vector<std::vector<H264Clip::Frame>> clips;
    std::vector<Decoded> alone;
    // Each stream is first decoded on a slot of its own, one stream at a time, over 20 frames;
    // this gives the result a slot gives alone.
    for (const Stream& s : streams) {
        clips.push_back(H264Clip::Make(s.width, s.height, 20, s.gop, s.profile));
        Slot slot;
        alone.push_back(DecodeClip(slot.get(), clips.back(), s.width, s.height, s.host));
        ASSERT_EQ(alone.back().results, std::vector<int>(clips.back().size(), 0));
    }

    const size_t count = std::size(streams);
    // All slots are created before any thread starts, so only decoding runs concurrently. Thread i
    // writes only together[i] and only reads the shared clips and streams.
    std::vector<std::unique_ptr<Slot>> slots;
    for (size_t i = 0; i < count; ++i)
        slots.push_back(std::make_unique<Slot>());
    std::vector<std::vector<Decoded>> together(count);
    std::atomic<size_t> ready{0};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < count; ++i)
        threads.emplace_back([&, i] {
            // All start together, so that their decodes overlap.
            ++ready;
            // A spin barrier: each thread counts itself in and yields until all of them have.
            while (ready < count)
                std::this_thread::yield();
            // Rounds after the first rerun the clip from its first frame on the same slot, so they
            // also check that a used slot gives the same output as the single fresh run.
            for (int round = 0; round < kRounds; ++round)
                together[i].push_back(
                    DecodeClip(slots[i]->get(), clips[i], streams[i].width, streams[i].height, streams[i].host));
        });
    for (auto& thread : threads)
        thread.join();
    for (size_t i = 0; i < count; ++i)
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE("stream " + std::to_string(i) + ", round " + std::to_string(round));
            EXPECT_EQ(together[i][round].results, alone[i].results);
            ASSERT_EQ(together[i][round].pictures.size(), alone[i].pictures.size());
            for (size_t p = 0; p < alone[i].pictures.size(); ++p)
                EXPECT_TRUE(together[i][round].pictures[p] == alone[i].pictures[p]) << "picture " << p;
        }
}

TEST(NuvDecodeStreams, AStreamLargerOrSmallerThanItsHeaderStaysInsideTheBuffers) {
    nuv_decode_init();
    auto clip = H264Clip::Make(320, 240, 2, 2);
    auto expected = StockDecoder::Decode(clip);
    {
        // The header claims more than the stream holds: the part the picture covers is written.
        Slot slot;
        Bytes picture;
        // Header 400x300 around a 320x240 stream: the picture is laid out with the header's width
        // as stride, so the stream's luma row r starts at r x 400.
        ASSERT_EQ(Decode(slot.get(), 400, 300, clip[0].bytes, 1, 3, &picture), 0);
        for (int row = 0; row < 240; ++row)
            ASSERT_TRUE(std::equal(expected[0].begin() + row * 320, expected[0].begin() + row * 320 + 320,
                                   picture.begin() + row * 400));
        // A predicted frame under the same oversized header still decodes.
        EXPECT_EQ(Decode(slot.get(), 400, 300, clip[1].bytes, 0, 3), 0);
    }
    {
        // The header claims less: only that much is copied, and a reference copy that would not fit the slot's
        // buffer is skipped.
        auto large = H264Clip::Make(704, 480, 2, 2);
        auto expectedLarge = StockDecoder::Decode(large);
        Slot slot;
        Bytes picture;
        // Header 352x240 over a 704x480 stream: the left 352 bytes of each of the first 240 luma
        // rows land at stride 352. Host type 1 is used so the reference restore runs.
        ASSERT_EQ(Decode(slot.get(), 352, 240, large[0].bytes, 1, 1, &picture), 0);
        for (int row = 0; row < 240; ++row)
            ASSERT_TRUE(std::equal(expectedLarge[0].begin() + row * 704, expectedLarge[0].begin() + row * 704 + 352,
                                   picture.begin() + row * 352));
        EXPECT_EQ(Decode(slot.get(), 352, 240, large[1].bytes, 0, 1), 0);
    }
}

TEST(NuvRefLayer, TheReferenceBufferHoldsTheBorderedLayout) {
    // For small pictures the bordered planes need more than width x height x 3 bytes.
    EXPECT_GT(NuvRefLayer::BufferSize(64, 48), 64u * 48 * 3);
    // The layout of the coded size: 1080 rows are coded as 1088.
    EXPECT_EQ(NuvRefLayer::BufferSize(1920, 1080), NuvRefLayer::BufferSize(1920, 1088));
    // Luma of 1920 + 64 columns by 1088 + 32 rows, plus two chroma planes of 960 + 64 by 544 + 16,
    // is the least the bordered layout can take.
    EXPECT_GE(NuvRefLayer::BufferSize(1920, 1080), 1984u * (1088 + 32) + 2 * 1024u * (544 + 16));
}

extern "C" {
#include <libavcodec/avcodec.h>
}

// The C face of the layer on a context of the test's own: the picture copied out with its borders and copied back
// into the decoder's newest reference makes a predicted frame decode the same again.
TEST(NuvRefLayer, TheCopyFunctionsTakeTheReferenceOutAndPutItBack) {
    // Two frames with key spacing 30, so clip[1] is predicted from clip[0].
    auto clip = H264Clip::Make(176, 144, 2, 30);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // One thread and low delay, so each packet sent gives its picture at the next receive, which
    // the decode lambda asserts.
    context->thread_count = 1;
    context->thread_type = 0;
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // The layer is attached before avcodec_open2 opens the context.
    ASSERT_TRUE(NuvRefLayer::Attach(context));
    ASSERT_GE(avcodec_open2(context, codec, nullptr), 0);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // Sends one packet, receives its picture into frame, and sizes picture to a zeroed 176 x 144 x
    // 3 / 2 = 38,016 bytes; SaveFrame_yuv420_to_file fills it afterwards.
    auto decode = [&](const Bytes& bytes, Bytes& picture) {
        av_new_packet(packet, static_cast<int>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), packet->data);
        EXPECT_GE(avcodec_send_packet(context, packet), 0);
        av_packet_unref(packet);
        ASSERT_GE(avcodec_receive_frame(context, frame), 0);
        picture.assign(176 * 144 * 3 / 2, 0);
    };

    const size_t size = NuvRefLayer::BufferSize(176, 144);
    Bytes saved(size), newest(size), key, first, again;
    decode(clip[0].bytes, key);
    // With a buffer and flag 1, the bordered reference copy is also written to saved. The later
    // calls pass nullptr and 0 and fill only the picture.
    SaveFrame_yuv420_to_file(frame, 176, 144, key.data(), saved.data(), 1);
    av_frame_unref(frame);
    // Reads the decoder's newest reference in the same bordered layout, so it can be compared byte
    // for byte with saved.
    nuv_h264_get_ref(context, 176, 144, newest.data());
    EXPECT_TRUE(saved == newest) << "the key picture is the newest reference";
    EXPECT_TRUE(std::equal(key.begin(), key.end(), StockDecoder::Decode({clip[0]})[0].begin()));

    decode(clip[1].bytes, first);
    SaveFrame_yuv420_to_file(frame, 176, 144, first.data(), nullptr, 0);
    av_frame_unref(frame);
    // Putting the saved key picture back makes the repeated predicted frame decode against the key
    // again.
    nuv_h264_set_ref(context, 176, 144, saved.data());
    decode(clip[1].bytes, again);
    SaveFrame_yuv420_to_file(frame, 176, 144, again.data(), nullptr, 0);
    av_frame_unref(frame);
    EXPECT_TRUE(first == again);
    EXPECT_FALSE(first == key);

    // A buffer for a smaller picture is too small for this one: nothing is copied.
    Bytes small(NuvRefLayer::BufferSize(64, 48), 0x5a);
    nuv_h264_get_ref(context, 64, 48, small.data());
    EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](unsigned char b) { return b == 0x5a; }));

    av_packet_free(&packet);
    av_frame_free(&frame);
    NuvRefLayer::FreeContext(&context);
    EXPECT_EQ(context, nullptr);
}

// Deleting a slot waits for a decode running on it; later decodes on the number are refused.
TEST(NuvDecodeSlots, DeletingASlotWhileAnotherThreadDecodesOnItIsSafe) {
    nuv_decode_init();
    auto clip = H264Clip::Make(704, 480, 6, 6);
    // Created directly rather than through Slot, since the test deletes it itself while the thread
    // is still running.
    const int slot = nuv_decode_create();
    ASSERT_GE(slot, 0);
    std::atomic<int> decoded{0};
    std::atomic<bool> refused{false};
    testing::internal::CaptureStdout();
    std::thread decoder([&] {
        // Up to 200 rounds of six frames. The first -1 ends the loop after the current round, and
        // any other nonzero result is ignored.
        for (int round = 0; round < 200 && !refused; ++round)
            for (const auto& frame : clip) {
                int result = Decode(slot, 704, 480, frame.bytes, frame.key ? 1 : 0, 3);
                if (result == 0)
                    ++decoded;
                else if (result == -1)
                    refused = true;
            }
    });
    // Deletes only once three pictures have come out, so the delete lands while decoding is under
    // way; the wait also ends if a decode is refused earlier.
    while (decoded < 3 && !refused)
        std::this_thread::yield();
    EXPECT_EQ(nuv_decode_delete(slot), 0);
    decoder.join();
    testing::internal::GetCapturedStdout();
    // The thread must have been refused before finishing its 200 rounds, so the deleted number is
    // no longer accepted.
    EXPECT_TRUE(refused);
}
