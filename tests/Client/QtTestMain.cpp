// The main of the window program's test executables: GoogleTest with a QApplication on the test thread. Widgets that
// do not paint with OpenGL run on Qt's offscreen platform; those that do run under a private Xvfb
// (tests/run-with-xvfb).

#include <QApplication>

#if defined(VESK_QT_TEST_PROGRAM_FONTS)
#include "Client/Shell/ProgramFonts.h"
#endif

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(VESK_QT_TEST_OPENGL)
#include <dlfcn.h>
#include <link.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
// Qt's libraries are built without frame pointers: whole stacks are needed to tell their allocations from ours.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

// Allocations that Qt's platform plug-ins and the system's graphics, font and bus libraries keep for the life of the
// process, and what QtWebKit keeps from the first frame it creates (its caches live until the process ends).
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

#if defined(VESK_QT_TEST_OPENGL)
// Mesa's llvmpipe hands the frames of its JIT code to libgcc's unwinder. The next unwind then sorts them, allocating
// while it holds the unwinder's lock, and ASan's whole-stack unwind of that allocation waits for the same lock for
// ever. Nothing unwinds through shader code, so the OpenGL test executables keep those frames unregistered.
extern "C" void __register_frame(void*) {}
extern "C" void __deregister_frame(void*) {}
#endif
#endif

#if defined(VESK_QT_TEST_OPENGL)
// The OpenGL driver is unloaded when the application closes its display; keeping it mapped lets the leak check at
// exit still tell the driver's allocations by its name.
static int KeepDriverLoaded(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
#endif

int main(int argc, char** argv) {
#if defined(VESK_QT_TEST_OFFSCREEN)
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#else
    setenv("QT_QPA_PLATFORM", "xcb", 0);
#endif
    ::testing::InitGoogleTest(&argc, argv);
#if defined(VESK_QT_TEST_PROGRAM_FONTS)
    // The panels as the program shows them.
    const bool panelDpi = ProgramFonts::UsePanelDpi();
#endif
    QApplication application(argc, argv);
#if defined(VESK_QT_TEST_PROGRAM_FONTS)
    if (panelDpi)
        ProgramFonts::UsePanelSystemFont();
#endif
    const int result = RUN_ALL_TESTS();
#if defined(VESK_QT_TEST_OPENGL)
    dl_iterate_phdr(KeepDriverLoaded, nullptr);
#endif
    return result;
}
