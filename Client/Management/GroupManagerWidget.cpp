#include "Client/Management/GroupManagerWidget.h"

#include "Client/Book/DataBaseManager.h"
#include "Client/Management/CustomListWidget.h"
#include "Client/Management/DeviceTreeWidgetItem.h"
#include "Client/Management/EditorHelper.h"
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

constexpr int NoGroup = -1;
constexpr int MemberLimit = 2;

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

QList<DeviceTreeWidgetItem*> takeAll(QTreeWidget* tree) {
    QList<DeviceTreeWidgetItem*> items;
    while (tree->topLevelItemCount() > 0)
        items.append(static_cast<DeviceTreeWidgetItem*>(tree->takeTopLevelItem(0)));
    return items;
}

QSet<int> memberIdxs(QTreeWidget* tree) {
    QSet<int> idxs;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        idxs.insert(static_cast<DeviceTreeWidgetItem*>(tree->topLevelItem(i))->idx);
    return idxs;
}

} // namespace

GroupManagerWidget::GroupManagerWidget(QWidget* parent) : QWidget(parent) {
    m_list = new CustomListWidget(this);
    QPushButton* addButton = nullptr;
    QPushButton* delButton = nullptr;
    QVBoxLayout* listColumn =
        EditorHelper::makeListColumn(this, QStringLiteral("Group Name"), m_list, addButton, delButton);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setFixedSize(218, 24);
    m_name->setMaxLength(64);
    m_name->setValidator(new QRegExpValidator(QRegExp(QString::fromLatin1(EditorHelper::NamePattern)), this));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Group Name"), this));
    nameRow->addItem(new QSpacerItem(10, 10));
    nameRow->addWidget(m_name);
    nameRow->addItem(new QSpacerItem(283, 10));

    m_membersLabel = new QLabel(this);
    m_membersLabel->setObjectName(QStringLiteral("membersLabel"));
    m_members = makeTree(this);
    m_members->setObjectName(QStringLiteral("members"));
    auto* membersColumn = new QVBoxLayout;
    membersColumn->addWidget(m_membersLabel);
    membersColumn->addWidget(m_members);

    auto* inButton = new QPushButton(QStringLiteral("<<"), this);
    inButton->setObjectName(QStringLiteral("in"));
    inButton->setFixedSize(28, 32);
    auto* outButton = new QPushButton(QStringLiteral(">>"), this);
    outButton->setObjectName(QStringLiteral("out"));
    outButton->setFixedSize(28, 32);
    auto* moveColumn = new QVBoxLayout;
    moveColumn->addWidget(inButton);
    moveColumn->addWidget(outButton);

    m_free = makeTree(this);
    m_free->setObjectName(QStringLiteral("free"));
    auto* freeColumn = new QVBoxLayout;
    freeColumn->addWidget(new QLabel(QStringLiteral("Devices"), this));
    freeColumn->addWidget(m_free);

    auto* trees = new QHBoxLayout;
    trees->setSpacing(7);
    trees->addLayout(membersColumn);
    trees->addLayout(moveColumn);
    trees->addLayout(freeColumn);
    auto* editor = new QVBoxLayout;
    editor->addLayout(nameRow);
    editor->addLayout(trees);

    EditorHelper::makePage(this, listColumn, editor);
    updateMembersLabel();

    connect(addButton, &QPushButton::clicked, this, &GroupManagerWidget::OnGroupAdd);
    connect(delButton, &QPushButton::clicked, this, &GroupManagerWidget::OnGroupDelete);
    connect(inButton, &QPushButton::clicked, this, &GroupManagerWidget::OnAddDeviceInGroup);
    connect(outButton, &QPushButton::clicked, this, &GroupManagerWidget::OnDelDeviceInGroup);
    connect(m_name, &QLineEdit::textChanged, this, &GroupManagerWidget::OnChangeEditGroupName);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &GroupManagerWidget::OnItemSelectChanged);
}

bool GroupManagerWidget::bookOpen() const {
    return EditorHelper::bookOpen(m_book);
}

GroupInfoItem* GroupManagerWidget::currentGroup() const {
    return static_cast<GroupInfoItem*>(m_list->currentItem());
}

void GroupManagerWidget::deleteItem(GroupInfoItem* item) {
    if (m_edited == item)
        m_edited = nullptr;
    EditorHelper::deleteQuietly(m_list, item);
}

void GroupManagerWidget::reselectEdited() {
    if (m_edited)
        m_list->setCurrentItem(m_edited);
}

void GroupManagerWidget::setEditorsEnabled(bool enabled) {
    m_members->setEnabled(enabled);
    m_free->setEnabled(enabled);
    m_name->setEnabled(enabled);
}

void GroupManagerWidget::updateMembersLabel() {
    m_membersLabel->setText(QStringLiteral("Members (%1/2 max 2)").arg(m_members->topLevelItemCount()));
}

void GroupManagerWidget::setDBMgr(DataBaseManager* book) {
    m_book = book;
    if (!bookOpen())
        return;
    std::vector<std::pair<int, QString>> rows;
    QSqlQuery& query = *m_book->query;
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
        m_list->addItem(item);
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    resetDeviceTreeWidget();
    if (m_list->count() == 0)
        setEditorsEnabled(false);
}

QList<DeviceTreeWidgetItem*> GroupManagerWidget::loadRecorders(int groupIdx) {
    QList<DeviceTreeWidgetItem*> items;
    if (!bookOpen())
        return items;
    QSqlQuery& query = *m_book->query;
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

void GroupManagerWidget::fillMembers() {
    if (m_edited->idx != NoGroup) {
        qDeleteAll(takeAll(m_members));
        for (DeviceTreeWidgetItem* item : loadRecorders(m_edited->idx))
            m_members->addTopLevelItem(item);
    } else {
        // A new group's members are not written yet, and -1 means "in no group": keep those it holds that the
        // book still has free.
        const QList<DeviceTreeWidgetItem*> kept = takeAll(m_members);
        QList<DeviceTreeWidgetItem*> free = loadRecorders(NoGroup);
        for (const DeviceTreeWidgetItem* member : kept) {
            for (DeviceTreeWidgetItem*& item : free) {
                if (item && item->idx == member->idx && m_members->topLevelItemCount() < MemberLimit) {
                    m_members->addTopLevelItem(item); // fresh texts, the members' order
                    item = nullptr;
                }
            }
        }
        qDeleteAll(kept);
        qDeleteAll(free);
    }
    updateMembersLabel();
}

void GroupManagerWidget::resetDeviceTreeWidget() {
    qDeleteAll(takeAll(m_free));
    if (!bookOpen())
        return;
    const QSet<int> members = memberIdxs(m_members); // a new group's members are still free in the book
    for (DeviceTreeWidgetItem* item : loadRecorders(NoGroup)) {
        if (members.contains(item->idx))
            delete item;
        else
            m_free->addTopLevelItem(item);
    }
}

void GroupManagerWidget::resetGroupInfoTreeWidget() {
    if (!m_edited || !bookOpen()) {
        qDeleteAll(takeAll(m_members));
        updateMembersLabel();
        return;
    }
    fillMembers();
    if (m_edited->idx == NoGroup)
        resetDeviceTreeWidget(); // members the book no longer has free are back among the free ones, or gone
}

void GroupManagerWidget::refill() {
    m_edited = currentGroup();
    if (!m_edited)
        return;
    m_name->setText(m_edited->name);
    if (!bookOpen())
        return;
    fillMembers();
    resetDeviceTreeWidget();
}

bool GroupManagerWidget::checkModify() {
    GroupInfoItem* current = currentGroup();
    if (!current)
        return false;
    return m_inTransaction || m_name->text() != current->name || current->idx == NoGroup;
}

bool GroupManagerWidget::nameAcceptable() {
    const QString name = m_name->text();
    if (name.isEmpty()) {
        EditorHelper::inform(QStringLiteral("Input field was entered incorrectly"),
                             QStringLiteral("please enter the GroupName"));
        reselectEdited();
        return false;
    }
    const bool renamed = m_edited->idx == NoGroup || name != m_edited->name;
    if (renamed && bookOpen() && m_book->groupNameDupulicatCheck(name)) {
        EditorHelper::inform(QStringLiteral("GroupName was duplicated"),
                             QStringLiteral("please enter other GroupName"));
        reselectEdited();
        return false;
    }
    return true;
}

bool GroupManagerWidget::openTransaction() {
    if (!bookOpen())
        return false;
    if (!m_inTransaction) {
        if (!m_book->transaction())
            return false;
        m_inTransaction = true;
    }
    return true;
}

void GroupManagerWidget::endTransaction(bool keep) {
    // Only the page's own transaction: the dialog may hold one around it.
    if (!m_inTransaction)
        return;
    if (keep)
        m_book->commit();
    else
        m_book->rollback();
    m_inTransaction = false;
}

bool GroupManagerWidget::writeEdited() {
    bool written = false;
    if (bookOpen()) {
        _QGroupInfo info{};
        EditorHelper::copyText(info.name, m_name->text());
        if (m_edited->idx == NoGroup) {
            const int idx = m_book->addGroupInfo(info);
            written = idx != NoGroup;
            if (written) {
                m_edited->idx = idx;
                for (int i = 0; i < m_members->topLevelItemCount(); ++i)
                    m_book->addDeviceInGroup(idx, static_cast<DeviceTreeWidgetItem*>(m_members->topLevelItem(i))->idx);
            }
        } else {
            info.idx = m_edited->idx;
            written = m_book->updateGroupInfo(info);
            if (written)
                endTransaction(true);
        }
    }
    if (!written) {
        EditorHelper::inform(QStringLiteral("GroupInfo was not saved"), QStringLiteral("the device book refused it"));
        reselectEdited();
        return false;
    }
    m_edited->name = m_name->text();
    m_edited->setText(m_edited->name);
    return true;
}

GroupManagerWidget::Settled GroupManagerWidget::settleEdited() {
    const bool isNew = m_edited->idx == NoGroup;
    if (!isNew && !m_inTransaction && m_name->text() == m_edited->name)
        return Settled::Unchanged;
    switch (EditorHelper::askToSave()) {
    case QMessageBox::Save:
        return nameAcceptable() && writeEdited() ? Settled::Saved : Settled::Refused;
    case QMessageBox::Discard:
        if (!isNew)
            endTransaction(false);
        return Settled::Discarded;
    default:
        reselectEdited();
        return Settled::Cancelled;
    }
}

void GroupManagerWidget::OnItemSelectChanged() {
    GroupInfoItem* current = currentGroup();
    if (!current || m_edited == current)
        return;
    if (!m_edited) {
        m_edited = current;
        m_name->setText(current->name);
        if (!bookOpen())
            return;
        fillMembers();
    }
    const Settled settled = settleEdited();
    if (settled == Settled::Refused || settled == Settled::Cancelled)
        return;
    if (settled == Settled::Discarded && m_edited->idx == NoGroup)
        deleteItem(m_edited);
    refill();
}

void GroupManagerWidget::OnGroupAdd() {
    if (m_list->count() > 0 && m_edited) {
        const Settled settled = settleEdited();
        if (settled == Settled::Refused || settled == Settled::Cancelled)
            return;
        if (settled == Settled::Discarded && m_edited->idx == NoGroup) {
            if (m_list->count() == 1) {
                m_name->setText(QStringLiteral("Untitle%1").arg(m_nameCounter));
                m_name->setFocus();
            } else {
                deleteItem(m_edited);
                OnItemSelectChanged();
            }
            return;
        }
    }

    setEditorsEnabled(true);
    auto* item = EditorHelper::insertUntitled<GroupInfoItem>(m_list, m_nameCounter, [this](const QString& name) {
        return bookOpen() && m_book->groupNameDupulicatCheck(name);
    });
    const QString name = item->name;
    m_name->setText(name);
    m_name->setFocus();
    m_name->selectAll();
    m_edited = item;
    qDeleteAll(takeAll(m_members));
    updateMembersLabel();
    resetDeviceTreeWidget();
}

void GroupManagerWidget::OnAddDeviceInGroup() {
    if (m_members->topLevelItemCount() >= MemberLimit || !m_edited)
        return;
    const QList<QTreeWidgetItem*> selected = m_free->selectedItems();
    if (selected.isEmpty())
        return;
    auto* recorder = static_cast<DeviceTreeWidgetItem*>(selected.first());
    for (int i = 0; i < m_members->topLevelItemCount(); ++i) {
        const auto* member = static_cast<DeviceTreeWidgetItem*>(m_members->topLevelItem(i));
        if (member->host == recorder->host &&
            (member->httpPort == recorder->httpPort || member->rtspPort == recorder->rtspPort))
            return;
    }
    if (m_edited->idx != NoGroup) {
        if (!openTransaction())
            return;
        if (!m_book->addDeviceInGroup(m_edited->idx, recorder->idx))
            return; // the trees keep showing the book
    }
    m_members->addTopLevelItem(m_free->takeTopLevelItem(m_free->indexOfTopLevelItem(recorder)));
    updateMembersLabel();
}

void GroupManagerWidget::OnDelDeviceInGroup() {
    const QList<QTreeWidgetItem*> selected = m_members->selectedItems();
    if (selected.isEmpty() || !m_edited)
        return;
    auto* member = static_cast<DeviceTreeWidgetItem*>(selected.first());
    if (m_edited->idx != NoGroup) {
        if (!openTransaction())
            return;
        if (!m_book->deleteDeviceInGroup(member->idx))
            return;
    }
    m_free->addTopLevelItem(m_members->takeTopLevelItem(m_members->indexOfTopLevelItem(member)));
    updateMembersLabel();
}

void GroupManagerWidget::OnGroupDelete() {
    GroupInfoItem* current = currentGroup();
    if (!current || !bookOpen())
        return;
    if (current->idx != NoGroup) {
        QSqlQuery& query = *m_book->query;
        query.prepare(QStringLiteral("UPDATE devices SET groupidx = ? WHERE groupidx = ?"));
        query.addBindValue(NoGroup);
        query.addBindValue(current->idx);
        query.exec();
        query.prepare(QStringLiteral("DELETE FROM group_info WHERE idx = ?"));
        query.addBindValue(current->idx);
        query.exec();
        query.finish();
    }
    m_edited = nullptr;
    deleteItem(current);
    OnItemSelectChanged();
}

void GroupManagerWidget::OnChangeEditGroupName(QString text) {
    if (GroupInfoItem* current = currentGroup(); current && !text.isEmpty())
        current->setText(text);
}

bool GroupManagerWidget::SaveCurrentItem() {
    if (!m_edited)
        return false;
    return nameAcceptable() && writeEdited();
}
