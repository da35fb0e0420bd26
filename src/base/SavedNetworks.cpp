#include "base/SavedNetworks.h"

#include "base/RouterList.h"
#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"

#include <QMutex>
#include <QMutexLocker>
#include <memory>

namespace {

// Every read-modify-write of the network list holds this lock. Recursive
// because, without an application event loop, a completion runs at once,
// inside the operation that asked for it.
QRecursiveMutex& routerListMutex() {
    static QRecursiveMutex mutex;
    return mutex;
}

QVariantList storedRouterList() {
    return ZUNODefaults::objectForKey(QString::fromLatin1(PreferenceKeys::kAddNewRouterKey))
        .toList();
}

bool storeRouterList(const QVariantList& list) {
    return ZUNODefaults::setAndSyncObject(QVariant(list),
                                          QString::fromLatin1(PreferenceKeys::kAddNewRouterKey));
}

// Passwords of networks whose last record is gone are deleted with them.
void forgetPasswords(const QStringList& names) {
    for (const QString& name : names)
        CredentialStore::deletePassword(name);
}

void deliverOk(const CredentialStore::Completion& done, const QObject* context,
               const QString& password = QString()) {
    if (!done)
        return;
    CredentialResult result;
    result.ok = true;
    result.password = password;
    // Later and on the caller's thread, like every credential completion, so
    // that a caller sees one behaviour whether or not the store was asked.
    ThreadHop::toCurrentThread(context).post([done, result] { done(result); });
}

} // namespace

bool SavedNetworks::addNewRouter(const QString& name, qint64 encryptionen, const QString& password,
                                 CredentialStore::Completion done, const QObject* context) {
    const bool passwordGiven = !password.isEmpty();
    QMutexLocker lock(&routerListMutex());
    const bool flushed =
        storeRouterList(RouterList::added(storedRouterList(), name, encryptionen, passwordGiven));
    // Asked for under the lock: the credential store then runs its jobs in
    // the same order as the list edits (a migration cannot overtake this).
    if (passwordGiven)
        CredentialStore::writePassword(name, password, std::move(done), context);
    else
        deliverOk(done, context);
    return flushed;
}

bool SavedNetworks::saveRouter(const QString& name) {
    QMutexLocker lock(&routerListMutex());
    return storeRouterList(RouterList::saved(storedRouterList(), name));
}

bool SavedNetworks::removeRouter(const QString& name) {
    QMutexLocker lock(&routerListMutex());
    const QVariantList before = storedRouterList();
    const QVariantList after = RouterList::removed(before, name);
    const bool flushed = storeRouterList(after);
    forgetPasswords(RouterList::namesGone(before, after));
    return flushed;
}

bool SavedNetworks::removeAllWrongRouter() {
    QMutexLocker lock(&routerListMutex());
    const QVariantList before = storedRouterList();
    const QVariantList after = RouterList::withoutUnconfirmed(before);
    const bool flushed = storeRouterList(after);
    forgetPasswords(RouterList::namesGone(before, after));
    return flushed;
}

QList<QVariantMap> SavedNetworks::getRouterList() {
    QList<QVariantMap> records;
    for (const QVariant& element : storedRouterList())
        if (element.typeId() == QMetaType::QVariantMap)
            records.append(element.toMap());
    return records;
}

std::optional<QVariantMap> SavedNetworks::getRouterInfoWithSSID(const QString& name) {
    return RouterList::first(storedRouterList(), name);
}

bool SavedNetworks::savedPassword(const QString& name) {
    const std::optional<QVariantMap> record = getRouterInfoWithSSID(name);
    return record && RouterList::isConfirmed(*record);
}

void SavedNetworks::routerPassword(const QString& name, CredentialStore::Completion done,
                                   const QObject* context) {
    if (!done)
        return;
    const std::optional<QVariantMap> record = getRouterInfoWithSSID(name);
    const QString kept =
        record ? record->value(QString::fromLatin1(kSaveRouterPasswordKey)).toString() : QString();
    if (!kept.isEmpty()) {
        deliverOk(done, context, kept);
        // A password still kept in the clear moves into the credential store
        // the first time it is read.
        migrateLegacyPasswords({});
    } else {
        CredentialStore::readPassword(name, std::move(done), context);
    }
}

void SavedNetworks::migrateLegacyPasswords(MigrationCompletion done, const QObject* context) {
    struct Migration {
        int pending = 0;
        MigrationResult result;
        MigrationCompletion done;
        std::optional<ThreadHop> caller;

        void finishOne() {
            if (--pending > 0)
                return;
            if (result.failed > 0)
                qWarning("%d saved network password(s) stay in the preference file: %s",
                         result.failed, qUtf8Printable(result.errorText));
            if (done && caller)
                caller->post([done = done, result = result] { done(result); });
        }
    };
    auto migration = std::make_shared<Migration>();
    migration->done = std::move(done);
    // Taken here, on the caller's thread: the result goes back there, and is
    // dropped there once `context` is gone.
    if (migration->done)
        migration->caller.emplace(ThreadHop::toCurrentThread(context));

    QMutexLocker lock(&routerListMutex());
    QVariantList list = storedRouterList();
    QList<QPair<QString, QString>> toMove;
    bool emptyOnesDropped = false;
    for (const auto& [name, password] : RouterList::legacyPasswords(list)) {
        if (password.isEmpty()) {
            // An empty password is no secret; nothing to move.
            list = RouterList::withoutLegacyPassword(list, name, password);
            emptyOnesDropped = true;
        } else {
            toMove.append({name, password});
        }
    }
    if (emptyOnesDropped)
        storeRouterList(list);

    // One count for the loop itself, so that the result goes out once, after
    // every write has answered (or at once when there is nothing to move).
    migration->pending = static_cast<int>(toMove.size()) + 1;
    for (const auto& [name, password] : std::as_const(toMove)) {
        // The write's completion comes back on this thread; only then does
        // the password leave the preference file.
        CredentialStore::writePassword(
            name, password,
            [migration, name = name, password = password](const CredentialResult& r) {
                MigrationResult& result = migration->result;
                if (r.ok) {
                    QMutexLocker relock(&routerListMutex());
                    if (storeRouterList(RouterList::withoutLegacyPassword(storedRouterList(), name,
                                                                          password))) {
                        ++result.migrated;
                    } else {
                        ++result.failed;
                        result.errorText =
                            QStringLiteral("The preference file could not be written");
                    }
                } else {
                    ++result.failed;
                    result.storeUnavailable = result.storeUnavailable || r.storeUnavailable;
                    result.errorText = r.errorText;
                }
                migration->finishOne();
            });
    }
    lock.unlock();
    migration->finishOne();
}
