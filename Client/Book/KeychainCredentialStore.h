#pragma once

#include "Client/Book/CredentialStore.h"

namespace QKeychain {
class Job;
}

// Recorder passwords in the Secret Service through QtKeychain, under the service "Velmora" with the decimal idx as
// the account; never a plain-text fallback. Each call waits for its answer, with a time limit. GUI thread only.
class KeychainCredentialStore : public CredentialStore {
public:
    ReadResult readPassword(int idx, QString& password) override;
    bool writePassword(int idx, const QString& password) override;
    bool removePassword(int idx) override;

private:
    // Runs the job (owned until it finishes) and waits for it; false when the limit passed first, in which case the
    // job deletes itself when it ends.
    static bool run(QKeychain::Job* job);
};
