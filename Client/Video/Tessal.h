#pragma once

#include <QString>

#include <memory>

class TessalWriter;

// The backup's MPEG file writer: one file of MPEG-2 video in an MPEG program stream, made from planar YUV 4:2:0
// pictures of one size (luma rows, then U, then V, rows packed) shown at a fixed rate. Every operation says whether
// it succeeded, so that a full disk or an unwritable folder is noticed. The encoder lives in a module
// (libVelmoraTessal.so beside the program, a BundleModule) loaded with the first file; without it no file is made.
// Threads: one thread at a time (the backup dialog calls it under its frame lock).
class Tessal {
public:
    Tessal();
    // Closes a file still open.
    ~Tessal();
    Tessal(const Tessal&) = delete;
    Tessal& operator=(const Tessal&) = delete;

    // Creates the file (path in UTF-8, replaced if it exists) for pictures of width x height shown frameRate times a
    // second. The channel is the caller's; the file does not record it. False when the writer's module cannot be
    // loaded, the file cannot be created or the size or rate cannot be encoded; nothing stays open then.
    bool CreateMpegFile(const char* path, int channel, int width, int height, int frameRate);
    // Appends one picture of the size given at creation as the file's next picture. False without an open file or
    // when encoding or writing failed; after a failure every further push fails too.
    bool PushVideoStream(const unsigned char* picture);
    // Writes what the encoder still holds and the end of the file, and closes it. False when any of that failed or
    // an earlier push had failed; true when no file was open.
    bool CloseFile();

    // Why the writer's module cannot be loaded (loading it if it is not yet); empty when it can. Any thread.
    static QString ModuleError();

private:
    std::unique_ptr<TessalWriter> writer;
};
