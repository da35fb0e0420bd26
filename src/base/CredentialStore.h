#pragma once

#include "base/CredentialResult.h"

#include <QString>
#include <functional>

class QObject;

// The user's secure credential store (Keychain on macOS, Secret Service on
// Linux, Credential Manager on Windows) for saved Wi-Fi passwords, one entry
// per network name under the service "ZUNO Remote".
//
// Every operation is asynchronous and never blocks: the store's jobs run on
// the application's main thread, one after the other in the order they were
// asked for (so a read asked after a write sees the write), and the
// completion comes back on the calling thread's event loop. Pass a context
// object living on the calling thread to drop the completion once that
// object is gone. Called before a QCoreApplication exists, an operation
// fails at once as storeUnavailable.
//
// There is no plain-file fallback: when no store is usable the result says
// so and the password is kept nowhere.
class CredentialStore {
public:
    using Completion = std::function<void(const CredentialResult&)>;

    static constexpr const char* kServiceName = "ZUNO Remote";

    CredentialStore() = delete;

    static void readPassword(const QString& account, Completion done,
                             const QObject* context = nullptr);
    static void writePassword(const QString& account, const QString& password, Completion done = {},
                              const QObject* context = nullptr);
    // Deleting an entry that does not exist succeeds.
    static void deletePassword(const QString& account, Completion done = {},
                               const QObject* context = nullptr);
};
