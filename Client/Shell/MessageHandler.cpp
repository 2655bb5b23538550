/*
 * Formats each Qt message as its kind and the time of day, then appends it as one line to
 * "velmora-log" in the current folder while holding a lock shared by all threads. A fatal message
 * aborts the program after it is written.
 */
#include "Client/Shell/MessageHandler.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QTime>

#include <cstdlib>

void myMessageHandler(QtMsgType type, const char* msg) {
    const QString time = QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
    const QString text = QString::fromLatin1(msg);
    QString line;
    switch (type) {
    case QtDebugMsg:
    // Info messages carry the Debug label.
    case QtInfoMsg:
        line = QStringLiteral("Debug[%1]: %2").arg(time, text);
        break;
    case QtWarningMsg:
        line = QStringLiteral("Warning[%1]: %2").arg(time, text);
        break;
    case QtCriticalMsg:
        line = QStringLiteral("Critical[%1]: %2").arg(time, text);
        break;
    case QtFatalMsg:
        line = QStringLiteral("Fatal[%1]: %2").arg(time, text);
        break;
    }
    {
        // Lines of messages from several threads stay whole.
        static QMutex lock;
        QMutexLocker locker(&lock);
        // The file is opened and closed for each message, so each line reaches the file before the
        // lock is released and before a fatal message aborts.
        QFile file(QStringLiteral("velmora-log"));
        // A file that cannot be opened loses the message without a word.
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            file.write(line.toLocal8Bit());
            file.write("\n");
        }
    }
    if (type == QtFatalMsg)
        std::abort();
}
