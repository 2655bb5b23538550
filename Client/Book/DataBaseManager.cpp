/*
 * Keeps the device book in a SQLite file reached through its own connection, while recorder
 * passwords go through a CredentialJournal to the credential store fixed at construction. open
 * first sets the file's mode, then connects, creates the two tables for a new file, and moves any
 * passwords left in the userpass column into the store. Each recorder write pairs a row statement
 * with a journal change, and when one half fails the half that succeeded is undone. Nested
 * transactions map the journal's depth to SQLite savepoints named by level, so the journal levels
 * and the savepoints must rise and fall together.
 */
#include "Client/Book/DataBaseManager.h"

#include "Client/Book/CredentialStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const CreateDevicesSql = "CREATE TABLE devices (idx INTEGER PRIMARY KEY,"
                                     "                                      groupidx INTEGER,"
                                     "                                      name varchar(255),"
                                     "                                      host varchar(255),"
                                     "                                      httpport varchar(5),"
                                     "                                      rtspport varchar(5),"
                                     "                                      userid varchar(255),"
                                     "                                      userpass varchar(255))";
const char* const CreateGroupsSql = "CREATE TABLE group_info (idx INTEGER PRIMARY KEY,"
                                    "                                        name varchar(255))";

// The groupidx of a recorder that is in no group. addDeviceInfo writes it for new rows and
// deleteDeviceInGroup puts it back.
constexpr int NoGroup = -1;
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
constexpr mode_t kOwnerBits = S_IRWXU;
// The group and other permission bits; if any of them is set on an existing book, keepOwnerOnly
// narrows the file's mode.
constexpr mode_t kOthersBits = S_IRWXG | S_IRWXO;
// The most recorders a group may hold, as enforced by addDeviceInGroup.
constexpr int GroupLimit = 2;

// A text field of a record: UTF-8 up to its terminator, never past the field.
template <size_t N> QString recordText(const char (&field)[N]) {
    return QString::fromUtf8(field, static_cast<int>(strnlen(field, N)));
}

// One savepoint name per nesting depth; depth 2, for example, gives book_level_2. transaction,
// commit and rollback each rebuild the name from the journal depth, so they name the same
// savepoint only while that depth matches the savepoints actually open.
QString savepointName(int level) {
    return QStringLiteral("book_level_%1").arg(level);
}

// The book holds hosts and user ids: no one but its owner reads it.
void keepOwnerOnly(const QString& path, bool isNew) {
    // Gives the path in the local 8-bit encoding that the POSIX calls below take.
    const QByteArray name = QFile::encodeName(path);
    if (isNew) {
        // Made empty here, readable by the owner alone; SQLite gives its journal and WAL files the same mode.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
        if (fd >= 0)
            ::close(fd);
        return;
    }
    // A book written before keeps hosts and user ids from other users too.
    struct stat status {};
    // Only a regular file owned by this user, with some group or other bit set, is changed. chmod
    // keeps just the owner bits, so mode 0644 becomes 0600 and 0755 becomes 0700.
    if (::stat(name.constData(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & kOthersBits) != 0 &&
        status.st_uid == ::geteuid())
        ::chmod(name.constData(), status.st_mode & kOwnerBits);
}

// The text columns of a recorder row in table order, name to userpass; userpass is written empty, the password
// goes to the credential store.
void bindDeviceTexts(QSqlQuery& query, const _QDeviceInfo& info) {
    query.addBindValue(recordText(info.name));
    query.addBindValue(recordText(info.host));
    query.addBindValue(recordText(info.httpport));
    query.addBindValue(recordText(info.rtspport));
    query.addBindValue(recordText(info.userid));
    query.addBindValue(QString(QLatin1String("")));
}

} // namespace

// The store is bound once, here, so a later setCurrent does not reach a book that already exists.
DataBaseManager::DataBaseManager() : store(CredentialStore::current()), journal(store) {}

DataBaseManager::~DataBaseManager() {
    // Closing would discard an open transaction anyway; this way the credential store follows it.
    rollbackAll();
    // The query and the database handle are released before removeDatabase, so that no object
    // still uses the connection when it is removed.
    if (query) {
        query->clear();
        delete query;
        query = nullptr;
    }
    database.close();
    database = QSqlDatabase();
    // connectionName is set before database.open, so a book whose open failed still removes its
    // connection here.
    if (!connectionName.isEmpty())
        QSqlDatabase::removeDatabase(connectionName);
}

bool DataBaseManager::open(const QString& path) {
    const QFileInfo file(path);
    if (file.isDir())
        return false;
    bool isNew = false;
    // A missing file is a new book. Its folder is made if needed, and it then gets the owner-only
    // mode and the two tables.
    if (!file.exists()) {
        QDir folder = file.absoluteDir();
        if (!folder.exists())
            folder.mkpath(QStringLiteral("."));
        isNew = true;
    }
    keepOwnerOnly(path, isNew);
    // A fresh unique connection name lets several books be open at once without sharing one Qt
    // connection.
    connectionName = QUuid::createUuid().toString();
    database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    database.setDatabaseName(path);
    if (!database.open()) {
        const QString reason = database.lastError().text(); // not shown
        Q_UNUSED(reason);
        return false;
    }
    // Opening again replaces the query left by an earlier open.
    delete query;
    query = new QSqlQuery(database);
    // A new file whose tables could not be made is removed, so the next open treats it as new
    // again.
    if (isNew && !createDefaultDb()) {
        if (QFile::exists(path))
            QFile::remove(path);
        return false;
    }
    // This runs on every open; a new book simply has no rows to move.
    moveLegacyPasswords();
    return true;
}

bool DataBaseManager::createDefaultDb() {
    QSqlQuery create(database);
    return create.exec(QString::fromLatin1(CreateDevicesSql)) && create.exec(QString::fromLatin1(CreateGroupsSql));
}

bool DataBaseManager::close() {
    return true;
}

// Binds the values in order and reads the count. Any failing step returns false, which is the same
// answer as a free name.
bool DataBaseManager::nameTaken(const char* sql, const QVariantList& values) {
    QSqlQuery count(database);
    if (!count.prepare(QString::fromLatin1(sql)))
        return false;
    for (const QVariant& value : values)
        count.addBindValue(value);
    if (!count.exec() || !count.next())
        return false;
    return count.value(0).toInt() > 0;
}

bool DataBaseManager::groupNameDupulicatCheck(QString name) {
    return nameTaken("SELECT COUNT(*) FROM group_info WHERE name = ?", {name});
}

bool DataBaseManager::deviceNameDupulicatCheck(QString name) {
    return nameTaken("SELECT COUNT(*) FROM devices WHERE name = ?", {name});
}

bool DataBaseManager::deviceNameDupulicatCheck(QString name, int idx) {
    return nameTaken("SELECT COUNT(*) FROM devices WHERE name = ? AND idx <> ?", {name, idx});
}

// Returns the largest idx, or 0 for an empty table or a failed query. The add methods use it plus
// one, so rows 1, 2 and 5 give the next idx 6, and an empty book gives 1.
int DataBaseManager::maxIdx(const char* countSql, const char* maxSql) {
    QSqlQuery statement(database);
    if (!statement.exec(QString::fromLatin1(countSql)))
        return 0;
    if (!statement.exec(QString::fromLatin1(maxSql)) || !statement.next())
        return 0;
    return statement.value(0).toInt(); // NULL for an empty table reads as 0
}

int DataBaseManager::getDeviceInfoMaxIdx() {
    return maxIdx("SELECT COUNT(*) FROM devices", "SELECT MAX(idx) FROM devices");
}

int DataBaseManager::getGroupInfoMaxIdx() {
    return maxIdx("SELECT COUNT(*) FROM group_info", "SELECT MAX(idx) FROM group_info");
}

// An empty password becomes an absent entry, so set removes any stored password rather than
// storing empty text. before receives the earlier entry, for a later restore.
bool DataBaseManager::setPassword(int idx, const QString& password, CredentialJournal::Entry* before) {
    CredentialJournal::Entry entry;
    entry.present = !password.isEmpty();
    entry.password = password;
    return journal.set(idx, entry, before);
}

int DataBaseManager::addDeviceInfo(_QDeviceInfo& info) {
    const int idx = getDeviceInfoMaxIdx() + 1;
    QSqlQuery insert(database);
    if (!insert.prepare(QStringLiteral("INSERT INTO devices (idx, groupidx, name, host, httpport, rtspport, userid, "
                                       "userpass) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")))
        return -1;
    insert.addBindValue(idx);
    // A new recorder starts in no group.
    insert.addBindValue(NoGroup);
    bindDeviceTexts(insert, info);
    if (!insert.exec())
        return -1;
    // Also for an empty password: an entry left by an earlier recorder of this idx must not pass to this one.
    if (!setPassword(idx, recordText(info.userpass))) {
        // The row is taken back, so the book does not keep a recorder whose password never reached
        // the store.
        QSqlQuery undo(database);
        undo.prepare(QStringLiteral("DELETE FROM devices WHERE idx = ?"));
        undo.addBindValue(idx);
        undo.exec();
        return -1;
    }
    return idx;
}

bool DataBaseManager::updateDeviceInfo(_QDeviceInfo& info) {
    CredentialJournal::Entry before;
    // The password is written first. If the store fails, nothing has changed yet; if the row write
    // fails afterwards, restore puts the earlier entry back.
    if (!setPassword(info.idx, recordText(info.userpass), &before))
        return false; // the row, and a password still in its column, stay as they were
    QSqlQuery update(database);
    if (!update.prepare(QStringLiteral("UPDATE devices SET name = ?, host = ?, httpport = ?, rtspport = ?, userid = ?, "
                                       "userpass = ? WHERE idx = ?"))) {
        journal.restore(info.idx, before);
        return false;
    }
    bindDeviceTexts(update, info);
    update.addBindValue(info.idx);
    if (!update.exec()) {
        journal.restore(info.idx, before);
        return false;
    }
    return true;
}

int DataBaseManager::addGroupInfo(_QGroupInfo& info) {
    // Like addDeviceInfo, this takes one past the largest group idx and returns -1 on any failure.
    const int idx = getGroupInfoMaxIdx() + 1;
    QSqlQuery insert(database);
    if (!insert.prepare(QStringLiteral("INSERT INTO group_info (idx, name) VALUES (?, ?)")))
        return -1;
    insert.addBindValue(idx);
    insert.addBindValue(recordText(info.name));
    return insert.exec() ? idx : -1;
}

bool DataBaseManager::updateGroupInfo(_QGroupInfo& info) {
    QSqlQuery update(database);
    if (!update.prepare(QStringLiteral("UPDATE group_info SET name = ? WHERE idx = ?")))
        return false;
    update.addBindValue(recordText(info.name));
    update.addBindValue(info.idx);
    return update.exec();
}

bool DataBaseManager::addDeviceInGroup(int groupIdx, int deviceIdx) {
    // Moving a recorder out to NoGroup needs no room check.
    if (groupIdx != NoGroup) {
        QSqlQuery members(database);
        // Counts the group's other members and leaves this recorder out. A recorder already in a
        // full group of two can therefore be saved again, while a third sees a count of 2 and is
        // refused.
        if (!members.prepare(QStringLiteral("SELECT COUNT(*) FROM devices WHERE groupidx = ? AND idx <> ?")))
            return false;
        members.addBindValue(groupIdx);
        members.addBindValue(deviceIdx);
        if (!members.exec() || !members.next() || members.value(0).toInt() >= GroupLimit)
            return false;
    }
    QSqlQuery update(database);
    if (!update.prepare(QStringLiteral("UPDATE devices SET groupidx = ? WHERE idx = ?")))
        return false;
    update.addBindValue(groupIdx);
    update.addBindValue(deviceIdx);
    return update.exec();
}

// Leaving a group is a move to NoGroup, which skips the size check.
bool DataBaseManager::deleteDeviceInGroup(int deviceIdx) {
    return addDeviceInGroup(NoGroup, deviceIdx);
}

bool DataBaseManager::transaction() {
    // Levels are numbered from 1. The journal opens its level only after SQLite has taken the
    // savepoint, so a failed SAVEPOINT leaves the depth unchanged. In SQLite a savepoint outside a
    // transaction starts one, and releasing that outermost savepoint commits it.
    const int level = journal.depth() + 1;
    QSqlQuery statement(database);
    if (!statement.exec(QStringLiteral("SAVEPOINT ") + savepointName(level)))
        return false;
    journal.begin();
    return true;
}

bool DataBaseManager::commit() {
    // The innermost level equals the journal depth. Releasing its savepoint merges it into the
    // level below, or at level 1 commits the whole transaction.
    const int level = journal.depth();
    if (level == 0)
        return false;
    QSqlQuery statement(database);
    if (!statement.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(level)))
        return false; // the transaction stays open
    journal.release();
    return true;
}

void DataBaseManager::rollback() {
    const int level = journal.depth();
    if (level == 0)
        return;
    QSqlQuery statement(database);
    if (!statement.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepointName(level)))
        return; // the rows stay, and so do their passwords
    // ROLLBACK TO undoes the rows but leaves the savepoint open. This RELEASE closes the level
    // before the journal puts the passwords back.
    statement.exec(QStringLiteral("RELEASE SAVEPOINT ") + savepointName(level));
    journal.undo();
}

bool DataBaseManager::commitAll() {
    // Commits from the innermost level outward and stops at the first failure.
    while (journal.depth() > 0)
        if (!commit())
            return false;
    return true;
}

void DataBaseManager::rollbackAll() {
    while (journal.depth() > 0) {
        const int level = journal.depth();
        rollback();
        // A rollback that could not run leaves the depth as it was, and returning here keeps the
        // loop from repeating it forever.
        if (journal.depth() == level)
            return;
    }
}

bool DataBaseManager::deleteDeviceInfo(int) {
    return true;
}

bool DataBaseManager::deleteGroupInfo(int) {
    return true;
}

int DataBaseManager::getDeviceCountInGroup(int) {
    return 1;
}

_QDeviceInfo* DataBaseManager::getDeviceInfo(int) {
    return nullptr;
}

_QGroupInfo* DataBaseManager::getGroupInfo(int) {
    return nullptr;
}

QString DataBaseManager::devicePassword(int idx, const QString& column) {
    QString password;
    // Any answer other than Found, including a store that did not answer, falls back to the column
    // text.
    if (store.readPassword(idx, password) == CredentialStore::ReadResult::Found)
        return password;
    return column;
}

void DataBaseManager::removePassword(int idx) {
    // An empty password removes the entry through the journal, so an open transaction can bring it
    // back on rollback.
    setPassword(idx, QString());
}

void DataBaseManager::moveLegacyPasswords() {
    // All rows are read first, and the select ends with its block before any row is written.
    std::vector<std::pair<int, QString>> legacy;
    {
        QSqlQuery rows(database);
        if (!rows.exec(QStringLiteral("SELECT idx, userpass FROM devices WHERE userpass <> ''")))
            return;
        while (rows.next())
            legacy.emplace_back(rows.value(0).toInt(), rows.value(1).toString());
    }
    for (const auto& [idx, password] : legacy) {
        if (!setPassword(idx, password))
            continue; // the column keeps it and the recorder keeps working with it
        QSqlQuery clear(database);
        // The userpass condition clears the column only while it still holds the password that was
        // just stored.
        clear.prepare(QStringLiteral("UPDATE devices SET userpass = ? WHERE idx = ? AND userpass = ?"));
        clear.addBindValue(QString(QLatin1String("")));
        clear.addBindValue(idx);
        clear.addBindValue(password);
        clear.exec();
    }
}
