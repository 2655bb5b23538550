#pragma once

#include <QModelIndex>
#include <QTreeWidget>

class QAction;

// The recorder list of the main window: groups with their recorders. It holds no device data; rows carry their role
// in their user data, written by the main window, and the widget offers the context menu that fits the current row
// and the double-click switch of an audio channel. GUI thread only.
class DvrListTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit DvrListTreeWidget(QWidget* parent = nullptr);

    // The row of the group connected now (not owned), set and cleared by the main window.
    QTreeWidgetItem* connectedGroupItem = nullptr;

signals:
    void ReqDeviceConnect(QModelIndex index);
    void ReqDeviceDisConnect(QModelIndex index);
    void ReqAllDeviceDisconnect();
    void ReqAudioChannelEnable(int deviceIdx, int audioChannel, bool bEnable);

public slots:
    void OnConnectClicked();
    void OnDisConnectClicked();
    void ReqAllDeviceDisConnect();
    void OnItemDoubleClicked(QTreeWidgetItem* item, int colum);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QAction* connectAction;
    QAction* disconnectAction;
    QAction* allDisconnectAction;
};
