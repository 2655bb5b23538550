/*
 * Exports the plug-in's descriptor and factory. GetPluginDesc fills a caller's PluginDesc with
 * size, version, type and plug-in ids, three texts and the address of CreatePlugin, returning 1
 * for a null pointer and 0 otherwise.
 */
#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapterPlugin.h"

#include "Platform/Common/PluginIds.h"
#include "Plugins/BackendAdapter/NuvBackendAdapter/Adapter/NuvBackendAdapter.h"

#include <cstring>

namespace {

constexpr const char* DisplayName = "NUV Backend Adapter Plugin";
constexpr const char* CodeName = "NUV_BACKEND_ADAPTER";
constexpr const char* LegalNotice = "Copyright (c) Velmora developers. All rights reserved.";

// Copies a text into a descriptor field, always leaving room for the terminating zero.
void CopyText(char* field, const char* text) {
    std::strncpy(field, text, Vesk::PluginDescTextSize - 1);
}

} // namespace

extern "C" int GetPluginDesc(Vesk::PluginDesc* desc) {
    if (!desc)
        return 1;
    // Zeroing first leaves the last byte of each text field zero, which CopyText relies on when a
    // text fills its field.
    std::memset(desc, 0, sizeof(*desc));
    desc->Size = Vesk::PluginDescSize;
    desc->Version = Vesk::PluginDescVersion;
    desc->TypeId = Vesk::PluginTypeIdBackendAdapter;
    desc->PluginId = Vesk::PluginIdBackendAdapterNuv;
    CopyText(desc->DisplayName, DisplayName);
    CopyText(desc->CodeName, CodeName);
    CopyText(desc->LegalNotice, LegalNotice);
    desc->Create = &Vesk::CreatePlugin;
    return 0;
}

namespace Vesk {

Plugin* CreatePlugin() {
    return new NuvBackendAdapter();
}

} // namespace Vesk
