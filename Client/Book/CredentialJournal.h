#pragma once

#include <QString>

#include <map>
#include <vector>

class CredentialStore;

// Changes the credential store on behalf of a device book and, while the book has transactions open, keeps each
// changed entry's earlier value per level, so that a rollback puts the store back as the rows go back: a password
// removed with a row that comes back returns, and one written for a row that vanishes goes. GUI thread only.
class CredentialJournal {
public:
    // One entry of the store: absent, or a password.
    struct Entry {
        bool present = false;
        QString password;
    };

    explicit CredentialJournal(CredentialStore& store) : store(store) {}

    // Sets the entry of `idx` (an absent entry removes it); `before` receives what it was. False when the store
    // refused or did not answer: the entry is then as it was.
    bool set(int idx, const Entry& entry, Entry* before = nullptr);
    // Puts an entry back unrecorded, when the row write that went with set() failed.
    void restore(int idx, const Entry& entry);

    void begin();
    // The level's earlier values pass to the level below; the outermost level's are dropped.
    void release();
    // Puts back the earlier values of the level's entries and closes the level.
    void undo();
    int depth() const { return static_cast<int>(levels.size()); }

private:
    CredentialStore& store;
    std::vector<std::map<int, Entry>> levels; // innermost last
};
