#include "Client/Book/CredentialJournal.h"

#include "Client/Book/CredentialStore.h"

bool CredentialJournal::set(int idx, const Entry& entry, Entry* before) {
    Entry old;
    switch (m_store.readPassword(idx, old.password)) {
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
        if (!m_store.writePassword(idx, entry.password))
            return false;
    } else if (old.present && !m_store.removePassword(idx)) {
        return false;
    }
    if (!m_levels.empty())
        m_levels.back().emplace(idx, old); // the first change of the level keeps its value
    if (before)
        *before = old;
    return true;
}

void CredentialJournal::restore(int idx, const Entry& entry) {
    if (entry.present)
        m_store.writePassword(idx, entry.password);
    else
        m_store.removePassword(idx);
}

void CredentialJournal::begin() {
    m_levels.emplace_back();
}

void CredentialJournal::release() {
    if (m_levels.empty())
        return;
    std::map<int, Entry> level = std::move(m_levels.back());
    m_levels.pop_back();
    if (!m_levels.empty())
        m_levels.back().insert(level.begin(), level.end()); // keeps the outer level's older values
}

void CredentialJournal::undo() {
    if (m_levels.empty())
        return;
    for (const auto& [idx, entry] : m_levels.back())
        restore(idx, entry);
    m_levels.pop_back();
}
