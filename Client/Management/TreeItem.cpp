/*
 * Keeps a tree in which each node owns its children through raw pointers and deletes them in its
 * destructor. A plain back pointer to the parent lets row() find the node's position by searching
 * the parent's child list.
 */
#include "Client/Management/TreeItem.h"

TreeItem::TreeItem(const QVariant& data, int kind, TreeItem* parent)
    : itemKind(kind), itemData(data), parentItem(parent) {}

TreeItem::~TreeItem() {
    qDeleteAll(childItems);
}

void TreeItem::appendChild(TreeItem* child) {
    childItems.append(child);
}

TreeItem* TreeItem::child(int row) {
    if (row < 0 || row >= childItems.size())
        return nullptr;
    return childItems.at(row);
}

TreeItem* TreeItem::parent() {
    return parentItem;
}

int TreeItem::childCount() const {
    return childItems.size();
}

QVariant TreeItem::data() {
    return itemData;
}

int TreeItem::row() const {
    if (!parentItem)
        return 0;
    return parentItem->childItems.indexOf(const_cast<TreeItem*>(this));
}
