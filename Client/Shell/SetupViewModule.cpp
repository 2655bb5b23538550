#include "Client/Shell/SetupViewModule.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibrary>
#include <QUrl>

namespace {

const char kModuleName[] = "VelmoraSetupView";
const char kEntryPoint[] = "VeskSetupViewCreate";

QString& Folder() {
    static QString folder;
    return folder;
}

SetupViewModule::CreateFunction Load() {
    static SetupViewModule::CreateFunction create = nullptr;
    static bool tried = false;
    if (tried)
        return create;
    tried = true;
    const QString folder = Folder().isEmpty() ? QCoreApplication::applicationDirPath() : Folder();
    QLibrary module(folder + QLatin1Char('/') + QLatin1String(kModuleName));
    create = reinterpret_cast<SetupViewModule::CreateFunction>(module.resolve(kEntryPoint));
    if (!create)
        qWarning() << "The set-up view cannot be loaded:" << module.errorString();
    // The module stays loaded for the rest of the program: QLibrary does not unload it on destruction.
    return create;
}

} // namespace

QWidget* SetupViewModule::Create(QWidget* parent, const QUrl& url, const QString& user, const QString& password) {
    const CreateFunction create = Load();
    return create ? create(parent, &url, &user, &password) : nullptr;
}

void SetupViewModule::SetFolder(const QString& folder) {
    Folder() = folder;
}
