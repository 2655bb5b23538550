/*
 * Builds the login form and copies its fields into the public members only when OK is pressed with
 * both fields filled. A user id preset by the caller appears in a locked id field each time the
 * dialog is shown.
 */
#include "Client/Shell/LoginInputDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

LoginInputDlg::LoginInputDlg(QString text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString("Login %1").arg(text));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // CustomizeWindowHint drops the default title-bar hints, so only the minimize hint is asked
    // for and no close button hint is set.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QString("please input fileds (%1)").arg(text), this), 0, 0, 1, 3);
    grid->addWidget(new QLabel("ID", this), 1, 0);
    idEdit = new QLineEdit(this);
    idEdit->setObjectName("idEdit");
    grid->addWidget(idEdit, 1, 1, 1, 2);
    grid->addWidget(new QLabel("PASSWORD", this), 2, 0);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName("passwordEdit");
    passwordEdit->setEchoMode(QLineEdit::Password);
    grid->addWidget(passwordEdit, 2, 1, 1, 2);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("okButton");
    grid->addWidget(ok, 3, 2);
    connect(ok, &QPushButton::clicked, this, &LoginInputDlg::OnOk);
}

// Runs on every show, so a user id the caller sets after construction still fills and locks the id
// field.
void LoginInputDlg::showEvent(QShowEvent* e) {
    if (!userId.isEmpty()) {
        idEdit->setText(userId);
        idEdit->setEnabled(false);
    }
    QDialog::showEvent(e);
}

void LoginInputDlg::OnOk() {
    // An empty field leaves the dialog open and the members unchanged.
    if (idEdit->text().isEmpty() || passwordEdit->text().isEmpty())
        return;
    userId = idEdit->text();
    password = passwordEdit->text();
    // accept(), not close(): the caller tells a confirmed dialog from a closed one by the result.
    accept();
}
