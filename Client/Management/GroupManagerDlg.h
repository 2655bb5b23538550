#pragma once

#include <QDialog>

#include <memory>

class DataBaseManager;
class DeviceInfoItem;
class DeviceManagerWidget;
class GroupManagerWidget;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

// The modal dialog in which the user edits the device book: recorders on the "Devices" page, groups on the "Group"
// page, on a connection of its own to the book. Everything written while it is open is one transaction: Ok saves
// the pages and then commits, Cancel takes back every change. GUI thread only.
class GroupManagerDlg : public QDialog {
    Q_OBJECT
public:
    explicit GroupManagerDlg(QWidget* parent);
    ~GroupManagerDlg() override;

public slots:
    void OnOk();
    void OnCancel();
    void OnTabChanged(int tab);
    void OnDeviceBtnClicked();
    void OnGroupBtnClicked();
    void OnSaveDeviceInfo(DeviceInfoItem* item);
    void OnDeleteDeviceInfo(DeviceInfoItem* item);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* deviceButton;
    QPushButton* groupButton;
    std::unique_ptr<QHBoxLayout> pageButtons; // never placed: the tab bar switches the pages
    QVBoxLayout* dialogLayout;
    QTabWidget* tabs;
    DeviceManagerWidget* devicePage;
    GroupManagerWidget* groupPage;
    std::unique_ptr<DataBaseManager> book;
};
