#include "TestSandbox.h"
#include "base/SavedNetworks.h"
#include "base/ZUNODefaults.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <functional>
#include <memory>

namespace {

// The store as a second client sees it, on the same file.
std::unique_ptr<QSettings> openStore() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(ZUNODefaults::kOrganizationName),
                                       QString::fromLatin1(ZUNODefaults::kApplicationName));
}

// Compact network lists: "A:1:y B:0:n C:2:-" is name, security type and
// confirmed flag (y, n, or - for a record without the flag).
QVariantList records(const QString& layout) {
    QVariantList list;
    for (const QString& item : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        QVariantMap record{{QString::fromLatin1(SavedNetworks::kSaveRouterSSIDKey), parts.at(0)},
                           {QString::fromLatin1(SavedNetworks::kSaveRouterEncryptionenKey),
                            parts.at(1).toLongLong()}};
        if (parts.at(2) != QLatin1String("-"))
            record.insert(QString::fromLatin1(SavedNetworks::kSaveRouterSaveKey),
                          parts.at(2) == QLatin1String("y"));
        list.append(record);
    }
    return list;
}

QString describe(const QList<QVariantMap>& list) {
    QStringList items;
    for (const QVariantMap& record : list) {
        const QVariant save = record.value(QString::fromLatin1(SavedNetworks::kSaveRouterSaveKey));
        items << QStringLiteral("%1:%2:%3")
                     .arg(record.value(QString::fromLatin1(SavedNetworks::kSaveRouterSSIDKey))
                              .toString())
                     .arg(record
                              .value(QString::fromLatin1(SavedNetworks::kSaveRouterEncryptionenKey))
                              .toLongLong())
                     .arg(save.isValid() ? (save.toBool() ? "y" : "n") : "-");
    }
    return items.join(QLatin1Char(' '));
}

// Stores the records of `layout`, the first keeping `password` in the
// record as older builds did.
bool storeWithLegacyPassword(const QString& layout, const QString& password) {
    QVariantList list = records(layout);
    QVariantMap legacy = list.at(0).toMap();
    legacy.insert(QString::fromLatin1(SavedNetworks::kSaveRouterPasswordKey), password);
    list[0] = legacy;
    return ZUNODefaults::setAndSyncObject(list,
                                          QString::fromLatin1(SavedNetworks::kAddNewRouterKey));
}

bool mentions(const QVariant& value, const QString& secret) {
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        for (const QVariant& element : value.toList())
            if (mentions(element, secret))
                return true;
        return false;
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.key().contains(secret) || mentions(it.value(), secret))
                return true;
        return false;
    }
    default:
        return value.toString().contains(secret);
    }
}

} // namespace

// Runs with the credential store unreachable (a D-Bus address with nothing
// behind it): no real keyring is touched, and the paths that must cope with
// a missing store are exercised for real.
class TestSavedNetworks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void networkList_data();
    void networkList();
    void emptiedListStaysStored();
    void routerLookups();
    void concurrentEditsLoseNothing();

    void passwordNeverInSettingsWithoutStore();
    void legacyPasswordIsReadAndKeptWithoutStore();
    void completionsComeBackToTheCaller_data();
    void completionsComeBackToTheCaller();

private:
    QString m_settingsPath;
};

void TestSavedNetworks::initTestCase() {
    // Before any QSettings exists: its path is fixed on first use.
    isolateUserStores();
    m_settingsPath = openStore()->fileName();
}

void TestSavedNetworks::init() {
    auto settings = openStore();
    settings->clear();
    settings->sync();
    QCOMPARE(settings->status(), QSettings::NoError);
}

void TestSavedNetworks::networkList_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("after");

    QTest::newRow("add to empty list") << ""
                                       << "add Home 3"
                                       << "Home:3:n";
    QTest::newRow("add new name appends") << "A:1:y"
                                          << "add B 2"
                                          << "A:1:y B:2:n";
    QTest::newRow("add known name moves it last, keeps confirmed") << "A:1:y B:0:n C:2:n"
                                                                   << "add A 4"
                                                                   << "B:0:n C:2:n A:4:y";
    QTest::newRow("add known unconfirmed name") << "A:1:n B:0:y"
                                                << "add A 0"
                                                << "B:0:y A:0:n";
    QTest::newRow("add gives a missing flag false") << "A:1:- B:0:y"
                                                    << "add A 1"
                                                    << "B:0:y A:1:n";
    QTest::newRow("add moves every record of the name") << "A:1:y B:0:n A:2:n"
                                                        << "add A 5"
                                                        << "B:0:n A:5:y A:5:n";
    QTest::newRow("save confirms and moves last") << "A:1:n B:0:n"
                                                  << "save A"
                                                  << "B:0:n A:1:y";
    QTest::newRow("save unknown name changes nothing") << "A:1:n"
                                                       << "save Z"
                                                       << "A:1:n";
    QTest::newRow("remove takes the first only") << "A:1:y B:0:n A:2:n"
                                                 << "remove A"
                                                 << "B:0:n A:2:n";
    QTest::newRow("remove unknown name") << "A:1:y"
                                         << "remove Z"
                                         << "A:1:y";
    QTest::newRow("remove wrong keeps confirmed in order") << "A:1:y B:0:n C:2:y D:0:-"
                                                           << "removeWrong"
                                                           << "A:1:y C:2:y";
    QTest::newRow("remove wrong on all unconfirmed") << "A:1:n B:0:n"
                                                     << "removeWrong"
                                                     << "";
}

void TestSavedNetworks::networkList() {
    QFETCH(QString, before);
    QFETCH(QString, operation);
    QFETCH(QString, after);

    QVERIFY(ZUNODefaults::setAndSyncObject(records(before),
                                           QString::fromLatin1(SavedNetworks::kAddNewRouterKey)));
    const QStringList words = operation.split(QLatin1Char(' '));
    bool flushed = false;
    if (words.at(0) == QLatin1String("add"))
        flushed = SavedNetworks::addNewRouter(words.at(1), words.at(2).toLongLong(), QString());
    else if (words.at(0) == QLatin1String("save"))
        flushed = SavedNetworks::saveRouter(words.at(1));
    else if (words.at(0) == QLatin1String("remove"))
        flushed = SavedNetworks::removeRouter(words.at(1));
    else
        flushed = SavedNetworks::removeAllWrongRouter();
    QVERIFY(flushed);
    QCOMPARE(describe(SavedNetworks::getRouterList()), after);
}

void TestSavedNetworks::emptiedListStaysStored() {
    QVERIFY(ZUNODefaults::setAndSyncObject(records(QStringLiteral("A:1:n B:0:n")),
                                           QString::fromLatin1(SavedNetworks::kAddNewRouterKey)));
    QVERIFY(SavedNetworks::removeAllWrongRouter());
    QVERIFY(openStore()->contains(QString::fromLatin1(SavedNetworks::kAddNewRouterKey)));
    QVERIFY(SavedNetworks::getRouterList().isEmpty());
}

void TestSavedNetworks::routerLookups() {
    QVariantList list = records(QStringLiteral("A:1:n B:3:y A:2:y"));
    QVariantMap textFlag = records(QStringLiteral("C:0:-")).at(0).toMap();
    textFlag.insert(QString::fromLatin1(SavedNetworks::kSaveRouterSaveKey), QStringLiteral("1"));
    list.append(textFlag);
    list.append(QStringLiteral("not a record"));
    QVERIFY(
        ZUNODefaults::setAndSyncObject(list, QString::fromLatin1(SavedNetworks::kAddNewRouterKey)));

    const std::optional<QVariantMap> a = SavedNetworks::getRouterInfoWithSSID(QStringLiteral("A"));
    QVERIFY(a.has_value());
    QCOMPARE(a->value(QString::fromLatin1(SavedNetworks::kSaveRouterEncryptionenKey)).toInt(), 1);
    QVERIFY(!SavedNetworks::getRouterInfoWithSSID(QStringLiteral("Z")).has_value());

    QVERIFY(!SavedNetworks::savedPassword(QStringLiteral("A"))); // the first record counts
    QVERIFY(SavedNetworks::savedPassword(QStringLiteral("B")));
    QVERIFY(SavedNetworks::savedPassword(QStringLiteral("C")));
    QVERIFY(!SavedNetworks::savedPassword(QStringLiteral("Z")));
    QCOMPARE(SavedNetworks::getRouterList().size(), 4);

    // An edit carries what it does not understand along.
    QVERIFY(SavedNetworks::saveRouter(QStringLiteral("B")));
    QVERIFY(ZUNODefaults::objectForKey(QString::fromLatin1(SavedNetworks::kAddNewRouterKey))
                .toList()
                .contains(QStringLiteral("not a record")));
}

void TestSavedNetworks::concurrentEditsLoseNothing() {
    constexpr int threads = 8;
    constexpr int perThread = 25;
    std::vector<std::unique_ptr<QThread>> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(QThread::create([t] {
            for (int i = 0; i < perThread; ++i) {
                const QString name = QStringLiteral("net-%1-%2").arg(t).arg(i);
                SavedNetworks::addNewRouter(name, i % 4, QString());
                if (i % 2 == 0)
                    SavedNetworks::saveRouter(name);
            }
        }));
        workers.back()->start();
    }
    for (auto& worker : workers)
        QVERIFY(worker->wait(60000));

    const QList<QVariantMap> list = SavedNetworks::getRouterList();
    QCOMPARE(list.size(), threads * perThread);
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < perThread; ++i) {
            const QString name = QStringLiteral("net-%1-%2").arg(t).arg(i);
            const std::optional<QVariantMap> record = SavedNetworks::getRouterInfoWithSSID(name);
            QVERIFY2(record.has_value(), qPrintable(name));
            QCOMPARE(SavedNetworks::savedPassword(name), i % 2 == 0);
        }
    }
}

void TestSavedNetworks::passwordNeverInSettingsWithoutStore() {
    const QString secret = QStringLiteral("Snowy-Hull-Pony-Tusk");
    std::optional<CredentialResult> outcome;
    bool calledAtOnce = true;
    QVERIFY(SavedNetworks::addNewRouter(QStringLiteral("Cafe"), 3, secret,
                                        [&](const CredentialResult& r) { outcome = r; }));
    calledAtOnce = outcome.has_value();
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 30000);
    QVERIFY(!calledAtOnce);
    QVERIFY(!outcome->ok);
    QVERIFY(outcome->storeUnavailable);
    QVERIFY(!outcome->errorText.contains(secret));

    QVERIFY(SavedNetworks::getRouterInfoWithSSID(QStringLiteral("Cafe")).has_value());
    QVERIFY(!SavedNetworks::getRouterInfoWithSSID(QStringLiteral("Cafe"))
                 ->contains(QString::fromLatin1(SavedNetworks::kSaveRouterPasswordKey)));
    auto settings = openStore();
    for (const QString& key : settings->allKeys())
        QVERIFY2(!mentions(settings->value(key), secret), qPrintable(key));
    QFile file(m_settingsPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains(secret.toUtf8()));

    std::optional<CredentialResult> readBack;
    SavedNetworks::routerPassword(QStringLiteral("Cafe"),
                                  [&](const CredentialResult& r) { readBack = r; });
    QTRY_VERIFY_WITH_TIMEOUT(readBack.has_value(), 30000);
    QVERIFY(!readBack->ok);
    QVERIFY(readBack->storeUnavailable);
    QVERIFY(readBack->password.isEmpty());
}

void TestSavedNetworks::legacyPasswordIsReadAndKeptWithoutStore() {
    QVERIFY(storeWithLegacyPassword(QStringLiteral("Old:3:y"), QStringLiteral("old-secret")));
    QFile file(m_settingsPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    const std::optional<QVariantMap> record =
        SavedNetworks::getRouterInfoWithSSID(QStringLiteral("Old"));
    QVERIFY(record.has_value());
    QCOMPARE(record->value(QString::fromLatin1(SavedNetworks::kSaveRouterPasswordKey)).toString(),
             QStringLiteral("old-secret"));

    std::optional<CredentialResult> password;
    SavedNetworks::routerPassword(QStringLiteral("Old"),
                                  [&](const CredentialResult& r) { password = r; });
    QTRY_VERIFY_WITH_TIMEOUT(password.has_value(), 30000);
    QVERIFY(password->ok);
    QCOMPARE(password->password, QStringLiteral("old-secret"));

    std::optional<SavedNetworks::MigrationResult> migration;
    SavedNetworks::migrateLegacyPasswords(
        [&](const SavedNetworks::MigrationResult& r) { migration = r; });
    QTRY_VERIFY_WITH_TIMEOUT(migration.has_value(), 30000);
    QCOMPARE(migration->migrated, 0);
    QCOMPARE(migration->failed, 1);
    QVERIFY(migration->storeUnavailable);

    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(SavedNetworks::getRouterInfoWithSSID(QStringLiteral("Old"))
                 ->value(QString::fromLatin1(SavedNetworks::kSaveRouterPasswordKey))
                 .toString(),
             QStringLiteral("old-secret"));
}

using Operation = std::function<void(std::function<void()> done, const QObject* context)>;
Q_DECLARE_METATYPE(Operation)

void TestSavedNetworks::completionsComeBackToTheCaller_data() {
    QTest::addColumn<Operation>("operation");

    QTest::newRow("network added without password")
        << Operation([](std::function<void()> done, const QObject* context) {
               SavedNetworks::addNewRouter(
                   QStringLiteral("Open"), 0, QString(),
                   [done](const CredentialResult&) { done(); }, context);
           });
    QTest::newRow("password kept in the record")
        << Operation([](std::function<void()> done, const QObject* context) {
               SavedNetworks::routerPassword(
                   QStringLiteral("Old"), [done](const CredentialResult&) { done(); }, context);
           });
    QTest::newRow("password from the credential store")
        << Operation([](std::function<void()> done, const QObject* context) {
               SavedNetworks::routerPassword(
                   QStringLiteral("New"), [done](const CredentialResult&) { done(); }, context);
           });
    QTest::newRow("migration") << Operation([](std::function<void()> done, const QObject* context) {
        SavedNetworks::migrateLegacyPasswords(
            [done](const SavedNetworks::MigrationResult&) { done(); }, context);
    });
}

// Each path back (at once for a password kept in the record, after the
// credential store's job otherwise) comes back on the thread that asked, and
// not once the context given has gone.
void TestSavedNetworks::completionsComeBackToTheCaller() {
    QFETCH(Operation, operation);
    QVERIFY(
        storeWithLegacyPassword(QStringLiteral("Old:3:y New:3:y"), QStringLiteral("old-secret")));

    // Asked on a worker thread with its own event loop: answered there, later.
    // The anchor goes after the thread has ended, also when a check fails.
    auto anchorObject = std::make_unique<QObject>();
    QObject* anchor = anchorObject.get();
    struct Worker : QThread {
        ~Worker() override {
            quit();
            wait();
        }
    } worker;
    worker.start();
    anchor->moveToThread(&worker);
    auto answeredOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    auto duringTheCall = std::make_shared<std::atomic<bool>>(true);
    QMetaObject::invokeMethod(anchor, [operation, anchor, answeredOn, duringTheCall] {
        operation([answeredOn] { answeredOn->store(QThread::currentThread()); }, anchor);
        duringTheCall->store(answeredOn->load() != nullptr);
    });
    QTRY_VERIFY_WITH_TIMEOUT(answeredOn->load() != nullptr, 30000);
    QCOMPARE(answeredOn->load(), &worker);
    QVERIFY(!duringTheCall->load());

    // Asked with a context that goes before the answer: dropped. Answers to
    // one thread come back in the order asked, so once a second answer is in,
    // the first has been delivered or dropped.
    auto dropped = std::make_shared<bool>(true);
    auto* context = new QObject;
    operation([dropped] { *dropped = false; }, context);
    delete context;
    auto second = std::make_shared<bool>(false);
    operation([second] { *second = true; }, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(*second, 30000);
    QVERIFY(*dropped);
}

QTEST_GUILESS_MAIN(TestSavedNetworks)
#include "tst_savednetworks.moc"
