#include "Client/Shell/LoginInputDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Fields {
    QLineEdit* id;
    QLineEdit* password;
    QPushButton* ok;
};

Fields FieldsOf(LoginInputDlg& dialog) {
    return {dialog.findChild<QLineEdit*>("idEdit"), dialog.findChild<QLineEdit*>("passwordEdit"),
            dialog.findChild<QPushButton*>("okButton")};
}

// Runs the dialog modally; `act` runs once it is shown. Returns exec()'s result.
int RunModal(LoginInputDlg& dialog, std::function<void(Fields)> act) {
    QTimer::singleShot(0, &dialog, [&] {
        if (!QTest::qWaitForWindowExposed(&dialog))
            ADD_FAILURE() << "dialog not shown";
        act(FieldsOf(dialog));
        // Whatever `act` left open ends here, as the user's Escape would.
        if (dialog.isVisible())
            QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    return dialog.exec();
}

TEST(LoginInputDlgTest, TextsLayoutAndNoCloseButton) {
    LoginInputDlg dialog("10.0.0.5 : 80", nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Login 10.0.0.5 : 80");
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("please input fileds (10.0.0.5 : 80)"));
    EXPECT_TRUE(labels.contains("ID"));
    EXPECT_TRUE(labels.contains("PASSWORD"));
    const Fields fields = FieldsOf(dialog);
    ASSERT_TRUE(fields.id && fields.password && fields.ok);
    EXPECT_EQ(fields.password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(fields.ok->text(), "OK");
}

TEST(LoginInputDlgTest, ConfirmedWithBothFieldsFilled) {
    LoginInputDlg dialog("host : 80", nullptr);
    const int result = RunModal(dialog, [](Fields f) {
        EXPECT_TRUE(f.id->isEnabled());
        QTest::keyClicks(f.id, "admin");
        QTest::keyClicks(f.password, "s3cret");
        QTest::mouseClick(f.ok, Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.userId, "admin");
    EXPECT_EQ(dialog.password, "s3cret");
}

// A preset id shows disabled; OK without a password does nothing and the dialog stays open; Escape then ends it
// unconfirmed, with the preset id and an empty password.
TEST(LoginInputDlgTest, PresetIdIsFixedAndAnEmptyPasswordConfirmsNothing) {
    LoginInputDlg dialog("host : 80", nullptr);
    dialog.userId = "viewer";
    bool stayedOpen = false;
    const int result = RunModal(dialog, [&](Fields f) {
        EXPECT_EQ(f.id->text(), "viewer");
        EXPECT_FALSE(f.id->isEnabled());
        QTest::mouseClick(f.ok, Qt::LeftButton);
        stayedOpen = dialog.isVisible();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(dialog.userId, "viewer");
    EXPECT_TRUE(dialog.password.isEmpty());
}

// A password typed but not confirmed is not handed over, and the result says so: the caller must not connect.
TEST(LoginInputDlgTest, ClosingWithoutOkHandsOverNoPassword) {
    LoginInputDlg dialog("host : 80", nullptr);
    dialog.userId = "viewer";
    const int result = RunModal(dialog, [](Fields f) { QTest::keyClicks(f.password, "typed"); });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(dialog.password.isEmpty());

    LoginInputDlg empty("host : 80", nullptr);
    const int emptyId = RunModal(empty, [](Fields f) {
        QTest::keyClicks(f.password, "typed");
        QTest::mouseClick(f.ok, Qt::LeftButton); // no id: nothing happens
    });
    EXPECT_EQ(emptyId, QDialog::Rejected);
    EXPECT_TRUE(empty.userId.isEmpty());
    EXPECT_TRUE(empty.password.isEmpty());
}

} // namespace
