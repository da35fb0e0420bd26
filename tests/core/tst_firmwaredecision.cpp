// The firmware decision: thresholds on the box's version, the build by device
// version, the MD5 check's reply and the file checks before anything is sent.
#include "core/FirmwareDecision.h"
#include "core/FirmwareFiles.h"
#include "core/FirmwareVersion.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

// Table-driven checks of the firmware helpers: text or file contents go in, and a step, a build, a
// verdict or a display text comes out. Qt Test calls a slot's _data twin first and then the slot
// once per row, so the column names and types added there must match the QFETCH lines. Enums
// travel through the tables as int, and the tests cast results the same way before comparing. The
// slots share no state, so their order does not matter; the one test that needs real files makes
// its own temporary directory.
class TestFirmwareDecision : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStep_data();
    void firstStep();
    void readable_data();
    void readable();
    void shownInert();
    void inOneForm_data();
    void inOneForm();
    void buildForDevice_data();
    void buildForDevice();
    void md5Reply_data();
    void md5Reply();
    void fileChecks_data();
    void fileChecks();
    void bundledFilesPass();
    void filesFromDisk();
};

// The rows sit on both sides of two thresholds: 2.48 against 2.49 parts CheckStandard from
// AskDeviceVersion, and 1.4 against 1.41 parts UploadUnchecked from CheckStandard. The rows
// exactly on a threshold depend on float rounding, so parsing the text as double instead could
// move them to the other side.
void TestFirmwareDecision::firstStep_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("step");
    using S = FirmwareDecision::FirstStep;
    // 2.49f widened is slightly above 2.49; 1.4f slightly below 1.4.
    QTest::newRow("2.49") << "2.49" << int(S::AskDeviceVersion);
    QTest::newRow("2.48") << "2.48" << int(S::CheckStandard);
    QTest::newRow("2.51") << "2.51" << int(S::AskDeviceVersion);
    QTest::newRow("1.41") << "1.41" << int(S::CheckStandard);
    QTest::newRow("1.4") << "1.4" << int(S::UploadUnchecked);
    QTest::newRow("1.2") << "1.2" << int(S::UploadUnchecked);
    QTest::newRow("empty reads as 0") << "" << int(S::UploadUnchecked);
    // firstStep() takes the leading number, here 2.5, and does not reject the rest. The same text
    // counts as unreadable in readable_data(), so a caller has to test readability before it acts
    // on the step.
    QTest::newRow("trailing text") << "2.5b" << int(S::AskDeviceVersion);
}

void TestFirmwareDecision::firstStep() {
    QFETCH(QString, version);
    QFETCH(int, step);
    QCOMPARE(int(FirmwareDecision::firstStep(version)), step);
}

void TestFirmwareDecision::buildForDevice_data() {
    QTest::addColumn<QString>("device");
    // An int column can hold "no build" as -1, which works as long as no FirmwareBuild value is
    // -1.
    QTest::addColumn<int>("build"); // -1: none
    QTest::newRow("1") << "1" << int(FirmwareBuild::Standard);
    QTest::newRow("2") << "2" << int(FirmwareBuild::Standard);
    QTest::newRow("3") << "3" << int(FirmwareBuild::AD);
    // A line end after the digit is dropped before the comparison, whereas the blanks further down
    // are not: "3\r\n" picks AD, "3 " picks nothing.
    QTest::newRow("3 with a line end") << "3\r\n" << int(FirmwareBuild::AD);
    // Only the whole text picks a build, never its first character.
    QTest::newRow("2.1") << "2.1" << -1;
    QTest::newRow("33") << "33" << -1;
    QTest::newRow("3abc") << "3abc" << -1;
    QTest::newRow("leading blank") << " 3" << -1;
    QTest::newRow("trailing blank") << "3 " << -1;
    QTest::newRow("4") << "4" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("text") << "AD" << -1;
}

// Both verdicts are tabled per text because the device form is the narrower one: digits without a
// fraction. "2.51" is therefore a version but no device version, while "3" is both.
void TestFirmwareDecision::readable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("version");
    QTest::addColumn<bool>("device");
    QTest::newRow("2.51") << "2.51" << true << false;
    QTest::newRow("2.600") << "2.600" << true << false;
    QTest::newRow("1.4") << "1.4" << true << false;
    QTest::newRow("3") << "3" << true << true;
    // Readable does not mean known: "33" passes here as a device version, yet buildForDevice()
    // finds no build for it. The update flow reports the two cases with different messages.
    QTest::newRow("33") << "33" << true << true;
    QTest::newRow("line end") << "2.51\n" << true << false;
    QTest::newRow("CR LF") << "3\r\n" << true << true;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("nan") << "nan" << false << false;
    QTest::newRow("inf") << "inf" << false << false;
    QTest::newRow("-5") << "-5" << false << false;
    QTest::newRow("+2.5") << "+2.5" << false << false;
    QTest::newRow("exponent") << "1e3" << false << false;
    QTest::newRow("hex") << "0x2" << false << false;
    // The hex escape ends at the bracket, which is no hex digit, so the text holds the ESC
    // character followed by "[31m2.51".
    QTest::newRow("escape sequence") << "\x1b[31m2.51" << false << false;
    QTest::newRow("trailing text") << "2.5b" << false << false;
    QTest::newRow("3abc") << "3abc" << false << false;
    QTest::newRow("leading blank") << " 3" << false << false;
    QTest::newRow("trailing blank") << "2.51 " << false << false;
    QTest::newRow("two dots") << "2.5.1" << false << false;
    QTest::newRow("no fraction digits") << "2." << false << false;
    QTest::newRow("no whole digits") << ".5" << false << false;
    QTest::newRow("decimal comma") << "2,51" << false << false;
    // One line end is tolerated, a second one is not, so trimming white space in general would be
    // too lenient.
    QTest::newRow("two line ends") << "2.51\n\n" << false << false;
    // Unicode classes these characters as decimal digits, so a test by character class would
    // accept them; the digits have to be ASCII.
    QTest::newRow("Arabic-Indic digits") << u"\u0662.\u0665"_qs << false << false;
}

void TestFirmwareDecision::readable() {
    QFETCH(QString, text);
    QFETCH(bool, version);
    QFETCH(bool, device);
    QCOMPARE(FirmwareVersion::isReadable(text), version);
    QCOMPARE(FirmwareVersion::isReadableDevice(text), device);
}

void TestFirmwareDecision::shownInert() {
    QCOMPARE(FirmwareVersion::shown(u"2.51"_qs), u"2.51"_qs);
    QCOMPARE(FirmwareVersion::shown(u"\x1b]0;x\x07<b>&\u202e\u009b"_qs),
             u"\\x1b]0;x\\x07\\x3cb\\x3e\\x26\\u202e\\x9b"_qs);
    // 100 digits must exceed kShownLimit for the cut to show. The dots are added after the cut, so
    // the result is three characters longer than the limit.
    const QString longText(100, u'9');
    QCOMPARE(FirmwareVersion::shown(longText),
             longText.left(FirmwareVersion::kShownLimit) + u"..."_qs);
}

void TestFirmwareDecision::buildForDevice() {
    QFETCH(QString, device);
    QFETCH(int, build);
    const std::optional<FirmwareBuild> found = FirmwareDecision::buildForDevice(device);
    // An empty optional becomes -1 to match the table. The countdown is compared only for a found
    // build, since dereferencing an empty optional is undefined: 300 seconds for AD, 150 for
    // Standard.
    QCOMPARE(found ? int(*found) : -1, build);
    if (found)
        QCOMPARE(FirmwareDecision::countdownSeconds(*found),
                 build == int(FirmwareBuild::AD) ? 300 : 150);
}

void TestFirmwareDecision::md5Reply_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("OK") << "OK" << true;
    QTest::newRow("ok with line end") << "ok\r\n" << true;
    // No text counts as consent, just like OK in either case; other words are taken as a
    // complaint.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("the box's complaint") << "MD5 mismatch" << false;
    QTest::newRow("FAIL") << "FAIL" << false;
}

void TestFirmwareDecision::md5Reply() {
    QFETCH(QString, reply);
    QFETCH(bool, accepted);
    QCOMPARE(FirmwareDecision::md5CheckAccepted(reply), accepted);
}

void TestFirmwareDecision::fileChecks_data() {
    // An empty optional stands for a file that is not there, an optional holding an empty array
    // for a file without content. The check reports them as Missing and Empty, so the two must not
    // be merged.
    QTest::addColumn<std::optional<QByteArray>>("image");
    QTest::addColumn<std::optional<QByteArray>>("md5");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");

    using K = FirmwareFileProblem::Kind;
    const QByteArray image("ZUNO TEST IMAGE");
    const QByteArray digest = QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex();
    using O = std::optional<QByteArray>;
    // This is the md5sum layout: digest, two blanks, file name. The name in it differs from
    // img.bin and the pair still passes, so the digest alone decides.
    QTest::newRow("matching md5sum line")
        << O(image) << O(digest + "  Firmware.bin\n") << int(K::None) << "";
    QTest::newRow("digest only, upper case")
        << O(image) << O(digest.toUpper()) << int(K::None) << "";
    QTest::newRow("image missing") << O() << O(digest) << int(K::Missing) << "img.bin";
    QTest::newRow("md5 missing") << O(image) << O() << int(K::Missing) << "img.md5";
    QTest::newRow("image empty") << O(QByteArray("")) << O(digest) << int(K::Empty) << "img.bin";
    QTest::newRow("md5 empty") << O(image) << O(QByteArray("")) << int(K::Empty) << "img.md5";
    QTest::newRow("not an md5 file")
        << O(image) << O(QByteArray("Firmware.bin\n")) << int(K::Md5Unreadable) << "img.md5";
    // An over-long digest must be rejected as a whole; reading just its first 32 digits would make
    // this row pass.
    QTest::newRow("33 hex digits")
        << O(image) << O(digest + "0") << int(K::Md5Unreadable) << "img.md5";
    // One extra byte changes the image's digest while the MD5 file stays well formed, and the
    // problem names the image, not the MD5 file.
    QTest::newRow("another image's digest")
        << O(image + "!") << O(digest + "  Firmware.bin\n") << int(K::Md5Mismatch) << "img.bin";
}

void TestFirmwareDecision::fileChecks() {
    QFETCH(std::optional<QByteArray>, image);
    QFETCH(std::optional<QByteArray>, md5);
    QFETCH(int, kind);
    QFETCH(QString, file);
    const FirmwareFileProblem problem =
        FirmwareFiles::check(FirmwarePair{u"img.bin"_qs, u"img.md5"_qs, image, md5});
    QCOMPARE(int(problem.kind), kind);
    QCOMPARE(problem.file, file);
    // The description is empty exactly when there is no problem, so a caller may use either as the
    // test.
    QCOMPARE(problem.describe().isEmpty(), problem.isNone());
}

void TestFirmwareDecision::bundledFilesPass() {
    // The packaged builds must pass their own check, or no update could start.
    for (FirmwareBuild build : {FirmwareBuild::Standard, FirmwareBuild::AD}) {
        const FirmwarePair pair = FirmwareFiles::bundled(build);
        QVERIFY2(FirmwareFiles::check(pair).isNone(),
                 qPrintable(FirmwareFiles::check(pair).describe()));
    }
}

void TestFirmwareDecision::filesFromDisk() {
    QTemporaryDir dir;
    QFile image(dir.filePath(u"my.bin"_qs));
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.write("IMAGE");
    // Closing flushes the buffered bytes; before that, fromFiles() could read a file that is still
    // empty.
    image.close();
    // An absent file does not make loading fail. Its content stays an empty optional and its name
    // is kept without the directory, so that check() can name the file at fault.
    const FirmwarePair missing =
        FirmwareFiles::fromFiles(image.fileName(), dir.filePath(u"none.md5"_qs));
    QCOMPARE(missing.imageName, u"my.bin"_qs);
    QCOMPARE(*missing.image, QByteArray("IMAGE"));
    QVERIFY(!missing.md5);
    QCOMPARE(FirmwareFiles::check(missing).file, u"none.md5"_qs);
}

// Both texts get the same number of decimals: the larger of what the box wrote and what the
// carried version needs without its trailing zeros. For "2.51" and "2.600" that is the larger of 2
// and 1, hence "2.51" and "2.60".
void TestFirmwareDecision::inOneForm_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("carried");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("latest");
    QTest::newRow("the box's usual") << "2.51"
                                     << "2.600"
                                     << "2.51"
                                     << "2.60";
    QTest::newRow("one decimal") << "2.5"
                                 << "2.600"
                                 << "2.5"
                                 << "2.6";
    QTest::newRow("three decimals") << "2.599"
                                    << "2.600"
                                    << "2.599"
                                    << "2.600";
    QTest::newRow("more decimals than carried") << "2.5123"
                                                << "2.600"
                                                << "2.5123"
                                                << "2.6000";
    // The box wrote no decimals but 2.6 needs one, so "3" grows to "3.0".
    QTest::newRow("whole number") << "3"
                                  << "2.600"
                                  << "3.0"
                                  << "2.6";
    // The last digit of 2.625 is not a zero and cannot be dropped, so the box's text is padded
    // instead.
    QTest::newRow("carried needs more decimals") << "2.5"
                                                 << "2.625"
                                                 << "2.500"
                                                 << "2.625";
    QTest::newRow("line end") << "2.51\n"
                              << "2.600"
                              << "2.51"
                              << "2.60";
    // Without a number there is nothing to align: the box's text comes back escaped as by shown(),
    // and the carried version keeps its own form.
    QTest::newRow("not a version") << "v2<b>"
                                   << "2.600"
                                   << "v2\\x3cb\\x3e"
                                   << "2.600";
}

void TestFirmwareDecision::inOneForm() {
    QFETCH(QString, box);
    QFETCH(QString, carried);
    QFETCH(QString, current);
    QFETCH(QString, latest);
    const FirmwareVersion::Pair pair = FirmwareVersion::inOneForm(box, carried);
    QCOMPARE(pair.current, current);
    QCOMPARE(pair.latest, latest);
    // Only zeros change: each still reads as the same number.
    if (FirmwareVersion::isReadable(box))
        QCOMPARE(FirmwareVersion::number(pair.current), FirmwareVersion::number(box));
    QCOMPARE(FirmwareVersion::number(pair.latest), FirmwareVersion::number(carried));
}

// The Q_OBJECT class is declared in this source file, so moc's output has to be included after it
// for the slots to be found and linked.
QTEST_GUILESS_MAIN(TestFirmwareDecision)
#include "tst_firmwaredecision.moc"
