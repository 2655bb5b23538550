#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace VeskSim {

enum class SimRtspFaultMode {
    None,
    NotPlay,       // DESCRIBE answers "RTSP/1.0 505 Not Play"
    MaximumClient, // DESCRIBE answers "RTSP/1.0 506 Maximum client"
    Silence,       // read the request of `method`, never answer; the connection stays open until the peer closes
    WrongCSeq,     // the answer to `method` carries the request's CSeq plus one
    SplitSdp,      // the DESCRIBE answer goes out in `pieces` writes with `pause` between them
    OversizedSdp,  // the SDP body is padded behind its tenth line to `sdpBytes` bytes
    // Faults of the stream after the PLAY, at frame `atFrame` (counted from 0 over all channels):
    CloseMidFrame, // half of the frame's bytes, then the connection is closed
    LyingSize,     // the frame's size field is `sizeLie` bytes off what its packets carry
    ShortPackets,  // before the frame: a packet shorter than the RTP header and one shorter than the frame header
    StreamSilence, // from the frame on nothing is sent; the connection stays open until the peer closes
    CloseAtEnd,    // a recorded stream ends by closing the connection, without the end frame
    CloseAfter,    // after `atFrame` whole frames the connection is closed, as a recorder that drops its clients
};

// A fault the simulator injects into its RTSP answers or into the stream that follows a PLAY.
struct SimRtspFault {
    SimRtspFaultMode mode = SimRtspFaultMode::None;
    std::string method = "DESCRIBE"; // answer faults: the request method they hit
    int skip = 0;                    // matching requests (PLAYs for stream faults) let through before it hits
    int count = 1;                   // how many matching requests get it then; -1: all
    int pieces = 4;                  // SplitSdp
    std::chrono::milliseconds pause{100};
    std::size_t sdpBytes = 3000; // OversizedSdp
    int atFrame = 5;
    long sizeLie = 1000; // LyingSize: positive claims more bytes than are sent
    int frames = 1;      // LyingSize: how many frames from atFrame on carry the lie; -1: every one
};

} // namespace VeskSim
