#pragma once

#include <QString>

#include <chrono>

struct xcb_connection_t;

// A connection of the program's own to the X display that Qt's xcb platform is about to open, held while the
// application connects. An X server refuses connections while it resets, as it does each time its last client
// leaves, and one that is still starting refuses them too; Qt ends the program with SIGABRT when its connection is
// refused. So the program first connects itself, trying again for a while, and holds that connection until Qt has
// its own, so that the server cannot reset in between. Main thread, around the QApplication's construction.
class DisplayHold {
public:
    DisplayHold() = default;
    ~DisplayHold();
    DisplayHold(const DisplayHold&) = delete;
    DisplayHold& operator=(const DisplayHold&) = delete;

    // Whether Qt will open an X display: no other platform named by "-platform" or QT_QPA_PLATFORM.
    static bool UsesX(int argc, char** argv);
    // Connects to the display ("-display" or DISPLAY), trying again until the limit while it refuses. True once
    // connected.
    bool Connect(int argc, char** argv, std::chrono::milliseconds limit);
    // Lets the connection go, once Qt holds its own.
    void Release();
    // The display Connect tried: the argument or DISPLAY, as given.
    QString DisplayName() const { return name; }

private:
    xcb_connection_t* connection = nullptr;
    QString name;
};
