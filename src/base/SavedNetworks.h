#pragma once

#include "base/CredentialStore.h"
#include "base/PreferenceKeys.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QObject;

// The Wi-Fi networks the box has been given, kept as one list in the
// preference store (ZUNODefaults), their passwords in the credential store
// under the network name; and the move of passwords that older builds kept in
// the list into the credential store. Class-level operations only, safe to
// call from any thread.
//
// Each edit reads the whole list, edits a copy (RouterList) and writes it
// back, serialised process-wide so that no change is lost; each returns
// whether the flush succeeded.
class SavedNetworks {
public:
    SavedNetworks() = delete;

    // The stored list, and the keys of one of its records.
    static constexpr const char* kAddNewRouterKey = PreferenceKeys::kAddNewRouterKey;
    static constexpr const char* kSaveRouterSSIDKey = PreferenceKeys::kSaveRouterSSIDKey;
    static constexpr const char* kSaveRouterEncryptionenKey =
        PreferenceKeys::kSaveRouterEncryptionenKey;
    static constexpr const char* kSaveRouterSaveKey = PreferenceKeys::kSaveRouterSaveKey;
    static constexpr const char* kSaveRouterPasswordKey = PreferenceKeys::kSaveRouterPasswordKey;

    // The record is written without the password; a non-empty password goes
    // to the credential store under the network name, and `done` (optional,
    // on the calling thread) tells how that went, e.g. storeUnavailable for
    // "no credential store". Without a password `done` reports ok.
    static bool addNewRouter(const QString& name, qint64 encryptionen, const QString& password,
                             CredentialStore::Completion done = {},
                             const QObject* context = nullptr);
    static bool saveRouter(const QString& name);
    // Removing the last record of a name also deletes its saved password.
    static bool removeRouter(const QString& name);
    static bool removeAllWrongRouter();
    // Records in stored order (empty when nothing is stored). Records of
    // older builds still carry kSaveRouterPasswordKey until migrated.
    static QList<QVariantMap> getRouterList();
    static std::optional<QVariantMap> getRouterInfoWithSSID(const QString& name);
    // The confirmed flag of the first record with this name.
    static bool savedPassword(const QString& name);
    // The password for a network: the one still kept in its record by an
    // older build, otherwise the credential store's.
    static void routerPassword(const QString& name, CredentialStore::Completion done,
                               const QObject* context = nullptr);

    struct MigrationResult {
        int migrated = 0; // passwords moved into the credential store
        int failed = 0;   // passwords left in the preference file
        bool storeUnavailable = false;
        QString errorText;
    };
    using MigrationCompletion = std::function<void(const MigrationResult&)>;
    // Moves passwords that older builds kept in network records into the
    // credential store. A password leaves the preference file only after the
    // credential store has taken it; when the store is unavailable the file
    // stays as it is and the result says so. Call from a thread with an event
    // loop (the GUI thread at launch); `done` comes back there.
    static void migrateLegacyPasswords(MigrationCompletion done = {},
                                       const QObject* context = nullptr);
};
