// The program: the engine's base library, the Qt application and the main window, started and taken down in a fixed
// order.

#include "Bases/Bases.h"
#include "Client/Shell/DisplayHold.h"
#include "Client/Shell/LeakCheck.h"
#include "Client/Shell/MainWindow.h"
#include "Client/Shell/ProgramFonts.h"
#include "Client/Widgets/SkinResources.h"

#include <QApplication>
#include <QMessageBox>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

const char kTitle[] = "Sarn-QEX";

// A display that is starting, or resetting as its last client left, refuses connections for a moment.
constexpr std::chrono::seconds kDisplayWait{10};

void SayStartFailure(const QString& reason) {
    std::fprintf(stderr, "Velmora cannot start: %s\n", qPrintable(reason));
    std::fflush(stderr);
}

// A window that cannot be built is said on standard error, and in a box where a screen shows one.
void ReportStartFailure(const QString& reason) {
    SayStartFailure(reason);
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::critical(nullptr, QString::fromLatin1(kTitle), reason);
}

} // namespace

int main(int argc, char** argv) {
    Vesk::BasesInit();
    const bool panelDpi = ProgramFonts::UsePanelDpi();
    DisplayHold display;
    if (DisplayHold::UsesX(argc, argv) && !display.Connect(argc, argv, kDisplayWait)) {
        SayStartFailure(display.DisplayName().isEmpty()
                            ? QStringLiteral("no X display is named (DISPLAY is not set).")
                            : QStringLiteral("the X display %1 cannot be reached.").arg(display.DisplayName()));
        Vesk::BasesRelease();
        return EXIT_FAILURE;
    }
    auto* application = new QApplication(argc, argv);
    display.Release();
    if (panelDpi)
        ProgramFonts::UsePanelSystemFont();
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
