#pragma once

// What the live wall's work costs at the least: plain libavcodec decoding and swscale scaling of the clip the
// simulated recorder streams, one thread per stream paced at the stream's rate, no queue, no wall, no plug-in.
// The live wall benchmark measures it in the same run, so that the program's cores can be read against it.

#include <vector>

class DecodeScaleLimit {
public:
    struct Cores {
        double decode = 0; // cores spent in avcodec_send_packet and avcodec_receive_frame
        double scale = 0;  // cores spent in sws_scale to the tile's size
        long pictures = 0;
        double seconds = 0; // how long it ran
    };

    // `streams` streams of the clip of `width` x `height` (the recorder's: 30 pictures, a key picture every 10) at
    // `rate` pictures a second each, every picture scaled to BGRA of `scaledWidth` x `scaledHeight`, for `seconds`.
    static Cores Measure(int width, int height, int streams, int rate, int scaledWidth, int scaledHeight, int seconds);
};
