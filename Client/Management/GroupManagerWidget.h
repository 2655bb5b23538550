#pragma once

#include <QList>
#include <QWidget>

class CustomListWidget;
class DataBaseManager;
class DeviceTreeWidgetItem;
class GroupInfoItem;
class QLabel;
class QLineEdit;
class QTreeWidget;

// The "Group" page of the group manage dialog: the groups of the device book, the selected group's name, its members
// (at most two) and the recorders in no group, with moves between the two trees. Moves of a stored group are written
// at once inside a transaction that lasts until the group is saved or its changes discarded. Works on the dialog's
// book, which it does not own. GUI thread only.
class GroupManagerWidget : public QWidget {
    Q_OBJECT
public:
    explicit GroupManagerWidget(QWidget* parent);

    void setDBMgr(DataBaseManager* book);
    bool checkModify();
    bool SaveCurrentItem();
    void resetDeviceTreeWidget();
    void resetGroupInfoTreeWidget();

signals:
    void SaveGroupInfo();
    void DeleteGrouInfo();

public slots:
    void OnGroupAdd();
    void OnGroupDelete();
    void OnChangeEditGroupName(QString text);
    void OnAddDeviceInGroup();
    void OnDelDeviceInGroup();
    void OnItemSelectChanged();

private:
    enum class Settled { Unchanged, Saved, Discarded, Cancelled, Refused };

    bool bookOpen() const;
    // Before the edited group is left: when it is new or changed, the prompt and its answer (Discard of a stored
    // group takes back its moves). A refusal shows its box and makes the edited group current again.
    Settled settleEdited();
    GroupInfoItem* currentGroup() const;
    void reselectEdited();
    void deleteItem(GroupInfoItem* item);
    void refill();
    void setEditorsEnabled(bool enabled);
    void updateMembersLabel();
    // The recorders whose group reference is `groupIdx`, as tree items (owned by the caller).
    QList<DeviceTreeWidgetItem*> loadRecorders(int groupIdx);
    // Fills the members tree of the edited group from the book.
    void fillMembers();
    // The checks before a group is written: the name is not empty and no other group has it. On refusal the box is
    // shown and the edited group becomes current again.
    bool nameAcceptable();
    // Writes the edited group: an insert with its members while it is new, else a rename that ends the page's
    // transaction. False with a box when the book refused.
    bool writeEdited();
    // The page's transaction around the moves of a stored group: opened by the first, ended by a save or a discard.
    bool openTransaction();
    void endTransaction(bool keep);

    DataBaseManager* book = nullptr;
    CustomListWidget* list;
    QTreeWidget* membersTree;
    QTreeWidget* freeTree;
    GroupInfoItem* edited = nullptr;
    int nameCounter = 1;
    bool inTransaction = false;
    QLineEdit* nameField;
    QLabel* membersLabel;
};
