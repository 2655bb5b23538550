// The MPEG writer's module: the backup's encoder and muxer over libavcodec and libavformat, loaded by `Tessal` with
// the first backup file, so that the program starts without libavformat.

#include "Client/Video/TessalEncoder.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT TessalWriter* VeskTessalCreate() {
    return new TessalEncoder;
}
