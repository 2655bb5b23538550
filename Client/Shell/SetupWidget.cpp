#include "Client/Shell/SetupWidget.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QResizeEvent>
#include <QWebFrame>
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

} // namespace

SetupWidget::SetupWidget(QWidget* parent) : QWidget(parent) {}

SetupWidget::~SetupWidget() {
    Close();
}

void SetupWidget::SetUrl(const QUrl& url) {
    QUrl address = url;
    const QString user = address.userName();
    const QString pass = address.password();
    address.setUserInfo(QString());
    SetUrl(address, user, pass);
}

void SetupWidget::SetUrl(const QUrl& url, const QString& id, const QString& pass) {
    Close();
    pageUrl = url;
    pageUrl.setUserInfo(QString());
    userId = id;
    password = pass;

    view = new QWebView(this);
    QWebSettings* settings = view->settings();
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavaEnabled, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebSettings::OfflineStorageDatabaseEnabled, false);
    settings->setAttribute(QWebSettings::OfflineWebApplicationCacheEnabled, false);
    connect(view->page()->networkAccessManager(), &QNetworkAccessManager::authenticationRequired, this,
            &SetupWidget::OnAuthenticationRequired);
    view->load(pageUrl);
    view->resize(size());
    view->show();
}

void SetupWidget::Close() {
    if (view == nullptr)
        return;
    view->close();
    delete view;
    view = nullptr;
    password.clear();
    userId.clear();
}

void SetupWidget::resizeEvent(QResizeEvent* e) {
    if (view != nullptr)
        view->resize(e->size());
    QWidget::resizeEvent(e);
}

void SetupWidget::OnAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator) {
    // Only the recorder's own pages get its credentials, and each request only once.
    if (!SameOrigin(reply->url(), pageUrl) || reply->property(kAnsweredProperty).toBool())
        return;
    reply->setProperty(kAnsweredProperty, true);
    authenticator->setUser(userId);
    authenticator->setPassword(password);
}
