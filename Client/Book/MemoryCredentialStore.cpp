/*
 * Keeps passwords in a hash keyed by idx and returns the same results as the keychain store. While
 * refusing, every call fails. Otherwise a read of an absent idx gives NotFound, and a write
 * replaces any earlier password.
 */
#include "Client/Book/MemoryCredentialStore.h"

CredentialStore::ReadResult MemoryCredentialStore::readPassword(int idx, QString& password) {
    if (refusing)
        return ReadResult::Failed;
    const auto found = passwords.constFind(idx);
    if (found == passwords.constEnd())
        return ReadResult::NotFound;
    password = *found;
    return ReadResult::Found;
}

bool MemoryCredentialStore::writePassword(int idx, const QString& password) {
    if (refusing)
        return false;
    passwords.insert(idx, password);
    return true;
}

bool MemoryCredentialStore::removePassword(int idx) {
    if (refusing)
        return false;
    // Removing an absent idx still succeeds, matching the keychain store.
    passwords.remove(idx);
    return true;
}
