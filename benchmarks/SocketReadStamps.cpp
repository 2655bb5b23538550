/*
 * Stamps each live frame on a followed stream socket with the steady-clock time of the read that
 * brought its last bytes, by wrapping the C library's recv. Every read that is not a peek is
 * stamped, then fed, under one global mutex, to a per-socket Follower that walks the interleaved
 * packets: the '$' prefix, the RTP header, the recorder's 24-byte frame header at a frame's first
 * packet, then the skipped rest. A video-channel packet with the marker bit closes the frame, and
 * FrameRead stores its engine time and read time in a ring per peer port and channel. ReadAt and
 * Ports answer from those rings under the same mutex.
 */
#include "SocketReadStamps.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

namespace {

constexpr int kPorts = 4;
constexpr int kChannels = 16;
// ReadAt finds a frame only among a channel's last 512; older entries are overwritten.
constexpr int kRing = 512; // frames kept per channel
constexpr unsigned char kInterleaved = '$';
// A prefix naming an interleaved channel above 3 counts as lost sync.
constexpr unsigned char kMaxDataChannel = 3;
constexpr size_t kPrefixBytes = 4;
constexpr size_t kRtpBytes = 12;
constexpr size_t kFrameHeaderBytes = 24;
constexpr unsigned char kMarkerBit = 0x80;
constexpr unsigned char kVideo = 0, kVideoKey = 1;
constexpr long long kTickMs = 5;
// Added so that a stamp counts milliseconds from 1601 when the header's seconds count from 1970.
constexpr long long kMs1601To1970 = 11644473600000LL;

long long Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Frame {
    long long stamp = 0;
    long long at = 0;
};

// One recorder connection, keyed by peer port; next[c] counts every frame ever stored for channel
// c, and that frame's slot is next % kRing.
struct PortFrames {
    int port = 0;
    std::array<std::array<Frame, kRing>, kChannels> rings{};
    std::array<int, kChannels> next{};
};

// Follows one socket's bytes as the plug-in's frame assembler does.
struct Follower {
    enum class State { Unsynced, Prefix, Rtp, Header, Skip, Text };
    State state = State::Unsynced;
    int port = 0;
    unsigned char collected[kFrameHeaderBytes] = {};
    size_t have = 0;
    // Bytes of the current packet not yet consumed, across reads.
    size_t packetLeft = 0;
    bool dataPacket = false; // a packet of the video channel that carries frame bytes
    bool marker = false;
    // Set between a frame's header and its marker packet; the frame's later packets carry no
    // header and go straight to Skip.
    bool frameOpen = false;
    bool frameIsVideo = false;
    int channel = 0;
    long long stamp = 0;
    char textTail[4] = {};
};

std::mutex g_mutex;
std::map<int, Follower> g_followers;
std::array<PortFrames, kPorts> g_ports;
int g_portCount = 0;

// Caller holds g_mutex. Finds the port or adds it; once four ports are known, a new one gets
// nullptr and its frames are dropped.
PortFrames* PortLocked(int port) {
    for (int i = 0; i < g_portCount; ++i)
        if (g_ports[i].port == port)
            return &g_ports[i];
    if (g_portCount == kPorts)
        return nullptr;
    g_ports[g_portCount].port = port;
    return &g_ports[g_portCount++];
}

void FrameRead(Follower& follower, long long at) {
    if (!follower.frameIsVideo || follower.channel < 0 || follower.channel >= kChannels)
        return;
    PortFrames* frames = PortLocked(follower.port);
    if (!frames)
        return;
    int& next = frames->next[follower.channel];
    // next grows without bound: the 513th frame (next 512) lands in slot 0 over the first.
    frames->rings[follower.channel][next++ % kRing] = {follower.stamp, at};
}

// Takes up to `want` bytes into the follower's collection; true once it holds them all.
bool Collect(Follower& follower, const unsigned char*& data, size_t& left, size_t want) {
    // Example: want 24, have 10, left 5 takes 5, leaving have 15 and false; the next read
    // continues at collected[15].
    const size_t take = std::min(want - follower.have, left);
    std::memcpy(follower.collected + follower.have, data, take);
    follower.have += take;
    data += take;
    left -= take;
    if (follower.have < want)
        return false;
    // Reset so the next field is collected from collected[0].
    follower.have = 0;
    return true;
}

// `at` is the read that brought the packet's last byte, so a marker packet gives its frame's read
// time.
void PacketDone(Follower& follower, long long at) {
    if (follower.dataPacket && follower.marker) {
        FrameRead(follower, at);
        follower.frameOpen = false;
    }
    follower.state = Follower::State::Prefix;
}

void Follow(Follower& follower, const unsigned char* data, size_t left, long long at) {
    using State = Follower::State;
    if (follower.state == State::Unsynced) {
        // The RTSP answers before the stream come in reads of their own; the stream starts with a packet.
        if (left == 0 || data[0] != kInterleaved)
            return;
        follower.state = State::Prefix;
        follower.have = 0;
    }
    while (left > 0) {
        switch (follower.state) {
        case State::Unsynced:
            return;
        case State::Prefix: {
            // A non-'$' byte where a prefix should start is an RTSP answer inside the stream.
            if (follower.have == 0 && data[0] != kInterleaved) {
                follower.state = State::Text;
                std::memset(follower.textTail, 0, sizeof follower.textTail);
                break;
            }
            if (!Collect(follower, data, left, kPrefixBytes))
                return;
            const unsigned char* prefix = follower.collected;
            if (prefix[1] > kMaxDataChannel) {
                follower.state = State::Unsynced;
                return;
            }
            // Big-endian payload length: bytes 0x05 0x78 give 1400.
            follower.packetLeft = static_cast<size_t>(prefix[2]) << 8 | prefix[3];
            follower.dataPacket = false;
            // Packets of other channels, or too short for an RTP header, are passed over whole.
            if (prefix[1] != 0 || follower.packetLeft < kRtpBytes) {
                follower.state = State::Skip;
            } else {
                follower.state = State::Rtp;
            }
            // An empty packet is done at once, with no bytes left to trigger Skip.
            if (follower.packetLeft == 0)
                PacketDone(follower, at);
            break;
        }
        case State::Rtp:
            if (!Collect(follower, data, left, kRtpBytes))
                return;
            follower.marker = (follower.collected[1] & kMarkerBit) != 0;
            follower.packetLeft -= kRtpBytes;
            // A frame's first packet must hold the whole 24-byte header; otherwise it is skipped
            // and no frame opens.
            if (!follower.frameOpen && follower.packetLeft < kFrameHeaderBytes) {
                follower.state = State::Skip;
            } else {
                follower.dataPacket = true;
                follower.state = follower.frameOpen ? State::Skip : State::Header;
            }
            if (follower.packetLeft == 0)
                PacketDone(follower, at);
            break;
        case State::Header: {
            if (!Collect(follower, data, left, kFrameHeaderBytes))
                return;
            const unsigned char* header = follower.collected;
            follower.channel = header[0];
            follower.frameIsVideo = header[8] == kVideo || header[8] == kVideoKey;
            // Little-endian seconds at bytes 12..15, plus header[9] ticks of 5 ms: seconds 100
            // with header[9] 3 give 100015 before the 1601 offset.
            const uint32_t seconds = static_cast<uint32_t>(header[12]) | static_cast<uint32_t>(header[13]) << 8 |
                                     static_cast<uint32_t>(header[14]) << 16 | static_cast<uint32_t>(header[15]) << 24;
            follower.stamp = static_cast<long long>(seconds) * 1000 + header[9] * kTickMs + kMs1601To1970;
            follower.frameOpen = true;
            follower.packetLeft -= kFrameHeaderBytes;
            follower.state = State::Skip;
            if (follower.packetLeft == 0)
                PacketDone(follower, at);
            break;
        }
        case State::Skip: {
            const size_t skip = std::min(follower.packetLeft, left);
            data += skip;
            left -= skip;
            follower.packetLeft -= skip;
            if (follower.packetLeft == 0)
                PacketDone(follower, at);
            break;
        }
        case State::Text: {
            // An answer within the stream ends with a blank line.
            const char c = static_cast<char>(*data++);
            --left;
            // textTail keeps the last four bytes so that a blank line split across reads is still
            // seen.
            std::memmove(follower.textTail, follower.textTail + 1, 3);
            follower.textTail[3] = c;
            if (std::memcmp(follower.textTail, "\r\n\r\n", 4) == 0) {
                follower.state = State::Prefix;
                follower.have = 0;
            }
            break;
        }
        }
    }
}

// 0 when the peer is unknown or not IPv4 or IPv6, so such sockets share port 0.
int PeerPort(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return 0;
}

using RecvFunction = ssize_t (*)(int, void*, size_t, int);

RecvFunction RealRecv() {
    // RTLD_NEXT finds the next recv after this one in lookup order; the static is resolved once.
    static const RecvFunction real = reinterpret_cast<RecvFunction>(dlsym(RTLD_NEXT, "recv"));
    return real;
}

} // namespace

extern "C" ssize_t recv(int fd, void* buffer, size_t length, int flags) {
    const ssize_t n = RealRecv()(fd, buffer, length, flags);
    // A peek leaves the bytes in the socket, so following it would feed them twice.
    if (flags & MSG_PEEK)
        return n;
    const long long at = Now();
    std::lock_guard<std::mutex> lock(g_mutex);
    if (n <= 0) {
        // Only a closed connection forgets its follower; an error keeps its state for later reads.
        if (n == 0)
            g_followers.erase(fd);
        return n;
    }
    auto found = g_followers.find(fd);
    if (found == g_followers.end()) {
        // Only a socket whose reads start with a packet is followed; others are looked at again at their next read.
        if (static_cast<const unsigned char*>(buffer)[0] != kInterleaved)
            return n;
        found = g_followers.emplace(fd, Follower{}).first;
        found->second.port = PeerPort(fd);
    }
    Follow(found->second, static_cast<const unsigned char*>(buffer), static_cast<size_t>(n), at);
    // After lost sync the socket is dropped and followed again from a later read that starts with
    // '$'.
    if (found->second.state == Follower::State::Unsynced)
        g_followers.erase(found);
    return n;
}

long long SocketReadStamps::ReadAt(int port, int channel, long long stamp) {
    if (channel < 0 || channel >= kChannels)
        return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    for (int i = 0; i < g_portCount; ++i) {
        const PortFrames& frames = g_ports[i];
        if (frames.port != port)
            continue;
        const int next = frames.next[channel];
        // Newest first, at most min(next, 512) entries, so unwritten slots are never read.
        for (int k = 1; k <= kRing && k <= next; ++k) {
            const Frame& frame = frames.rings[channel][(next - k) % kRing];
            if (frame.stamp == stamp)
                return frame.at;
        }
    }
    return 0;
}

int SocketReadStamps::Ports(int* ports, int room) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (int i = 0; i < g_portCount && i < room; ++i)
        ports[i] = g_ports[i].port;
    // The full count, even when more ports exist than room could take.
    return g_portCount;
}
