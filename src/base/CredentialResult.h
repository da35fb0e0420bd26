#pragma once

#include <QString>

// Outcome of one credential-store operation.
struct CredentialResult {
    bool ok = false;
    // The password read (read operations only; empty otherwise).
    QString password;
    // The store's own description of a failure; never carries a password.
    QString errorText;
    // No usable store: no Secret Service/keychain, access denied, locked and
    // not unlocked. Callers show "no credential store"; nothing falls back to
    // a plain file.
    bool storeUnavailable = false;
    // A read found no entry for the account.
    bool notFound = false;
};
