/*
 * Checks that passwords survive a trip through the keyring and that the saved-network list hands
 * its passwords to it, leaving none in the settings file. The asynchronous calls are made blocking
 * by await, and outcome turns their results into comparable texts. initTestCase has to come first:
 * it sandboxes the user's stores, fixes the settings path and name prefix, and probes the keyring.
 * The network list is emptied before each test, but keyring entries last until cleanupTestCase, so
 * tests use different names obtained from account().
 */
#include "TestSandbox.h"
#include "base/CredentialStore.h"
#include "base/SavedNetworks.h"
#include "base/ZUNODefaults.h"

#include <QFile>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QtTest>
#include <cctype>
#include <memory>
#include <optional>
#include <vector>

namespace {

// An upper bound only: the waits using it end as soon as their condition holds, so the full time
// is spent only on a failure.
constexpr int answerTimeoutMs = 30000;

// Makes a completion-style call blocking: start receives a callback that fills the result, and
// qWaitFor keeps the event loop running meanwhile, without which an answer queued to this thread
// could not arrive. No value means no answer in time, which differs from an answer that reports a
// failure. Result cannot be deduced from start, so callers name it.
template <class Result, class Start> std::optional<Result> await(Start start) {
    // Shared, so that an answer arriving after a time-out writes nowhere harmful.
    auto result = std::make_shared<std::optional<Result>>();
    start([result](const Result& r) { *result = r; });
    if (!QTest::qWaitFor([&] { return result->has_value(); }, answerTimeoutMs))
        return std::nullopt;
    return *result;
}

// Asks the keyring directly, past the network list, so a test can tell whether a password really
// got there.
std::optional<CredentialResult> readStored(const QString& account) {
    return await<CredentialResult>(
        [&](CredentialStore::Completion done) { CredentialStore::readPassword(account, done); });
}

// Asks through the network list, which can also answer from a password still kept in a record and
// then moves it; use readStored where that side effect would spoil the check.
std::optional<CredentialResult> readRouterPassword(const QString& name) {
    return await<CredentialResult>(
        [&](CredentialStore::Completion done) { SavedNetworks::routerPassword(name, done); });
}

// The password read, or what went wrong instead, for readable comparisons.
QString outcome(const std::optional<CredentialResult>& result) {
    if (!result)
        return QStringLiteral("<no answer>");
    // Tested first, so a stored empty password comes out as an empty text and not as "<not
    // found>". A missing entry also has ok false, hence its own test before the general error.
    if (result->ok)
        return result->password;
    if (result->notFound)
        return QStringLiteral("<not found>");
    return QStringLiteral("<error: %1>").arg(result->errorText);
}

std::optional<SavedNetworks::MigrationResult> migrate() {
    return await<SavedNetworks::MigrationResult>([](SavedNetworks::MigrationCompletion done) {
        SavedNetworks::migrateLegacyPasswords(done);
    });
}

// Without a legacyPassword the password key is absent altogether, the form a record must have
// after migration. A null QString passed explicitly still creates the key, which is a different
// starting point.
QVariantMap record(const QString& name, qint64 encryptionen, bool confirmed,
                   const std::optional<QString>& legacyPassword = std::nullopt) {
    QVariantMap map{{QString::fromLatin1(SavedNetworks::kSaveRouterSSIDKey), name},
                    {QString::fromLatin1(SavedNetworks::kSaveRouterEncryptionenKey), encryptionen},
                    {QString::fromLatin1(SavedNetworks::kSaveRouterSaveKey), confirmed}};
    if (legacyPassword)
        map.insert(QString::fromLatin1(SavedNetworks::kSaveRouterPasswordKey), *legacyPassword);
    return map;
}

// Writes the list as given, bypassing addNewRouter, so a test can start from duplicate names or
// from records that hold passwords.
bool storeList(const QVariantList& list) {
    return ZUNODefaults::setAndSyncObject(list,
                                          QString::fromLatin1(SavedNetworks::kAddNewRouterKey));
}

} // namespace

// Runs against a real Secret Service: the throwaway keyring that
// scripts/keyring-session starts. Outside such a session the bus is pointed
// at nothing, so the user's own keyring is never written to.
class TestCredentialStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test recognises these three by name: the first runs once before the tests, the second
    // before each test function and each data row, the third once at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void writeThenRead_data();
    void writeThenRead();
    void overwriteAndDelete();
    void readMissingIsNotFound();
    void completionOnCallerThread();
    void completionDroppedWithItsContext();

    void addNewRouterKeepsPasswordOutOfSettings();
    void removingLastRecordForgetsPassword();
    void legacyPasswordMovesIntoStore();
    void newPasswordSupersedesLegacy();
    void passwordOfAFormerFileMovesIntoStore();
    void concurrentAddsKeepEveryPassword();

private:
    QString account(const QString& name);
    // The settings file as text, with the escapes of the file format undone
    // far enough that text inside stored lists and maps shows up plainly.
    QByteArray settingsText() const;

    QString m_settingsPath;
    // Random for each run, so entries left by an interrupted run cannot be mistaken for this
    // run's.
    QString m_prefix;
    // Full names to delete from the keyring at the end; a set, as a name may be asked for more
    // than once.
    QSet<QString> m_accounts;
    bool m_storeReachable = false;
};

// Registers the name before anything is written under it, so the entry is still deleted when the
// test stops at a failed check.
QString TestCredentialStore::account(const QString& name) {
    const QString full = m_prefix + name;
    m_accounts.insert(full);
    return full;
}

// A file that cannot be opened gives an empty text, in which no secret is found either. A check
// for absence therefore says more next to one that finds expected text in the same file.
QByteArray TestCredentialStore::settingsText() const {
    QFile file(m_settingsPath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray raw = file.readAll();
    QByteArray text;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == '\\' && i + 1 < raw.size() && raw.at(i + 1) == '0') {
            ++i; // the high byte of a UTF-16 unit
        } else if (raw.at(i) == '\\' && i + 1 < raw.size() && raw.at(i + 1) == 'x') {
            qsizetype end = i + 2;
            // At most four hex digits belong to one escape. The cast matters because isxdigit is
            // undefined for negative values, which a plain char above 0x7f can have.
            while (end < raw.size() && end < i + 6 && std::isxdigit(uchar(raw.at(end))))
                ++end;
            text.append(char(raw.mid(i + 2, end - i - 2).toUInt(nullptr, 16) & 0xff));
            // Leaves i on the last digit, as the loop steps once more. For \x1f= starting at 0,
            // end is 4, one byte 0x1f is appended, i becomes 3 and the next round reads the equals
            // sign.
            i = end - 1;
        } else {
            text.append(raw.at(i));
        }
    }
    return text;
}

void TestCredentialStore::initTestCase() {
    // Only a throwaway keyring (scripts/keyring-session) is ever reached.
    const bool throwawayKeyring = qEnvironmentVariableIntValue("ZUNO_KEYRING_SESSION") == 1;
    // Has to precede the first use of settings or keyring below, or they would reach the user's
    // own.
    isolateUserStores(throwawayKeyring ? SessionBus::Kept : SessionBus::Unreachable);
    m_settingsPath = QSettings(QSettings::NativeFormat, QSettings::UserScope,
                               QString::fromLatin1(ZUNODefaults::kOrganizationName),
                               QString::fromLatin1(ZUNODefaults::kApplicationName))
                         .fileName();
    // Stops the whole run if the settings file lies outside the sandbox, before a test writes to
    // it. The added slash keeps a sibling directory whose name merely begins like the root from
    // matching.
    QVERIFY2(m_settingsPath.startsWith(userStoresRoot() + QLatin1Char('/')),
             qPrintable(m_settingsPath));
    m_prefix = QStringLiteral("zuno-test-%1-").arg(QUuid::createUuid().toString(QUuid::Id128));

    // Only a real write shows that the keyring answers and accepts entries, so one is tried before
    // the tests depend on it.
    const QString probe = account(QStringLiteral("probe"));
    const auto written = await<CredentialResult>([&](CredentialStore::Completion done) {
        CredentialStore::writePassword(probe, QStringLiteral("probe"), done);
    });
    m_storeReachable = written && written->ok;
    if (m_storeReachable)
        return;
    QString why = written ? written->errorText : QStringLiteral("no answer");
    // Outside the session the bus was cut off on purpose, so the error from the probe would
    // mislead; this reason replaces it.
    if (!throwawayKeyring)
        why = QStringLiteral("not inside scripts/keyring-session, the user's keyring is not used");
    const QByteArray message =
        "No Secret Service reachable (" + why.toUtf8() + "); run under scripts/keyring-session";
    // With the variable set to 1 a missing keyring fails the run. Otherwise the skip below, being
    // in initTestCase, skips all the tests.
    if (qEnvironmentVariableIntValue("ZUNO_REQUIRE_KEYRING") == 1)
        QFAIL(message.constData());
    QSKIP(message.constData());
}

// Tests count records and address them by index, which works only from an empty list. Passwords in
// the keyring are not touched here.
void TestCredentialStore::init() {
    QVERIFY(ZUNODefaults::setAndSyncObject(QVariant(),
                                           QString::fromLatin1(SavedNetworks::kAddNewRouterKey)));
}

// Results are ignored. Some registered names were never written or are already deleted, and
// deleting those succeeds too, as overwriteAndDelete checks.
void TestCredentialStore::cleanupTestCase() {
    for (const QString& name : std::as_const(m_accounts))
        await<CredentialResult>(
            [&](CredentialStore::Completion done) { CredentialStore::deletePassword(name, done); });
}

void TestCredentialStore::writeThenRead_data() {
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QStringLiteral("hunter22");
    // Covers characters of two, three and four UTF-8 bytes; the last is also a surrogate pair in
    // UTF-16, so a conversion by single units would show.
    QTest::newRow("non-latin") << QStringLiteral("Pässwörd-密码-\U0001F511");
    // The outer blanks must come back untrimmed, and the quotes and backslash unescaped.
    QTest::newRow("blanks and quotes") << QStringLiteral(" a \"b\" 'c' \\ ");
    QTest::newRow("longest WPA passphrase") << QString(63, QLatin1Char('x'));
}

void TestCredentialStore::writeThenRead() {
    QFETCH(QString, password);
    // The row's tag is part of the name, as in "rw-plain", so a row cannot pass by reading what an
    // earlier one stored.
    const QString name = account(QStringLiteral("rw-") + QTest::currentDataTag());
    const auto written = await<CredentialResult>([&](CredentialStore::Completion done) {
        CredentialStore::writePassword(name, password, done);
    });
    QVERIFY(written.has_value());
    QVERIFY2(written->ok, qPrintable(written->errorText));
    QCOMPARE(outcome(readStored(name)), password);
}

void TestCredentialStore::overwriteAndDelete() {
    const QString name = account(QStringLiteral("overwrite"));
    // Asked for back to back: the store keeps the order, so the read sees
    // the second write.
    CredentialStore::writePassword(name, QStringLiteral("first"));
    CredentialStore::writePassword(name, QStringLiteral("second"));
    QCOMPARE(outcome(readStored(name)), QStringLiteral("second"));

    const auto deleted = await<CredentialResult>(
        [&](CredentialStore::Completion done) { CredentialStore::deletePassword(name, done); });
    QVERIFY(deleted.has_value());
    QVERIFY(deleted->ok);
    QCOMPARE(outcome(readStored(name)), QStringLiteral("<not found>"));

    // Deleting an entry that is already gone counts as success, so callers need not check for it
    // first.
    const auto deletedAgain = await<CredentialResult>(
        [&](CredentialStore::Completion done) { CredentialStore::deletePassword(name, done); });
    QVERIFY(deletedAgain.has_value());
    QVERIFY(deletedAgain->ok);
}

// A missing entry must be distinguishable from an unreachable keyring: both have ok false, and
// only the two flags separate them.
void TestCredentialStore::readMissingIsNotFound() {
    const auto read = readStored(account(QStringLiteral("never-written")));
    QVERIFY(read.has_value());
    QVERIFY(!read->ok);
    QVERIFY(read->notFound);
    QVERIFY(!read->storeUnavailable);
    QVERIFY(read->password.isEmpty());
}

void TestCredentialStore::completionOnCallerThread() {
    const QString name = account(QStringLiteral("threads"));
    CredentialStore::writePassword(name, QStringLiteral("t"));

    // From the GUI thread: later, never inside the call.
    auto answered = std::make_shared<bool>(false);
    CredentialStore::readPassword(name, [answered](const CredentialResult&) { *answered = true; });
    // The event loop has not run since the call, so a true here could only come from a completion
    // called inside it.
    QVERIFY(!*answered);
    QTRY_VERIFY_WITH_TIMEOUT(*answered, answerTimeoutMs);

    // From a worker thread with its own event loop: back on that thread.
    QThread worker;
    worker.start();
    // Has no parent, because an object with one cannot be moved to another thread. Living on the
    // worker, it makes invokeMethod queue the lambda there instead of running it here.
    auto* anchor = new QObject;
    anchor->moveToThread(&worker);
    auto seenOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    auto password = std::make_shared<QString>();
    QMetaObject::invokeMethod(anchor, [name, seenOn, password] {
        CredentialStore::readPassword(name, [seenOn, password](const CredentialResult& r) {
            *password = r.password;
            // Stored after the password: the main thread waits for this atomic to be set, and once
            // it sees the pointer it also sees the finished string.
            seenOn->store(QThread::currentThread());
        });
    });
    QTRY_VERIFY_WITH_TIMEOUT(seenOn->load() != nullptr, answerTimeoutMs);
    QCOMPARE(seenOn->load(), &worker);
    QCOMPARE(*password, QStringLiteral("t"));
    worker.quit();
    // The thread must have ended before worker is destroyed, and before anchor, which belongs to
    // it, is deleted from this thread.
    QVERIFY(worker.wait());
    delete anchor;
}

void TestCredentialStore::completionDroppedWithItsContext() {
    const QString name = account(QStringLiteral("context"));
    auto called = std::make_shared<bool>(false);
    auto* context = new QObject;
    CredentialStore::readPassword(
        name, [called](const CredentialResult&) { *called = true; }, context);
    // Deleted before the event loop runs again, so the answer is still outstanding at this point.
    delete context;
    // Answers come back in order: once the later read has answered, the
    // earlier one has been delivered or dropped.
    QVERIFY(readStored(name).has_value());
    QVERIFY(!*called);
}

// The record belongs in the settings file and the password in the keyring; each half is checked in
// both places.
void TestCredentialStore::addNewRouterKeepsPasswordOutOfSettings() {
    const QString name = account(QStringLiteral("Cafe"));
    const QString secret = QStringLiteral("Quiet-Morning-Pony-42");
    bool flushed = false;
    const auto stored = await<CredentialResult>([&](CredentialStore::Completion done) {
        // Set during the call, before await starts waiting, while the password's own result
        // arrives later through done. The two are checked separately below.
        flushed = SavedNetworks::addNewRouter(name, 3, secret, done);
    });
    QVERIFY(flushed);
    QVERIFY(stored.has_value());
    QVERIFY2(stored->ok, qPrintable(stored->errorText));

    // Finding the name proves that the record reached the file and that the file was read, which
    // gives the next check its meaning.
    QVERIFY(settingsText().contains(name.toUtf8()));
    QVERIFY(!settingsText().contains(secret.toUtf8()));
    const auto recordRead = SavedNetworks::getRouterInfoWithSSID(name);
    QVERIFY(recordRead.has_value());
    QVERIFY(!recordRead->contains(QString::fromLatin1(SavedNetworks::kSaveRouterPasswordKey)));

    QCOMPARE(outcome(readStored(name)), secret);
    QCOMPARE(outcome(readRouterPassword(name)), secret);
}

void TestCredentialStore::removingLastRecordForgetsPassword() {
    const QString twice = account(QStringLiteral("Twice"));
    const QString wrong = account(QStringLiteral("Wrong"));
    const QString right = account(QStringLiteral("Right"));
    // One name has two records and the others one each, so the tests below can see whether a
    // password goes with the first removal or with the last. Only the false flag marks a record
    // for removeAllWrongRouter.
    QVERIFY(storeList({record(twice, 1, true), record(twice, 1, false), record(wrong, 2, false),
                       record(right, 2, true)}));
    // These names are already listed, so the calls supply passwords without adding records: two
    // removals still use up the first name.
    SavedNetworks::addNewRouter(twice, 1, QStringLiteral("pw-twice"));
    SavedNetworks::addNewRouter(wrong, 2, QStringLiteral("pw-wrong"));
    SavedNetworks::addNewRouter(right, 2, QStringLiteral("pw-right"));

    QVERIFY(SavedNetworks::removeRouter(twice));
    QCOMPARE(outcome(readStored(twice)), QStringLiteral("pw-twice")); // one record left
    QVERIFY(SavedNetworks::removeRouter(twice));
    QCOMPARE(outcome(readStored(twice)), QStringLiteral("<not found>"));

    // Takes the unconfirmed record together with its password and must leave the confirmed one
    // alone.
    QVERIFY(SavedNetworks::removeAllWrongRouter());
    QCOMPARE(outcome(readStored(wrong)), QStringLiteral("<not found>"));
    QCOMPARE(outcome(readStored(right)), QStringLiteral("pw-right"));
}

void TestCredentialStore::legacyPasswordMovesIntoStore() {
    const QString old = account(QStringLiteral("Old"));
    const QString open = account(QStringLiteral("Open"));
    const QString blank = account(QStringLiteral("Blank"));
    const QString secret = QStringLiteral("Snowy-Hull-Pony-Tusk");
    // Three starting points: a password in the record, no password key at all, and a key holding a
    // null text. After the move none of the records may have the key.
    QVERIFY(storeList(
        {record(old, 3, true, secret), record(open, 0, false), record(blank, 0, true, QString())}));
    // The check below can see a password kept in a record.
    QVERIFY(settingsText().contains(secret.toUtf8()));

    const QString passwordKey = QString::fromLatin1(SavedNetworks::kSaveRouterPasswordKey);
    // Until the move, both ways of reading the list still show the password from the record.
    QCOMPARE(SavedNetworks::getRouterInfoWithSSID(old)->value(passwordKey).toString(), secret);
    QCOMPARE(SavedNetworks::getRouterList().at(0).value(passwordKey).toString(), secret);
    QCOMPARE(outcome(readRouterPassword(old)), secret);

    // Reading it moved it into the store and out of the file.
    QTRY_VERIFY(!settingsText().contains(secret.toUtf8()));
    const QList<QVariantMap> list = SavedNetworks::getRouterList();
    // The move edits records in place: none is lost, and the first keeps its position and its
    // other fields.
    QCOMPARE(list.size(), 3);
    for (const QVariantMap& r : list)
        QVERIFY(!r.contains(passwordKey));
    QCOMPARE(list.at(0), record(old, 3, true));
    QCOMPARE(outcome(readStored(old)), secret);
    QCOMPARE(outcome(readRouterPassword(old)), secret);

    // A second pass finds nothing left to move, so migrating again is harmless and counts zero.
    const auto again = migrate();
    QVERIFY(again.has_value());
    QCOMPARE(again->migrated, 0);
    QCOMPARE(again->failed, 0);
}

// The fixture is a preference file as the store wrote it before its settings
// became one table, with a record of an older build that keeps its password.
void TestCredentialStore::passwordOfAFormerFileMovesIntoStore() {
    const QString fixture = QFINDTESTDATA("data/preferences-before-table.conf");
    QVERIFY(!fixture.isEmpty());
    // Works on a copy inside the sandbox, as the migration rewrites the file and the fixture must
    // stay as it is.
    QVERIFY(placeCopy(fixture, m_settingsPath));
    // The fixture's network names are its own: forgotten at the end like ours.
    m_accounts.insert(QStringLiteral("Attic"));
    const QString passwordKey = QString::fromLatin1(SavedNetworks::kSaveRouterPasswordKey);
    const QString secret = QStringLiteral("attic-fixture-password");
    QCOMPARE(SavedNetworks::getRouterInfoWithSSID(QStringLiteral("Attic"))
                 ->value(passwordKey)
                 .toString(),
             secret);

    const auto result = migrate();
    QVERIFY(result.has_value());
    // Of the three records in the file, one holds a password to move.
    QCOMPARE(result->migrated, 1);
    QCOMPARE(result->failed, 0);
    QCOMPARE(outcome(readStored(QStringLiteral("Attic"))), secret);
    const QList<QVariantMap> list = SavedNetworks::getRouterList();
    QCOMPARE(list.size(), 3);
    for (const QVariantMap& r : list)
        QVERIFY(!r.contains(passwordKey));
    QCOMPARE(list.at(2), record(QStringLiteral("Attic"), 2, true));
    // Nothing else of the file changed.
    QVERIFY(ZUNODefaults::mirror());
    QCOMPARE(ZUNODefaults::focusStepSize(), qint64(3));
}

void TestCredentialStore::newPasswordSupersedesLegacy() {
    const QString name = account(QStringLiteral("Changed"));
    const QString oldSecret = QStringLiteral("Old-Tusk-Hull");
    QVERIFY(storeList({record(name, 1, true, oldSecret)}));
    const auto stored = await<CredentialResult>([&](CredentialStore::Completion done) {
        SavedNetworks::addNewRouter(name, 2, QStringLiteral("New-Tusk-Hull"), done);
    });
    QVERIFY(stored.has_value() && stored->ok);
    // The old password has to leave the record at this point, without a migration having run.
    QVERIFY(!settingsText().contains(oldSecret.toUtf8()));
    QCOMPARE(outcome(readRouterPassword(name)), QStringLiteral("New-Tusk-Hull"));
    // Were the old password still in the record, this pass could write it over the new one in the
    // keyring; zero moved and an unchanged password rule that out.
    const auto migration = migrate();
    QVERIFY(migration.has_value());
    QCOMPARE(migration->migrated, 0);
    QCOMPARE(outcome(readRouterPassword(name)), QStringLiteral("New-Tusk-Hull"));
}

// Adding a network changes one shared list, so threads doing it at once could overwrite each
// other's records.
void TestCredentialStore::concurrentAddsKeepEveryPassword() {
    constexpr int threads = 4;
    constexpr int perThread = 3;
    QStringList names;
    for (int i = 0; i < threads * perThread; ++i)
        names << account(QStringLiteral("busy-%1").arg(i));
    auto passwordOf = [](const QString& name) { return QStringLiteral("pw:") + name; };

    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        // Gives each thread its own slice: thread 1 takes names 3 to 5, thread 3 takes 9 to 11, so
        // no two threads add the same name.
        const QStringList mine = names.mid(t * perThread, perThread);
        // Captured by value, since mine ends with this round of the loop while the thread may
        // still be running.
        workers.emplace_back(QThread::create([mine, passwordOf] {
            for (const QString& name : mine)
                SavedNetworks::addNewRouter(name, 3, passwordOf(name));
        }));
        workers.back()->start();
    }
    // The main thread handles no events while blocked here, so the adds must be able to return
    // without its help.
    for (auto& worker : workers)
        QVERIFY(worker->wait(answerTimeoutMs));

    // A lost update would leave fewer than the 12 records.
    QCOMPARE(SavedNetworks::getRouterList().size(), names.size());
    const QByteArray text = settingsText();
    for (const QString& name : std::as_const(names)) {
        QVERIFY(!text.contains(passwordOf(name).toUtf8()));
        // The adds were given no completion, so this read is what shows that each password
        // arrived, and under its own name.
        QCOMPARE(outcome(readRouterPassword(name)), passwordOf(name));
    }
}

// Provides the event loop that the completions need, without requiring a display.
QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credentialstore.moc"
