#include "Client/Video/BundleModule.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& Lock() {
    static QMutex lock;
    return lock;
}

QString& Folder() {
    static QString folder;
    return folder;
}

} // namespace

QFunctionPointer BundleModule::Resolve(const char* name, const char* entry, QString* error) {
    QString folder;
    {
        QMutexLocker lock(&Lock());
        folder = Folder();
    }
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    // QLibrary keeps one load per file for the process and does not unload it on destruction, so a second call finds
    // the module already loaded.
    QLibrary module(folder + QLatin1Char('/') + QLatin1String(name));
    const QFunctionPointer function = module.resolve(entry);
    if (!function) {
        qWarning() << "The module" << name << "cannot be loaded:" << module.errorString();
        if (error)
            *error = module.errorString();
    }
    return function;
}

void BundleModule::SetFolder(const QString& folder) {
    QMutexLocker lock(&Lock());
    Folder() = folder;
}
