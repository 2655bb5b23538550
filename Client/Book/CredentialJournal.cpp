#include "Client/Book/CredentialJournal.h"

#include "Client/Book/CredentialStore.h"

bool CredentialJournal::set(int idx, const Entry& entry, Entry* before) {
    Entry old;
    switch (store.readPassword(idx, old.password)) {
    case CredentialStore::ReadResult::Found:
        old.present = true;
        break;
    case CredentialStore::ReadResult::NotFound:
        old.password.clear();
        break;
    case CredentialStore::ReadResult::Failed:
        // Without the earlier value neither a rollback nor a failed row write could put it back.
        return false;
    }
    if (entry.present) {
        if (!store.writePassword(idx, entry.password))
            return false;
    } else if (old.present && !store.removePassword(idx)) {
        return false;
    }
    if (!levels.empty())
        levels.back().emplace(idx, old); // the first change of the level keeps its value
    if (before)
        *before = old;
    return true;
}

void CredentialJournal::restore(int idx, const Entry& entry) {
    if (entry.present)
        store.writePassword(idx, entry.password);
    else
        store.removePassword(idx);
}

void CredentialJournal::begin() {
    levels.emplace_back();
}

void CredentialJournal::release() {
    if (levels.empty())
        return;
    std::map<int, Entry> level = std::move(levels.back());
    levels.pop_back();
    if (!levels.empty())
        levels.back().insert(level.begin(), level.end()); // keeps the outer level's older values
}

void CredentialJournal::undo() {
    if (levels.empty())
        return;
    for (const auto& [idx, entry] : levels.back())
        restore(idx, entry);
    levels.pop_back();
}
