/*
 * Stores recorder passwords through QtKeychain jobs, one job per call, keyed by the recorder's idx
 * in decimal. makeJob builds each job so it does not delete itself and never uses plain-text
 * storage. Each public method owns its job through a unique_ptr, waits for it in run, then turns
 * the job's error into its result. When run gives up after the time limit, the method releases the
 * pointer without deleting the job, because run has set that job to delete itself once it ends.
 */
#include "Client/Book/KeychainCredentialStore.h"

#include <qt5keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

const char* const ServiceName = "Velmora";
// The Secret Service may ask the user to unlock the keyring first: room for typing a password.
constexpr int AnswerLimitMs = 60000;

QString accountKey(int idx) {
    return QString::number(idx);
}

template <typename JobType> std::unique_ptr<JobType> makeJob(int idx) {
    auto job = std::make_unique<JobType>(QString::fromLatin1(ServiceName));
    // Auto-delete is off so the unique_ptr alone decides when an answered job is freed; run
    // switches it back on only for a job it stops waiting for.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(accountKey(idx));
    return job;
}

} // namespace

bool KeychainCredentialStore::run(QKeychain::Job* job) {
    QEventLoop loop;
    bool finished = false;
    // The connection's context is the local loop, and the lambda captures `finished` by reference.
    // If the job finishes inside start(), the flag is already true and the loop is never entered.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    job->start();
    if (!finished) {
        limit.start(AnswerLimitMs);
        // The editors call in the middle of their own handling: no user input may slip in meanwhile.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!finished) {
        // Cutting the link before `loop` and `finished` leave scope means a late finished signal
        // reaches nothing in this frame.
        job->disconnect(&loop);
        job->setAutoDelete(true);
    }
    return finished;
}

CredentialStore::ReadResult KeychainCredentialStore::readPassword(int idx, QString& password) {
    auto job = makeJob<QKeychain::ReadPasswordJob>(idx);
    if (!run(job.get())) {
        job.release();
        return ReadResult::Failed;
    }
    // A missing entry is reported apart from other errors, so a caller can tell an unset password
    // from an unreachable store.
    if (job->error() == QKeychain::EntryNotFound)
        return ReadResult::NotFound;
    if (job->error() != QKeychain::NoError)
        return ReadResult::Failed;
    password = job->textData();
    return ReadResult::Found;
}

bool KeychainCredentialStore::writePassword(int idx, const QString& password) {
    auto job = makeJob<QKeychain::WritePasswordJob>(idx);
    job->setTextData(password);
    if (!run(job.get())) {
        job.release();
        return false;
    }
    return job->error() == QKeychain::NoError;
}

bool KeychainCredentialStore::removePassword(int idx) {
    auto job = makeJob<QKeychain::DeletePasswordJob>(idx);
    if (!run(job.get())) {
        job.release();
        return false;
    }
    // Removing an entry that is not there counts as success, so deleting a recorder without a
    // stored password does not fail.
    return job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
}
