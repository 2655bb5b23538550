/*
 * Frees event-log blocks with the C allocator; free ignores null.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/DeviceClient/DvrLog.h"

#include <cstdlib>

namespace Vesk {

void ReleaseDvrLog(DvrLog* log) {
    std::free(log);
}

} // namespace Vesk
