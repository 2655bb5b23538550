#pragma once

#include "Client/Management/RootedTreeModel.h"

// A one-column sample model of folders and addresses, kept beside the real recorder list. GUI thread only.
class TreeModel : public RootedTreeModel {
    Q_OBJECT
public:
    explicit TreeModel(QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Appends a folder row without telling attached views.
    void addItem();

private:
    static void setupModelData(TreeItem* root);
};
