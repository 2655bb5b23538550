/*
 * Edits the recorders of the device book. setDBMgr loads the stored rows into DeviceInfoItems, and
 * a selection change copies the selected item into the six fields, where edits stay until saved.
 * `edited` is the item whose values the fields show. When the selection moves away, settleEdited
 * checks the name, asks Save/Discard/Cancel, and reselects the item on a refusal or Cancel.
 * writeItem inserts a new item (idx -1) or updates a stored one, and only on success copies the
 * fields back into the item. The two port fields check each other as they change; `filling` turns
 * those checks off while an item is being loaded.
 */
#include "Client/Management/DeviceManagerWidget.h"

#include "Client/Book/DataBaseManager.h"
#include "Client/Management/CustomListWidget.h"
#include "Client/Management/DeviceInfoItem.h"
#include "Client/Management/EditorListPage.h"
#include "Client/Management/EditorMessages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExp>
#include <QRegExpValidator>
#include <QSpacerItem>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QVariant>

#include <vector>

namespace {

// Ports are checked by the numeric value of their digit text; anything above this is refused as it
// is typed.
constexpr int PortLimit = 65535;

// Title of the box columNullCheck shows for the first empty required field.
const QString InputError = QStringLiteral("Input field was entered incorrectly");

QLineEdit* makeField(QWidget* parent, int maxLength) {
    auto* field = new QLineEdit(parent);
    field->setFixedSize(218, 26);
    field->setMaxLength(maxLength);
    return field;
}

void informDuplicate() {
    EditorMessages::inform(QStringLiteral("DeviceName already exists"), QStringLiteral("please modify DeviceName"));
}

void informNotSaved() {
    EditorMessages::inform(QStringLiteral("DeviceInfo was not saved"),
                           QStringLiteral("the device book or the credential store refused it"));
}

} // namespace

// Builds the list column and the six fields, then gives each field an object name and a validator.
// Names and hosts share the name pattern, ports take digits only, and the id takes letters and
// digits. The fields go into a label/field grid and the signals are wired. Nothing is read from
// the book until setDBMgr.
DeviceManagerWidget::DeviceManagerWidget(DataBaseManager* book, QWidget* parent) : QWidget(parent), book(book) {
    list = new CustomListWidget(this);
    QPushButton* addButton = nullptr;
    QPushButton* delButton = nullptr;
    QVBoxLayout* listColumn =
        EditorListPage::makeListColumn(this, QStringLiteral("Device Name"), list, addButton, delButton);

    nameField = makeField(this, 64);
    hostField = makeField(this, 255);
    httpPortField = makeField(this, 5);
    rtspPortField = makeField(this, 5);
    userIdField = makeField(this, 64);
    passwordField = makeField(this, 64);
    passwordField->setEchoMode(QLineEdit::Password);
    nameField->setObjectName(QStringLiteral("name"));
    hostField->setObjectName(QStringLiteral("host"));
    httpPortField->setObjectName(QStringLiteral("httpPort"));
    rtspPortField->setObjectName(QStringLiteral("rtspPort"));
    userIdField->setObjectName(QStringLiteral("userId"));
    passwordField->setObjectName(QStringLiteral("password"));

    auto* nameValidator = new QRegExpValidator(QRegExp(QString::fromLatin1(EditorListPage::NamePattern)), this);
    // An empty port text also passes; the 0 to 65535 range is enforced by checkPort, not by the
    // validator, and the five-character limit caps the digits.
    auto* portValidator = new QRegExpValidator(QRegExp(QStringLiteral("^[0-9]*$")), this);
    nameField->setValidator(nameValidator);
    hostField->setValidator(nameValidator);
    httpPortField->setValidator(portValidator);
    rtspPortField->setValidator(portValidator);
    userIdField->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[A-Za-z0-9]*$")), this));

    auto* grid = new QGridLayout;
    const std::pair<const char*, QLineEdit*> rows[] = {{"Device Name", nameField},   {"IP/URL", hostField},
                                                       {"HTTP Port", httpPortField}, {"RTSP Port", rtspPortField},
                                                       {"Id", userIdField},          {"Password", passwordField}};
    int row = 0;
    for (const auto& [label, field] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    // Spacers pad the grid below the last row and to the right of the fields.
    grid->addItem(new QSpacerItem(10, 148), row, 0);
    grid->addItem(new QSpacerItem(276, 10), 0, 2);

    EditorListPage::makePage(this, listColumn, grid);

    connect(addButton, &QPushButton::clicked, this, &DeviceManagerWidget::OnDeviceAdd);
    connect(delButton, &QPushButton::clicked, this, &DeviceManagerWidget::OnDeviceDel);
    connect(list, &QListWidget::currentRowChanged, this, &DeviceManagerWidget::OnChangeItemRow);
    connect(list, &QListWidget::itemSelectionChanged, this, &DeviceManagerWidget::OnItemSelectChanged);
    connect(nameField, &QLineEdit::textChanged, this, &DeviceManagerWidget::OnDeviceNameChange);
    connect(httpPortField, &QLineEdit::textChanged, this, &DeviceManagerWidget::OnChangeHttpPortField);
    connect(rtspPortField, &QLineEdit::textChanged, this, &DeviceManagerWidget::OnChangeRtspPortField);
    connect(this, &DeviceManagerWidget::ChangeListItemRow, this, &DeviceManagerWidget::OnChangeListItemRow);
}

bool DeviceManagerWidget::bookOpen() const {
    return EditorListPage::bookOpen(book);
}

DeviceInfoItem* DeviceManagerWidget::currentDevice() const {
    return static_cast<DeviceInfoItem*>(list->currentItem());
}

// Keeps the book and, only when it is open, loads every device row in idx order. The rows are
// collected and the shared query finished before any other book call is made. Items are then added
// and row 0 made current, which fills the fields through the selection signal. With no rows the
// fields are disabled.
void DeviceManagerWidget::setDBMgr(DataBaseManager* book) {
    this->book = book;
    if (!bookOpen())
        return;
    struct Row {
        int idx;
        QString name, host, httpPort, rtspPort, userId, userPass;
    };
    std::vector<Row> rows;
    QSqlQuery& query = *book->query;
    if (query.exec(QStringLiteral("SELECT idx, name, host, httpport, rtspport, userid, userpass FROM devices "
                                  "ORDER BY idx"))) {
        while (query.next())
            rows.push_back({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                            query.value(3).toString(), query.value(4).toString(), query.value(5).toString(),
                            query.value(6).toString()});
    }
    query.finish();
    for (const Row& row : rows) {
        auto* item = new DeviceInfoItem;
        item->idx = row.idx;
        item->name = row.name;
        item->host = row.host;
        item->httpPort = row.httpPort;
        item->rtspPort = row.rtspPort;
        item->userId = row.userId;
        // The shown password is whatever devicePassword returns for this idx and the stored
        // userpass column.
        item->password = book->devicePassword(row.idx, row.userPass);
        item->setText(row.name);
        list->addItem(item);
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
    else
        setFieldsEnabled(false);
}

void DeviceManagerWidget::setFieldsEnabled(bool enabled) {
    for (QLineEdit* field : {nameField, hostField, httpPortField, rtspPortField, userIdField, passwordField})
        field->setEnabled(enabled);
}

void DeviceManagerWidget::fillFields(const DeviceInfoItem* item) {
    // The stored ports passed the checks when they were typed; checking them one by one against the other field's
    // old text would refuse a recorder whose HTTP port is the RTSP port of the one shown before.
    filling = true;
    nameField->setText(item->name);
    hostField->setText(item->host);
    httpPortField->setText(item->httpPort);
    rtspPortField->setText(item->rtspPort);
    userIdField->setText(item->userId);
    passwordField->setText(item->password);
    filling = false;
    // The last accepted ports are set only after filling, so a later refused edit falls back to
    // this item's own ports.
    lastHttpPort = item->httpPort;
    lastRtspPort = item->rtspPort;
}

void DeviceManagerWidget::copyFields(DeviceInfoItem* item) const {
    item->name = nameField->text();
    item->host = hostField->text();
    item->httpPort = httpPortField->text();
    item->rtspPort = rtspPortField->text();
    item->userId = userIdField->text();
    item->password = passwordField->text();
}

bool DeviceManagerWidget::writeItem(DeviceInfoItem* item) {
    if (!bookOpen())
        return false;
    // The record starts zeroed, so bytes that copyText does not write, including the last one,
    // stay zero.
    _QDeviceInfo info{};
    EditorListPage::copyText(info.name, nameField->text());
    EditorListPage::copyText(info.host, hostField->text());
    EditorListPage::copyText(info.httpport, httpPortField->text());
    EditorListPage::copyText(info.rtspport, rtspPortField->text());
    EditorListPage::copyText(info.userid, userIdField->text());
    EditorListPage::copyText(info.userpass, passwordField->text());
    // A new item takes the idx returned by the book; -1 means the insert failed, and the item
    // stays new and unchanged.
    if (item->idx == -1) {
        const int idx = book->addDeviceInfo(info);
        if (idx == -1)
            return false;
        item->idx = idx;
    } else {
        info.idx = item->idx;
        if (!book->updateDeviceInfo(info))
            return false;
    }
    // The copy happens only after the book accepted the values, so the item keeps matching the
    // stored row that columModifyCheck compares against.
    copyFields(item);
    return true;
}

// Asks the book with the typed name and this item's idx (-1 for a new item); a closed book never
// reports a conflict.
bool DeviceManagerWidget::nameTakenByOther(const DeviceInfoItem* item) {
    return bookOpen() && book->deviceNameDupulicatCheck(nameField->text(), item->idx);
}

// `edited` is cleared first so it can never point at a deleted item.
void DeviceManagerWidget::deleteItem(DeviceInfoItem* item) {
    if (edited == item)
        edited = nullptr;
    EditorListPage::deleteQuietly(list, item);
}

void DeviceManagerWidget::reselectEdited() {
    if (edited)
        list->setCurrentItem(edited);
}

// Checks name, host, RTSP port, then HTTP port, in that order, and reports only the first empty
// one; the id and password may stay empty.
bool DeviceManagerWidget::columNullCheck() {
    const std::pair<QLineEdit*, const char*> required[] = {{nameField, "please enter the DeviceName"},
                                                           {hostField, "please enter the IP/URL"},
                                                           {rtspPortField, "please enter the RTSP Port"},
                                                           {httpPortField, "please enter the HTTP Port"}};
    for (const auto& [field, informative] : required) {
        if (field->text().isEmpty()) {
            EditorMessages::inform(InputError, QString::fromLatin1(informative));
            return false;
        }
    }
    return true;
}

// Any field that differs from the item's stored copy counts as an unsaved change.
bool DeviceManagerWidget::columModifyCheck(DeviceInfoItem* item) {
    return nameField->text() != item->name || hostField->text() != item->host ||
           httpPortField->text() != item->httpPort || rtspPortField->text() != item->rtspPort ||
           userIdField->text() != item->userId || passwordField->text() != item->password;
}

// A new item always counts as modified, because it is not in the book yet.
bool DeviceManagerWidget::checkModify() {
    DeviceInfoItem* current = currentDevice();
    if (!current)
        return false;
    return current->idx == -1 || columModifyCheck(current);
}

DeviceManagerWidget::Settled DeviceManagerWidget::settleEdited() {
    // The name is checked before the prompt, so a duplicate name blocks leaving even when the user
    // would have discarded.
    if (nameTakenByOther(edited)) {
        informDuplicate();
        reselectEdited();
        return Settled::Refused;
    }
    // A stored, unchanged recorder needs no prompt; a new one is always asked about.
    if (edited->idx != -1 && !columModifyCheck(edited))
        return Settled::Unchanged;
    switch (EditorMessages::askToSave()) {
    case QMessageBox::Save:
        // A stored recorder is checked as a new one is: a row without host or port could never connect.
        if (!columNullCheck()) {
            reselectEdited();
            return Settled::Refused;
        }
        if (!writeItem(edited)) {
            informNotSaved();
            reselectEdited();
            return Settled::Refused;
        }
        return Settled::Saved;
    case QMessageBox::Discard:
        return Settled::Discarded;
    // Cancel, or any other answer such as closing the box, keeps the edited recorder current.
    default:
        reselectEdited();
        return Settled::Cancelled;
    }
}

// Runs on each selection change. Re-selecting the edited item, as reselectEdited does, returns at
// once. The first selection only loads the item; later ones settle the old item first, and a
// refusal leaves the selection where reselectEdited put it.
void DeviceManagerWidget::OnItemSelectChanged() {
    if (list->count() == 0) {
        setFieldsEnabled(false);
        return;
    }
    DeviceInfoItem* current = currentDevice();
    if (!current || edited == current)
        return;
    if (!edited) {
        edited = current;
        fillFields(current);
        return;
    }
    const Settled settled = settleEdited();
    if (settled == Settled::Refused)
        return;
    // A discarded new recorder was never stored, so its row is removed rather than kept with stale
    // texts.
    if (settled == Settled::Discarded && edited->idx == -1)
        deleteItem(edited);
    // Also after Cancel: the edited recorder shows its stored texts again.
    if (list->count() > 0 && currentDevice()) {
        edited = currentDevice();
        fillFields(edited);
    }
}

// An edited item is settled first; Refused or Cancelled stops the add.
void DeviceManagerWidget::OnDeviceAdd() {
    if (list->count() > 0 && edited) {
        const Settled settled = settleEdited();
        if (settled == Settled::Refused || settled == Settled::Cancelled)
            return;
        // If the discarded new recorder is the only row, it is kept and its fields except the name
        // are cleared, instead of being replaced. With more rows it is removed and the selection
        // reloaded. In both cases no second new row is added.
        if (settled == Settled::Discarded && edited->idx == -1) {
            if (list->count() == 1) {
                for (QLineEdit* field : {hostField, httpPortField, rtspPortField, userIdField, passwordField})
                    field->clear();
                nameField->setFocus();
            } else {
                deleteItem(edited);
                OnItemSelectChanged();
            }
            return;
        }
    }

    setFieldsEnabled(true);
    // insertUntitled adds the new item, using nameCounter and the lambda, which asks the book
    // whether a proposed name is already stored.
    auto* item = EditorListPage::insertUntitled<DeviceInfoItem>(
        list, nameCounter, [this](const QString& name) { return bookOpen() && book->deviceNameDupulicatCheck(name); });
    const QString name = item->name;
    // The new item becomes `edited` at once. The fields are cleared, and the name field gets its
    // name, selected so typing replaces it.
    edited = item;
    for (QLineEdit* field : {hostField, rtspPortField, httpPortField, userIdField, passwordField})
        field->clear();
    nameField->setText(name);
    nameField->setFocus();
    nameField->selectAll();
}

void DeviceManagerWidget::OnDeviceDel() {
    DeviceInfoItem* current = currentDevice();
    if (!current)
        return;
    // A stored recorder loses its devices row and its password. A new one was never stored, so it
    // only leaves the list.
    if (current->idx != -1) {
        if (!bookOpen())
            return;
        QSqlQuery& query = *book->query;
        query.prepare(QStringLiteral("DELETE FROM devices WHERE idx = ?"));
        query.addBindValue(current->idx);
        query.exec();
        query.finish();
        book->removePassword(current->idx);
    }
    // `edited` is cleared before deletion, so the following reload loads the next current item
    // without a prompt.
    edited = nullptr;
    deleteItem(current);
    OnItemSelectChanged();
}

void DeviceManagerWidget::OnDeviceNameChange(QString text) {
    // The list row follows the typed name as it changes; an empty text leaves the row's last text
    // in place.
    if (DeviceInfoItem* current = currentDevice(); current && !text.isEmpty())
        current->setText(text);
}

// Runs on each change of a port field. Example: with RTSP at 554, typing 554 as the HTTP port
// shows the same-port box and restores the last accepted HTTP text; typing 70000 shows the range
// box instead. Restoring fires textChanged again, and that text passes and is stored again.
void DeviceManagerWidget::checkPort(QLineEdit* field, QLineEdit* other, QString& lastAccepted, const QString& text,
                                    const QString& range, const QString& same) {
    if (filling)
        return;
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    // `ok` is false for an empty text, which the next test accepts as it is.
    if (ok && value > PortLimit) {
        EditorMessages::inform(range, QString(), true);
        field->setText(lastAccepted);
        return;
    }
    // An empty text, or one that differs from the other port, becomes the new fallback.
    if (text.isEmpty() || text != other->text()) {
        lastAccepted = text;
        return;
    }
    EditorMessages::inform(same, QString(), true);
    field->setText(lastAccepted);
}

void DeviceManagerWidget::OnChangeHttpPortField(QString text) {
    checkPort(httpPortField, rtspPortField, lastHttpPort, text, QStringLiteral("HTTP Port value is 0~65535"),
              QStringLiteral("Http Port can not be the same as RTSP port"));
}

void DeviceManagerWidget::OnChangeRtspPortField(QString text) {
    checkPort(rtspPortField, httpPortField, lastRtspPort, text, QStringLiteral("RTSP Port value is 0~65535"),
              QStringLiteral("RTSP Port can not be the same as HTTP port"));
}

// Saves the current item without a prompt. An empty required field, a duplicate name or a write
// the book refuses each shows its box and returns false.
bool DeviceManagerWidget::SaveCurrentItem() {
    DeviceInfoItem* current = currentDevice();
    if (!current)
        return false;
    if (!columNullCheck())
        return false;
    if (nameTakenByOther(current)) {
        informDuplicate();
        reselectEdited();
        return false;
    }
    if (!writeItem(current)) {
        informNotSaved();
        return false;
    }
    return true;
}

void DeviceManagerWidget::OnDeviceNameFieldFinish() {
    // Warns only when the typed name differs from the stored one and the book already has it; the
    // text stays, and only the focus goes back to the field.
    if (edited && nameField->text() != edited->name && bookOpen() &&
        book->deviceNameDupulicatCheck(nameField->text())) {
        informDuplicate();
        nameField->setFocus();
    }
}

// Nothing happens with a single row. A null `after` puts `before`'s stored name back into the name
// field. Otherwise only a new `after` matters: on Discard it is deleted, `before` is made current
// and selected, then row 0 becomes current and the list loses focus.
void DeviceManagerWidget::OnlistItemChanged(QListWidgetItem* before, QListWidgetItem* after) {
    if (list->count() == 1)
        return;
    if (!after) {
        if (before)
            nameField->setText(static_cast<DeviceInfoItem*>(before)->name);
        return;
    }
    if (static_cast<DeviceInfoItem*>(after)->idx != -1)
        return;
    if (EditorMessages::askToSave() != QMessageBox::Discard)
        return;
    deleteItem(static_cast<DeviceInfoItem*>(after));
    if (before) {
        list->setCurrentItem(before);
        before->setSelected(true);
    }
    list->setCurrentRow(0);
    list->clearFocus();
}

void DeviceManagerWidget::OnClickedListItem(QListWidgetItem*) {}

void DeviceManagerWidget::OnChangeItemRow(int) {}

void DeviceManagerWidget::OnChangeListItemRow(DeviceInfoItem*) {}
