/*
 * Tests the group page widget on its own, against the fixture's book. The page shows a list of
 * groups, the selected group's name, and two recorder trees, members and free. Its "in" and "out"
 * buttons move the selected row between the trees. For an existing group a move is written to the
 * recorder's row at once, and Discard undoes it. For a new group, moves wait until
 * SaveCurrentItem. Leaving a modified group asks Save or Discard. A group takes at most two
 * recorders, and none that shares the host and a port with a member.
 */
#include "Client/Management/GroupManagerWidget.h"

#include "tests/Client/Management/EditorTestSupport.h"

#include <QTest>

#include <memory>

namespace {

// Holds the page and the widgets the tests use. Every pointer is null until Load, which each test
// calls after seeding.
class GroupPageTest : public EditorTest {
protected:
    void Load() {
        page = std::make_unique<GroupManagerWidget>(nullptr);
        // setDBMgr gives the page the fixture's book, so GroupOf reads the page's writes without
        // any commit.
        page->setDBMgr(&book);
        page->show();
        list = Child<QListWidget>(page.get(), "list");
        name = Child<QLineEdit>(page.get(), "name");
        members = Child<QTreeWidget>(page.get(), "members");
        free = Child<QTreeWidget>(page.get(), "free");
        label = Child<QLabel>(page.get(), "membersLabel");
    }
    // Moves the free recorder with that host into the group ("<<").
    void MoveIn(const QString& host) {
        free->clearSelection();
        // Only the first free row whose column 0 equals host gets selected. With no match, "in" is
        // pressed with nothing selected.
        for (int i = 0; i < free->topLevelItemCount(); ++i) {
            if (free->topLevelItem(i)->text(0) == host) {
                free->topLevelItem(i)->setSelected(true);
                break;
            }
        }
        Child<QPushButton>(page.get(), "in")->click();
    }
    // Mirrors MoveIn: it selects the first member with that host and presses "out".
    void MoveOut(const QString& host) {
        members->clearSelection();
        for (int i = 0; i < members->topLevelItemCount(); ++i) {
            if (members->topLevelItem(i)->text(0) == host) {
                members->topLevelItem(i)->setSelected(true);
                break;
            }
        }
        Child<QPushButton>(page.get(), "out")->click();
    }
    // Column 1 of the recorder's row is the group index as text, with "-1" when the recorder is in
    // no group.
    QString GroupOf(int idx) { return Row(idx).value(1); }

    std::unique_ptr<GroupManagerWidget> page;
    QListWidget* list = nullptr;
    QLineEdit* name = nullptr;
    QTreeWidget* members = nullptr;
    QTreeWidget* free = nullptr;
    QLabel* label = nullptr;
};

// The label counts members against the limit of two, and a third move is ignored. checkModify
// still reports the two accepted moves as pending.
TEST_F(GroupPageTest, AGroupTakesTwoRecordersAndNoThird) {
    SeedGroup(QStringLiteral("G"));
    Seed(QStringLiteral("A"), QStringLiteral("host-a"));
    Seed(QStringLiteral("B"), QStringLiteral("host-b"));
    Seed(QStringLiteral("C"), QStringLiteral("host-c"));
    Load();
    EXPECT_EQ(label->text(), QStringLiteral("Members (0/2 max 2)"));
    EXPECT_EQ(TreeHosts(free), (QStringList{"host-a", "host-b", "host-c"}));
    MoveIn(QStringLiteral("host-b"));
    EXPECT_EQ(label->text(), QStringLiteral("Members (1/2 max 2)"));
    MoveIn(QStringLiteral("host-a"));
    EXPECT_EQ(label->text(), QStringLiteral("Members (2/2 max 2)"));
    MoveIn(QStringLiteral("host-c"));
    // Members keep the order they were moved in, host-b before host-a.
    EXPECT_EQ(TreeHosts(members), (QStringList{"host-b", "host-a"}));
    EXPECT_EQ(TreeHosts(free), QStringList{"host-c"});
    // A's row already carries group 1 without a save, while C stays free.
    EXPECT_EQ(GroupOf(1), QStringLiteral("1"));
    EXPECT_EQ(GroupOf(3), QStringLiteral("-1"));
    EXPECT_TRUE(page->checkModify());
}

TEST_F(GroupPageTest, SecondRecorderOnTheSameAddressIsRefused) {
    SeedGroup(QStringLiteral("G"));
    Seed(QStringLiteral("A"), QStringLiteral("h"), QStringLiteral("80"), QStringLiteral("554"));
    Seed(QStringLiteral("SameHttp"), QStringLiteral("h"), QStringLiteral("80"), QStringLiteral("9000"));
    Seed(QStringLiteral("SameRtsp"), QStringLiteral("h"), QStringLiteral("81"), QStringLiteral("554"));
    Seed(QStringLiteral("OtherPorts"), QStringLiteral("h"), QStringLiteral("81"), QStringLiteral("555"));
    Load();
    MoveIn(QStringLiteral("h")); // the first free one, A
    ASSERT_EQ(members->topLevelItemCount(), 1);
    // Once A leaves the free tree, SameHttp and SameRtsp sit at free rows 0 and 1, so idx - 2
    // picks recorder idx. Each clashes with A on host and one port, so each stays free.
    for (int idx : {2, 3}) {
        free->clearSelection();
        free->topLevelItem(idx - 2)->setSelected(true);
        Child<QPushButton>(page.get(), "in")->click();
        EXPECT_EQ(members->topLevelItemCount(), 1) << idx;
        EXPECT_EQ(GroupOf(idx), QStringLiteral("-1"));
    }
    // OtherPorts is free row 2. It shares only the host with A and is accepted.
    free->clearSelection();
    free->topLevelItem(2)->setSelected(true);
    Child<QPushButton>(page.get(), "in")->click();
    EXPECT_EQ(members->topLevelItemCount(), 2);
    // Refusals are silent: no box opened.
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(GroupPageTest, DiscardBringsTheMembershipBack) {
    SeedGroup(QStringLiteral("G1"));
    SeedGroup(QStringLiteral("G2"));
    Seed(QStringLiteral("A"), QStringLiteral("host-a"));
    const int b = Seed(QStringLiteral("B"), QStringLiteral("host-b"));
    // B joins group 1 before Load, so the page starts with B as G1's member.
    ASSERT_TRUE(book.addDeviceInGroup(1, b));
    Load();
    MoveIn(QStringLiteral("host-a"));
    MoveOut(QStringLiteral("host-b"));
    EXPECT_EQ(GroupOf(1), QStringLiteral("1"));
    EXPECT_EQ(GroupOf(2), QStringLiteral("-1"));
    // Discard answers the box that opens on switching to G2. Both rows return to their state
    // before the moves, and no transaction is left open.
    boxes.answer(QMessageBox::Discard);
    list->setCurrentRow(1);
    EXPECT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(GroupOf(1), QStringLiteral("-1"));
    EXPECT_EQ(GroupOf(2), QStringLiteral("1"));
    EXPECT_EQ(book.transactionDepth(), 0);
    // Coming back to G1 shows B again and opens no box, because the discarded group has no changes
    // left.
    list->setCurrentRow(0);
    EXPECT_EQ(TreeHosts(members), QStringList{"host-b"});
    EXPECT_EQ(boxes.boxes.size(), 1); // nothing left to save
}

// Save, chosen on leaving the group, commits both the move and the rename, and a second connection
// on the book file sees them.
TEST_F(GroupPageTest, SaveCommitsMovesAndRename) {
    SeedGroup(QStringLiteral("G1"));
    SeedGroup(QStringLiteral("G2"));
    Seed(QStringLiteral("A"), QStringLiteral("host-a"));
    Load();
    MoveIn(QStringLiteral("host-a"));
    name->setText(QStringLiteral("Renamed"));
    // The list item follows the name field as it is typed, before any save.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Renamed"));
    boxes.answer(QMessageBox::Save);
    list->setCurrentRow(1);
    EXPECT_EQ(book.transactionDepth(), 0);
    DataBaseManager other; // committed: another connection sees it
    ASSERT_TRUE(other.open(home.bookPath()));
    EXPECT_EQ(DeviceRow(other.database, 1).value(1), QStringLiteral("1"));
    // groupNameDupulicatCheck is true while a group has that name.
    EXPECT_TRUE(other.groupNameDupulicatCheck(QStringLiteral("Renamed")));
}

TEST_F(GroupPageTest, RefusedNamesKeepTheGroupSelected) {
    SeedGroup(QStringLiteral("G1"));
    SeedGroup(QStringLiteral("G2"));
    Load();
    const std::pair<const char*, const char*> cases[] = {
        {"", "Input field was entered incorrectly / please enter the GroupName"},
        {"G2", "GroupName was duplicated / please enter other GroupName"}};
    // Each refused name meets two answers: Save for the switch, then Ok for the error box. Row 0
    // stays current.
    for (const auto& [typed, expected] : cases) {
        name->setText(QString::fromLatin1(typed));
        // Clearing the record each round puts the error text at index 1, right after the
        // Save/Discard box.
        boxes.boxes.clear();
        boxes.answer({QMessageBox::Save, QMessageBox::Ok});
        list->setCurrentRow(1);
        ASSERT_EQ(boxes.boxes.size(), 2);
        EXPECT_EQ(boxes.texts()[1], QString::fromLatin1(expected));
        EXPECT_EQ(list->currentRow(), 0);
    }
    EXPECT_EQ(boxes.unexpected, 0);
}

// With no group listed, the members tree is disabled. Adding a group enables it and names the
// group Untitle1.
TEST_F(GroupPageTest, NewGroupWritesItsMembersOnlyWhenSaved) {
    Seed(QStringLiteral("A"), QStringLiteral("host-a"));
    Seed(QStringLiteral("B"), QStringLiteral("host-b"));
    Load();
    EXPECT_FALSE(members->isEnabled());
    Child<QPushButton>(page.get(), "add")->click();
    EXPECT_TRUE(members->isEnabled());
    EXPECT_EQ(name->text(), QStringLiteral("Untitle1"));
    MoveIn(QStringLiteral("host-b"));
    MoveIn(QStringLiteral("host-a"));
    // The new group's moves stay inside the page: the rows keep -1 and no transaction opens.
    EXPECT_EQ(GroupOf(1), QStringLiteral("-1"));
    EXPECT_EQ(book.transactionDepth(), 0);

    // Reloading the trees of an unsaved group keeps each recorder in one tree only.
    page->resetDeviceTreeWidget();
    // The rows still read -1, yet members show both recorders and free shows none, so both trees
    // are rebuilt from the page's pending moves.
    page->resetGroupInfoTreeWidget();
    EXPECT_EQ(TreeHosts(members), (QStringList{"host-b", "host-a"}));
    EXPECT_TRUE(TreeHosts(free).isEmpty());

    // Saving writes group 1 into both rows and clears the modified state.
    EXPECT_TRUE(page->SaveCurrentItem());
    EXPECT_EQ(GroupOf(1), QStringLiteral("1"));
    EXPECT_EQ(GroupOf(2), QStringLiteral("1"));
    EXPECT_FALSE(page->checkModify());
}

// Deleting the selected group asks nothing. It frees its member, removes its name and selects the
// next group, G2, whose free tree now holds host-a.
TEST_F(GroupPageTest, DeletingAGroupFreesItsMembers) {
    SeedGroup(QStringLiteral("G1"));
    SeedGroup(QStringLiteral("G2"));
    const int a = Seed(QStringLiteral("A"), QStringLiteral("host-a"));
    ASSERT_TRUE(book.addDeviceInGroup(1, a));
    Load();
    Child<QPushButton>(page.get(), "delete")->click();
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(GroupOf(a), QStringLiteral("-1"));
    EXPECT_FALSE(book.groupNameDupulicatCheck(QStringLiteral("G1")));
    EXPECT_EQ(ListTexts(list), QStringList{"G2"});
    EXPECT_EQ(name->text(), QStringLiteral("G2"));
    EXPECT_EQ(TreeHosts(free), QStringList{"host-a"});
}

} // namespace
