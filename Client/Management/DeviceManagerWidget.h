#pragma once

#include <QString>
#include <QWidget>

class CustomListWidget;
class DataBaseManager;
class DeviceInfoItem;
class QLineEdit;
class QListWidgetItem;

// The "Devices" page of the group manage dialog: the recorders of the device book on the left, the selected one's
// six fields on the right; adds, deletes and saves recorders and asks before unsaved changes are lost. Works on the
// dialog's book, which it does not own. GUI thread only.
class DeviceManagerWidget : public QWidget {
    Q_OBJECT
public:
    DeviceManagerWidget(DataBaseManager* book, QWidget* parent);

    void setDBMgr(DataBaseManager* book);
    bool checkModify();
    bool SaveCurrentItem();
    bool columNullCheck();
    bool columModifyCheck(DeviceInfoItem* item);

signals:
    void SaveItem(DeviceInfoItem* item);
    void DeleteItem(DeviceInfoItem* item);
    void ChangeListItemRow(DeviceInfoItem* item);

public slots:
    void OnDeviceAdd();
    void OnDeviceDel();
    void OnItemSelectChanged();
    void OnDeviceNameChange(QString text);
    void OnChangeHttpPortField(QString text);
    void OnChangeRtspPortField(QString text);
    void OnDeviceNameFieldFinish();
    void OnlistItemChanged(QListWidgetItem* before, QListWidgetItem* after);
    void OnClickedListItem(QListWidgetItem* item);
    void OnChangeItemRow(int row);
    void OnChangeListItemRow(DeviceInfoItem* item);

private:
    enum class Settled { Unchanged, Saved, Discarded, Cancelled, Refused };

    bool bookOpen() const;
    // Before the edited recorder is left: the duplicate-name check, then, when it is new or changed, the prompt and
    // its answer. A refusal shows its box and makes the edited recorder current again, as Cancel does.
    Settled settleEdited();
    DeviceInfoItem* currentDevice() const;
    void setFieldsEnabled(bool enabled);
    void fillFields(const DeviceInfoItem* item);
    void copyFields(DeviceInfoItem* item) const;
    // Writes the fields for the item (an insert while it is new) and, when the book took them, copies them into it.
    bool writeItem(DeviceInfoItem* item);
    bool nameTakenByOther(const DeviceInfoItem* item);
    void reselectEdited();
    void deleteItem(DeviceInfoItem* item);
    // The port checks: `field` changed to `text`; `other` is the other port field.
    void checkPort(QLineEdit* field, QLineEdit* other, QString& lastAccepted, const QString& text, const QString& range,
                   const QString& same);

    DataBaseManager* book;
    CustomListWidget* list;
    int nameCounter = 1;
    QLineEdit* nameField;
    QLineEdit* hostField;
    QLineEdit* rtspPortField;
    QLineEdit* httpPortField;
    QLineEdit* userIdField;
    QLineEdit* passwordField;
    QString lastHttpPort;
    QString lastRtspPort;
    DeviceInfoItem* edited = nullptr;
    bool filling = false; // fields being filled from an item: its ports were checked when they were typed
};
