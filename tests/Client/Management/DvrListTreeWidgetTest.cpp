/*
 * Tests the recorder tree's context menu, its request signals and its double-click on audio
 * channels, on a tree built by hand. Each row's kind is read from column 0 under Role ("group", a
 * connect state or "audioChannel"), and column 2 holds a recorder's idx or a channel's state. The
 * menu tests read the popup that opens while the context-menu event is being sent, and choose
 * which group counts as connected by setting connectedGroupItem directly.
 */
#include "Client/Management/DvrListTreeWidget.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <tuple>

namespace {

constexpr int Role = Qt::UserRole;

// Sends a context-menu event and tells what the menu that opened held, "Text" for an enabled action and "(Text)"
// for a disabled one; empty when no menu opened. `choose` names an action to trigger instead of closing the menu.
QStringList OpenMenu(DvrListTreeWidget& tree, QContextMenuEvent::Reason reason, QPoint pos,
                     const QString& choose = QString()) {
    QStringList shown;
    // The timer can only fire while sendEvent is still running, that is, while an opened menu runs
    // its own event loop; when no popup opens, the timer dies with this function and shown stays
    // empty.
    QTimer catcher;
    QObject::connect(&catcher, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped so that the menu is read once.
        catcher.stop();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            shown << (action->isEnabled() ? action->text() : QStringLiteral("(%1)").arg(action->text()));
            if (action->text() == choose)
                chosen = action;
        }
        // Both the trigger and the close are queued, so they run from the menu's loop after this
        // timeout handler returns.
        if (chosen)
            QMetaObject::invokeMethod(
                menu,
                [menu, chosen] {
                    chosen->trigger();
                    menu->close();
                },
                Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
    });
    catcher.start(5);
    // The event goes to the viewport, with the global position mapped from it, as a real
    // right-click would.
    QContextMenuEvent event(reason, pos, tree.viewport()->mapToGlobal(pos));
    QApplication::sendEvent(tree.viewport(), &event);
    return shown;
}

class DeviceTreeTest : public ::testing::Test {
protected:
    // Layout: G1 holds R1 (connected, idx 1) and R2 (idle, idx 2), G2 holds R3 (idle, idx 3), and
    // G3 has no rows; the tree is shown and exposed so that visualItemRect gives real positions.
    void SetUp() override {
        tree.setColumnCount(3);
        group1 = AddGroup(QStringLiteral("G1"));
        connected = AddRecorder(group1, QStringLiteral("R1"), QStringLiteral("connect"), 1);
        idle = AddRecorder(group1, QStringLiteral("R2"), QStringLiteral("disconnect"), 2);
        group2 = AddGroup(QStringLiteral("G2"));
        elsewhere = AddRecorder(group2, QStringLiteral("R3"), QStringLiteral("disconnect"), 3);
        empty = AddGroup(QStringLiteral("G3"));
        tree.expandAll();
        tree.resize(300, 400);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
    QTreeWidgetItem* AddGroup(const QString& name) {
        auto* item = new QTreeWidgetItem(QStringList{name});
        item->setData(0, Role, QStringLiteral("group"));
        tree.addTopLevelItem(item);
        return item;
    }
    QTreeWidgetItem* AddRecorder(QTreeWidgetItem* group, const QString& name, const QString& state, int idx) {
        auto* item = new QTreeWidgetItem(group, QStringList{name});
        item->setData(0, Role, state);
        item->setData(2, Role, idx);
        return item;
    }
    QStringList MenuFor(QTreeWidgetItem* current, QTreeWidgetItem* connectedGroup, const QString& choose = QString()) {
        // A null connected group means nothing is connected.
        tree.connectedGroupItem = connectedGroup;
        if (current)
            tree.setCurrentItem(current);
        else
            tree.setCurrentIndex(QModelIndex());
        // With no current row, the point (5,5) is used, and the keyboard reason makes the event
        // carry it.
        const QPoint pos = current ? tree.visualItemRect(current).center() : QPoint(5, 5);
        return OpenMenu(tree, QContextMenuEvent::Keyboard, pos, choose);
    }

    DvrListTreeWidget tree;
    QTreeWidgetItem *group1, *connected, *idle, *group2, *elsewhere, *empty;
};

TEST_F(DeviceTreeTest, ContextMenuFitsTheRow) {
    struct Case {
        const char* what;
        QTreeWidgetItem* current;
        QTreeWidgetItem* connectedGroup;
        QStringList menu;
    };
    const QStringList disconnectOnly{"(&Connect)", "&Disconnect"};
    const QStringList connectOnly{"&Connect", "(&Disconnect)"};
    // A recorder gets a menu only when nothing is connected or its own group is; the connected
    // group gets AllDisconnect, and other groups get nothing. A disabled action shows in
    // parentheses.
    const Case cases[] = {
        {"no current row", nullptr, nullptr, {}},
        {"idle recorder, nothing connected", idle, nullptr, connectOnly},
        {"connected recorder, nothing connected", connected, nullptr, disconnectOnly},
        {"connected recorder of the connected group", connected, group1, disconnectOnly},
        {"idle recorder of the connected group", idle, group1, connectOnly},
        {"recorder of another group", elsewhere, group1, {}},
        {"recorder while a group without rows is connected", connected, empty, {}},
        {"the connected group", group1, group1, {"&AllDisconnect"}},
        {"another group", group2, group1, {}},
        {"a group, nothing connected", group1, nullptr, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuFor(c.current, c.connectedGroup), c.menu) << c.what;
}

TEST_F(DeviceTreeTest, ChosenActionsAskWithTheCurrentIndex) {
    QSignalSpy connects(&tree, &DvrListTreeWidget::ReqDeviceConnect);
    QSignalSpy disconnects(&tree, &DvrListTreeWidget::ReqDeviceDisConnect);
    QSignalSpy allDisconnects(&tree, &DvrListTreeWidget::ReqAllDeviceDisconnect);
    MenuFor(idle, group1, QStringLiteral("&Connect"));
    MenuFor(connected, group1, QStringLiteral("&Disconnect"));
    MenuFor(group1, group1, QStringLiteral("&AllDisconnect"));
    ASSERT_EQ(connects.size(), 1);
    // Each request carries the index of the current row: R2 for Connect and R1 for Disconnect.
    EXPECT_EQ(connects[0][0].value<QModelIndex>().data().toString(), QStringLiteral("R2"));
    ASSERT_EQ(disconnects.size(), 1);
    EXPECT_EQ(disconnects[0][0].value<QModelIndex>().data().toString(), QStringLiteral("R1"));
    EXPECT_EQ(allDisconnects.size(), 1);
}

TEST_F(DeviceTreeTest, RightClickOnEmptySpaceOpensNoMenu) {
    const QPoint below(20, tree.viewport()->height() - 5);
    // The point below every row hits no item.
    ASSERT_EQ(tree.itemAt(below), nullptr);
    tree.setCurrentItem(idle); // a row that has a menu of its own
    QTest::mouseClick(tree.viewport(), Qt::RightButton, Qt::NoModifier, below);
    // A mouse right-click on empty space opens no menu even though R2 is current, so the clicked
    // point decides and not the current row.
    EXPECT_EQ(OpenMenu(tree, QContextMenuEvent::Mouse, below), QStringList());
}

TEST_F(DeviceTreeTest, DoubleClickSwitchesOneAudioChannelOfARecorder) {
    auto* channel0 = new QTreeWidgetItem(idle, QStringList{QStringLiteral("Audio 1")});
    auto* channel1 = new QTreeWidgetItem(idle, QStringList{QStringLiteral("Audio 2")});
    // Channel 0 starts on (state 1) and channel 1 off (state 0).
    for (auto [item, number, state] : {std::tuple{channel0, 0, 1}, std::tuple{channel1, 1, 0}}) {
        item->setData(0, Role, QStringLiteral("audioChannel"));
        item->setData(1, Role, number);
        item->setData(2, Role, state);
    }
    QSignalSpy audio(&tree, &DvrListTreeWidget::ReqAudioChannelEnable);
    emit tree.itemDoubleClicked(channel1, 0);
    ASSERT_EQ(audio.size(), 1);
    // The arguments are the parent recorder's idx from its column 2 (2 for R2), the channel
    // number, and the new state; the item's stored state flips to match while the other channel
    // stays as it was.
    EXPECT_EQ(audio[0], (QVariantList{2, 1, true}));
    EXPECT_EQ(channel1->data(2, Role).toInt(), 1);
    EXPECT_EQ(channel0->data(2, Role).toInt(), 0);

    emit tree.itemDoubleClicked(channel1, 0);
    ASSERT_EQ(audio.size(), 2);
    EXPECT_EQ(audio[1], (QVariantList{2, 1, false}));
    EXPECT_EQ(channel1->data(2, Role).toInt(), 0);

    // Double-clicking a recorder or a group emits no audio request.
    emit tree.itemDoubleClicked(idle, 0);
    emit tree.itemDoubleClicked(group1, 0);
    EXPECT_EQ(audio.size(), 2);
}

} // namespace
