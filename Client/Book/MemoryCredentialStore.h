#pragma once

#include "Client/Book/CredentialStore.h"

#include <QHash>

// A credential store held in memory, for tests; it can be told to refuse like a locked or missing Secret Service.
// GUI thread only.
class MemoryCredentialStore : public CredentialStore {
public:
    ReadResult readPassword(int idx, QString& password) override;
    bool writePassword(int idx, const QString& password) override;
    bool removePassword(int idx) override;

    // While refusing, every call fails and nothing changes.
    void setRefusing(bool refusing) { m_refusing = refusing; }
    const QHash<int, QString>& entries() const { return m_entries; }

private:
    QHash<int, QString> m_entries;
    bool m_refusing = false;
};
