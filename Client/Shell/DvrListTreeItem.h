#pragma once

#include <QString>
#include <QTreeWidgetItem>

// One row of the main window's device list: a group, or a recorder with the connection fields copied from its book
// row. The password stays in memory only and is never shown. GUI thread only; the view owns its rows.
class DvrListTreeItem : public QTreeWidgetItem {
public:
    enum Kind { Group = 0, Recorder = 1 };

    DvrListTreeItem();

    int kind = Group;
    int groupIdx = -1;
    int deviceIdx = -1;
    QString host;
    QString httpPort;
    QString rtspPort;
    QString userId;
    QString password;
    QString name;
};
