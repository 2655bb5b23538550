// The program: the engine's base library, the Qt application and the main window, started and taken down in a fixed
// order.

#include "Bases/Bases.h"
#include "Client/Shell/LeakCheck.h"
#include "Client/Shell/MainWindow.h"
#include "Client/Shell/ProgramFonts.h"
#include "Client/Widgets/SkinResources.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

const char kTitle[] = "Sarn-QEX";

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
    const bool panelDpi = ProgramFonts::UsePanelDpi();
    auto* application = new QApplication(argc, argv);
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
