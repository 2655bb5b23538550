#pragma once

// What the device-book and editor tests share: a temporary home folder, an in-memory credential store in place of
// the Secret Service, records and direct reads of the book's rows.

#include "Client/Book/BookRecords.h"
#include "Client/Book/CredentialStore.h"
#include "Client/Book/MemoryCredentialStore.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <cstring>
#include <ostream>

// HOME points to a fresh folder for the object's life: the book's place follows it, the user's own is never touched.
class ScopedHome {
public:
    ScopedHome() : m_had(qEnvironmentVariableIsSet("HOME")), m_old(qgetenv("HOME")) {
        qputenv("HOME", m_dir.path().toUtf8());
    }
    ~ScopedHome() {
        if (m_had)
            qputenv("HOME", m_old);
        else
            qunsetenv("HOME");
    }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString bookPath() const { return m_dir.path() + QStringLiteral("/Velmora.db"); }

private:
    QTemporaryDir m_dir;
    bool m_had;
    QByteArray m_old;
};

// An in-memory credential store serves every book made while the object lives.
class ScopedMemoryStore {
public:
    ScopedMemoryStore() { CredentialStore::setCurrent(&store); }
    ~ScopedMemoryStore() { CredentialStore::setCurrent(nullptr); }
    ScopedMemoryStore(const ScopedMemoryStore&) = delete;
    ScopedMemoryStore& operator=(const ScopedMemoryStore&) = delete;

    MemoryCredentialStore store;
};

template <size_t N> void CopyField(char (&field)[N], const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::strncpy(field, bytes.constData(), N - 1);
}

inline _QDeviceInfo MakeDevice(const QString& name, const QString& host = QStringLiteral("10.0.0.1"),
                               const QString& http = QStringLiteral("80"), const QString& rtsp = QStringLiteral("554"),
                               const QString& user = QStringLiteral("admin"), const QString& pass = QString()) {
    _QDeviceInfo info{};
    info.idx = -1;
    CopyField(info.name, name);
    CopyField(info.host, host);
    CopyField(info.httpport, http);
    CopyField(info.rtspport, rtsp);
    CopyField(info.userid, user);
    CopyField(info.userpass, pass);
    return info;
}

inline _QGroupInfo MakeGroup(const QString& name) {
    _QGroupInfo info{};
    info.idx = -1;
    CopyField(info.name, name);
    return info;
}

// One row of `devices` as texts in column order (idx, groupidx, name, host, httpport, rtspport, userid, userpass);
// empty when there is no such row.
inline QStringList DeviceRow(const QSqlDatabase& database, int idx) {
    QSqlQuery query(database);
    query.prepare(QStringLiteral("SELECT idx, groupidx, name, host, httpport, rtspport, userid, userpass FROM devices "
                                 "WHERE idx = ?"));
    query.addBindValue(idx);
    QStringList row;
    if (query.exec() && query.next())
        for (int i = 0; i < 8; ++i)
            row << query.value(i).toString();
    return row;
}

inline int CountRows(const QSqlDatabase& database, const QString& sql) {
    QSqlQuery query(database);
    if (!query.exec(sql) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
