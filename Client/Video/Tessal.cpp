/*
 * Forwards file writing to a TessalWriter made by an entry point resolved from a module. The
 * writer is created with the first CreateMpegFile and reused for later files.
 */
#include "Client/Video/Tessal.h"

#include "Client/Video/BundleModule.h"
#include "Client/Video/TessalWriter.h"

namespace {

const char kModuleName[] = "VelmoraTessal";
const char kEntryPoint[] = "VeskTessalCreate";

TessalWriter::CreateFunction Load(QString* error) {
    return reinterpret_cast<TessalWriter::CreateFunction>(BundleModule::Resolve(kModuleName, kEntryPoint, error));
}

} // namespace

Tessal::Tessal() = default;

Tessal::~Tessal() = default;

bool Tessal::CreateMpegFile(const char* path, int channel, int width, int height, int frameRate) {
    if (!writer) {
        // A failed load leaves the writer null, so the next call tries to load again.
        const TessalWriter::CreateFunction create = Load(nullptr);
        if (!create)
            return false;
        writer.reset(create());
    }
    return writer->CreateMpegFile(path, channel, width, height, frameRate);
}

bool Tessal::PushVideoStream(const unsigned char* picture) {
    return writer && writer->PushVideoStream(picture);
}

bool Tessal::CloseFile() {
    // With no writer no file can be open, so closing counts as success.
    return !writer || writer->CloseFile();
}

QString Tessal::ModuleError() {
    QString error;
    return Load(&error) ? QString() : error;
}
