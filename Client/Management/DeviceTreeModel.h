#pragma once

#include "Client/Management/RootedTreeModel.h"

// A three-column model with the recorder column headers and no rows; nothing creates it. GUI thread only.
class DeviceTreeModel : public RootedTreeModel {
    Q_OBJECT
public:
    explicit DeviceTreeModel(QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;

private:
    static void setupModelData(TreeItem* root);
};
