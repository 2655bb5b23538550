#pragma once

#include <QString>

class QUrl;
class QWidget;

// Loads the set-up view's web view from its module (libVelmoraSetupView.so beside the program, a BundleModule) the
// first time one is asked for, so that the program starts without the web engine. GUI thread.
class SetupViewModule {
public:
    // A new web view, child of `parent`, loading `url` (without user information) and answering the authentication
    // requests of the page's own origin with the credentials; null when the module cannot be loaded.
    static QWidget* Create(QWidget* parent, const QUrl& url, const QString& user, const QString& password);

    // The module's entry point.
    using CreateFunction = QWidget* (*)(QWidget* parent, const QUrl* url, const QString* user, const QString* password);
};
