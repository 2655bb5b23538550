/*
 * Builds a row as a base-type QTreeWidgetItem; its fields keep their defaults.
 */
#include "Client/Shell/DvrListTreeItem.h"

DvrListTreeItem::DvrListTreeItem() : QTreeWidgetItem(QTreeWidgetItem::Type) {}
