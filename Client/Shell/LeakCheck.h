#pragma once

// For the client's programs built with AddressSanitizer: the leak check at the end leaves out what Qt's platform
// plug-ins and the system's graphics, font and bus libraries keep for the life of the process, and what QtWebKit
// keeps from the first frame it creates (its caches live until the process ends). Include this header in the one
// source file of a program that holds main.

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen.so\n"
           "leak:libqxcb.so\n"
           "leak:libQt5XcbQpa.so\n"
           "leak:libfontconfig.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libdbus-1.so\n"
           "leak:QWebFrameAdapter::init\n";
}
#endif

namespace LeakCheck {

// The OpenGL driver is unloaded when the application closes its display; kept mapped, the leak check at the end
// still tells the driver's allocations by its name. Call it before the application goes.
inline void KeepGraphicsDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

} // namespace LeakCheck
