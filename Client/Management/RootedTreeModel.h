#pragma once

#include <QAbstractItemModel>

#include <memory>

class TreeItem;

// The item-model operations the two sample tree models share, over a tree of TreeItem under one owned root whose
// value is the header. GUI thread only.
class RootedTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    RootedTreeModel(const QVariant& rootData, QObject* parent);
    ~RootedTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    TreeItem* root() const { return rootItem.get(); }
    static TreeItem* node(const QModelIndex& index);

private:
    std::unique_ptr<TreeItem> rootItem;
};
