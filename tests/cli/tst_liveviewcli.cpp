/*
 * Runs zuno-cli with chosen arguments and judges it from outside, by exit status, stdout, stderr
 * and the files left in a temporary folder. Cases that need ordinary box behaviour pass --demo,
 * while the undecodable-frame rows script a simulated box held by the test and point the program
 * at it with --box, which also lets them read its request log. All runs go through one CliProcess,
 * so rows are kept apart by a new temporary folder where files are written and by a reset where
 * the simulated box is used.
 */
#include "CliProcess.h"
#include "CraftedFrame.h"
#include "FullDisk.h"
#include "TestEnvironment.h"
#include "wire/WireFormat.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// zuno-cli's live-view, focus, time-lapse and movie commands against its demo
// box, run as a separate process.
class TestLiveViewCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void liveViewSavesFrames();
    void undecodableFrameEndsTheRun_data();
    void undecodableFrameEndsTheRun();
    void plantedLinksAreReplaced_data();
    void plantedLinksAreReplaced();
    void fullDiskFailsAndKeepsOldFrames();
    void usage_data();
    void usage();
    void commandsReachTheBox_data();
    void commandsReachTheBox();

private:
    using Run = CliProcess::Run;
    // Adds nothing to the arguments, so each caller has to choose its box with --demo or --box.
    Run run(const QStringList& arguments) { return m_cli.run(arguments); }

    CliProcess m_cli;
    // Used by undecodableFrameEndsTheRun() alone, which resets it for each row.
    SimulatedBox m_box;
};

void TestLiveViewCli::initTestCase() {
    QVERIFY(!m_cli.home().isEmpty());
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestLiveViewCli::liveViewSavesFrames() {
    QTemporaryDir out;
    const QString folder = out.filePath(u"frames"_qs);
    const Run result =
        run({u"--demo"_qs, u"liveview"_qs, u"--frames"_qs, u"10"_qs, u"-o"_qs, folder});
    QCOMPARE(result.exitCode, 0);
    // Trimming drops the final newline, which would otherwise split off an eleventh, empty entry.
    // Each line is parsed as a JSON object although --json is not passed.
    const QList<QByteArray> lines = result.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 10);
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject line = QJsonDocument::fromJson(lines[i]).object();
        QCOMPARE(line.value(u"frame"_qs).toInt(), i + 1);
        QCOMPARE(line.value(u"viewWidth"_qs).toDouble(), 6000.0);
        const QImage frame(line.value(u"file"_qs).toString());
        QCOMPARE(frame.size(), QSize(1056, 704));
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 10);
}

// At 4 bytes a pixel, 8192 × 8192 comes to 268,435,456 bytes, the 256 MiB named below.
void TestLiveViewCli::undecodableFrameEndsTheRun_data() {
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QByteArray>("message");

    // A few hundred bytes that would decode into a 256 MiB image.
    QTest::newRow("declares 8192 x 8192")
        << CraftedFrame::jpegDeclaring(QSize(8192, 8192))
        << QByteArray("error -999: The frame declares 8192 × 8192 pixels");
    // Only 20,010 pixels, far fewer than the 743,424 of an ordinary 1056 × 704 demo frame, so this
    // one is refused for its width and not for its total size.
    QTest::newRow("declares 2001 x 10") << CraftedFrame::jpegDeclaring(QSize(2001, 10))
                                        << QByteArray("error -999: The frame declares 2001 × 10");
    // The data ends before any size can be read, so the message carries no dimensions. The newline
    // in the expected text shows that nothing follows it.
    QTest::newRow("does not decode")
        << CraftedFrame::jpegCutBeforeItsSize() << QByteArray("error -999: Unknow Error\n");
}

// The box's frame cannot be shown: the run ends with the reason as any
// undecodable frame ends it, saves nothing and leaves live view.
void TestLiveViewCli::undecodableFrameEndsTheRun() {
    QFETCH(QByteArray, picture);
    QFETCH(QByteArray, message);

    m_box.reset();
    // The second field of the reply header is the body's length in bytes, so it has to count the
    // focus header as well as the picture.
    const QByteArray body = CraftedFrame::focusHeader() + picture;
    m_box.box()->setRawReply(
        u"1021"_qs,
        WireFormat::encodeHeaderField("2001," + QByteArray::number(body.size()) + ",0") + body);
    QTemporaryDir out;
    const QString folder = out.filePath(u"frames"_qs);
    const Run result = run(
        {u"--box"_qs, m_box.address(), u"liveview"_qs, u"--frames"_qs, u"5"_qs, u"-o"_qs, folder});
    QCOMPARE(result.exitCode, 3);
    QVERIFY2(result.err.contains(message), result.err.constData());
    QCOMPARE(result.out, QByteArray());
    // The filter includes hidden entries, so a leftover temporary file would show. A folder that
    // was never created lists as empty and passes too.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    // Five frames were asked for, so the single 1021 shows that the run stopped at the first bad
    // one, and the 1008 after it that live view was still ended.
    QCOMPARE(m_box.loggedRequestsAmong({u"1007"_qs, u"1021"_qs, u"1008"_qs}),
             (QStringList{u"1007"_qs, u"1021"_qs, u"1008"_qs}));
}

void TestLiveViewCli::plantedLinksAreReplaced_data() {
    QTest::addColumn<bool>("dangling");
    QTest::newRow("dangling link") << true;
    QTest::newRow("link to a file outside") << false;
}

// A frame name taken by a link: the frame replaces the link itself (frames of
// an earlier run are replaced too); nothing changes or appears outside.
void TestLiveViewCli::plantedLinksAreReplaced() {
    QFETCH(bool, dangling);
    QTemporaryDir out;
    const QString folder = out.filePath(u"frames"_qs);
    const QString outside = out.filePath(u"outside"_qs);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(outside));
    // The link's target in both rows. It is created only for the second one, so in the first the
    // link points at a name that does not exist.
    const QString precious = outside + u"/precious.jpg"_qs;
    if (!dangling) {
        QFile file(precious);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("precious");
    }
    // The name the run gives its first frame, so one frame is enough to meet the link.
    const QString link = folder + u"/frame_0001.jpg"_qs;
    QVERIFY(QFile::link(precious, link));

    const Run result =
        run({u"--demo"_qs, u"liveview"_qs, u"--frames"_qs, u"1"_qs, u"-o"_qs, folder});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(QImage(link).size(), QSize(1056, 704));
    // Writing through a dangling link would create precious.jpg in the outside folder, so that
    // folder has to stay empty. With an existing target the damage would be to its content, so the
    // bytes are compared instead.
    if (dangling) {
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    } else {
        QFile file(precious);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("precious"));
    }
}

// No room left: exit 1 with the system's reason; the folder keeps its old
// frame and gets no empty or temporary file.
void TestLiveViewCli::fullDiskFailsAndKeepsOldFrames() {
    QTemporaryDir out;
    const QString mountPoint = out.filePath(u"disk"_qs);
    QVERIFY(QDir().mkpath(mountPoint));
    // Declared after the temporary folder that contains its mount point, so it is destroyed before
    // that folder is removed.
    FullDisk disk(mountPoint);
    const QString folder = mountPoint + u"/frames"_qs;
    QVERIFY(QDir().mkpath(folder));
    {
        // The inner block closes the file, which puts its three bytes on disk before fill() uses
        // up the room.
        QFile old(folder + u"/frame_0001.jpg"_qs);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QVERIFY(disk.fill());
    Run result;
    disk.whileFull([&] {
        result = run({u"--demo"_qs, u"liveview"_qs, u"--frames"_qs, u"2"_qs, u"-o"_qs, folder});
    });
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.contains(disk.reason().toUtf8()), result.err.constData());
    // Listing hidden entries as well catches a temporary file left behind by the failed write.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"frame_0001.jpg"_qs});
    QFile old(folder + u"/frame_0001.jpg"_qs);
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The old frame has the name of the run's first frame, so unchanged bytes mean it is not
    // truncated or removed before the new one is complete.
    QCOMPARE(old.readAll(), QByteArray("old"));
}

void TestLiveViewCli::usage_data() {
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("liveview without folder")
        << QStringList{u"liveview"_qs, u"--frames"_qs, u"3"_qs};
    QTest::newRow("liveview zero frames")
        << QStringList{u"liveview"_qs, u"--frames"_qs, u"0"_qs, u"-o"_qs, u"x"_qs};
    QTest::newRow("focus sideways") << QStringList{u"focus"_qs, u"left"_qs, u"1"_qs};
    // Steps 0 and 2 are accepted in commandsReachTheBox_data(), so 3 is the first value past the
    // upper end.
    QTest::newRow("focus step 3") << QStringList{u"focus"_qs, u"near"_qs, u"3"_qs};
    // Only --delay is given; --frames and --interval are needed too.
    QTest::newRow("timelapse add half")
        << QStringList{u"timelapse"_qs, u"add"_qs, u"--delay"_qs, u"5"_qs};
    QTest::newRow("movie pause") << QStringList{u"movie"_qs, u"pause"_qs};
}

void TestLiveViewCli::usage() {
    QFETCH(QStringList, arguments);
    // With --demo there is a box to talk to, so status 2 can only come from the arguments.
    QCOMPARE(run(QStringList{u"--demo"_qs} + arguments).exitCode, 2);
}

void TestLiveViewCli::commandsReachTheBox_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");

    QTest::newRow("autofocus canon")
        << QStringList{u"--demo"_qs, u"autofocus"_qs} << 0 << QByteArray("OK");
    QTest::newRow("autofocus nikon")
        << QStringList{u"--demo=nikon"_qs, u"autofocus"_qs} << 0 << QByteArray("OK");
    QTest::newRow("focus far") << QStringList{u"--demo"_qs, u"focus"_qs, u"far"_qs, u"2"_qs} << 0
                               << QByteArray("OK");
    QTest::newRow("focus near nikon")
        << QStringList{u"--demo=nikon"_qs, u"focus"_qs, u"near"_qs, u"0"_qs} << 0
        << QByteArray("OK");
    // The first frame comes after 5 s and the other two follow 2 s apart, so the end is 5 + 2 × 2
    // = 9 s away.
    QTest::newRow("timelapse add")
        << QStringList{u"--demo"_qs,   u"timelapse"_qs, u"add"_qs,        u"--delay"_qs, u"5"_qs,
                       u"--frames"_qs, u"3"_qs,         u"--interval"_qs, u"2"_qs}
        << 0 << QByteArray("started: 3 frames every 2 s, the first in 5 s\nends in: 00:00:09");
    // Expects nothing running although the row above started a time-lapse, since each run gets its
    // own demo box.
    QTest::newRow("timelapse status")
        << QStringList{u"--demo"_qs, u"--json"_qs, u"timelapse"_qs, u"status"_qs} << 0
        << QByteArray("{\"running\":false}");
    // Status 4 means that the box itself answered with an error, and stdout then stays empty.
    QTest::newRow("movie stop without recording")
        << QStringList{u"--demo"_qs, u"movie"_qs, u"stop"_qs} << 4 << QByteArray();
}

void TestLiveViewCli::commandsReachTheBox() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);

    const Run result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    // The end of the output is trimmed, so the rows leave out the last newline. Everything before
    // it has to match exactly, line breaks included.
    QCOMPARE(result.out.trimmed(), out);
}

// Runs without a GUI application object, which is enough for the QImage loading and size checks
// above.
QTEST_GUILESS_MAIN(TestLiveViewCli)
#include "tst_liveviewcli.moc"
