#pragma once

#include "Client/Video/TessalWriter.h"

#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

// The backup's MPEG file writer: one file of MPEG-2 video in an MPEG program stream, made from planar YUV 4:2:0
// pictures of one size (luma rows, then U, then V, rows packed) shown at a fixed rate. Every operation says whether
// it succeeded, so that a full disk or an unwritable folder is noticed.
// It lives in the MPEG writer's module, which `Tessal` loads with the first file.
// Threads: one thread at a time (the backup dialog calls it under its frame lock).
class TessalEncoder : public TessalWriter {
public:
    TessalEncoder();
    // Closes a file still open.
    ~TessalEncoder() override;
    TessalEncoder(const TessalEncoder&) = delete;
    TessalEncoder& operator=(const TessalEncoder&) = delete;

    // Creates the file (path in UTF-8, replaced if it exists) for pictures of width x height shown frameRate times a
    // second. The channel is the caller's; the file does not record it. False when the file cannot be created or
    // the size or rate cannot be encoded; nothing stays open then.
    bool CreateMpegFile(const char* path, int channel, int width, int height, int frameRate) override;
    // Appends one picture of the size given at creation as the file's next picture. False without an open file or
    // when encoding or writing failed; after a failure every further push fails too.
    bool PushVideoStream(const unsigned char* picture) override;
    // Writes what the encoder still holds and the end of the file, and closes it. False when any of that failed or
    // an earlier push had failed; true when no file was open.
    bool CloseFile() override;

private:
    struct FormatCloser {
        void operator()(AVFormatContext* format) const;
    };
    struct CodecCloser {
        void operator()(AVCodecContext* codec) const;
    };
    struct FrameFreer {
        void operator()(AVFrame* frame) const;
    };
    struct PacketFreer {
        void operator()(AVPacket* packet) const;
    };

    bool open(const char* path, int width, int height, int frameRate);
    // Sends one picture, or with null the end of the pictures, and writes every packet the encoder gives back.
    bool encode(const AVFrame* frame);
    void copyPicture(const unsigned char* picture);

    std::unique_ptr<AVFormatContext, FormatCloser> formatContext;
    std::unique_ptr<AVCodecContext, CodecCloser> codecContext;
    std::unique_ptr<AVFrame, FrameFreer> inputFrame;
    std::unique_ptr<AVPacket, PacketFreer> outputPacket;
    long long nextPts = 0;
    bool failed = false;
};
