/*
 * Builds a tree model with three column headers over its root item. setupModelData adds nothing,
 * so the model has no rows.
 */
#include "Client/Management/DeviceTreeModel.h"

#include <QStringList>

DeviceTreeModel::DeviceTreeModel(QObject* parent)
    : RootedTreeModel(QStringList{QStringLiteral("IP/URL"), QStringLiteral("HTTP Port"), QStringLiteral("RTSP Port")},
                      parent) {
    setupModelData(root());
}

int DeviceTreeModel::columnCount(const QModelIndex&) const {
    return 3;
}

void DeviceTreeModel::setupModelData(TreeItem*) {}
