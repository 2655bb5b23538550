/*
 * Keeps the group list, the name field and two recorder trees in step with the book. `edited` is
 * the group the editor shows. Every selection change goes through settleEdited, which prompts for
 * a new or changed group before moving on, and then refill loads the newly current group. A new
 * group exists only in the list, with idx -1, until it is saved; its members then go into the book
 * with it. Member moves of a stored group are written at once inside the page's own transaction,
 * which a save commits and a discard rolls back. All queries share the book's single QSqlQuery and
 * are finished after use.
 */
#include "Client/Management/GroupManagerWidget.h"

#include "Client/Book/DataBaseManager.h"
#include "Client/Management/CustomListWidget.h"
#include "Client/Management/DeviceTreeWidgetItem.h"
#include "Client/Management/EditorListPage.h"
#include "Client/Management/EditorMessages.h"
#include "Client/Management/GroupInfoItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExp>
#include <QRegExpValidator>
#include <QSet>
#include <QSpacerItem>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVariant>

#include <vector>

namespace {

// -1 is both the idx of an unsaved group and the groupidx of a recorder in no group, so
// loadRecorders(NoGroup) lists the free recorders.
constexpr int NoGroup = -1;
// Enforced by OnAddDeviceInGroup and fillMembers; updateMembersLabel writes the 2 into its text by
// hand.
constexpr int MemberLimit = 2;

// The three columns follow the order in which loadRecorders fills each item's texts.
QTreeWidget* makeTree(QWidget* parent) {
    auto* tree = new QTreeWidget(parent);
    tree->setColumnCount(3);
    tree->setHeaderLabels({QStringLiteral("IP/URL"), QStringLiteral("HTTP Port"), QStringLiteral("RTSP Port")});
    tree->setColumnWidth(0, 140);
    tree->setColumnWidth(1, 60);
    tree->setColumnWidth(2, 60);
    tree->setRootIsDecorated(false);
    return tree;
}

// Removes the items without deleting them; the caller owns what comes back.
QList<DeviceTreeWidgetItem*> takeAll(QTreeWidget* tree) {
    QList<DeviceTreeWidgetItem*> items;
    while (tree->topLevelItemCount() > 0)
        items.append(static_cast<DeviceTreeWidgetItem*>(tree->takeTopLevelItem(0)));
    return items;
}

// Every item in the trees comes from loadRecorders, so each cast is to a DeviceTreeWidgetItem.
QSet<int> memberIdxs(QTreeWidget* tree) {
    QSet<int> idxs;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        idxs.insert(static_cast<DeviceTreeWidgetItem*>(tree->topLevelItem(i))->idx);
    return idxs;
}

} // namespace

// The add and delete buttons come back from makeListColumn through the references and are
// connected at the end.
GroupManagerWidget::GroupManagerWidget(QWidget* parent) : QWidget(parent) {
    list = new CustomListWidget(this);
    QPushButton* addButton = nullptr;
    QPushButton* delButton = nullptr;
    QVBoxLayout* listColumn =
        EditorListPage::makeListColumn(this, QStringLiteral("Group Name"), list, addButton, delButton);

    nameField = new QLineEdit(this);
    nameField->setObjectName(QStringLiteral("name"));
    nameField->setFixedSize(218, 24);
    nameField->setMaxLength(64);
    // The pattern admits only ASCII, so each character takes one UTF-8 byte: 64 characters make 64
    // bytes for copyText.
    nameField->setValidator(new QRegExpValidator(QRegExp(QString::fromLatin1(EditorListPage::NamePattern)), this));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Group Name"), this));
    nameRow->addItem(new QSpacerItem(10, 10));
    nameRow->addWidget(nameField);
    nameRow->addItem(new QSpacerItem(283, 10));

    membersLabel = new QLabel(this);
    membersLabel->setObjectName(QStringLiteral("membersLabel"));
    membersTree = makeTree(this);
    membersTree->setObjectName(QStringLiteral("members"));
    auto* membersColumn = new QVBoxLayout;
    membersColumn->addWidget(membersLabel);
    membersColumn->addWidget(membersTree);

    auto* inButton = new QPushButton(QStringLiteral("<<"), this);
    inButton->setObjectName(QStringLiteral("in"));
    inButton->setFixedSize(28, 32);
    auto* outButton = new QPushButton(QStringLiteral(">>"), this);
    outButton->setObjectName(QStringLiteral("out"));
    outButton->setFixedSize(28, 32);
    auto* moveColumn = new QVBoxLayout;
    moveColumn->addWidget(inButton);
    moveColumn->addWidget(outButton);

    freeTree = makeTree(this);
    freeTree->setObjectName(QStringLiteral("free"));
    auto* freeColumn = new QVBoxLayout;
    freeColumn->addWidget(new QLabel(QStringLiteral("Devices"), this));
    freeColumn->addWidget(freeTree);

    auto* trees = new QHBoxLayout;
    trees->setSpacing(7);
    trees->addLayout(membersColumn);
    trees->addLayout(moveColumn);
    trees->addLayout(freeColumn);
    auto* editor = new QVBoxLayout;
    editor->addLayout(nameRow);
    editor->addLayout(trees);

    EditorListPage::makePage(this, listColumn, editor);
    // Before any group is loaded, this reads "Members (0/2 max 2)".
    updateMembersLabel();

    connect(addButton, &QPushButton::clicked, this, &GroupManagerWidget::OnGroupAdd);
    connect(delButton, &QPushButton::clicked, this, &GroupManagerWidget::OnGroupDelete);
    connect(inButton, &QPushButton::clicked, this, &GroupManagerWidget::OnAddDeviceInGroup);
    connect(outButton, &QPushButton::clicked, this, &GroupManagerWidget::OnDelDeviceInGroup);
    connect(nameField, &QLineEdit::textChanged, this, &GroupManagerWidget::OnChangeEditGroupName);
    // insertAtTop and deleteQuietly block this signal; every other change of the current item
    // reaches OnItemSelectChanged.
    connect(list, &QListWidget::itemSelectionChanged, this, &GroupManagerWidget::OnItemSelectChanged);
}

bool GroupManagerWidget::bookOpen() const {
    return EditorListPage::bookOpen(book);
}

GroupInfoItem* GroupManagerWidget::currentGroup() const {
    return static_cast<GroupInfoItem*>(list->currentItem());
}

// Clears `edited` before the delete, so it never points at a freed item.
void GroupManagerWidget::deleteItem(GroupInfoItem* item) {
    if (edited == item)
        edited = nullptr;
    EditorListPage::deleteQuietly(list, item);
}

// setCurrentItem fires the selection signal again, but OnItemSelectChanged then finds edited ==
// current and returns at once.
void GroupManagerWidget::reselectEdited() {
    if (edited)
        list->setCurrentItem(edited);
}

void GroupManagerWidget::setEditorsEnabled(bool enabled) {
    membersTree->setEnabled(enabled);
    freeTree->setEnabled(enabled);
    nameField->setEnabled(enabled);
}

// With one member, for example, the label reads "Members (1/2 max 2)".
void GroupManagerWidget::updateMembersLabel() {
    membersLabel->setText(QStringLiteral("Members (%1/2 max 2)").arg(membersTree->topLevelItemCount()));
}

void GroupManagerWidget::setDBMgr(DataBaseManager* book) {
    this->book = book;
    if (!bookOpen())
        return;
    // All rows are read and the query finished before any item is made: setCurrentRow below fires
    // the selection handler, which runs its own queries on the same shared QSqlQuery.
    std::vector<std::pair<int, QString>> rows;
    QSqlQuery& query = *book->query;
    if (query.exec(QStringLiteral("SELECT idx, name FROM group_info ORDER BY idx"))) {
        while (query.next())
            rows.emplace_back(query.value(0).toInt(), query.value(1).toString());
    }
    query.finish();
    for (const auto& [idx, name] : rows) {
        auto* item = new GroupInfoItem;
        item->idx = idx;
        item->name = name;
        item->setText(name);
        list->addItem(item);
    }
    // On an empty list the editors are disabled, but the free tree is still filled.
    if (list->count() > 0)
        list->setCurrentRow(0);
    resetDeviceTreeWidget();
    if (list->count() == 0)
        setEditorsEnabled(false);
}

// Returns an empty list when prepare or exec fails. The ports are kept both as column texts and as
// ints; the duplicate check compares the ints.
QList<DeviceTreeWidgetItem*> GroupManagerWidget::loadRecorders(int groupIdx) {
    QList<DeviceTreeWidgetItem*> items;
    if (!bookOpen())
        return items;
    QSqlQuery& query = *book->query;
    if (query.prepare(QStringLiteral("SELECT host, httpport, rtspport, idx FROM devices WHERE groupidx = ? "
                                     "ORDER BY idx"))) {
        query.addBindValue(groupIdx);
        if (query.exec()) {
            while (query.next()) {
                QStringList columns{query.value(0).toString(), query.value(1).toString(), query.value(2).toString()};
                auto* item = new DeviceTreeWidgetItem(columns);
                item->host = columns[0];
                item->httpPort = columns[1].toInt();
                item->rtspPort = columns[2].toInt();
                item->idx = query.value(3).toInt();
                items.append(item);
            }
        }
    }
    query.finish();
    return items;
}

// Needs a non-null `edited`. A stored group's members are replaced by what the book has.
void GroupManagerWidget::fillMembers() {
    if (edited->idx != NoGroup) {
        qDeleteAll(takeAll(membersTree));
        for (DeviceTreeWidgetItem* item : loadRecorders(edited->idx))
            membersTree->addTopLevelItem(item);
    } else {
        // A new group's members are not written yet, and -1 means "in no group": keep those it holds that the
        // book still has free.
        const QList<DeviceTreeWidgetItem*> kept = takeAll(membersTree);
        // Example: kept members 5 and 9, and the book's free recorders are 3 and 9. The tree gets
        // a fresh item for 9; 5 is dropped because the book no longer has it free.
        QList<DeviceTreeWidgetItem*> free = loadRecorders(NoGroup);
        for (const DeviceTreeWidgetItem* member : kept) {
            // A reference, so a moved item is nulled in `free`, and the qDeleteAll below deletes
            // only the items left over.
            for (DeviceTreeWidgetItem*& item : free) {
                if (item && item->idx == member->idx && membersTree->topLevelItemCount() < MemberLimit) {
                    membersTree->addTopLevelItem(item); // fresh texts, the members' order
                    item = nullptr;
                }
            }
        }
        qDeleteAll(kept);
        qDeleteAll(free);
    }
    updateMembersLabel();
}

// Empties the free tree even when the book is closed.
void GroupManagerWidget::resetDeviceTreeWidget() {
    qDeleteAll(takeAll(freeTree));
    if (!bookOpen())
        return;
    const QSet<int> members = memberIdxs(membersTree); // a new group's members are still free in the book
    for (DeviceTreeWidgetItem* item : loadRecorders(NoGroup)) {
        if (members.contains(item->idx))
            delete item;
        else
            freeTree->addTopLevelItem(item);
    }
}

void GroupManagerWidget::resetGroupInfoTreeWidget() {
    // With no edited group or a closed book, the members tree is emptied instead.
    if (!edited || !bookOpen()) {
        qDeleteAll(takeAll(membersTree));
        updateMembersLabel();
        return;
    }
    fillMembers();
    if (edited->idx == NoGroup)
        resetDeviceTreeWidget(); // members the book no longer has free are back among the free ones, or gone
}

void GroupManagerWidget::refill() {
    edited = currentGroup();
    if (!edited)
        return;
    // setText fires textChanged, and OnChangeEditGroupName writes the same name into the list row.
    nameField->setText(edited->name);
    if (!bookOpen())
        return;
    fillMembers();
    resetDeviceTreeWidget();
}

bool GroupManagerWidget::checkModify() {
    GroupInfoItem* current = currentGroup();
    if (!current)
        return false;
    // A new group always counts as modified. An open page transaction counts even with the name
    // unchanged, because moves were already written.
    return inTransaction || nameField->text() != current->name || current->idx == NoGroup;
}

bool GroupManagerWidget::nameAcceptable() {
    const QString name = nameField->text();
    if (name.isEmpty()) {
        EditorMessages::inform(QStringLiteral("Input field was entered incorrectly"),
                               QStringLiteral("please enter the GroupName"));
        reselectEdited();
        return false;
    }
    // The duplicate check runs only for a new or renamed group, so saving a stored group under its
    // own name does not match itself.
    const bool renamed = edited->idx == NoGroup || name != edited->name;
    if (renamed && bookOpen() && book->groupNameDupulicatCheck(name)) {
        EditorMessages::inform(QStringLiteral("GroupName was duplicated"),
                               QStringLiteral("please enter other GroupName"));
        reselectEdited();
        return false;
    }
    return true;
}

bool GroupManagerWidget::openTransaction() {
    if (!bookOpen())
        return false;
    // Opened once per run of moves; later moves reuse it until endTransaction.
    if (!inTransaction) {
        if (!book->transaction())
            return false;
        inTransaction = true;
    }
    return true;
}

void GroupManagerWidget::endTransaction(bool keep) {
    // Only the page's own transaction: the dialog may hold one around it.
    if (!inTransaction)
        return;
    if (keep)
        book->commit();
    else
        book->rollback();
    inTransaction = false;
}

bool GroupManagerWidget::writeEdited() {
    bool written = false;
    if (bookOpen()) {
        // Zero-initialised, so the name field keeps its terminator after copyText.
        _QGroupInfo info{};
        EditorListPage::copyText(info.name, nameField->text());
        if (edited->idx == NoGroup) {
            const int idx = book->addGroupInfo(info);
            written = idx != NoGroup;
            if (written) {
                // Storing the new idx sends later saves down the rename path and makes member
                // moves write at once.
                edited->idx = idx;
                for (int i = 0; i < membersTree->topLevelItemCount(); ++i)
                    book->addDeviceInGroup(idx, static_cast<DeviceTreeWidgetItem*>(membersTree->topLevelItem(i))->idx);
            }
        } else {
            info.idx = edited->idx;
            written = book->updateGroupInfo(info);
            // Committing here also makes permanent the member moves written since openTransaction.
            if (written)
                endTransaction(true);
        }
    }
    if (!written) {
        EditorMessages::inform(QStringLiteral("GroupInfo was not saved"), QStringLiteral("the device book refused it"));
        reselectEdited();
        return false;
    }
    // The item's stored name changes only after a successful write, so a refused save keeps the
    // old name as the base for comparison.
    edited->name = nameField->text();
    edited->setText(edited->name);
    return true;
}

GroupManagerWidget::Settled GroupManagerWidget::settleEdited() {
    const bool isNew = edited->idx == NoGroup;
    // Only a stored group whose name is the same and that has no open transaction skips the
    // prompt.
    if (!isNew && !inTransaction && nameField->text() == edited->name)
        return Settled::Unchanged;
    switch (EditorMessages::askToSave()) {
    case QMessageBox::Save:
        return nameAcceptable() && writeEdited() ? Settled::Saved : Settled::Refused;
    case QMessageBox::Discard:
        // A new group has nothing in the book to roll back; the caller removes its item.
        if (!isNew)
            endTransaction(false);
        return Settled::Discarded;
    // Cancel, or closing the box, lands here.
    default:
        reselectEdited();
        return Settled::Cancelled;
    }
}

void GroupManagerWidget::OnItemSelectChanged() {
    GroupInfoItem* current = currentGroup();
    if (!current || edited == current)
        return;
    // On the first selection the current group becomes `edited` and its members are filled.
    // settleEdited then returns Unchanged for it, and refill loads it again.
    if (!edited) {
        edited = current;
        nameField->setText(current->name);
        if (!bookOpen())
            return;
        fillMembers();
    }
    const Settled settled = settleEdited();
    // reselectEdited has already made the edited group current again.
    if (settled == Settled::Refused || settled == Settled::Cancelled)
        return;
    // deleteItem clears `edited`, so refill starts from whatever item the list now has as current.
    if (settled == Settled::Discarded && edited->idx == NoGroup)
        deleteItem(edited);
    refill();
}

void GroupManagerWidget::OnGroupAdd() {
    // The edited group is settled first, just as on a selection change.
    if (list->count() > 0 && edited) {
        const Settled settled = settleEdited();
        if (settled == Settled::Refused || settled == Settled::Cancelled)
            return;
        if (settled == Settled::Discarded && edited->idx == NoGroup) {
            // The only item is kept, and the field gets the counter's next unused number. Example:
            // after "Untitle1" the counter is 2, so the field shows "Untitle2".
            if (list->count() == 1) {
                nameField->setText(QStringLiteral("Untitle%1").arg(nameCounter));
                nameField->setFocus();
            } else {
                deleteItem(edited);
                OnItemSelectChanged();
            }
            return;
        }
    }

    setEditorsEnabled(true);
    // Names already in the book count as taken; with a closed book, none do. The insert does not
    // fire the selection signal, so `edited` is set by hand below.
    auto* item = EditorListPage::insertUntitled<GroupInfoItem>(
        list, nameCounter, [this](const QString& name) { return bookOpen() && book->groupNameDupulicatCheck(name); });
    const QString name = item->name;
    nameField->setText(name);
    nameField->setFocus();
    nameField->selectAll();
    edited = item;
    // A new group starts with no members, and the free tree is reloaded to list every free
    // recorder.
    qDeleteAll(takeAll(membersTree));
    updateMembersLabel();
    resetDeviceTreeWidget();
}

void GroupManagerWidget::OnAddDeviceInGroup() {
    // Refused when the group is full or no group is edited; only the first selected recorder
    // moves.
    if (membersTree->topLevelItemCount() >= MemberLimit || !edited)
        return;
    const QList<QTreeWidgetItem*> selected = freeTree->selectedItems();
    if (selected.isEmpty())
        return;
    auto* recorder = static_cast<DeviceTreeWidgetItem*>(selected.first());
    for (int i = 0; i < membersTree->topLevelItemCount(); ++i) {
        const auto* member = static_cast<DeviceTreeWidgetItem*>(membersTree->topLevelItem(i));
        // Example: a member on host h with ports 80/554 blocks a candidate on h with ports
        // 8080/554, because the RTSP ports match.
        if (member->host == recorder->host &&
            (member->httpPort == recorder->httpPort || member->rtspPort == recorder->rtspPort))
            return;
    }
    // A stored group writes the move now, inside the page transaction. A new group moves only in
    // the trees, and writeEdited inserts its members.
    if (edited->idx != NoGroup) {
        if (!openTransaction())
            return;
        if (!book->addDeviceInGroup(edited->idx, recorder->idx))
            return; // the trees keep showing the book
    }
    membersTree->addTopLevelItem(freeTree->takeTopLevelItem(freeTree->indexOfTopLevelItem(recorder)));
    updateMembersLabel();
}

void GroupManagerWidget::OnDelDeviceInGroup() {
    const QList<QTreeWidgetItem*> selected = membersTree->selectedItems();
    if (selected.isEmpty() || !edited)
        return;
    auto* member = static_cast<DeviceTreeWidgetItem*>(selected.first());
    // Mirrors OnAddDeviceInGroup; the book call takes only the recorder's idx.
    if (edited->idx != NoGroup) {
        if (!openTransaction())
            return;
        if (!book->deleteDeviceInGroup(member->idx))
            return;
    }
    freeTree->addTopLevelItem(membersTree->takeTopLevelItem(membersTree->indexOfTopLevelItem(member)));
    updateMembersLabel();
}

void GroupManagerWidget::OnGroupDelete() {
    GroupInfoItem* current = currentGroup();
    if (!current || !bookOpen())
        return;
    // The members are set free before the group's row is deleted, so no recorder is left pointing
    // at a removed group. An unsaved group has no rows and only leaves the list.
    if (current->idx != NoGroup) {
        QSqlQuery& query = *book->query;
        query.prepare(QStringLiteral("UPDATE devices SET groupidx = ? WHERE groupidx = ?"));
        query.addBindValue(NoGroup);
        query.addBindValue(current->idx);
        query.exec();
        query.prepare(QStringLiteral("DELETE FROM group_info WHERE idx = ?"));
        query.addBindValue(current->idx);
        query.exec();
        query.finish();
    }
    // Cleared before the delete, so the selection handler that follows treats the next group as a
    // first selection and shows no prompt for the deleted one.
    edited = nullptr;
    deleteItem(current);
    OnItemSelectChanged();
}

void GroupManagerWidget::OnChangeEditGroupName(QString text) {
    // Mirrors typing into the list row; empty text is skipped so the row never goes blank. The
    // stored name changes only on save.
    if (GroupInfoItem* current = currentGroup(); current && !text.isEmpty())
        current->setText(text);
}

bool GroupManagerWidget::SaveCurrentItem() {
    // With no edited group there is nothing to save, and the answer is false.
    if (!edited)
        return false;
    return nameAcceptable() && writeEdited();
}
