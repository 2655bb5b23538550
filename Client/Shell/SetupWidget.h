#pragma once

#include <QSize>
#include <QUrl>
#include <QWidget>

// The page of the "Setup" tab: one of the recorder's own set-up pages in a web view. The recorder's credentials
// answer the page's HTTP authentication request and never travel in the page address; the view runs no plug-ins and
// its pages reach no local files. The web view comes from a module loaded with the first page (SetupViewModule).
// GUI thread.
class SetupWidget : public QWidget {
    Q_OBJECT
public:
    explicit SetupWidget(QWidget* parent);
    ~SetupWidget() override;

    // Shows the page at `url` with the recorder's credentials, which answer only the authentication requests of the
    // page's own host and port.
    void SetUrl(const QUrl& url, const QString& userId, const QString& password);
    // Shows the page at `url`; user information in the address is taken out of it and used as the credentials.
    void SetUrl(const QUrl& url);
    // Removes the view.
    void Close();

    QSize sizeHint() const override { return QSize(2048, 2048); }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* view = nullptr; // the web view
};
