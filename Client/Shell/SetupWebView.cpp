// The set-up view's web view, in a module of its own: the web engine and the libraries it brings take a good part of
// the program's start, and only the Setup tab needs them. The program loads the module the first time it shows a
// set-up page (SetupViewModule).

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>

namespace {

// Set on a reply once its authentication request was answered: a second request means the recorder refused the
// credentials, and answering again would only repeat them.
const char kAnsweredProperty[] = "veskSetupAuthAnswered";

bool SameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == "https" ? 443 : 80) == b.port(b.scheme() == "https" ? 443 : 80);
}

// Answers the authentication requests of the page's own origin with the recorder's credentials, each request once.
// It lives as long as the view and forgets the credentials with it.
class Credentials : public QObject {
public:
    Credentials(QWebView* view, const QUrl& page, const QString& user, const QString& password)
        : QObject(view), page(page), user(user), password(password) {
        connect(view->page()->networkAccessManager(), &QNetworkAccessManager::authenticationRequired, this,
                &Credentials::Answer);
    }

private:
    void Answer(QNetworkReply* reply, QAuthenticator* authenticator) {
        if (!SameOrigin(reply->url(), page) || reply->property(kAnsweredProperty).toBool())
            return;
        reply->setProperty(kAnsweredProperty, true);
        authenticator->setUser(user);
        authenticator->setPassword(password);
    }

    QUrl page;
    QString user;
    QString password;
};

} // namespace

extern "C" Q_DECL_EXPORT QWidget* VeskSetupViewCreate(QWidget* parent, const QUrl* url, const QString* user,
                                                      const QString* password) {
    auto* view = new QWebView(parent);
    QWebSettings* settings = view->settings();
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavaEnabled, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, false);
    settings->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    new Credentials(view, *url, *user, *password);
    view->load(*url);
    return view;
}
