// zuno-cli's network and firmware commands, run as a separate process against
// its demo box. The Wi-Fi password comes from stdin only and is never printed.
#include "CliProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// Each test gives zuno-cli its arguments and stdin and judges it by exit code and output. The
// codes told apart here are 0 for success, 2 for input refused before a join is sent, and 4 for an
// error the box answered with.
class TestBoxCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The path is empty when the temporary folder could not be created; failing here keeps the
    // other tests from running without a home of their own.
    void initTestCase() { QVERIFY(!m_cli.home().isEmpty()); }

    void networks();
    void join_data();
    void join();
    void refusedJoins_data();
    void refusedJoins();
    void passwordNotTakenFromArguments();
    void queries_data();
    void queries();
    void requestLogOnlyWhenVerbose_data();
    void requestLogOnlyWhenVerbose();

private:
    using Run = CliProcess::Run;
    Run run(const QStringList& arguments, const QByteArray& input = {}) {
        return m_cli.run(arguments, input);
    }

    // Shared by all tests, so their runs use one home.
    CliProcess m_cli;
};

// Reads the list in both output forms; the third network has a non-ASCII name, so its UTF-8 must
// survive each of them.
void TestBoxCli::networks() {
    const Run result = run({u"--demo=nocamera"_qs, u"--json"_qs, u"networks"_qs});
    QCOMPARE(result.exitCode, 0);
    const QJsonArray list = result.json().value(u"networks"_qs).toArray();
    QCOMPARE(list.size(), 4);
    const QJsonObject cafe = list.at(2).toObject();
    QCOMPARE(cafe.value(u"ssid"_qs).toString(), u"Café Straße"_qs);
    QCOMPARE(cafe.value(u"security"_qs).toInt(), 3);
    QCOMPARE(cafe.value(u"signal"_qs).toInt(), 5);

    const Run text = run({u"--demo"_qs, u"networks"_qs});
    // The literal is split because a hex escape takes as many hex digits as follow: unsplit, the
    // "e" after \x9f would be read as part of it.
    QVERIFY(text.out.contains("Caf\xc3\xa9 Stra\xc3\x9f"
                              "e\tsecurity 3\tsignal 5\n"));
}

void TestBoxCli::join_data() {
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("security");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("answer"); // reply, or error description

    QTest::newRow("secured") << "HomeNet"
                             << "3" << QByteArray("homenet-pass\n") << 0 << "OK";
    // A comma is refused in a network name but allowed in a password, and input that ends without
    // a line end still counts as a line.
    QTest::newRow("UTF-8, comma, no line end")
        << "Café Straße"
        << "3" << QString("grüße,2024").toUtf8() << 0 << "OK";
    // The password is the first line without its "\r"; "more" on the second line must not become
    // part of it.
    QTest::newRow("line end of a Windows file")
        << "Studio 5G"
        << "2" << QByteArray("studio-pass\r\nmore\n") << 0 << "OK";
    // One letter short, yet well formed: it passes the program's own checks and the box turns it
    // down, hence 4 and not 2.
    QTest::newRow("wrong password") << "HomeNet"
                                    << "3" << QByteArray("homenet-pas\n") << 4 << "Wrong password";
    // Type 0 needs no password; the text waiting on stdin must still not turn up in the output.
    QTest::newRow("open: stdin not read") << "Office"
                                          << "0" << QByteArray("office-secret\n") << 0 << "OK";
}

void TestBoxCli::join() {
    QFETCH(QString, ssid);
    QFETCH(QString, security);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QString, answer);

    // --verbose: even the request log lines must leave the password out.
    const Run result = run(
        {u"--demo=nocamera"_qs, u"--json"_qs, u"--verbose"_qs, u"join"_qs, ssid, security}, input);
    QVERIFY2(result.exitCode == exitCode, result.err.constData());
    const QJsonObject object = result.json();
    // A successful run prints the name and the reply, a failed one an error object whose
    // description is the box's message.
    if (exitCode == 0) {
        QCOMPARE(object.value(u"ssid"_qs).toString(), ssid);
        QCOMPARE(object.value(u"reply"_qs).toString(), answer);
    } else {
        QCOMPARE(object.value(u"error"_qs).toObject().value(u"description"_qs).toString(), answer);
    }
    // Proves that the request log was on. Without this line, the search of stderr below could pass
    // just because nothing was logged.
    QVERIFY2(result.err.contains("-=-sent:1102,"), result.err.constData());
    // Takes the password from the input as the program should: "studio-pass\r\nmore\n" is cut at
    // the first "\n", then trimmed to "studio-pass".
    const QByteArray password = input.split('\n').first().trimmed();
    // An empty text is found in any output, so a row without a password would make the two checks
    // below meaningless.
    QVERIFY(!password.isEmpty());
    QVERIFY2(!result.out.contains(password), result.out.constData());
    QVERIFY2(!result.err.contains(password), result.err.constData());
}

// `says` is a part of the message expected on stderr. The rows with a bad name use type 0 and no
// input, so neither the type nor a missing password can be the reason for the refusal.
void TestBoxCli::refusedJoins_data() {
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("security");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("says");

    QTest::newRow("comma in the name") << "Lobby, Guest"
                                       << "0" << QByteArray() << QByteArray("contains a comma");
    QTest::newRow("empty name") << ""
                                << "0" << QByteArray() << QByteArray("network name is empty");
    QTest::newRow("blank name") << "   "
                                << "0" << QByteArray() << QByteArray("network name is empty");
    // 33 ASCII letters are 33 bytes in UTF-8, one past the limit.
    QTest::newRow("33-byte name") << QString(33, u'n') << "0" << QByteArray()
                                  << QByteArray("longer than 32 bytes");
    // ESC [2J clears a terminal, so the message about this name must not print it raw;
    // refusedJoins() looks for that byte.
    QTest::newRow("escape in the name") << "Net\x1b[2J"
                                        << "0" << QByteArray() << QByteArray("cannot take");
    // The rows using this text supply a password, so that a missing one cannot be what is refused.
    const QByteArray notType("is not a security type");
    QTest::newRow("security -1") << "HomeNet"
                                 << "-1" << QByteArray("pass\n") << notType;
    QTest::newRow("security past int") << "HomeNet"
                                       << "99999999999" << QByteArray("pass\n") << notType;
    // Cut to 32 bits this would be 0, the open type, and the join would go ahead without a
    // password.
    QTest::newRow("security 2^32") << "HomeNet"
                                   << "4294967296" << QByteArray("pass\n") << notType;
    // A lenient number parser would read this and the next row as 3, a type that join() succeeds
    // with.
    QTest::newRow("security with a sign") << "HomeNet"
                                          << "+3" << QByteArray("pass\n") << notType;
    QTest::newRow("security with a blank") << "HomeNet"
                                           << " 3" << QByteArray("pass\n") << notType;
    QTest::newRow("security empty") << "HomeNet"
                                    << "" << QByteArray("pass\n") << notType;
    // The bytes 0xff and 0xfe occur in no valid UTF-8 text.
    QTest::newRow("password not UTF-8")
        << "HomeNet"
        << "3" << QByteArray("pass\xff\xfeword\n") << QByteArray("not valid UTF-8");
    // 0xc3 opens a two-byte character, and the line ends before its second byte.
    QTest::newRow("password cut in a character")
        << "HomeNet"
        << "3" << QByteArray("gr\xc3\n") << QByteArray("not valid UTF-8");
    QTest::newRow("no password") << "HomeNet"
                                 << "3" << QByteArray("\n") << QByteArray("needs a password");
    // 0x01 is valid UTF-8, so this row gets past the encoding check and reaches the one for
    // control characters.
    QTest::newRow("control character in the password")
        << "HomeNet"
        << "3" << QByteArray("pa\x01ss\n") << QByteArray("password contains characters");
    // 65 bytes before the line end, one past the limit.
    QTest::newRow("65-byte password") << "HomeNet"
                                      << "3" << QByteArray(65, 'p') + '\n'
                                      << QByteArray("longer than 64 bytes");
}

void TestBoxCli::refusedJoins() {
    QFETCH(QString, ssid);
    QFETCH(QString, security);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, says);
    // --verbose logs every request: none may go out.
    const Run result = run(
        {u"--demo=nocamera"_qs, u"--json"_qs, u"--verbose"_qs, u"join"_qs, ssid, security}, input);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.err.contains(says), result.err.constData());
    // join() requires this same log line, so its absence here means that no join request went out.
    QVERIFY2(!result.err.contains("-=-sent:1102"), result.err.constData());
    QVERIFY(!result.err.contains('\x1b'));
}

// The input offers a password as well, so the extra word alone is what gets refused, and the
// message counts arguments instead of quoting them. The second run shows that the security type
// must be a number.
void TestBoxCli::passwordNotTakenFromArguments() {
    const Run result =
        run({u"--demo"_qs, u"join"_qs, u"HomeNet"_qs, u"3"_qs, u"homenet-pass"_qs}, "x\n");
    QCOMPARE(result.exitCode, 2);
    QVERIFY(!result.err.contains("homenet-pass"));
    QVERIFY(result.err.contains("join takes 2 argument(s)"));
    const Run word = run({u"--demo"_qs, u"join"_qs, u"HomeNet"_qs, u"wpa"_qs}, "x\n");
    QCOMPARE(word.exitCode, 2);
}

void TestBoxCli::requestLogOnlyWhenVerbose_data() {
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("request log") << QStringList{u"--demo"_qs, u"networks"_qs}
                                 << QByteArray("-=-sent:");
    // Spelled as the program prints it; the search is for these exact bytes.
    QTest::newRow("bulb trace") << QStringList{u"--demo"_qs, u"bulb"_qs, u"1"_qs}
                                << QByteArray("Buld shoot start");
}

// Runs the same command twice. The verbose run shows that the command does produce the line, which
// gives its absence from the quiet run a meaning.
void TestBoxCli::requestLogOnlyWhenVerbose() {
    QFETCH(QStringList, command);
    QFETCH(QByteArray, line);
    const Run quiet = run(command);
    QVERIFY2(quiet.exitCode == 0, quiet.err.constData());
    QVERIFY2(!quiet.err.contains(line), quiet.err.constData());
    const Run verbose = run(QStringList{u"--verbose"_qs} + command);
    QVERIFY2(verbose.exitCode == 0, verbose.err.constData());
    QVERIFY2(verbose.err.contains(line), verbose.err.constData());
}

// The values are typed: device version "2" has to arrive as a JSON string, and the number 2 would
// fail.
void TestBoxCli::queries_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");

    QTest::newRow("network") << "network"
                             << "network" << QJsonValue(u""_qs);
    QTest::newRow("leave") << "leave"
                           << "reply" << QJsonValue(u"OK"_qs);
    QTest::newRow("firmware-version") << "firmware-version"
                                      << "firmwareVersion" << QJsonValue(u"2.51"_qs);
    QTest::newRow("device-version") << "device-version"
                                    << "deviceVersion" << QJsonValue(u"2"_qs);
}

void TestBoxCli::queries() {
    QFETCH(QString, command);
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);

    const Run result = run({u"--demo=nocamera"_qs, u"--json"_qs, command});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    // Compares the whole object, so an additional key fails too. The outer parentheses keep the
    // macro from splitting the braces at their comma.
    QCOMPARE(result.json(), (QJsonObject{{key, value}}));
}

QTEST_GUILESS_MAIN(TestBoxCli)
#include "tst_boxcli.moc"
