/*
 * Drives the group manager dialog through its two tabs, a device page and a group page found by
 * object name, and checks what reaches the book. MainWindowBook opens a second connection on the
 * same book file, so what it reads is only what the dialog committed. Ok is expected to save and
 * then commit. Cancel is expected to undo every write made while the dialog was open, stored
 * passwords included. A refused save or a taken name keeps the dialog, or the tab, where it is.
 * Message boxes are answered ahead of time through boxes, and their texts are checked afterwards.
 */
#include "Client/Management/GroupManagerDlg.h"

#include "tests/Client/Management/EditorTestSupport.h"

#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// Holds the open dialog and the three widgets the tests reach into. Open must run before any
// helper, because each helper searches under devicePage or groupPage, and those stay null until
// then.
class GroupDialogTest : public EditorTest {
protected:
    void Open() {
        dialog = std::make_unique<GroupManagerDlg>(nullptr);
        dialog->show();
        tabs = Child<QTabWidget>(dialog.get(), "tabs");
        devicePage = Child(dialog.get(), "devicePage");
        groupPage = Child(dialog.get(), "groupPage");
    }
    QLineEdit* DeviceField(const char* name) { return Child<QLineEdit>(devicePage, name); }
    QListWidget* DeviceList() { return Child<QListWidget>(devicePage, "list"); }
    QTreeWidget* Tree(const char* name) { return Child<QTreeWidget>(groupPage, name); }
    void Click(QWidget* parent, const char* name) { Child<QPushButton>(parent, name)->click(); }
    // Selects only the top row of the free tree and presses the group page's "in" button. In a
    // void helper, the fatal assertion returns from the helper before topLevelItem(0) is touched
    // when the tree is empty.
    void MoveFirstFreeIn() {
        QTreeWidget* free = Tree("free");
        ASSERT_GT(free->topLevelItemCount(), 0);
        free->clearSelection();
        free->topLevelItem(0)->setSelected(true);
        Click(groupPage, "in");
    }
    // The main window's connection: it sees only what the dialog committed.
    std::unique_ptr<DataBaseManager> MainWindowBook() {
        // The open result goes through EXPECT, not ASSERT, because the helper returns a value. A
        // failed open still hands back the object.
        auto other = std::make_unique<DataBaseManager>();
        EXPECT_TRUE(other->open(home.bookPath()));
        return other;
    }

    std::unique_ptr<GroupManagerDlg> dialog;
    QTabWidget* tabs = nullptr;
    QWidget* devicePage = nullptr;
    QWidget* groupPage = nullptr;
};

// The title, the size and the tab order are checked first. Escape is then sent to the dialog: it
// stays visible, and result() keeps Rejected, the QDialog value before any accept or reject.
TEST_F(GroupDialogTest, WindowHasNoCloseButtonAndEscapeDoesNothing) {
    Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Group Manage Dialog"));
    EXPECT_EQ(dialog->size(), QSize(800, 380));
    // The close hint is cleared while the minimize hint stays set.
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Devices"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Group"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// Changes on the device page are saved and committed by Ok without any confirmation box. The
// second connection sees both the new name and the new password.
TEST_F(GroupDialogTest, OkSavesThePagesAndCommits) {
    Seed(QStringLiteral("A"));
    Open();
    DeviceField("name")->setText(QStringLiteral("Renamed"));
    DeviceField("password")->setText(QStringLiteral("new-pw"));
    Click(dialog.get(), "ok");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    auto main = MainWindowBook();
    EXPECT_EQ(DeviceRow(main->database, 1).value(2), QStringLiteral("Renamed"));
    // Column 7 stays empty while devicePassword returns the new value, so the password is not read
    // from that column of the row.
    EXPECT_EQ(DeviceRow(main->database, 1).value(7), QString());
    EXPECT_EQ(main->devicePassword(1, QString()), QStringLiteral("new-pw"));
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

// Cancel takes back everything written while the dialog was open, the credential store included: a recorder added
// and saved, a recorder deleted with its password, a membership move.
TEST_F(GroupDialogTest, CancelTakesBackEveryChange) {
    Seed(QStringLiteral("A"), QStringLiteral("host-a"), QStringLiteral("80"), QStringLiteral("554"),
         QStringLiteral("a-pw"));
    Seed(QStringLiteral("B"), QStringLiteral("host-b"));
    SeedGroup(QStringLiteral("G"));
    Open();

    Click(devicePage, "add");
    DeviceField("host")->setText(QStringLiteral("host-new"));
    DeviceField("httpPort")->setText(QStringLiteral("8080"));
    DeviceField("rtspPort")->setText(QStringLiteral("8554"));
    DeviceField("password")->setText(QStringLiteral("new-pw"));
    // Save answers the box about the unsaved new recorder, which opens as the selection moves off
    // it.
    boxes.answer(QMessageBox::Save);
    DeviceList()->setCurrentRow(1); // A: the new recorder is saved on leaving it
    ASSERT_EQ(DeviceList()->count(), 3);
    // The new recorder got index 3, and its password reached the credential store before any
    // commit. Cancel therefore has to remove that entry as well.
    ASSERT_TRUE(credentials.store.entries().contains(3));
    Click(devicePage, "delete"); // A, with its password
    ASSERT_FALSE(credentials.store.entries().contains(1));

    // On the Group page, moving one free recorder into G adds a membership change to what Cancel
    // must undo.
    tabs->setCurrentIndex(1);
    MoveFirstFreeIn();
    ASSERT_EQ(Tree("members")->topLevelItemCount(), 1);

    Click(dialog.get(), "cancel");
    EXPECT_FALSE(dialog->isVisible());
    dialog.reset();

    auto main = MainWindowBook();
    // Row 1 is back to its seeded text values, with -1 in the group column, and its password is
    // restored.
    EXPECT_EQ(DeviceRow(main->database, 1), (QStringList{"1", "-1", "A", "host-a", "80", "554", "admin", ""}));
    EXPECT_EQ(main->devicePassword(1, QString()), QStringLiteral("a-pw"));
    EXPECT_TRUE(DeviceRow(main->database, 3).isEmpty());
    EXPECT_FALSE(credentials.store.entries().contains(3));
    // No recorder keeps a group, so the move made on the Group page is gone too.
    EXPECT_EQ(CountRows(main->database, QStringLiteral("SELECT COUNT(*) FROM devices WHERE groupidx <> -1")), 0);
    // Every box that opened found a queued answer.
    EXPECT_EQ(boxes.unexpected, 0);
}

// Ok saves before it commits: a refused save keeps the dialog open and nothing of it reaches the book.
TEST_F(GroupDialogTest, RefusedSaveOnOkCommitsNothing) {
    Seed(QStringLiteral("A"), QStringLiteral("host-a"));
    Seed(QStringLiteral("B"), QStringLiteral("host-b"));
    SeedGroup(QStringLiteral("G"));
    Open();
    tabs->setCurrentIndex(1);
    MoveFirstFreeIn();
    tabs->setCurrentIndex(0); // leaving the Group page saves the group
    ASSERT_EQ(tabs->currentIndex(), 0);
    // Clearing the host of the current recorder makes the device page's save fail when Ok is
    // pressed.
    DeviceField("host")->clear();
    // Ok dismisses the error box that the refused save opens.
    boxes.answer(QMessageBox::Ok);
    Click(dialog.get(), "ok");
    EXPECT_EQ(boxes.texts(), QStringList{"Input field was entered incorrectly / please enter the IP/URL"});
    EXPECT_TRUE(dialog->isVisible());
    auto main = MainWindowBook();
    // The group was saved on leaving its tab, yet nothing was committed: the second connection
    // still finds no grouped recorder.
    EXPECT_EQ(CountRows(main->database, QStringLiteral("SELECT COUNT(*) FROM devices WHERE groupidx <> -1")), 0);

    // With a valid host, the same Ok saves and commits both the new host and the earlier group
    // move.
    DeviceField("host")->setText(QStringLiteral("host-a2"));
    Click(dialog.get(), "ok");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(CountRows(main->database, QStringLiteral("SELECT COUNT(*) FROM devices WHERE groupidx = 1")), 1);
    EXPECT_EQ(DeviceRow(main->database, 1).value(3), QStringLiteral("host-a2"));
}

// A new recorder named like the seeded A is refused when the tab changes. After the error box is
// answered with Ok, the Devices tab stays current.
TEST_F(GroupDialogTest, LeavingDevicesWithATakenNameStaysOnDevices) {
    Seed(QStringLiteral("A"));
    Open();
    Click(devicePage, "add");
    DeviceField("name")->setText(QStringLiteral("A"));
    DeviceField("host")->setText(QStringLiteral("h"));
    DeviceField("httpPort")->setText(QStringLiteral("80"));
    DeviceField("rtspPort")->setText(QStringLiteral("554"));
    boxes.answer(QMessageBox::Ok);
    tabs->setCurrentIndex(1);
    EXPECT_EQ(boxes.texts(), QStringList{"DeviceName already exists / please modify DeviceName"});
    EXPECT_EQ(tabs->currentIndex(), 0);
}

// The free tree reflects the device page each time the Group page is shown. After A is deleted
// there, only host-b remains free, and the delete asks nothing.
TEST_F(GroupDialogTest, GroupPageShowsRecordersAsTheDevicePageLeftThem) {
    Seed(QStringLiteral("A"), QStringLiteral("host-a"));
    Seed(QStringLiteral("B"), QStringLiteral("host-b"));
    SeedGroup(QStringLiteral("G"));
    Open();
    tabs->setCurrentIndex(1);
    EXPECT_EQ(TreeHosts(Tree("free")), (QStringList{"host-a", "host-b"}));
    tabs->setCurrentIndex(0);
    Click(devicePage, "delete");
    tabs->setCurrentIndex(1);
    EXPECT_EQ(TreeHosts(Tree("free")), QStringList{"host-b"});
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

} // namespace
