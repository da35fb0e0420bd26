#include "base/CredentialStore.h"

#include "base/ThreadHop.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <optional>
#include <qt6keychain/keychain.h>

namespace {

enum class Operation { Read, Write, Delete };

CredentialResult resultOf(const QKeychain::Job& job, Operation operation) {
    CredentialResult result;
    switch (job.error()) {
    case QKeychain::NoError:
        result.ok = true;
        if (operation == Operation::Read)
            result.password = static_cast<const QKeychain::ReadPasswordJob&>(job).textData();
        return result;
    case QKeychain::EntryNotFound:
        if (operation == Operation::Delete) {
            result.ok = true;
            return result;
        }
        result.notFound = true;
        break;
    case QKeychain::CouldNotDeleteEntry:
        break;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        // The Secret Service backend reports an unreachable bus or service
        // as OtherError; for the caller all of these mean "no usable store".
        result.storeUnavailable = true;
        break;
    }
    result.errorText = job.errorString();
    return result;
}

// Only a caller that asked for a completion gets a delivery (and a receiver
// on its thread).
using Delivery = std::optional<ThreadHop>;

void deliver(const CredentialStore::Completion& done, const Delivery& caller,
             const CredentialResult& result) {
    if (done && caller)
        caller->post([done, result] { done(result); });
}

// Runs one job on the main thread. QtKeychain queues its jobs in one
// process-wide executor that is not thread-safe, so every job is created,
// started and finished on that one thread.
void runJob(Operation operation, const QString& account, const QString& password,
            CredentialStore::Completion done, const QObject* context) {
    // The job finishes on the main thread, but the completion belongs to the
    // caller's thread (its state lives there, and `context` is checked there):
    // the hop is taken now, the one moment we are on that thread.
    Delivery caller;
    if (done)
        caller.emplace(ThreadHop::toCurrentThread(context));
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        CredentialResult result;
        result.storeUnavailable = true;
        result.errorText = QStringLiteral("No application event loop for the credential store");
        deliver(done, caller, result);
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [operation, account, password, done, caller] {
            const QString service = QString::fromLatin1(CredentialStore::kServiceName);
            QKeychain::Job* job = nullptr;
            switch (operation) {
            case Operation::Read:
                job = new QKeychain::ReadPasswordJob(service);
                break;
            case Operation::Write: {
                auto* write = new QKeychain::WritePasswordJob(service);
                write->setTextData(password);
                job = write;
                break;
            }
            case Operation::Delete:
                job = new QKeychain::DeletePasswordJob(service);
                break;
            }
            job->setAutoDelete(true);
            job->setInsecureFallback(false);
            job->setKey(account);
            QObject::connect(job, &QKeychain::Job::finished, job,
                             [operation, done, caller](QKeychain::Job* finished) {
                                 const CredentialResult result = resultOf(*finished, operation);
                                 if (!result.ok && !result.notFound)
                                     qWarning("Credential store: %s",
                                              qUtf8Printable(result.errorText));
                                 deliver(done, caller, result);
                             });
            job->start();
        },
        Qt::QueuedConnection);
}

} // namespace

void CredentialStore::readPassword(const QString& account, Completion done,
                                   const QObject* context) {
    runJob(Operation::Read, account, QString(), std::move(done), context);
}

void CredentialStore::writePassword(const QString& account, const QString& password,
                                    Completion done, const QObject* context) {
    runJob(Operation::Write, account, password, std::move(done), context);
}

void CredentialStore::deletePassword(const QString& account, Completion done,
                                     const QObject* context) {
    runJob(Operation::Delete, account, QString(), std::move(done), context);
}
