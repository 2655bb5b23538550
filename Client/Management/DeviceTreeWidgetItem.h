#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

// One recorder in the group editor's trees: columns host, HTTP port and RTSP port; the values are what the editor
// compares when it refuses a second member with the same address. GUI thread only.
class DeviceTreeWidgetItem : public QTreeWidgetItem {
public:
    explicit DeviceTreeWidgetItem(QStringList& columns);

    int idx = -1;
    int httpPort = -1;
    int rtspPort = -1;
    QString host;
};
