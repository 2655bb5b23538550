#pragma once

#include <QListWidgetItem>
#include <QString>

// One group in the group editor's list, with its stored name. GUI thread only.
class GroupInfoItem : public QListWidgetItem {
public:
    GroupInfoItem();

    int idx = -1; // -1 while the group is not in the book
    QString name;
};
