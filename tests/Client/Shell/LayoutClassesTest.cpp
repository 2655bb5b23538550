/*
 * Checks that MainLayout installs itself on its host with zero spacing and builds a frame grid
 * that has no parent. It also checks that LayoutManager's grid frames a green content widget
 * holding a fold button, and that AddLeftWidget puts a widget into the content row. ExpectFrame
 * holds the border checks that both tests share.
 */
#include "Client/Shell/LayoutManager.h"
#include "Client/Shell/MainLayout.h"
#include "Client/Shell/TreeView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// MainLayout keeps no items: a subclass supplies them.
class ItemLayout : public MainLayout {
public:
    using MainLayout::MainLayout;
    // The layout owns the items handed to it, so it deletes them when it is destroyed.
    ~ItemLayout() override { qDeleteAll(items); }
    void addItem(QLayoutItem* item) override { items.append(item); }
    int count() const override { return items.size(); }
    // QList::value returns nullptr past the end, which tells callers walking the items that there
    // are no more.
    QLayoutItem* itemAt(int index) const override { return items.value(index); }
    QLayoutItem* takeAt(int index) override {
        // An index out of range returns nullptr instead of tripping QList's bounds assertion.
        return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
    }
    QSize sizeHint() const override { return {}; }

private:
    QList<QLayoutItem*> items;
};

void ExpectFrame(QGridLayout* grid) {
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->spacing(), 0);
    const struct {
        int row, column;
        QSize fixed; // 0 where the piece stretches
    } pieces[] = {{0, 0, {4, 0}}, {0, 2, {4, 0}}, {1, 0, {4, 4}}, {1, 1, {0, 4}}, {1, 2, {4, 4}}};
    for (const auto& piece : pieces) {
        QLayoutItem* item = grid->itemAtPosition(piece.row, piece.column);
        ASSERT_TRUE(item && item->widget()) << piece.row << "," << piece.column;
        if (piece.fixed.width() != 0) {
            EXPECT_EQ(item->widget()->maximumWidth(), piece.fixed.width());
        }
        if (piece.fixed.height() != 0) {
            EXPECT_EQ(item->widget()->maximumHeight(), piece.fixed.height());
        }
        EXPECT_TRUE(item->widget()->styleSheet().contains(":/images/frame/skin_frame_"));
    }
}

TEST(LayoutClassesTest, MainLayoutBuildsAnUnattachedFrameGrid) {
    TreeView treeView;
    (void)treeView;
    QWidget host;
    auto* layout = new ItemLayout(&host);
    EXPECT_EQ(host.layout(), layout);
    EXPECT_EQ(layout->spacing(), 0);
    // With no parent, the grid is only built here and not placed in the host's layout.
    EXPECT_EQ(layout->FrameGrid()->parent(), nullptr);
    ExpectFrame(layout->FrameGrid());
}

TEST(LayoutClassesTest, LayoutManagerFramesAContentRowWithAFoldButton) {
    auto manager = std::make_unique<LayoutManager>();
    QGridLayout* grid = manager->GetMainLayout();
    ExpectFrame(grid);
    // Cell (0, 1) is the one the frame pieces leave free, so it holds the content widget.
    QWidget* content = grid->itemAtPosition(0, 1)->widget();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->styleSheet(), "background-color : green");
    auto* row = qobject_cast<QHBoxLayout*>(content->layout());
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->count(), 3);
    auto* button = content->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "<");
    EXPECT_EQ(button->maximumSize(), QSize(8, 140));

    auto* left = new QWidget();
    manager->AddLeftWidget(left);
    EXPECT_EQ(left->parentWidget(), content);
    EXPECT_EQ(row->itemAt(0)->layout()->itemAt(0)->widget(), left);

    // Installed on a window, the grid and its widgets belong to it; the manager may go first or last.
    {
        auto window = std::make_unique<QWidget>();
        // Installing the grid reparents its widgets to the window, so content now reports the
        // window as its parent.
        window->setLayout(grid);
        EXPECT_EQ(content->parentWidget(), window.get());
        manager.reset();
    }
    // Never installed: the manager deletes it all (the sanitizer's leak check would tell).
    LayoutManager unused;
}

} // namespace
