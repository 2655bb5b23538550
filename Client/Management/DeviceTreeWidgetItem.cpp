/*
 * Creates a tree row whose column texts come from `columns`; idx and the ports stay -1 until the
 * editor sets them.
 */
#include "Client/Management/DeviceTreeWidgetItem.h"

DeviceTreeWidgetItem::DeviceTreeWidgetItem(QStringList& columns) : QTreeWidgetItem(columns, QTreeWidgetItem::Type) {}
