#include "Client/Book/MemoryCredentialStore.h"

CredentialStore::ReadResult MemoryCredentialStore::readPassword(int idx, QString& password) {
    if (m_refusing)
        return ReadResult::Failed;
    const auto found = m_entries.constFind(idx);
    if (found == m_entries.constEnd())
        return ReadResult::NotFound;
    password = *found;
    return ReadResult::Found;
}

bool MemoryCredentialStore::writePassword(int idx, const QString& password) {
    if (m_refusing)
        return false;
    m_entries.insert(idx, password);
    return true;
}

bool MemoryCredentialStore::removePassword(int idx) {
    if (m_refusing)
        return false;
    m_entries.remove(idx);
    return true;
}
