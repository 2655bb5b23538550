#pragma once

#include <QList>
#include <QVariant>

// A node of the sample tree models: a folder (kind 0) or an address (kind 1) with one value; owns its children.
// GUI thread only.
class TreeItem {
public:
    TreeItem(const QVariant& data, int kind, TreeItem* parent);
    ~TreeItem();
    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    void appendChild(TreeItem* child);
    TreeItem* child(int row);
    TreeItem* parent();
    int childCount() const;
    QVariant data();
    int kind() const { return itemKind; }
    // The position among the parent's children: 0 without a parent, -1 when the parent does not list it.
    int row() const;

private:
    int itemKind;
    QList<TreeItem*> childItems;
    QVariant itemData;
    TreeItem* parentItem;
};
