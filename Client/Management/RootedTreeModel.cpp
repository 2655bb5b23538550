/*
 * Maps Qt model indexes onto a tree of TreeItem nodes under a hidden root that this model owns and
 * whose value is the horizontal header. Every valid index stores its TreeItem as the internal
 * pointer: index() finds a child under the parent's node, or under the root for an invalid parent,
 * and parent() walks back up. Row counts and display text are read from the node an index points
 * to.
 */
#include "Client/Management/RootedTreeModel.h"

#include "Client/Management/TreeItem.h"

RootedTreeModel::RootedTreeModel(const QVariant& rootData, QObject* parent)
    : QAbstractItemModel(parent), rootItem(std::make_unique<TreeItem>(rootData, 0, nullptr)) {}

RootedTreeModel::~RootedTreeModel() = default;

TreeItem* RootedTreeModel::node(const QModelIndex& index) {
    // Only for indexes this model made; the pointer is cast back without any check.
    return static_cast<TreeItem*>(index.internalPointer());
}

QModelIndex RootedTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    TreeItem* owner = parent.isValid() ? node(parent) : rootItem.get();
    if (TreeItem* child = owner->child(row))
        return createIndex(row, column, child);
    return QModelIndex();
}

QModelIndex RootedTreeModel::parent(const QModelIndex& index) const {
    if (!index.isValid())
        return QModelIndex();
    TreeItem* owner = node(index)->parent();
    // Top-level items report the invalid index as their parent, because the root has no index of
    // its own.
    if (!owner || owner == rootItem.get())
        return QModelIndex();
    return createIndex(owner->row(), 0, owner);
}

int RootedTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    return parent.isValid() ? node(parent)->childCount() : rootItem->childCount();
}

Qt::ItemFlags RootedTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant RootedTreeModel::headerData(int, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return rootItem->data();
    return QVariant();
}

QVariant RootedTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    return node(index)->data();
}
