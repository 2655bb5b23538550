#include "Client/Shell/ProgramFonts.h"

#include <QApplication>
#include <QFont>

namespace {

constexpr int kSystemFontPoints = 13;

} // namespace

// Linux's 96 dpi would make every point-sized text a third larger than its place. A user's own setting stays.
bool ProgramFonts::UsePanelDpi() {
    if (qEnvironmentVariableIsSet("QT_FONT_DPI"))
        return false;
    qputenv("QT_FONT_DPI", "72");
    return true;
}

// At 72 dpi the desktop's default of 9 or 10 points would be tiny.
void ProgramFonts::UsePanelSystemFont() {
    QFont font = QApplication::font();
    font.setPointSize(kSystemFontPoints);
    QApplication::setFont(font);
}
