#include "Client/Management/DeviceManagerWidget.h"

#include "Client/Book/DataBaseManager.h"
#include "Client/Management/CustomListWidget.h"
#include "Client/Management/DeviceInfoItem.h"
#include "Client/Management/EditorHelper.h"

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

constexpr int PortLimit = 65535;

const QString InputError = QStringLiteral("Input field was entered incorrectly");

QLineEdit* makeField(QWidget* parent, int maxLength) {
    auto* field = new QLineEdit(parent);
    field->setFixedSize(218, 26);
    field->setMaxLength(maxLength);
    return field;
}

void informDuplicate() {
    EditorHelper::inform(QStringLiteral("DeviceName already exists"), QStringLiteral("please modify DeviceName"));
}

void informNotSaved() {
    EditorHelper::inform(QStringLiteral("DeviceInfo was not saved"),
                         QStringLiteral("the device book or the credential store refused it"));
}

} // namespace

DeviceManagerWidget::DeviceManagerWidget(DataBaseManager* book, QWidget* parent) : QWidget(parent), m_book(book) {
    m_list = new CustomListWidget(this);
    QPushButton* addButton = nullptr;
    QPushButton* delButton = nullptr;
    QVBoxLayout* listColumn =
        EditorHelper::makeListColumn(this, QStringLiteral("Device Name"), m_list, addButton, delButton);

    m_name = makeField(this, 64);
    m_host = makeField(this, 255);
    m_httpPort = makeField(this, 5);
    m_rtspPort = makeField(this, 5);
    m_userId = makeField(this, 64);
    m_password = makeField(this, 64);
    m_password->setEchoMode(QLineEdit::Password);
    m_name->setObjectName(QStringLiteral("name"));
    m_host->setObjectName(QStringLiteral("host"));
    m_httpPort->setObjectName(QStringLiteral("httpPort"));
    m_rtspPort->setObjectName(QStringLiteral("rtspPort"));
    m_userId->setObjectName(QStringLiteral("userId"));
    m_password->setObjectName(QStringLiteral("password"));

    auto* nameValidator = new QRegExpValidator(QRegExp(QString::fromLatin1(EditorHelper::NamePattern)), this);
    auto* portValidator = new QRegExpValidator(QRegExp(QStringLiteral("^[0-9]*$")), this);
    m_name->setValidator(nameValidator);
    m_host->setValidator(nameValidator);
    m_httpPort->setValidator(portValidator);
    m_rtspPort->setValidator(portValidator);
    m_userId->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[A-Za-z0-9]*$")), this));

    auto* grid = new QGridLayout;
    const std::pair<const char*, QLineEdit*> rows[] = {{"Device Name", m_name},   {"IP/URL", m_host},
                                                       {"HTTP Port", m_httpPort}, {"RTSP Port", m_rtspPort},
                                                       {"Id", m_userId},          {"Password", m_password}};
    int row = 0;
    for (const auto& [label, field] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    }
    grid->addItem(new QSpacerItem(10, 148), row, 0);
    grid->addItem(new QSpacerItem(276, 10), 0, 2);

    EditorHelper::makePage(this, listColumn, grid);

    connect(addButton, &QPushButton::clicked, this, &DeviceManagerWidget::OnDeviceAdd);
    connect(delButton, &QPushButton::clicked, this, &DeviceManagerWidget::OnDeviceDel);
    connect(m_list, &QListWidget::currentRowChanged, this, &DeviceManagerWidget::OnChangeItemRow);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &DeviceManagerWidget::OnItemSelectChanged);
    connect(m_name, &QLineEdit::textChanged, this, &DeviceManagerWidget::OnDeviceNameChange);
    connect(m_httpPort, &QLineEdit::textChanged, this, &DeviceManagerWidget::OnChangeHttpPortField);
    connect(m_rtspPort, &QLineEdit::textChanged, this, &DeviceManagerWidget::OnChangeRtspPortField);
    connect(this, &DeviceManagerWidget::ChangeListItemRow, this, &DeviceManagerWidget::OnChangeListItemRow);
}

bool DeviceManagerWidget::bookOpen() const {
    return EditorHelper::bookOpen(m_book);
}

DeviceInfoItem* DeviceManagerWidget::currentDevice() const {
    return static_cast<DeviceInfoItem*>(m_list->currentItem());
}

void DeviceManagerWidget::setDBMgr(DataBaseManager* book) {
    m_book = book;
    if (!bookOpen())
        return;
    struct Row {
        int idx;
        QString name, host, httpPort, rtspPort, userId, userPass;
    };
    std::vector<Row> rows;
    QSqlQuery& query = *m_book->query;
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
        item->password = m_book->devicePassword(row.idx, row.userPass);
        item->setText(row.name);
        m_list->addItem(item);
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    else
        setFieldsEnabled(false);
}

void DeviceManagerWidget::setFieldsEnabled(bool enabled) {
    for (QLineEdit* field : {m_name, m_host, m_httpPort, m_rtspPort, m_userId, m_password})
        field->setEnabled(enabled);
}

void DeviceManagerWidget::fillFields(const DeviceInfoItem* item) {
    // The stored ports passed the checks when they were typed; checking them one by one against the other field's
    // old text would refuse a recorder whose HTTP port is the RTSP port of the one shown before.
    m_filling = true;
    m_name->setText(item->name);
    m_host->setText(item->host);
    m_httpPort->setText(item->httpPort);
    m_rtspPort->setText(item->rtspPort);
    m_userId->setText(item->userId);
    m_password->setText(item->password);
    m_filling = false;
    m_lastHttpPort = item->httpPort;
    m_lastRtspPort = item->rtspPort;
}

void DeviceManagerWidget::copyFields(DeviceInfoItem* item) const {
    item->name = m_name->text();
    item->host = m_host->text();
    item->httpPort = m_httpPort->text();
    item->rtspPort = m_rtspPort->text();
    item->userId = m_userId->text();
    item->password = m_password->text();
}

bool DeviceManagerWidget::writeItem(DeviceInfoItem* item) {
    if (!bookOpen())
        return false;
    _QDeviceInfo info{};
    EditorHelper::copyText(info.name, m_name->text());
    EditorHelper::copyText(info.host, m_host->text());
    EditorHelper::copyText(info.httpport, m_httpPort->text());
    EditorHelper::copyText(info.rtspport, m_rtspPort->text());
    EditorHelper::copyText(info.userid, m_userId->text());
    EditorHelper::copyText(info.userpass, m_password->text());
    if (item->idx == -1) {
        const int idx = m_book->addDeviceInfo(info);
        if (idx == -1)
            return false;
        item->idx = idx;
    } else {
        info.idx = item->idx;
        if (!m_book->updateDeviceInfo(info))
            return false;
    }
    copyFields(item);
    return true;
}

bool DeviceManagerWidget::nameTakenByOther(const DeviceInfoItem* item) {
    return bookOpen() && m_book->deviceNameDupulicatCheck(m_name->text(), item->idx);
}

void DeviceManagerWidget::deleteItem(DeviceInfoItem* item) {
    if (m_edited == item)
        m_edited = nullptr;
    EditorHelper::deleteQuietly(m_list, item);
}

void DeviceManagerWidget::reselectEdited() {
    if (m_edited)
        m_list->setCurrentItem(m_edited);
}

bool DeviceManagerWidget::columNullCheck() {
    const std::pair<QLineEdit*, const char*> required[] = {{m_name, "please enter the DeviceName"},
                                                           {m_host, "please enter the IP/URL"},
                                                           {m_rtspPort, "please enter the RTSP Port"},
                                                           {m_httpPort, "please enter the HTTP Port"}};
    for (const auto& [field, informative] : required) {
        if (field->text().isEmpty()) {
            EditorHelper::inform(InputError, QString::fromLatin1(informative));
            return false;
        }
    }
    return true;
}

bool DeviceManagerWidget::columModifyCheck(DeviceInfoItem* item) {
    return m_name->text() != item->name || m_host->text() != item->host || m_httpPort->text() != item->httpPort ||
           m_rtspPort->text() != item->rtspPort || m_userId->text() != item->userId ||
           m_password->text() != item->password;
}

bool DeviceManagerWidget::checkModify() {
    DeviceInfoItem* current = currentDevice();
    if (!current)
        return false;
    return current->idx == -1 || columModifyCheck(current);
}

DeviceManagerWidget::Settled DeviceManagerWidget::settleEdited() {
    if (nameTakenByOther(m_edited)) {
        informDuplicate();
        reselectEdited();
        return Settled::Refused;
    }
    if (m_edited->idx != -1 && !columModifyCheck(m_edited))
        return Settled::Unchanged;
    switch (EditorHelper::askToSave()) {
    case QMessageBox::Save:
        // A stored recorder is checked as a new one is: a row without host or port could never connect.
        if (!columNullCheck()) {
            reselectEdited();
            return Settled::Refused;
        }
        if (!writeItem(m_edited)) {
            informNotSaved();
            reselectEdited();
            return Settled::Refused;
        }
        return Settled::Saved;
    case QMessageBox::Discard:
        return Settled::Discarded;
    default:
        reselectEdited();
        return Settled::Cancelled;
    }
}

void DeviceManagerWidget::OnItemSelectChanged() {
    if (m_list->count() == 0) {
        setFieldsEnabled(false);
        return;
    }
    DeviceInfoItem* current = currentDevice();
    if (!current || m_edited == current)
        return;
    if (!m_edited) {
        m_edited = current;
        fillFields(current);
        return;
    }
    const Settled settled = settleEdited();
    if (settled == Settled::Refused)
        return;
    if (settled == Settled::Discarded && m_edited->idx == -1)
        deleteItem(m_edited);
    // Also after Cancel: the edited recorder shows its stored texts again.
    if (m_list->count() > 0 && currentDevice()) {
        m_edited = currentDevice();
        fillFields(m_edited);
    }
}

void DeviceManagerWidget::OnDeviceAdd() {
    if (m_list->count() > 0 && m_edited) {
        const Settled settled = settleEdited();
        if (settled == Settled::Refused || settled == Settled::Cancelled)
            return;
        if (settled == Settled::Discarded && m_edited->idx == -1) {
            if (m_list->count() == 1) {
                for (QLineEdit* field : {m_host, m_httpPort, m_rtspPort, m_userId, m_password})
                    field->clear();
                m_name->setFocus();
            } else {
                deleteItem(m_edited);
                OnItemSelectChanged();
            }
            return;
        }
    }

    setFieldsEnabled(true);
    auto* item = EditorHelper::insertUntitled<DeviceInfoItem>(m_list, m_nameCounter, [this](const QString& name) {
        return bookOpen() && m_book->deviceNameDupulicatCheck(name);
    });
    const QString name = item->name;
    m_edited = item;
    for (QLineEdit* field : {m_host, m_rtspPort, m_httpPort, m_userId, m_password})
        field->clear();
    m_name->setText(name);
    m_name->setFocus();
    m_name->selectAll();
}

void DeviceManagerWidget::OnDeviceDel() {
    DeviceInfoItem* current = currentDevice();
    if (!current)
        return;
    if (current->idx != -1) {
        if (!bookOpen())
            return;
        QSqlQuery& query = *m_book->query;
        query.prepare(QStringLiteral("DELETE FROM devices WHERE idx = ?"));
        query.addBindValue(current->idx);
        query.exec();
        query.finish();
        m_book->removePassword(current->idx);
    }
    m_edited = nullptr;
    deleteItem(current);
    OnItemSelectChanged();
}

void DeviceManagerWidget::OnDeviceNameChange(QString text) {
    if (DeviceInfoItem* current = currentDevice(); current && !text.isEmpty())
        current->setText(text);
}

void DeviceManagerWidget::checkPort(QLineEdit* field, QLineEdit* other, QString& lastAccepted, const QString& text,
                                    const QString& range, const QString& same) {
    if (m_filling)
        return;
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    if (ok && value > PortLimit) {
        EditorHelper::inform(range, QString(), true);
        field->setText(lastAccepted);
        return;
    }
    if (text.isEmpty() || text != other->text()) {
        lastAccepted = text;
        return;
    }
    EditorHelper::inform(same, QString(), true);
    field->setText(lastAccepted);
}

void DeviceManagerWidget::OnChangeHttpPortField(QString text) {
    checkPort(m_httpPort, m_rtspPort, m_lastHttpPort, text, QStringLiteral("HTTP Port value is 0~65535"),
              QStringLiteral("Http Port can not be the same as RTSP port"));
}

void DeviceManagerWidget::OnChangeRtspPortField(QString text) {
    checkPort(m_rtspPort, m_httpPort, m_lastRtspPort, text, QStringLiteral("RTSP Port value is 0~65535"),
              QStringLiteral("RTSP Port can not be the same as HTTP port"));
}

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
    if (m_edited && m_name->text() != m_edited->name && bookOpen() &&
        m_book->deviceNameDupulicatCheck(m_name->text())) {
        informDuplicate();
        m_name->setFocus();
    }
}

void DeviceManagerWidget::OnlistItemChanged(QListWidgetItem* before, QListWidgetItem* after) {
    if (m_list->count() == 1)
        return;
    if (!after) {
        if (before)
            m_name->setText(static_cast<DeviceInfoItem*>(before)->name);
        return;
    }
    if (static_cast<DeviceInfoItem*>(after)->idx != -1)
        return;
    if (EditorHelper::askToSave() != QMessageBox::Discard)
        return;
    deleteItem(static_cast<DeviceInfoItem*>(after));
    if (before) {
        m_list->setCurrentItem(before);
        before->setSelected(true);
    }
    m_list->setCurrentRow(0);
    m_list->clearFocus();
}

void DeviceManagerWidget::OnClickedListItem(QListWidgetItem*) {}

void DeviceManagerWidget::OnChangeItemRow(int) {}

void DeviceManagerWidget::OnChangeListItemRow(DeviceInfoItem*) {}
