// zuno-cli album against a simulated album card in this process: the
// listing as the album shows it, hidden duplicates marked after the entry
// they copy, the type filters, the order, JSON, and argument errors.
#include "CliProcess.h"
#include "sim/BoxSimulator.h"
#include "sim/BoxSimulatorHost.h"
#include "sim/CardStore.h"

#include <QJsonArray>
#include <QTest>

// One simulator serves all tests and is reset only in initTestCase. The slots run in declared
// order, so the fault that boxFailureAndArguments adds comes after both listing tests.
class TestAlbumCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void textListing();
    void filtersAndJson_data();
    void filtersAndJson();
    void boxFailureAndArguments_data();
    void boxFailureAndArguments();

private:
    // The box address goes ahead of the command and the test's own options after it. Without
    // --json, so stdout is the plain listing.
    CliProcess::Run runText(const QStringList& arguments) const {
        return m_cli.run(QStringList{u"--box"_qs, u"127.0.0.1:%1"_qs.arg(m_port), u"album"_qs} +
                         arguments);
    }
    CliProcess m_cli;
    BoxSimulatorHost m_host;
    // 0 until the host has started; initTestCase fails on it, which keeps the other tests from
    // running against no box.
    quint16 m_port = 0;
};

void TestAlbumCli::initTestCase() {
    CardStore::setLayoutForNewCards(CardLayout::parse(u"album").value());
    m_port = m_host.start();
    QVERIFY(m_port != 0);
    QVERIFY(m_host.simulator()->resetTo(u"canon"_qs));
}

// Compares the complete listing, so an extra, missing or misplaced line fails. An entry without a
// key has no comma in front, and X1 counts as not numeric. An equal file name alone makes no copy:
// 3200 and 3003 are both IMG_0002.JPG, yet neither is marked.
void TestAlbumCli::textListing() {
    const CliProcess::Run run = runText({u"--order"_qs, u"ascend"_qs});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QStringList lines = QString::fromUtf8(run.out).split(u'\n', Qt::SkipEmptyParts);
    // Entries without a numeric key first; keys by number (999 before 3000).
    const QStringList expected{
        u"/DCIM/102CANON/IMG_0009.JPG"_qs,
        u"X1,/DCIM/102CANON/IMG_0010.JPG"_qs,
        u"999,/DCIM/100CANON/IMG_0008.JPG"_qs,
        u"3000,/DCIM/100CANON/IMG_0001.JPG"_qs,
        u"3001,/DCIM/101CANON/IMG_0001.JPG  [hidden duplicate]"_qs,
        u"3002,/DCIM/100CANON/IMG_0001.CR2"_qs,
        u"3003,/DCIM/100CANON/IMG_0002.JPG"_qs,
        u"3004,/DCIM/100CANON/IMG_0003.JPG"_qs,
        u"3005,/DCIM/100CANON/IMG_0003.CR2"_qs,
        u"3006,/DCIM/101CANON/IMG_0003.CR2  [hidden duplicate]"_qs,
        u"3007,/DCIM/100CANON/MVI_0004.MOV"_qs,
        u"3008,/DCIM/100CANON/IMG_0005.JPG"_qs,
        u"3009,/DCIM/100CANON/MVI_0006.MP4"_qs,
        u"3010,/DCIM/100CANON/MVI_0007.AVI"_qs,
        u"3200,/DCIM/101CANON/IMG_0002.JPG"_qs,
    };
    QCOMPARE(lines, expected);

    // Descending: reversed, and the copy is now the earlier report.
    const QStringList descending = QString::fromUtf8(runText({u"--order"_qs, u"descend"_qs}).out)
                                       .split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(descending.first(), u"3200,/DCIM/101CANON/IMG_0002.JPG"_qs);
    // Searched without the mark, so finding it also shows that 3001 is now the unmarked one. -1
    // means it is missing, and 0 is taken by 3200.
    const qsizetype at = descending.indexOf(u"3001,/DCIM/101CANON/IMG_0001.JPG"_qs);
    QVERIFY(at > 0);
    QCOMPARE(descending.at(at + 1), u"3000,/DCIM/100CANON/IMG_0001.JPG  [hidden duplicate]"_qs);
}

// `withCopy` names the one entry that must report duplicates. The text listing's 3006, a copy of
// 3005, is no entry of its own here. VIDEO in capitals shows that the type's case doesn't matter.
void TestAlbumCli::filtersAndJson_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("withCopy");
    QTest::newRow("raw") << "raw"
                         << QStringList{"3002,/DCIM/100CANON/IMG_0001.CR2",
                                        "3005,/DCIM/100CANON/IMG_0003.CR2"}
                         << "3005,/DCIM/100CANON/IMG_0003.CR2";
    QTest::newRow("video") << "VIDEO"
                           << QStringList{"3007,/DCIM/100CANON/MVI_0004.MOV",
                                          "3009,/DCIM/100CANON/MVI_0006.MP4",
                                          "3010,/DCIM/100CANON/MVI_0007.AVI"}
                           << QString();
}

void TestAlbumCli::filtersAndJson() {
    QFETCH(QString, type);
    QFETCH(QStringList, entries);
    QFETCH(QString, withCopy);
    const CliProcess::Run run = m_cli.runJsonAgainst(
        m_port, {u"album"_qs, u"--type"_qs, type, u"--order"_qs, u"ascend"_qs});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const QJsonArray listed = run.json().value(u"entries"_qs).toArray();
    QStringList got;
    for (const auto& value : listed) {
        const QJsonObject item = value.toObject();
        got << item.value(u"entry"_qs).toString();
        // Both sides are booleans: for 3005 the list must be filled (false, false), for 3002 empty
        // (true, true). In the video row no entry matches `withCopy`, so all three must have no
        // duplicates.
        QCOMPARE(item.value(u"duplicates"_qs).toArray().isEmpty(),
                 item.value(u"entry"_qs).toString() != withCopy);
    }
    QCOMPARE(got, entries);
}

// Exit code 2 stands for a command line that is refused, 4 for an error the box answers with.
void TestAlbumCli::boxFailureAndArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("unknown type") << QStringList{"--type", "tiff"} << 2;
    QTest::newRow("type without value") << QStringList{"--type"} << 2;
    QTest::newRow("unknown order") << QStringList{"--order", "up"} << 2;
    QTest::newRow("stray argument") << QStringList{"all"} << 2;
    QTest::newRow("box error") << QStringList{} << 4;
}

void TestAlbumCli::boxFailureAndArguments() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    // Only the box error row expects 4, so the rows before it run against a box without this
    // fault.
    if (exitCode == 4)
        QVERIFY(m_host.simulator()->addFault(u"1038=error:Card busy", true));
    const CliProcess::Run run = runText(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // A failed run leaves stdout empty, so a script can't mistake an error for a listing; the
    // reason goes to stderr.
    QVERIFY(run.out.isEmpty());
    QVERIFY(!run.err.isEmpty());
}

QTEST_GUILESS_MAIN(TestAlbumCli)
#include "tst_albumcli.moc"
