#pragma once

#include <QListWidgetItem>
#include <QString>

// One recorder in the device list editor: the book values the page compares and writes; the list text is what the
// user sees and may run ahead of the stored name. GUI thread only.
class DeviceInfoItem : public QListWidgetItem {
public:
    DeviceInfoItem();

    int idx = -1; // -1 while the recorder is not in the book
    QString name;
    QString host;
    QString rtspPort;
    QString httpPort;
    QString userId;
    QString password;
};
