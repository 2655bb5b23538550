// A shared-memory session block whose header the peer process writes: the owner's writes and the reader's reads
// between the peer's changes.

#include "tests/Fuzz/FuzzCheck.h"
#include "tests/Fuzz/FuzzInput.h"
#include "tests/Fuzz/FuzzTargets.h"

#include "Bases/SerialBuffer.h"
#include "Platform/ComService/Impl/Shm/ComShmRing.h"
#include "Platform/ComService/Impl/Shm/ComShmWordHelper.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace VeskFuzz {

namespace {

// Six 64-bit header words, which the peer step overwrites at byte offsets word * 8, that is 0
// through 40.
constexpr std::size_t kHeaderWords = 6;
constexpr std::size_t kMaxDataBytes = 4096;
constexpr std::uint8_t kStartInitialised = 1;

enum class Step : std::uint8_t { PeerWritesWord, BeginWrite, Write, Read, State, Init, Count };

} // namespace

int ShmRing(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    // Never zero: a number of 100 gives 101 data bytes, and 4096 wraps round to 1.
    const std::size_t dataBytes = 1 + in.Number<std::uint16_t>() % kMaxDataBytes;
    const std::size_t blockSize = Vesk::ComShmRing::HeaderSize + dataBytes;
    // Exactly the block: a read or write beyond it is caught.
    std::vector<unsigned char> block(blockSize);
    Vesk::ComShmRing ring(block.data(), blockSize);
    // What the reader must get while the header is the ring's own; unknown once the peer wrote into it.
    std::deque<unsigned char> queued;
    // Stays false when the header comes from the input, because then nothing says what the reader
    // should get.
    bool modelled = false;
    // Bit 0 of this byte chooses between a ring set up by Init and a header copied straight from
    // the input over a zeroed data area.
    if (in.Byte() & kStartInitialised) {
        ring.Init();
        modelled = true;
    } else {
        const std::vector<std::uint8_t> header = in.Bytes(Vesk::ComShmRing::HeaderSize);
        std::copy(header.begin(), header.end(), block.begin());
    }
    // Each written byte carries a running count modulo 256, so bytes read out of order or twice
    // fail the comparison against queued.
    unsigned char next = 0;
    while (in.Left() > 0) {
        switch (static_cast<Step>(in.Byte() % static_cast<std::uint8_t>(Step::Count))) {
        case Step::PeerWritesWord: {
            const std::size_t word = in.Byte() % kHeaderWords;
            // The peer's store goes around the ring, so the model no longer holds until the next
            // Init.
            Vesk::ComShmWordHelper::Store64(block.data(), word * 8, in.Number<std::uint64_t>());
            modelled = false;
            break;
        }
        case Step::BeginWrite:
            ring.BeginWrite();
            break;
        case Step::Write: {
            // Up to 2 * blockSize - 1 bytes are offered, which is more than the data area can
            // take, so partial and refused writes are exercised.
            std::vector<unsigned char> bytes(in.Number<std::uint16_t>() % (2 * blockSize));
            for (unsigned char& byte : bytes)
                byte = next++;
            std::uint64_t written = 0;
            const bool ok = ring.Write(bytes.data(), bytes.size(), written);
            // These bounds must hold even when the peer has written nonsense into the header.
            VESK_FUZZ_CHECK(written <= bytes.size() && written <= dataBytes);
            VESK_FUZZ_CHECK(ok || written == 0);
            if (modelled)
                queued.insert(queued.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(written));
            // The count goes back by the bytes the ring did not take, so the next write carries on
            // right after the last byte it took. For example, offering 70 and writing 40 moves
            // next back by 30, wrapping modulo 256.
            next = static_cast<unsigned char>(next - (bytes.size() - written));
            break;
        }
        case Step::Read: {
            const std::uint64_t max = in.Number<std::uint16_t>();
            Vesk::SerialBuffer out;
            std::uint64_t remaining = 0;
            const bool ok = ring.Read(out, max, remaining);
            VESK_FUZZ_CHECK(out.GetSize() <= max && remaining <= dataBytes);
            // A failed read or an unmodelled header gives only the bound checks above.
            if (ok && modelled) {
                VESK_FUZZ_CHECK(out.GetSize() <= queued.size());
                VESK_FUZZ_CHECK(std::equal(out.GetBuffer(), out.GetBuffer() + out.GetSize(), queued.begin()));
                queued.erase(queued.begin(), queued.begin() + static_cast<std::ptrdiff_t>(out.GetSize()));
                // The reported remainder must equal what the model still holds after this read.
                VESK_FUZZ_CHECK(remaining == queued.size());
            }
            break;
        }
        case Step::State: {
            std::uint32_t state = 0;
            if (ring.GetState(state))
                VESK_FUZZ_CHECK(state == Vesk::ComShmRing::StateOpen || state == Vesk::ComShmRing::StateClosing);
            // Called only to run it against whatever header is present; its answer is not checked.
            ring.IsInitialised();
            if (in.Byte() & 1)
                ring.SetState(Vesk::ComShmRing::StateClosing);
            break;
        }
        case Step::Init:
            // Init makes the header the ring's own again, so the model restarts exactly, with
            // nothing queued.
            ring.Init();
            queued.clear();
            modelled = true;
            break;
        case Step::Count:
            break;
        }
    }
    return 0;
}

std::vector<Seed> ShmSeeds() {
    std::vector<Seed> seeds;
    // An owner's block, written across its end and read in pieces; and one whose header the peer moved.
    SeedBytes wraps;
    // 101 data bytes; each round writes 70 and reads 45, so the data written soon reaches past the
    // end of the data area and must wrap.
    wraps.Number<std::uint16_t>(100).Byte(kStartInitialised);
    for (int round = 0; round < 6; ++round) {
        wraps.Byte(static_cast<std::uint8_t>(Step::BeginWrite));
        wraps.Byte(static_cast<std::uint8_t>(Step::Write)).Number<std::uint16_t>(70);
        wraps.Byte(static_cast<std::uint8_t>(Step::Read)).Number<std::uint16_t>(45);
        wraps.Byte(static_cast<std::uint8_t>(Step::State)).Byte(0);
    }
    seeds.push_back(Seed{"shm_ring", "wrapping_ring", wraps.bytes});

    SeedBytes moved;
    // 150 bytes queued in a 201-byte data area; each header word is then overwritten in turn, read
    // and written through, and Init restores the model.
    moved.Number<std::uint16_t>(200).Byte(kStartInitialised);
    moved.Byte(static_cast<std::uint8_t>(Step::Write)).Number<std::uint16_t>(150);
    for (std::uint8_t word = 0; word < kHeaderWords; ++word) {
        moved.Byte(static_cast<std::uint8_t>(Step::PeerWritesWord)).Byte(word).Number<std::uint64_t>(200 + word);
        moved.Byte(static_cast<std::uint8_t>(Step::Read)).Number<std::uint16_t>(1000);
        moved.Byte(static_cast<std::uint8_t>(Step::Write)).Number<std::uint16_t>(30);
        moved.Byte(static_cast<std::uint8_t>(Step::Init));
    }
    seeds.push_back(Seed{"shm_ring", "peer_moves_the_header", moved.bytes});

    // A block as the peer left it: written by an owner, then handed over whole.
    std::vector<unsigned char> block(Vesk::ComShmRing::HeaderSize + 64);
    Vesk::ComShmRing owner(block.data(), block.size());
    owner.Init();
    std::uint64_t written = 0;
    const unsigned char text[] = "a message in the ring";
    owner.Write(text, sizeof text, written);
    SeedBytes handed;
    // Byte 0 clears the start bit, so the target copies this owner-made header instead of calling
    // Init.
    handed.Number<std::uint16_t>(64).Byte(0).Append(block.data(), Vesk::ComShmRing::HeaderSize);
    handed.Byte(static_cast<std::uint8_t>(Step::Read)).Number<std::uint16_t>(64);
    seeds.push_back(Seed{"shm_ring", "handed_over", handed.bytes});
    return seeds;
}

} // namespace VeskFuzz
