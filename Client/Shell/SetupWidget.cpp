/*
 * Hosts at most one web view, replacing it on each SetUrl and keeping it the widget's size. User
 * information is taken out of the address before the view receives it.
 */
#include "Client/Shell/SetupWidget.h"

#include "Client/Shell/SetupViewModule.h"

#include <QResizeEvent>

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
    // The old view goes first, so a module that fails to load leaves the widget empty instead of
    // showing the previous page.
    Close();
    QUrl page = url;
    page.setUserInfo(QString());
    view = SetupViewModule::Create(this, page, id, pass);
    if (view == nullptr)
        return;
    view->resize(size());
    view->show();
}

void SetupWidget::Close() {
    if (view == nullptr)
        return;
    view->close();
    delete view;
    view = nullptr;
}

void SetupWidget::resizeEvent(QResizeEvent* e) {
    if (view != nullptr)
        view->resize(e->size());
    QWidget::resizeEvent(e);
}
