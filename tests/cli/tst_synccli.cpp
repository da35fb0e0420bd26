// zuno-cli sync, run as a script runs it, against a simulated box in this
// process that restarts, loses its Wi-Fi or cuts a download short, and with
// the CLI itself stopped (a computer asleep): every picture reaches the
// folder once, whole, across runs.
#include "CliProcess.h"
#include "sim/BoxSimulator.h"
#include "sim/BoxSimulatorHost.h"
#include "sim/CardStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

class TestSyncCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstRunOnlyRecordsTheStart();
    void allTakesTheWholeCard();
    void faultsLoseNothing_data();
    void faultsLoseNothing();
    void sleepPastTheSilenceLimit();

private:
    BoxSimulator* box() const { return m_host.simulator(); }
    CliProcess::Run sync(const QStringList& extra = {}) const {
        return m_cli->runJsonAgainst(m_host.port(),
                                     QStringList{u"sync"_qs, u"-o"_qs, folder()} + extra);
    }
    QString folder() const { return m_work->filePath(u"shots"_qs); }
    // The camera presses its own shutter `count` times, with no one asking.
    void shoot(int count) {
        box()->setAutoShoot(1000);
        box()->clock().advance(1000 * count + 500);
        box()->setAutoShoot(0);
    }
    static QStringList savedEntries(const CliProcess::Run& run) {
        QStringList entries;
        for (const QJsonValue& saved : run.json().value(u"saved"_qs).toArray())
            entries << saved.toObject().value(u"entry"_qs).toString();
        return entries;
    }
    QStringList cardAfter(const QString& start) const {
        const QStringList all =
            CardStore::existing(box()->camera())->entries(box()->clock().nowMs());
        return all.mid(all.indexOf(start) + 1);
    }
    // The folder holds exactly these pictures, each with the card's bytes.
    void verifyFolder(const QStringList& entries);

    BoxSimulatorHost m_host;
    std::unique_ptr<CliProcess> m_cli;
    std::unique_ptr<QTemporaryDir> m_work;
};

void TestSyncCli::initTestCase() {
    QVERIFY(m_host.start() != 0);
}

void TestSyncCli::init() {
    QTRY_COMPARE_WITH_TIMEOUT(box()->reach(), BoxSimulator::Reach::Up, 20000);
    CardStore::setLayoutForNewCards(*CardLayout::parse(u"fresh"));
    QVERIFY(box()->resetTo(u"canon"_qs));
    box()->clock().setManual(true);
    // A computer that never met the camera: a home of its own.
    m_cli = std::make_unique<CliProcess>();
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
}

void TestSyncCli::cleanup() {
    box()->clock().setManual(false);
}

void TestSyncCli::verifyFolder(const QStringList& entries) {
    const QDir dir(folder());
    QStringList names;
    for (const QString& entry : entries)
        names << entry.section(u'/', -1);
    names.sort();
    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    const auto card = CardStore::existing(box()->camera());
    for (const QString& entry : entries)
        QCOMPARE(QFileInfo(dir.filePath(entry.section(u'/', -1))).size(),
                 card->fullFile(entry, box()->clock().nowMs())->size());
}

void TestSyncCli::firstRunOnlyRecordsTheStart() {
    const CliProcess::Run first = sync();
    QCOMPARE(first.exitCode, 0);
    const QString start = first.json().value(u"start"_qs).toString();
    QVERIFY(start.endsWith(u"IMG_0003.JPG"_qs));
    QCOMPARE(first.json().value(u"count"_qs).toInt(), 0);
    QVERIFY(!QDir(folder()).exists() || QDir(folder()).isEmpty());

    shoot(3);
    // Plain output: a line per picture, then the count.
    const CliProcess::Run second =
        m_cli->run({u"--box"_qs, QStringLiteral("127.0.0.1:%1").arg(m_host.port()), u"sync"_qs,
                    u"-o"_qs, folder()});
    QCOMPARE(second.exitCode, 0);
    const QStringList lines = QString::fromUtf8(second.out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    for (const QString& entry : cardAfter(start))
        QVERIFY2(second.out.contains(entry.section(u'/', -1).toUtf8()), second.out.constData());
    QVERIFY2(lines.last().startsWith(u"3 "_qs), second.out.constData());
    verifyFolder(cardAfter(start));

    const CliProcess::Run third = sync();
    QCOMPARE(third.exitCode, 0);
    QCOMPARE(third.json().value(u"count"_qs).toInt(), 0);
    verifyFolder(cardAfter(start));
}

void TestSyncCli::allTakesTheWholeCard() {
    const CliProcess::Run first = sync({u"--all"_qs});
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(first.json().value(u"count"_qs).toInt(), CardStore::kInitialPictures);
    verifyFolder(cardAfter(QString()));
    QCOMPARE(sync().json().value(u"count"_qs).toInt(), 0);
}

void TestSyncCli::faultsLoseNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("box restarts during a download") << u"1013=restart:1500"_qs;
    QTest::newRow("wifi drops during a download") << u"1013=wifi-drop:1500,1500"_qs;
    QTest::newRow("download cut short") << u"1013=short-body:1000"_qs;
}

void TestSyncCli::faultsLoseNothing() {
    QFETCH(QString, fault);
    m_cli->setVariable(u"ZUNO_LINK_SILENCE_MS"_qs, u"700"_qs);
    const QString start = sync().json().value(u"start"_qs).toString();
    shoot(4);
    // The first of four downloads meets the fault; those after it may find
    // the box gone.
    QVERIFY2(box()->addFault(fault, true), qPrintable(fault));
    const CliProcess::Run broken = sync();
    QVERIFY(broken.exitCode != 0);
    QStringList failed;
    for (const QJsonValue& f : broken.json().value(u"failed"_qs).toArray())
        failed << f.toObject().value(u"entry"_qs).toString();
    QVERIFY(!failed.isEmpty());
    QCOMPARE(savedEntries(broken).size() + failed.size(), 4);

    QTRY_COMPARE_WITH_TIMEOUT(box()->reach(), BoxSimulator::Reach::Up, 20000);
    const CliProcess::Run retaken = sync();
    QCOMPARE(retaken.exitCode, 0);
    QCOMPARE(savedEntries(retaken), failed);
    verifyFolder(cardAfter(start));
    QCOMPARE(sync().json().value(u"count"_qs).toInt(), 0);
}

void TestSyncCli::sleepPastTheSilenceLimit() {
    m_cli->setVariable(u"ZUNO_LINK_SILENCE_MS"_qs, u"500"_qs);
    const QString start = sync().json().value(u"start"_qs).toString();
    shoot(2);
    QVERIFY(box()->addFault(u"1013=hold"_qs, true));
    auto process = m_cli->start({u"--box"_qs, QStringLiteral("127.0.0.1:%1").arg(m_host.port()),
                                 u"--json"_qs, u"sync"_qs, u"-o"_qs, folder()});
    process->closeWriteChannel();
    QTRY_COMPARE_WITH_TIMEOUT(box()->heldReplies(), 1, 20000);
    // The computer sleeps with the download under way, longer than the
    // silence limit; the reply is there when it wakes.
    QCOMPARE(::kill(pid_t(process->processId()), SIGSTOP), 0);
    box()->releaseHeld();
    QTest::qWait(1200);
    QCOMPARE(::kill(pid_t(process->processId()), SIGCONT), 0);
    QVERIFY(process->waitForFinished(30000));
    QTRY_COMPARE_WITH_TIMEOUT(box()->reach(), BoxSimulator::Reach::Up, 20000);

    // Whatever the waking run made of it, the next run completes the set.
    const CliProcess::Run after = sync();
    QCOMPARE(after.exitCode, 0);
    verifyFolder(cardAfter(start));
}

QTEST_GUILESS_MAIN(TestSyncCli)
#include "tst_synccli.moc"
