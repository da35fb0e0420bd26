/*
 * Runs zuno-cli as a child process and checks its exit status, stdout and stderr against three
 * kinds of target: a --demo camera, a local port with no listener, and a simulator hosted by the
 * test itself. initTestCase has to run first, because it finds the unused port and starts the
 * simulator whose address later tests pass with --box. Tests that need hostile or oversized text
 * build a reply with reply(), install it in the shared simulator and then run the tool. shownText
 * and jsonEscapes start no process and call the CliOutput functions directly.
 */
#include "CliProcess.h"
#include "cli/CliOutput.h"
#include "sim/BoxSimulator.h"
#include "sim/BoxSimulatorHost.h"
#include "wire/WireFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

// zuno-cli as a photographer's script runs it: a separate process, its exit
// status, one JSON object on stdout and errors on stderr.
class TestCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void exitStatus_data();
    void exitStatus();
    void detectJson_data();
    void detectJson();
    void getJson();
    void modeJson();
    void errorsAsJson();
    void textOutput();
    void shownText_data();
    void shownText();
    void jsonEscapes_data();
    void jsonEscapes();
    void boxTextIsShownEscaped_data();
    void boxTextIsShownEscaped();
    void longErrorTextIsCut();

private:
    using Run = CliProcess::Run;
    Run run(const QStringList& arguments) { return m_cli.run(arguments); }
    static QJsonObject json(const QByteArray& out);

    CliProcess m_cli;
    QString m_closedBox;
    BoxSimulatorHost m_host;
    quint16 m_boxPort = 0;
};

namespace {

// The header field carries the code, the body length in bytes and a 0, so reply("2002", "busy")
// encodes "2002,4,0" and appends "busy". The length comes from the body itself, which lets a body
// hold any byte, NUL included.
QByteArray reply(const QByteArray& code, const QByteArray& body) {
    return WireFormat::encodeHeaderField(code + "," + QByteArray::number(body.size()) + ",0") +
           body;
}

// Bytes a terminal acts on: ESC, BEL, CR, C1 CSI (UTF-8), U+2028 (UTF-8),
// and the right-to-left override (UTF-8).
bool holdsTerminalControl(const QByteArray& bytes) {
    // Line feed and tab are left out of the check, because the tool's own text output uses them
    // between lines and columns.
    return bytes.contains('\x1b') || bytes.contains('\x07') || bytes.contains('\r') ||
           bytes.contains("\xc2\x9b") || bytes.contains("\xe2\x80\xa8") ||
           bytes.contains("\xe2\x80\xae");
}

// Any character from DEL up to U+009F, or from the separators and the
// bidirectional controls, raw in UTF-8.
bool holdsHiddenControl(const QByteArray& bytes) {
    // The check works on decoded code points, since UTF-8 uses bytes from the same range inside
    // ordinary letters: É is C3 89, and a bytewise search would take 89 for a C1 control.
    for (const char32_t c : QString::fromUtf8(bytes).toUcs4())
        if ((c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f ||
            (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069))
            return true;
    return false;
}

} // namespace

void TestCli::initTestCase() {
    // Port 0 lets the system choose a free port. The probe keeps that port until the function
    // ends, so the simulator started below cannot be given the same one; after that the port has
    // no listener.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    m_closedBox = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    m_boxPort = m_host.start();
    QVERIFY(m_boxPort != 0);
}

QJsonObject TestCli::json(const QByteArray& out) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(out, &error);
    // Broken JSON, an array, or extra text after the object all end here. The warning prints the
    // raw output, and the caller gets an empty object, on which its own value checks then fail.
    if (!document.isObject())
        qWarning("not one JSON object: %s", out.constData());
    return document.object();
}

// Expected statuses: 0 for success, 2 for a command line that cannot be used, 1 for a value
// refused before the link is involved, 4 for an error that comes back over it. Status 3, for a box
// that cannot be reached, is checked in errorsAsJson.
void TestCli::exitStatus_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("detect") << QStringList{u"--demo"_qs, u"detect"_qs} << 0;
    QTest::newRow("set") << QStringList{u"--demo"_qs, u"set"_qs, u"5003"_qs, u"20"_qs} << 0;
    QTest::newRow("no command") << QStringList{u"--demo"_qs} << 2;
    QTest::newRow("unknown command") << QStringList{u"--demo"_qs, u"shoot"_qs} << 2;
    QTest::newRow("get without number") << QStringList{u"--demo"_qs, u"get"_qs} << 2;
    QTest::newRow("get with a word") << QStringList{u"--demo"_qs, u"get"_qs, u"iso"_qs} << 2;
    QTest::newRow("unknown option") << QStringList{u"--fast"_qs, u"detect"_qs} << 2;
    QTest::newRow("unknown demo camera") << QStringList{u"--demo=leica"_qs, u"detect"_qs} << 1;
    QTest::newRow("box without camera") << QStringList{u"--demo=nocamera"_qs, u"detect"_qs} << 4;
    // 40042 parses as a number, so this is not a usage error like "iso" above; it fails later,
    // when the number is looked up.
    QTest::newRow("number not in the table")
        << QStringList{u"--demo"_qs, u"get"_qs, u"40042"_qs} << 1;
    // The "set" row proves that 5003 itself is accepted with index 20, so only the index 999 can
    // be the cause here.
    QTest::newRow("index the camera lacks")
        << QStringList{u"--demo"_qs, u"set"_qs, u"5003"_qs, u"999"_qs} << 4;
}

void TestCli::exitStatus() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const Run result = run(arguments);
    // The child's stderr is the failure message, since a wrong status alone would not tell why the
    // tool stopped.
    QVERIFY2(result.exitCode == exitCode, result.err.constData());
    if (exitCode == 2)
        QVERIFY(result.err.contains("usage: zuno-cli"));
    else if (exitCode != 0) // "error CODE: " from the link, "error: " from this computer
        QVERIFY2(QRegularExpression(u"^error( -?\\d+)?: "_qs)
                     .match(QString::fromUtf8(result.err))
                     .hasMatch(),
                 result.err.constData());
}

void TestCli::detectJson_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("cameraName");
    QTest::addColumn<QString>("cameraModel");
    QTest::addColumn<int>("functionStatus");
    QTest::addColumn<bool>("modeSettable");

    QTest::newRow("canon") << u"canon"_qs << u"Canon"_qs << u"Canon EOS 80D"_qs << 31 << true;
    QTest::newRow("nikon d90") << u"nikon-d90"_qs << u"Nikon"_qs << u"Nikon D90"_qs << 11 << false;
    QTest::newRow("named by summary")
        << u"unnamed"_qs << u"Nikon"_qs << u"Nikon D5300"_qs << 31 << true;
}

void TestCli::detectJson() {
    QFETCH(QString, personality);
    QFETCH(QString, cameraName);
    QFETCH(QString, cameraModel);
    QFETCH(int, functionStatus);
    QFETCH(bool, modeSettable);

    // The personality has to be joined with "=", because a bare --demo is also valid and the word
    // after it is then the command.
    const Run result = run({u"--demo="_qs + personality, u"--json"_qs, u"detect"_qs});
    QCOMPARE(result.exitCode, 0);
    const QJsonObject object = json(result.out);
    QCOMPARE(object.value(u"status"_qs).toInt(), 2);
    QCOMPARE(object.value(u"cameraName"_qs).toString(), cameraName);
    QCOMPARE(object.value(u"cameraModel"_qs).toString(), cameraModel);
    QCOMPARE(object.value(u"functionStatus"_qs).toInt(), functionStatus);
    // Only the presence of a number is required here; JSON numbers are doubles to Qt, whole ones
    // included.
    QVERIFY(object.value(u"propertyStatus"_qs).isDouble());
    QCOMPARE(object.value(u"modeSettable"_qs).toBool(), modeSettable);
}

void TestCli::getJson() {
    const Run result = run({u"--demo"_qs, u"--json"_qs, u"get"_qs, u"4003"_qs});
    QCOMPARE(result.exitCode, 0);
    const QJsonObject object = json(result.out);
    QVERIFY(!object.value(u"label"_qs).toString().isEmpty());
    QVERIFY(object.contains(u"type"_qs));
    const QString current = object.value(u"current"_qs).toString();
    const QJsonArray choice = object.value(u"choice"_qs).toArray();
    // A list of real length is needed, or the loop below would have nothing to check.
    QVERIFY(choice.size() > 10);
    // Every choice is "index value", and the current value is one of them.
    bool currentOffered = false;
    for (const QJsonValue& entry : choice) {
        const QString text = entry.toString();
        bool isIndex = false;
        // For an entry such as "3 Auto ISO", section 0 to 0 gives the index "3", and section 1
        // onwards gives "Auto ISO" with its inner space kept. The loop does not stop at a match,
        // so the form of every entry is checked.
        text.section(u' ', 0, 0).toLong(&isIndex);
        QVERIFY2(isIndex, qPrintable(text));
        currentOffered |= text.section(u' ', 1) == current;
    }
    QVERIFY(currentOffered);
}

void TestCli::modeJson() {
    const Run result = run({u"--demo=nikon"_qs, u"--json"_qs, u"mode"_qs});
    QCOMPARE(result.exitCode, 0);
    const QJsonObject object = json(result.out);
    QCOMPARE(object.value(u"expprogram"_qs).toString(), u"M"_qs);
    QVERIFY(object.contains(u"shutterspeed"_qs));
    QVERIFY(object.contains(u"drivemode"_qs));
}

void TestCli::errorsAsJson() {
    const Run result = run({u"--box"_qs, m_closedBox, u"--json"_qs, u"detect"_qs});
    QCOMPARE(result.exitCode, 3);
    const QJsonObject error = json(result.out).value(u"error"_qs).toObject();
    QCOMPARE(error.value(u"code"_qs).toInt(), 61);
    QVERIFY(!error.value(u"description"_qs).toString().isEmpty());
    // With --json the error is reported twice, as an object on stdout and as the usual line on
    // stderr, both with the same code.
    QVERIFY(result.err.startsWith("error 61: "));
}

void TestCli::textOutput() {
    const Run result = run({u"--demo"_qs, u"detect"_qs});
    QCOMPARE(result.exitCode, 0);
    // The newline in the pattern fixes the end of the value, so "status: 20" would not pass.
    QVERIFY(result.out.contains("status: 2\n"));
    QVERIFY(result.out.contains("cameraModel: Canon EOS 80D\n"));
    // Request log lines stay off the terminal unless asked for.
    QVERIFY2(!result.err.contains("-=-sent"), result.err.constData());
}

void TestCli::shownText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("layout");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain and accented kept")
        << u"Café Straße 5G"_qs << false << -1 << u"Café Straße 5G"_qs;
    // The literal is split before "b" because a hex escape takes in every hex digit that follows:
    // "\x07b" would be the single character 0x7b.
    QTest::newRow("title sequence") << u"a\x1b]0;owned\x07"
                                       "b"_qs
                                    << false << -1 << u"a\\x1b]0;owned\\x07b"_qs;
    QTest::newRow("C1, DEL and NUL")
        << QString(u"x\u009b31m\u007f"_qs + QChar(0)) << false << -1 << u"x\\x9b31m\\x7f\\x00"_qs;
    QTest::newRow("separators and override")
        << u"a\u2028b\u2029c\u202ed"_qs << false << -1 << u"a\\u2028b\\u2029c\\u202ed"_qs;
    QTest::newRow("bidirectional marks") << u"a\u200eb\u200fc\u061cd\u2066e"_qs << false << -1
                                         << u"a\\u200eb\\u200fc\\u061cd\\u2066e"_qs;
    QTest::newRow("line ends in a field")
        << u"a\nb\tc\r\n"_qs << false << -1 << u"a\\x0ab\\x09c\\x0d\\x0a"_qs;
    // Layout keeps line feeds and tabs and turns CR LF into a line feed. A CR on its own is still
    // escaped, as it would send the cursor back to overwrite the line.
    QTest::newRow("line ends in a text")
        << u"a\nb\tc\r\nd\re"_qs << true << -1 << u"a\nb\tc\nd\\x0de"_qs;
    QTest::newRow("emoji kept, lone surrogate escaped")
        << QString(u"\U0001F4F7"_qs + QChar(0xd800) + u"z"_qs) << false << -1
        << u"\U0001F4F7\\ud800z"_qs;
    QTest::newRow("cut with the count left out")
        << u"abcdefghij"_qs << false << 4 << u"abcd [... 6 more characters]"_qs;
    // The limit applies to the text as shown: "ab" takes 2 and an escape 4, which makes 6 against
    // a limit of 5, so the cut falls before the first escape. The note counts source characters,
    // here the two ESC.
    QTest::newRow("cut never splits an escape")
        << u"ab\x1b\x1b"_qs << false << 5 << u"ab [... 2 more characters]"_qs;
    // The limit counts UTF-16 units, so "a" and one pair fill all 3, while the note counts the
    // second pair as one character.
    QTest::newRow("cut counts a pair as one")
        << u"a\U0001F4F7\U0001F4F7"_qs << false << 3 << u"a\U0001F4F7 [... 1 more characters]"_qs;
    QTest::newRow("within the limit: no note") << u"abcd"_qs << false << 4 << u"abcd"_qs;
}

void TestCli::shownText() {
    QFETCH(QString, text);
    QFETCH(bool, layout);
    QFETCH(int, limit);
    QFETCH(QString, shown);
    QCOMPARE(
        CliOutput::shown(text, layout ? CliOutput::Keep::Layout : CliOutput::Keep::Line, limit),
        shown);
}

// JSON itself demands escapes only for quote, backslash and characters below U+0020. The other
// rows cover characters that are legal raw but invisible or able to reorder text.
void TestCli::jsonEscapes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written"); // inside the JSON string

    QTest::newRow("DEL") << u"a\u007fb"_qs << QByteArray("a\\u007fb");
    QTest::newRow("C1 CSI") << u"\u009b31mred"_qs << QByteArray("\\u009b31mred");
    // These are the two ends of the C1 range; the last row holds U+00A0, one past it, which must
    // stay raw.
    QTest::newRow("C1 first and last") << u"\u0080\u009f"_qs << QByteArray("\\u0080\\u009f");
    QTest::newRow("NEL") << u"a\u0085b"_qs << QByteArray("a\\u0085b");
    QTest::newRow("line and paragraph separators")
        << u"a\u2028b\u2029"_qs << QByteArray("a\\u2028b\\u2029");
    QTest::newRow("embeddings and overrides") << u"\u202a\u202b\u202c\u202d\u202e"_qs
                                              << QByteArray("\\u202a\\u202b\\u202c\\u202d\\u202e");
    QTest::newRow("isolates") << u"\u2066\u2067\u2068\u2069"_qs
                              << QByteArray("\\u2066\\u2067\\u2068\\u2069");
    QTest::newRow("marks") << u"\u200e\u200f\u061c"_qs << QByteArray("\\u200e\\u200f\\u061c");
    QTest::newRow("C0 as JSON writes it") << u"a\x1b[2J\n"_qs << QByteArray("a\\u001b[2J\\n");
    QTest::newRow("quote and backslash") << u"\"\\"_qs << QByteArray("\\\"\\\\");
    // Letters next to the escaped ranges stay as they are.
    QTest::newRow("accents, Arabic, emoji kept")
        << u"Caf\u00e9 \u00a0\u0627\u061b \u2030 \U0001F4F7"_qs
        << QString(u"Caf\u00e9 \u00a0\u0627\u061b \u2030 \U0001F4F7"_qs).toUtf8();
}

void TestCli::jsonEscapes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    const QByteArray line = CliOutput::jsonText(QJsonObject{{u"name"_qs, text}}).toUtf8();
    // The exact comparison also fixes the compact form: no spaces and no line end around the
    // object.
    QCOMPARE(line, "{\"name\":\"" + written + "\"}");
    QVERIFY(!holdsHiddenControl(line));
    // A JSON reader gets the text back whole.
    QCOMPARE(json(line).value(u"name"_qs).toString(), text);
}

// code is the request whose answer is replaced, and command is the subcommand that makes the tool
// send that request. A non-empty shownErr marks a row in which the command must fail.
void TestCli::boxTextIsShownEscaped_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("rawReply");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QByteArray>("shownOut"); // in stdout without --json
    QTest::addColumn<QByteArray>("shownErr"); // in stderr
    QTest::addColumn<QString>("jsonText");    // a text the --json output holds unchanged

    // The body is split before "Break" because B is a hex digit and would extend the \xa8 escape.
    // U+2028 inside the name must not end the record: the network stays on one output line.
    QTest::newRow("network names") << u"1101"_qs
                                   << reply("2001", "Evil\x1b]0;owned\x07,3,5\nLine\xe2\x80\xa8"
                                                    "Break\xe2\x80\xae,0,4\n")
                                   << QStringList{u"networks"_qs}
                                   << QByteArray("Evil\\x1b]0;owned\\x07\tsecurity 3\tsignal 5\n"
                                                 "Line\\u2028Break\\u202e\tsecurity 0\tsignal 4\n")
                                   << QByteArray() << u"Evil\x1b]0;owned\x07"_qs;
    QTest::newRow("card entries")
        << u"1038"_qs << reply("2001", "3000,/DCIM/A\x1b[2J.JPG\n3001,/DCIM/B\x9b\r.JPG\n")
        << QStringList{u"ls"_qs}
        << QByteArray("3000,/DCIM/A\\x1b[2J.JPG\n3001,/DCIM/B\\x9b\\x0d.JPG\n") << QByteArray()
        << u"3000,/DCIM/A\x1b[2J.JPG"_qs;
    // The summary is shown with its layout, so CR LF becomes a line feed and the tab stays, while
    // the JSON text keeps the CR.
    QTest::newRow("camera summary")
        << u"1002"_qs << reply("2001", "Manufacturer: Canon\x1b[8m\r\nModel: X\n\tWifi\n")
        << QStringList{u"summary"_qs}
        << QByteArray("Manufacturer: Canon\\x1b[8m\nModel: X\n\tWifi\n") << QByteArray()
        << u"Manufacturer: Canon\x1b[8m\r\nModel: X\n\tWifi\n"_qs;
    // The line feed in the error text is escaped too, so that one error remains one line on
    // stderr.
    QTest::newRow("box error text")
        << u"1038"_qs << reply("2002", "card\x1b]0;owned\x07\nbusy") << QStringList{u"ls"_qs}
        << QByteArray() << QByteArray("error 2002: card\\x1b]0;owned\\x07\\x0abusy\n")
        << u"card\x1b]0;owned\x07\nbusy"_qs;
}

void TestCli::boxTextIsShownEscaped() {
    QFETCH(QString, code);
    QFETCH(QByteArray, rawReply);
    QFETCH(QStringList, command);
    QFETCH(QByteArray, shownOut);
    QFETCH(QByteArray, shownErr);
    QFETCH(QString, jsonText);

    // All rows share one simulator, so each puts it back to the canon personality before
    // installing its own reply.
    QVERIFY(m_host.simulator()->resetTo(u"canon"_qs));
    m_host.simulator()->setRawReply(code, rawReply);
    const QStringList box{u"--box"_qs, u"127.0.0.1:%1"_qs.arg(m_boxPort)};

    const Run text = run(box + command);
    QCOMPARE(text.exitCode, shownErr.isEmpty() ? 0 : 4);
    QVERIFY2(!holdsTerminalControl(text.out), text.out.constData());
    QVERIFY2(!holdsTerminalControl(text.err), text.err.constData());
    QCOMPARE(text.out, shownOut);
    // stdout has to match exactly, but stderr only has to contain the expected text; an empty
    // shownErr is contained in anything.
    QVERIFY2(text.err.contains(shownErr), text.err.constData());

    // --json keeps the box's text whole, every control in it escaped.
    const Run json = run(box + QStringList{u"--json"_qs} + command);
    QCOMPARE(json.exitCode, text.exitCode);
    QVERIFY2(!holdsTerminalControl(json.out) && !holdsHiddenControl(json.out),
             json.out.constData());
    // Wrapping the text in an array gives ["busy"], and removing the first and last byte leaves
    // the quoted, escaped string. This relies on Qt's own escaping, so jsonText may hold C0
    // controls but no C1 or bidirectional ones, which Qt writes raw and the tool escapes.
    QVERIFY2(
        json.out.contains(
            QJsonDocument(QJsonArray{jsonText}).toJson(QJsonDocument::Compact).chopped(1).mid(1)),
        json.out.constData());
}

void TestCli::longErrorTextIsCut() {
    // A 2002 reply carrying a picture: 53 KB of every byte value.
    QByteArray picture;
    // 7 and 256 have no common factor, so each run of 256 steps yields every byte value once; the
    // 54272 bytes are 212 such runs.
    for (int i = 0; i < 53 * 1024; ++i)
        picture.append(char(i * 7 % 256));
    QVERIFY(m_host.simulator()->resetTo(u"canon"_qs));
    m_host.simulator()->setRawReply(u"1038"_qs, reply("2002", picture));
    const QStringList box{u"--box"_qs, u"127.0.0.1:%1"_qs.arg(m_boxPort)};

    const Run text = run(box + QStringList{u"ls"_qs});
    QCOMPARE(text.exitCode, 4);
    QVERIFY(text.out.isEmpty());
    QVERIFY2(text.err.startsWith("error 2002: "), text.err.constData());
    // The picture contains many line feeds, so a count of one shows that they were all escaped and
    // only the final line end is real.
    QCOMPARE(text.err.count('\n'), 1);
    QVERIFY2(!holdsTerminalControl(text.err), text.err.constData());
    const QString line = QString::fromUtf8(text.err).trimmed();
    QVERIFY2(line.size() < 400, qPrintable(line));
    // The count left out, then nothing more: the shown part and the count
    // add up to the whole text.
    const QRegularExpressionMatch note =
        QRegularExpression(u" \\[\\.\\.\\. (\\d+) more characters\\]$"_qs).match(line);
    QVERIFY2(note.hasMatch(), qPrintable(line));
    // The length is measured as printed, escapes included: the picture's first byte, 0, takes four
    // places as \x00. The captured note includes its leading space, so that is not counted.
    const qsizetype shownPart =
        line.size() - note.capturedLength() - qsizetype(strlen("error 2002: "));
    QVERIFY(shownPart > 0 && shownPart <= CliOutput::kErrorTextLimit);
    // Each byte counts as one character, so of 54272 more than 51200 must be reported as left out.
    QVERIFY(note.captured(1).toInt() > 50 * 1024);

    const Run json = run(box + QStringList{u"--json"_qs, u"ls"_qs});
    QCOMPARE(json.exitCode, 4);
    const QString description =
        json.json().value(u"error"_qs).toObject().value(u"description"_qs).toString();
    // The limit applies only to the line on stderr; the JSON description holds the whole text.
    // Latin-1 maps each byte to the character of the same number, so the comparison covers every
    // byte, NUL included.
    QCOMPARE(description, QString::fromLatin1(picture));
}

// A core application without a GUI is enough for sockets and child processes, so the tests run
// without a display.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
