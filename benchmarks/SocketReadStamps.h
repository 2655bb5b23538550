#pragma once

// When the plug-in read each live frame's last bytes off its stream socket. The benchmark program takes the place of
// the C library's recv (the plug-in's sockets read through it) and follows the interleaved RTP on every socket whose
// data begins with a packet: a packet with the marker bit ends a frame, whose recorder header at the start of its
// first packet gives the channel and the time. Any thread.

class SocketReadStamps {
public:
    // Steady-clock nanoseconds of the read that brought the last bytes of the video frame of `channel` with the
    // engine time `stamp` from the recorder whose stream socket has the peer port `port`; 0 when not seen (or
    // overwritten by later frames of the channel).
    static long long ReadAt(int port, int channel, long long stamp);
    // The peer ports of the stream sockets seen so far, as many as fit in `ports`; how many there are.
    static int Ports(int* ports, int room);
};
