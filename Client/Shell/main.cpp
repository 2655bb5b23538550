// The program: the engine's base library, the Qt application and the main window, started and taken down in a fixed
// order.

#include "Bases/Bases.h"
#include "Client/Shell/LeakCheck.h"
#include "Client/Shell/MainWindow.h"
#include "Client/Widgets/SkinResources.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>

#include <cstdio>

namespace {

const char kTitle[] = "Sarn-QEX";

constexpr int kSystemFontPoints = 13;

// The panels are laid out for 72 logical dots per inch, where a point is a pixel; Linux's 96 would make every
// point-sized text a third larger than its place. A user's own setting stays. True when the program set it.
bool UsePanelDpi() {
    if (qEnvironmentVariableIsSet("QT_FONT_DPI"))
        return false;
    qputenv("QT_FONT_DPI", "72");
    return true;
}

// At 72 dpi the desktop's default of 9 or 10 points would be tiny; the panels expect a 13-point system font.
void UsePanelSystemFont() {
    QFont font = QApplication::font();
    font.setPointSize(kSystemFontPoints);
    QApplication::setFont(font);
}

// A window that cannot be built is said on standard error, and in a box where a screen shows one.
void ReportStartFailure(const QString& reason) {
    std::fprintf(stderr, "Velmora cannot start: %s\n", qPrintable(reason));
    std::fflush(stderr);
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::critical(nullptr, QString::fromLatin1(kTitle), reason);
}

} // namespace

int main(int argc, char** argv) {
    Vesk::BasesInit();
    const bool panelDpi = UsePanelDpi();
    auto* application = new QApplication(argc, argv);
    if (panelDpi)
        UsePanelSystemFont();
    QApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    QApplication::addLibraryPath(QApplication::applicationDirPath() + QLatin1String("/plugins/"));
    SkinResources::Load();

    auto* window = new MainWindow(nullptr);
    if (window->Initialize()) {
        window->setWindowTitle(QString::fromLatin1(kTitle));
        window->show();
        QApplication::exec();
    } else {
        ReportStartFailure(window->InitializeError());
    }
    window->hide();
    window->Finalize();
    Vesk::BasesRelease();
    delete window;
    LeakCheck::KeepGraphicsDriverLoaded();
    delete application;
    return 0;
}
