/*
 * Fills a one-column sample tree at construction and gives its address rows an icon; the rest of
 * the model work comes from RootedTreeModel. The root's value is the header text, and each row's
 * kind decides whether it gets the icon.
 */
#include "Client/Management/TreeModel.h"

#include "Client/Management/TreeItem.h"

#include <QIcon>

namespace {

constexpr int FolderRow = 0;
constexpr int AddressRow = 1;

TreeItem* addRow(TreeItem* parent, const QString& text, int kind) {
    auto* item = new TreeItem(text, kind, parent);
    parent->appendChild(item);
    return item;
}

} // namespace

TreeModel::TreeModel(QObject* parent) : RootedTreeModel(QStringLiteral("dvrlist"), parent) {
    setupModelData(root());
}

int TreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
    // Only the decoration role of kind-1 rows is answered here; every other role and row falls
    // through to the base, which answers display text only.
    if (index.isValid() && role == Qt::DecorationRole && node(index)->kind() == AddressRow) {
        // Made once and kept for the life of the process.
        static const QIcon* const icon = new QIcon(QStringLiteral(":/images/icons/sp_tricon_dvr_e.png"));
        return *icon;
    }
    return RootedTreeModel::data(index, role);
}

void TreeModel::addItem() {
    addRow(root(), QStringLiteral("local212313123"), FolderRow);
}

void TreeModel::setupModelData(TreeItem* root) {
    TreeItem* local1 = addRow(root, QStringLiteral("local1"), FolderRow);
    addRow(local1, QStringLiteral("192.168.0.10"), AddressRow);
    addRow(local1, QStringLiteral("192.168.0.11"), AddressRow);
    TreeItem* local2 = addRow(root, QStringLiteral("local2"), FolderRow);
    addRow(local2, QStringLiteral("192.168.1.10"), AddressRow);
    addRow(local2, QStringLiteral("192.168.1.11"), AddressRow);
    TreeItem* local3 = addRow(root, QStringLiteral("local3"), FolderRow);
    // Gives local3 one hundred address children, numbered 0 through 99 in the last part.
    for (int i = 0; i < 100; ++i)
        addRow(local3, QStringLiteral("10.0.3.%1").arg(i), AddressRow);
}
