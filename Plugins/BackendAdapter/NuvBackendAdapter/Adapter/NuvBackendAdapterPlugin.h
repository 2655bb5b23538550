#pragma once

#include "Platform/Common/Plugin.h"
#include "Platform/Common/PluginDesc.h"

// What the plug-in library exports: its descriptor, and the factory that the descriptor names. Called by the plug-in
// loader on its caller's thread.

extern "C" int GetPluginDesc(Vesk::PluginDesc* desc);

namespace Vesk {

// A new device adapter, owned by the caller and destroyed through its virtual destructor.
Plugin* CreatePlugin();

} // namespace Vesk
