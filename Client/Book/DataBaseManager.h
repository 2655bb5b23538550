#pragma once

#include "Client/Book/BookRecords.h"
#include "Client/Book/CredentialJournal.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class CredentialStore;
class QSqlQuery;

// The device book: the recorders and groups the user knows, in a SQLite file, with the recorders' passwords in the
// credential store (the column userpass is written empty). GUI thread only.
class DataBaseManager {
public:
    DataBaseManager();
    ~DataBaseManager();
    DataBaseManager(const DataBaseManager&) = delete;
    DataBaseManager& operator=(const DataBaseManager&) = delete;

    bool open(const QString& path);
    bool createDefaultDb();
    bool close();

    bool groupNameDupulicatCheck(QString name);
    bool deviceNameDupulicatCheck(QString name);
    bool deviceNameDupulicatCheck(QString name, int idx);

    int getDeviceInfoMaxIdx();
    int addDeviceInfo(_QDeviceInfo& info);
    bool updateDeviceInfo(_QDeviceInfo& info);
    int getGroupInfoMaxIdx();
    int addGroupInfo(_QGroupInfo& info);
    bool updateGroupInfo(_QGroupInfo& info);
    // Refused when the group has its two recorders already.
    bool addDeviceInGroup(int groupIdx, int deviceIdx);
    bool deleteDeviceInGroup(int deviceIdx);

    // Transactions nest: the first opens one, later ones mark points inside it that commit() keeps and rollback()
    // returns to. The credential store follows the rows back on a rollback.
    bool transaction();
    bool commit();
    void rollback();
    // Ends every open level; false when a commit failed (the levels from that one on stay open).
    bool commitAll();
    void rollbackAll();
    int transactionDepth() const { return journal.depth(); }

    bool deleteDeviceInfo(int idx);
    bool deleteGroupInfo(int idx);
    int getDeviceCountInGroup(int groupIdx);
    _QDeviceInfo* getDeviceInfo(int idx);
    _QGroupInfo* getGroupInfo(int idx);

    // The stored password of the recorder, else the text of its userpass column (a book written before).
    QString devicePassword(int idx, const QString& column);
    void removePassword(int idx);

    QSqlDatabase database;
    QSqlQuery* query = nullptr;
    QString connectionName;

private:
    int maxIdx(const char* countSql, const char* maxSql);
    bool nameTaken(const char* sql, const QVariantList& values);
    bool setPassword(int idx, const QString& password, CredentialJournal::Entry* before = nullptr);
    // Moves passwords found in the userpass column into the credential store.
    void moveLegacyPasswords();

    CredentialStore& store;
    CredentialJournal journal;
};
