/*
 * Hands out the store put in place by setCurrent, or else one KeychainCredentialStore made on
 * first use.
 */
#include "Client/Book/CredentialStore.h"

#include "Client/Book/KeychainCredentialStore.h"

namespace {
CredentialStore* replacement = nullptr;
}

CredentialStore& CredentialStore::current() {
    if (replacement)
        return *replacement;
    static KeychainCredentialStore keychain;
    return keychain;
}

void CredentialStore::setCurrent(CredentialStore* store) {
    replacement = store;
}
