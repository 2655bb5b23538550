// The main of the window program's test executables: GoogleTest with a QApplication on the test thread. Widgets that
// do not paint with OpenGL run on Qt's offscreen platform; those that do run under a private Xvfb
// (tests/run-with-xvfb).

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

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
#endif

int main(int argc, char** argv) {
#if defined(VESK_QT_TEST_OFFSCREEN)
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#else
    setenv("QT_QPA_PLATFORM", "xcb", 0);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
