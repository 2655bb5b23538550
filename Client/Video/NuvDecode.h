#pragma once

#include <cstdint>

extern "C" {
struct AVFrame;
}

// The decoder wrapper: H.264 frames of the recorders into planar YUV 4:2:0 pictures, over libavcodec, with a
// process-wide table of decoder slots. Threads: nuv_decode_init once before anything else; create and delete from
// any thread (a delete waits for a decode running on its slot); nuv_decode_process from any thread, one frame at a
// time per slot, different slots at once.

// The caller's description of one frame.
struct stDecodeHeader {
    uint16_t width;
    uint16_t height;
    uint64_t length;    // payload bytes
    uint8_t key_flag;   // 1 key frame, 0 predicted frame
    uint8_t host_type;  // the recorder family's stream form, 0-4
    uint8_t codec_type; // 0
};

extern "C" {

int nuv_decode_init(void);
// A free slot 0-1023, or -1 when all are in use.
int nuv_decode_create(void);
// 0, or -1 when no slot is in use or the number is out of range.
int nuv_decode_delete(int slot);
// Decodes one frame into `picture` (width x height x 3 / 2 bytes): 0 picture written, 1 a host-type-3 frame gave
// no picture yet, -1 error, -2 no context or it failed to open.
int nuv_decode_process(int slot, stDecodeHeader* header, unsigned char* payload, unsigned char* picture);
// Copies a decoded picture into `out` packed (luma, then U, then V), and with save_reference 1 the picture with its
// borders into the reference buffer for width x height.
void SaveFrame_yuv420_to_file(AVFrame* frame, int width, int height, unsigned char* out, void* reference,
                              int save_reference);
}
