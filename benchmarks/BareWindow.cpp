// The yardstick of bench_Startup: a bare Qt window of the size of Velmora's main window, shown at once.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Sarn-QEX"));
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
