/*
 * Tests the recorder editor page against a real device book in a temporary home and an in-memory
 * credential store, driving it through child widgets found by object name. Most tests seed rows
 * with Seed before Load so that the page is built over them, then act by switching list rows,
 * clicking buttons or typing. Leaving a changed recorder raises a Save/Discard/Cancel prompt and
 * then any validation box, and each box is answered by what was queued on boxes beforehand. The
 * last test covers the arrow-key handling of CustomListWidget.
 */
#include "Client/Management/DeviceManagerWidget.h"
#include "Client/Management/CustomListWidget.h"
#include "Client/Management/GroupManagerWidget.h"

#include "tests/Client/Management/EditorTestSupport.h"

#include <QTest>
#include <QValidator>

#include <memory>

namespace {

// Load must run before any field pointer is used; calling it again replaces the page, destroying
// the old one, and builds a new one over the current book.
class DevicePageTest : public EditorTest {
protected:
    void Load() {
        page = std::make_unique<DeviceManagerWidget>(&book, nullptr);
        page->setDBMgr(&book);
        page->show();
        // Child records a failure that names the object when no child has that name, and then
        // returns null.
        list = Child<QListWidget>(page.get(), "list");
        name = Child<QLineEdit>(page.get(), "name");
        host = Child<QLineEdit>(page.get(), "host");
        http = Child<QLineEdit>(page.get(), "httpPort");
        rtsp = Child<QLineEdit>(page.get(), "rtspPort");
        user = Child<QLineEdit>(page.get(), "userId");
        password = Child<QLineEdit>(page.get(), "password");
    }
    void Add() { Child<QPushButton>(page.get(), "add")->click(); }
    // Name and user are left as they are; the password defaults to empty, so Fill without it also
    // clears a password already shown.
    void Fill(const QString& h, const QString& hp, const QString& rp, const QString& pw = QString()) {
        host->setText(h);
        http->setText(hp);
        rtsp->setText(rp);
        password->setText(pw);
    }
    QStringList Fields() const {
        return {name->text(), host->text(), http->text(), rtsp->text(), user->text(), password->text()};
    }

    std::unique_ptr<DeviceManagerWidget> page;
    QListWidget* list = nullptr;
    QLineEdit *name = nullptr, *host = nullptr, *http = nullptr, *rtsp = nullptr, *user = nullptr, *password = nullptr;
};

// Letters, digits, '-', '_' and '.' only: none of the characters between '9' and '_' (':' to '@', '[' to '^').
TEST_F(DevicePageTest, FieldsAdmitOnlyWhatTheyMean) {
    Load();
    // The group page is built only so that its name field is checked against the same table as the
    // recorder fields.
    GroupManagerWidget groupPage(nullptr);
    struct Case {
        QLineEdit* field;
        const char* text;
        bool accepted;
    };
    QLineEdit* groupName = Child<QLineEdit>(&groupPage, "name");
    // The user field refuses '_' and '-', which the name field accepts, and an empty name is
    // accepted.
    const Case cases[] = {{name, "Cam-1_a.b", true},    {name, "", true},
                          {name, "cam:1", false},       {name, "a@b", false},
                          {name, "A[1]", false},        {name, "a^b", false},
                          {name, "x y", false},         {name, "x');DROP TABLE devices;--", false},
                          {host, "192.168.0.10", true}, {host, "nvr-1.example.com", true},
                          {host, "http://nvr", false},  {host, "a;b", false},
                          {host, "a=b", false},         {http, "8080", true},
                          {http, "80a", false},         {http, "-80", false},
                          {rtsp, "554", true},          {rtsp, "5 54", false},
                          {user, "admin1", true},       {user, "ad_min", false},
                          {user, "ad-min", false},      {groupName, "Group_1-a.b", true},
                          {groupName, "g:1", false},    {groupName, "g\\1", false}};
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.text);
        int position = 0;
        // Only Acceptable counts as accepted, so text the validator calls Intermediate is counted
        // as refused here; the copy exists because validate takes its text by non-const reference.
        const bool accepted = c.field->validator()->validate(text, position) == QValidator::Acceptable;
        EXPECT_EQ(accepted, c.accepted) << c.field->objectName().toStdString() << " \"" << c.text << "\"";
    }
    // The password has no validator, so any character may be typed; only its length is capped, and
    // it is echoed hidden.
    EXPECT_EQ(password->validator(), nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // For example, the port fields hold five characters, enough for 65535.
    const std::pair<QLineEdit*, int> limits[] = {{name, 64}, {host, 255},    {http, 5},      {rtsp, 5},
                                                 {user, 64}, {password, 64}, {groupName, 64}};
    for (const auto& [field, limit] : limits)
        EXPECT_EQ(field->maxLength(), limit) << field->objectName().toStdString();
}

TEST_F(DevicePageTest, EmptyBookDisablesTheFieldsAndAddEnablesThem) {
    Load();
    // With no rows in the book, the fields start disabled.
    EXPECT_FALSE(name->isEnabled());
    EXPECT_FALSE(password->isEnabled());
    Add();
    // Adding the first recorder raises no box, since nothing is being left unsaved.
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_TRUE(name->isEnabled());
    EXPECT_EQ(name->text(), QStringLiteral("Untitle1"));
    EXPECT_EQ(ListTexts(list), QStringList{"Untitle1"});
    EXPECT_TRUE(page->checkModify()); // new counts as modified although nothing was typed
}

TEST_F(DevicePageTest, NewNamesSkipThoseTheBookHas) {
    // With Untitle1 and Untitle2 already stored, the first free default name is Untitle3.
    Seed(QStringLiteral("Untitle1"), QStringLiteral("h1"));
    Seed(QStringLiteral("Untitle2"), QStringLiteral("h2"));
    Load();
    Add();
    EXPECT_EQ(name->text(), QStringLiteral("Untitle3"));
    // The new recorder is inserted at the top of the list rather than after the stored ones.
    EXPECT_EQ(list->currentRow(), 0);
    Fill(QStringLiteral("h3"), QStringLiteral("80"), QStringLiteral("554"));
    // The second Add leaves unsaved Untitle3, so the queued Save answers the prompt and stores it
    // as the third row, idx 3, before Untitle4 goes on top.
    boxes.answer(QMessageBox::Save);
    Add();
    EXPECT_EQ(ListTexts(list), (QStringList{"Untitle4", "Untitle3", "Untitle1", "Untitle2"}));
    // Column 2 of a row is the name, following the layout idx, group, name, host, http, rtsp,
    // user, password seen in the rows checked below.
    EXPECT_EQ(Row(3).value(2), QStringLiteral("Untitle3"));
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("The document has been modified."));
    EXPECT_EQ(boxes.boxes[0].informative, QStringLiteral("Do you want to save your changes?"));
    EXPECT_EQ(boxes.boxes[0].buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    EXPECT_EQ(boxes.boxes[0].defaultButton, QMessageBox::Save);
    EXPECT_EQ(boxes.unexpected, 0);
}

TEST_F(DevicePageTest, NewRecorderWithoutHostIsRefusedAndKeepsWhatWasTyped) {
    Seed(QStringLiteral("A"));
    Load();
    Add();
    name->setText(QStringLiteral("Typed"));
    http->setText(QStringLiteral("8080"));
    // Two answers are queued in order: Save for the modified prompt, then Ok for the box that
    // refuses the empty host.
    boxes.answer({QMessageBox::Save, QMessageBox::Ok});
    list->setCurrentRow(1);
    // boxes.texts joins each box's text and informative text with " / ".
    EXPECT_EQ(boxes.texts(), (QStringList{"The document has been modified. / Do you want to save your changes?",
                                          "Input field was entered incorrectly / please enter the IP/URL"}));
    EXPECT_EQ(boxes.boxes[1].icon, QMessageBox::Information);
    // The refused save keeps row 0 selected and leaves the typed texts in the fields; the book
    // still holds only the seeded recorder.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(name->text(), QStringLiteral("Typed"));
    EXPECT_EQ(http->text(), QStringLiteral("8080"));
    EXPECT_EQ(CountRows(book.database, QStringLiteral("SELECT COUNT(*) FROM devices")), 1);
}

// The save on leaving a stored recorder checks the fields as the save of a new one does.
TEST_F(DevicePageTest, StoredRecorderIsNeverSavedWithoutHostOrPort) {
    Seed(QStringLiteral("A"), QStringLiteral("host-a"));
    Seed(QStringLiteral("B"), QStringLiteral("host-b"));
    Load();
    struct Case {
        QLineEdit* field;
        const char* informative;
    };
    const Case cases[] = {
        {host, "please enter the IP/URL"}, {rtsp, "please enter the RTSP Port"}, {http, "please enter the HTTP Port"}};
    // Each pass returns to A, clears one field and tries to leave with Save; after checking the
    // refusal, Discard lets it leave, so the next pass starts from A's stored texts.
    for (const Case& c : cases) {
        list->setCurrentRow(0);
        c.field->clear();
        // Cleared so that index 1 is this pass's validation box.
        boxes.boxes.clear();
        boxes.answer({QMessageBox::Save, QMessageBox::Ok});
        list->setCurrentRow(1);
        ASSERT_EQ(boxes.boxes.size(), 2) << c.informative;
        EXPECT_EQ(boxes.boxes[1].informative, QString::fromLatin1(c.informative));
        EXPECT_EQ(list->currentRow(), 0);
        // The stored row is unchanged; its password column is empty because passwords go to the
        // credential store.
        EXPECT_EQ(Row(1), (QStringList{"1", "-1", "A", "host-a", "80", "554", "admin", ""}));
        boxes.answer(QMessageBox::Discard);
        list->setCurrentRow(1);
    }
    EXPECT_EQ(boxes.unexpected, 0);
}

TEST_F(DevicePageTest, AnotherRecordersNameKeepsTheSelection) {
    Seed(QStringLiteral("A"));
    Seed(QStringLiteral("B"), QStringLiteral("10.0.0.2"));
    Load();
    name->setText(QStringLiteral("B"));
    // Only one answer is queued: the duplicate name is reported with a single box and no save
    // prompt before it.
    boxes.answer(QMessageBox::Ok);
    list->setCurrentRow(1);
    EXPECT_EQ(boxes.texts(), QStringList{"DeviceName already exists / please modify DeviceName"});
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(name->text(), QStringLiteral("B"));
    // A direct save refuses the duplicate name as well.
    EXPECT_FALSE(page->SaveCurrentItem());
}

TEST_F(DevicePageTest, CancelRestoresStoredTextsAndDiscardLeavesTheBook) {
    Seed(QStringLiteral("A"), QStringLiteral("host-a"));
    Seed(QStringLiteral("B"), QStringLiteral("host-b"));
    Load();
    host->setText(QStringLiteral("changed"));
    // Cancel keeps row 0 selected and puts the stored host back into the field.
    boxes.answer(QMessageBox::Cancel);
    list->setCurrentRow(1);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(host->text(), QStringLiteral("host-a"));

    name->setText(QStringLiteral("Renamed"));
    // Discard moves to B without writing A's new name to the book.
    boxes.answer(QMessageBox::Discard);
    list->setCurrentRow(1);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(name->text(), QStringLiteral("B"));
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Renamed")); // the list keeps the last typed name
    EXPECT_EQ(Row(1).value(2), QStringLiteral("A"));
    list->setCurrentRow(0);
    EXPECT_EQ(name->text(), QStringLiteral("A"));
    EXPECT_EQ(boxes.unexpected, 0);
}

TEST_F(DevicePageTest, PortChecksPutBackTheLastAcceptedText) {
    Load();
    Add();
    // keyClicks types one character at a time, and each step is checked: for http "65536", the
    // fifth digit exceeds 65535 and "6553" is put back.
    QTest::keyClicks(rtsp, QStringLiteral("554"));
    QTest::keyClicks(http, QStringLiteral("65536"));
    EXPECT_EQ(http->text(), QStringLiteral("6553"));
    http->clear();
    // rtsp already holds "554", so the third digit makes the ports equal and http goes back to
    // "55".
    QTest::keyClicks(http, QStringLiteral("554"));
    EXPECT_EQ(http->text(), QStringLiteral("55"));
    QTest::keyClicks(rtsp, QStringLiteral("0"));
    EXPECT_EQ(rtsp->text(), QStringLiteral("5540"));
    // setText is checked like typing: "99999" is out of range and "55" equals http, so both leave
    // "5540".
    rtsp->setText(QStringLiteral("99999"));
    EXPECT_EQ(rtsp->text(), QStringLiteral("5540"));
    rtsp->setText(QStringLiteral("55"));
    EXPECT_EQ(rtsp->text(), QStringLiteral("5540"));
    // Four boxes in order: http range, http equal to rtsp, rtsp range, rtsp equal to http.
    EXPECT_EQ(boxes.texts(),
              (QStringList{"HTTP Port value is 0~65535 / ", "Http Port can not be the same as RTSP port / ",
                           "RTSP Port value is 0~65535 / ", "RTSP Port can not be the same as HTTP port / "}));
    for (const auto& box : boxes.boxes) {
        EXPECT_EQ(box.defaultButton, QMessageBox::Ok);
        EXPECT_EQ(box.icon, QMessageBox::Information);
    }
}

// Filling the fields from a recorder never checks its ports against the other field's old text.
TEST_F(DevicePageTest, CrossedPortsOfTwoRecordersShowAsStored) {
    // Crossed ports: moving from A to B sets http to 554 while rtsp still shows A's 554, which a
    // per-field check would refuse.
    Seed(QStringLiteral("A"), QStringLiteral("h"), QStringLiteral("80"), QStringLiteral("554"));
    Seed(QStringLiteral("B"), QStringLiteral("h"), QStringLiteral("554"), QStringLiteral("80"));
    Load();
    list->setCurrentRow(1);
    EXPECT_EQ(http->text(), QStringLiteral("554"));
    EXPECT_EQ(rtsp->text(), QStringLiteral("80"));
    list->setCurrentRow(0);
    EXPECT_EQ(http->text(), QStringLiteral("80"));
    EXPECT_EQ(rtsp->text(), QStringLiteral("554"));
    EXPECT_TRUE(boxes.boxes.isEmpty()) << boxes.texts().join(QLatin1Char('\n')).toStdString();
    // Showing stored values does not mark the page as modified.
    EXPECT_FALSE(page->checkModify());
}

// A refused insert is no save: the page says so and the recorder stays new.
TEST_F(DevicePageTest, FailedInsertIsNotReportedAsSaved) {
    Load();
    Add();
    Fill(QStringLiteral("h"), QStringLiteral("80"), QStringLiteral("554"), QStringLiteral("pw"));
    // A refusing store makes the whole save fail, so no devices row is left behind either.
    credentials.store.setRefusing(true);
    boxes.answer(QMessageBox::Ok);
    EXPECT_FALSE(page->SaveCurrentItem());
    EXPECT_EQ(boxes.texts(),
              QStringList{"DeviceInfo was not saved / the device book or the credential store refused it"});
    EXPECT_TRUE(page->checkModify());
    EXPECT_EQ(CountRows(book.database, QStringLiteral("SELECT COUNT(*) FROM devices")), 0);

    credentials.store.setRefusing(false);
    // Once the store accepts again, the same recorder saves as idx 1 with an empty user, which Add
    // leaves blank, and its password goes to the store under key 1.
    EXPECT_TRUE(page->SaveCurrentItem());
    EXPECT_FALSE(page->checkModify());
    EXPECT_EQ(Row(1), (QStringList{"1", "-1", "Untitle1", "h", "80", "554", "", ""}));
    EXPECT_EQ(credentials.store.entries().value(1), QStringLiteral("pw"));
}

TEST_F(DevicePageTest, PasswordsGoToTheStoreAndComeBackIntoTheField) {
    Seed(QStringLiteral("A"), QStringLiteral("h"), QStringLiteral("80"), QStringLiteral("554"), QStringLiteral("a"));
    Load();
    // The seeded password lives in the store, not in the row, and still comes back into the field.
    EXPECT_EQ(password->text(), QStringLiteral("a"));
    password->setText(QStringLiteral("changed"));
    EXPECT_TRUE(page->SaveCurrentItem());
    EXPECT_EQ(Row(1).value(7), QString());
    EXPECT_EQ(credentials.store.entries().value(1), QStringLiteral("changed"));
    // A fresh page reads the changed password back from the store.
    Load();
    EXPECT_EQ(password->text(), QStringLiteral("changed"));
}

TEST_F(DevicePageTest, DeleteRemovesTheRowAndItsPasswordAtOnce) {
    Seed(QStringLiteral("A"), QStringLiteral("h"), QStringLiteral("80"), QStringLiteral("554"), QStringLiteral("a"));
    Seed(QStringLiteral("B"), QStringLiteral("h2"));
    Load();
    // Delete asks nothing, and it removes the row and the store entry together.
    Child<QPushButton>(page.get(), "delete")->click();
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_TRUE(Row(1).isEmpty());
    EXPECT_FALSE(credentials.store.entries().contains(1));
    EXPECT_EQ(ListTexts(list), QStringList{"B"});
    // After the delete, B becomes current and fills the fields.
    EXPECT_EQ(name->text(), QStringLiteral("B"));
    Child<QPushButton>(page.get(), "delete")->click();
    EXPECT_EQ(list->count(), 0);
    // Deleting the last recorder empties the list and disables the fields again.
    EXPECT_FALSE(name->isEnabled());
}

TEST(CustomListWidgetTest, ArrowsMoveOneRowAndOtherKeysNothing) {
    CustomListWidget list(nullptr);
    list.addItems({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    list.show();
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentRow(), 0); // no current row yet: the first
    QTest::keyClick(&list, Qt::Key_Up);
    // Up on the first row stays there.
    EXPECT_EQ(list.currentRow(), 0);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_TRUE(list.item(1)->isSelected());
    // None of these keys moves the current row.
    for (Qt::Key key : {Qt::Key_G, Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown})
        QTest::keyClick(&list, key);
    EXPECT_EQ(list.currentRow(), 1);
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    // Down on the last row stays there.
    EXPECT_EQ(list.currentRow(), 2);
}

} // namespace
