#pragma once

#include <QString>

// Where recorder passwords live, keyed by the recorder's idx in the device book; never the book itself. The program
// uses the system's Secret Service (KeychainCredentialStore); unit tests put a MemoryCredentialStore in its place.
// GUI thread only.
class CredentialStore {
public:
    enum class ReadResult { Found, NotFound, Failed };

    virtual ~CredentialStore() = default;

    // Found fills `password`; NotFound means the store answered and holds no entry.
    virtual ReadResult readPassword(int idx, QString& password) = 0;
    // False when the store refused or did not answer.
    virtual bool writePassword(int idx, const QString& password) = 0;
    // True also when there was no entry.
    virtual bool removePassword(int idx) = 0;

    // The store every new device book uses: the Secret Service unless another was put in place.
    static CredentialStore& current();
    // Puts a store in place (not owned; it must outlive the books made after), or the Secret Service back (null).
    static void setCurrent(CredentialStore* store);
};
