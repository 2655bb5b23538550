#include "Client/Shell/DisplayHold.h"

#include <QByteArray>
#include <QThread>

#include <xcb/xcb.h>

#include <cstring>

namespace {

constexpr unsigned long kRetryMs = 100;

// The value of a command-line option of Qt's ("-platform name"), or null.
const char* OptionValue(int argc, char** argv, const char* option) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], option) == 0)
            return argv[i + 1];
    return nullptr;
}

} // namespace

DisplayHold::~DisplayHold() {
    Release();
}

bool DisplayHold::UsesX(int argc, char** argv) {
    QByteArray platform = OptionValue(argc, argv, "-platform");
    if (platform.isEmpty())
        platform = qgetenv("QT_QPA_PLATFORM");
    // A platform's options follow its name after a colon.
    platform = platform.left(platform.indexOf(':'));
    return platform.isEmpty() || platform == "xcb";
}

bool DisplayHold::Connect(int argc, char** argv, std::chrono::milliseconds limit) {
    Release();
    const char* display = OptionValue(argc, argv, "-display");
    name = QString::fromLocal8Bit(display ? QByteArray(display) : qgetenv("DISPLAY"));
    // No display named is no display to wait for.
    if (name.isEmpty())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        connection = xcb_connect(display, nullptr);
        if (xcb_connection_has_error(connection) == 0)
            return true;
        xcb_disconnect(connection);
        connection = nullptr;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QThread::msleep(kRetryMs);
    }
}

void DisplayHold::Release() {
    if (!connection)
        return;
    xcb_disconnect(connection);
    connection = nullptr;
}
