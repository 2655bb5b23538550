#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Asks for a recorder's user id and password. Run modally; only a dialog that returns QDialog::Accepted (OK with
// both fields filled) was confirmed: a dialog closed otherwise leaves the preset user id and an empty password and
// must not lead to a connect. The password stays in memory only. GUI thread.
class LoginInputDlg : public QDialog {
    Q_OBJECT
public:
    LoginInputDlg(QString text, QWidget* parent);

    QString userId;   // may be preset by the caller; the entered id after a confirmed dialog
    QString password; // the entered password after a confirmed dialog, empty otherwise

public slots:
    void OnOk();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* idEdit;
    QLineEdit* passwordEdit;
};
