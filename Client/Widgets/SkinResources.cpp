/*
 * Registers the Images resource once per process, on the first call.
 */
#include "Client/Widgets/SkinResources.h"

#include <QtGlobal>

void SkinResources::Load() {
    static const bool loaded = [] {
        Q_INIT_RESOURCE(Images);
        return true;
    }();
    Q_UNUSED(loaded);
}
