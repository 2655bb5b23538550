#include "Client/Management/TreeItem.h"

TreeItem::TreeItem(const QVariant& data, int kind, TreeItem* parent) : m_kind(kind), m_data(data), m_parent(parent) {}

TreeItem::~TreeItem() {
    qDeleteAll(m_children);
}

void TreeItem::appendChild(TreeItem* child) {
    m_children.append(child);
}

TreeItem* TreeItem::child(int row) {
    if (row < 0 || row >= m_children.size())
        return nullptr;
    return m_children.at(row);
}

TreeItem* TreeItem::parent() {
    return m_parent;
}

int TreeItem::childCount() const {
    return m_children.size();
}

QVariant TreeItem::data() {
    return m_data;
}

int TreeItem::row() const {
    if (!m_parent)
        return 0;
    return m_parent->m_children.indexOf(const_cast<TreeItem*>(this));
}
