#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QDialog;
class QPushButton;

// The "DVR List" title bar over the device list, with the connect and group-manager buttons. GUI thread.
class DVRListTitleWidget : public QWidget {
    Q_OBJECT
public:
    explicit DVRListTitleWidget(QWidget* parent);
    ~DVRListTitleWidget() override;

    void SetConnectBtnEnable(bool enable);
    void SetGroupMgrBtnEnable(bool enable);

    // Makes the group manage dialog that the group-manager button runs (the main window passes one that creates it
    // without a parent); without it the button does nothing.
    void SetGroupManagerDialogFactory(std::function<std::unique_ptr<QDialog>()> factory);

signals:
    void ConnectClicked();
    void GroupManagerFinish();

public slots:
    void OnConnectBtnClicked();
    void OnGroupManagerBtnClicked();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage titleLeft;  // drawn at the right end
    QImage titleRight; // drawn at the left end
    QImage titleCentre;
    QImage section;
    QPushButton* connectButton;
    QPushButton* groupManagerButton;
    std::function<std::unique_ptr<QDialog>()> dialogFactory;
};
