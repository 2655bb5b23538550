#pragma once

// What the MPEG writer's module makes for a `Tessal`: a writer with its operations, which `Tessal` forwards to. The
// module (libVelmoraTessal.so beside the program) holds the encoder and the muxer, so that the program starts without
// libavformat and the many libraries it brings.
class TessalWriter {
public:
    virtual ~TessalWriter() = default;
    virtual bool CreateMpegFile(const char* path, int channel, int width, int height, int frameRate) = 0;
    virtual bool PushVideoStream(const unsigned char* picture) = 0;
    virtual bool CloseFile() = 0;

    // The module's entry point: a new writer, owned by the caller.
    using CreateFunction = TessalWriter* (*)();
};
