#pragma once

// The fonts the panels are laid out for: 72 logical dots per inch, where a point is a pixel, and a 13-point system
// font. The program's main sets them around the application's creation; tests that look at the panels as the
// program shows them do the same. Main thread.
class ProgramFonts {
public:
    // Before the QApplication exists: 72 dpi, unless the user set QT_FONT_DPI. True when it was set here.
    static bool UsePanelDpi();
    // Once the QApplication exists, when UsePanelDpi set the dpi: the system font at 13 points.
    static void UsePanelSystemFont();
};
