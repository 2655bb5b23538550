/*
 * Checks the sample tree model, the recorder tree model and TreeItem. Each model is watched by
 * QAbstractItemModelTester in fatal mode for its whole test, so any broken index, parent or row
 * count aborts the run. TreeItem is tested directly for row lookup, bounds on child access and
 * parent links.
 */
#include "Client/Management/TreeModel.h"
#include "Client/Management/DeviceTreeModel.h"
#include "Client/Management/TreeItem.h"

#include <QAbstractItemModelTester>
#include <QIcon>

#include <gtest/gtest.h>

namespace {

TEST(TreeModelTest, SampleRowsUnderTheRoot) {
    TreeModel model;
    // The tester checks the model once when created and again on each change signal. addItem emits
    // none, so that change goes unchecked.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("dvrlist"));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    // Three folders under the root hold 2, 2 and 100 rows. Folders carry no icon, while leaves
    // carry one.
    ASSERT_EQ(model.rowCount(), 3);
    const int children[] = {2, 2, 100};
    for (int row = 0; row < 3; ++row) {
        const QModelIndex folder = model.index(row, 0);
        EXPECT_EQ(model.data(folder, Qt::DisplayRole).toString(), QStringLiteral("local%1").arg(row + 1));
        EXPECT_EQ(model.rowCount(folder), children[row]);
        EXPECT_FALSE(model.parent(folder).isValid());
        EXPECT_FALSE(model.data(folder, Qt::DecorationRole).isValid());
    }
    const QModelIndex local3 = model.index(2, 0);
    const QModelIndex first = model.index(0, 0, local3);
    const QModelIndex last = model.index(99, 0, local3);
    // The text before the last dot of a leaf is taken as it comes. Only the .0 and .99 endings are
    // checked, which makes row 99 the last of 100.
    const QString prefix = model.data(first, Qt::DisplayRole).toString().section(QLatin1Char('.'), 0, -2);
    EXPECT_EQ(model.data(first, Qt::DisplayRole).toString(), prefix + QStringLiteral(".0"));
    EXPECT_EQ(model.data(last, Qt::DisplayRole).toString(), prefix + QStringLiteral(".99"));
    EXPECT_EQ(model.parent(last), local3);
    EXPECT_EQ(model.data(last, Qt::DecorationRole).userType(), qMetaTypeId<QIcon>());
    EXPECT_EQ(model.flags(last), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    // Row 100 and column 1 lie outside the model and give invalid indexes.
    EXPECT_FALSE(model.index(100, 0, local3).isValid());
    EXPECT_FALSE(model.index(0, 1, local3).isValid());

    model.addItem(); // unannounced: only the count shows it
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(3, 0), Qt::DisplayRole).toString(), QStringLiteral("local212313123"));
}

TEST(TreeModelTest, DeviceModelHasRecorderHeadersAndNoRows) {
    DeviceTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.rowCount(), 0);
    // Section 1's header returns all three titles as one string list.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toStringList(),
              (QStringList{"IP/URL", "HTTP Port", "RTSP Port"}));
    EXPECT_FALSE(model.index(0, 0).isValid());
}

TEST(TreeModelTest, TreeItemRowsAndChildren) {
    // Children name the root as parent, but they count only once appendChild has listed them.
    TreeItem root(QStringLiteral("root"), 0, nullptr);
    auto* a = new TreeItem(QStringLiteral("a"), 0, &root);
    auto* b = new TreeItem(QStringLiteral("b"), 1, &root);
    root.appendChild(a);
    root.appendChild(b);
    TreeItem stray(QStringLiteral("stray"), 1, &root); // names a parent that does not list it
    EXPECT_EQ(root.row(), 0);
    EXPECT_EQ(b->row(), 1);
    // row() looks the item up among its parent's children, so an item that is not listed reports
    // -1. The root, which has no parent, reports 0.
    EXPECT_EQ(stray.row(), -1);
    EXPECT_EQ(root.child(1), b);
    EXPECT_EQ(root.child(2), nullptr);
    EXPECT_EQ(root.child(-1), nullptr);
    EXPECT_EQ(b->parent(), &root);
    EXPECT_EQ(b->data().toString(), QStringLiteral("b"));
    EXPECT_EQ(root.childCount(), 2);
}

} // namespace
