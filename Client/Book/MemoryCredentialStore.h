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
    void setRefusing(bool refusing) { this->refusing = refusing; }
    const QHash<int, QString>& entries() const { return passwords; }

private:
    QHash<int, QString> passwords;
    bool refusing = false;
};
