// The box's own commands, networks and firmware, through real loopback TCP:
// they answer with or without a camera behind the box.
#include "BoxFixture.h"
#include "sim/FirmwareState.h"
#include "sim/NetworkList.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// The line layout of md5sum: 32 hex digits, two spaces, the file name. The rows below use the name
// to stand for the build and the first 32 characters as a bare digest.
QByteArray md5Line(const QByteArray& image, const QByteArray& fileName) {
    return QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex() + "  " + fileName +
           '\n';
}

// The two images differ in content and length, so the digest of one cannot pass for the other.
const QByteArray kImage = QByteArray("ZUNO TEST FIRMWARE\n").repeated(300);
const QByteArray kAdImage = QByteArray("ZUNO TEST FIRMWARE AD\n").repeated(250);

} // namespace

class TestBoxService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_box.start()); }
    // Runs before each data row as well, so a joined network or an installed version does not
    // carry over into the next row.
    void init() { m_box.reset(); }

    void networkList_data();
    void networkList();
    void join_data();
    void join();
    void leaveForgetsTheNetwork();
    void versions_data();
    void versions();
    void firmwareUpload_data();
    void firmwareUpload();
    void programTakesFirmwareOptions();

private:
    // The network the box is on, empty when there is none. Decoded as UTF-8 because
    // RawReply::text() reads Latin-1 and would garble "Café Straße".
    QString current() const { return QString::fromUtf8(m_box.ask("1104").body()); }
    // Lets the box's clock pass, as a real box takes its time to switch
    // networks or restart.
    void wait(qint64 ms) { m_box.box()->clock().advance(ms); }

    // One simulator for the whole class, started once and reset by init().
    BoxFixture m_box;
};

void TestBoxService::networkList_data() {
    QTest::addColumn<QString>("personality");
    QTest::newRow("canon") << "canon";
    QTest::newRow("no camera") << "nocamera";
}

// Both personalities must give the same list, as the networks do not depend on a camera. In
// "Lobby, Guest,0,1" the name itself holds a comma, so the two numbers have to be read from the
// end of the line.
void TestBoxService::networkList() {
    QFETCH(QString, personality);
    QVERIFY(m_box.box()->setPersonality(personality));
    const RawReply reply = m_box.ask("1101");
    QCOMPARE(reply.code(), QStringLiteral("2001"));
    // UTF-8 names; the hidden network is not listed.
    QCOMPARE(reply.body(), QByteArray("HomeNet,3,4\nOffice,0,2\nCaf\xc3\xa9 Stra\xc3\x9f"
                                      "e,3,5\nStudio 5G,2,3\nLobby, Guest,0,1\n"));
    // The header counts bytes, not characters: é and ß take two bytes each.
    QCOMPARE(reply.size().toInt(), reply.body().size());
}

// The content is name, security type and password. `joined` is the network after the switch delay,
// empty where the join is refused.
void TestBoxService::join_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("joined");

    QTest::newRow("secured") << QByteArray("HomeNet,3,homenet-pass") << "2001"
                             << "OK"
                             << "HomeNet";
    QTest::newRow("open") << QByteArray("Office,0,none") << "2001"
                          << "OK"
                          << "Office";
    // Only the first two commas separate fields; the rest, "grüße,2024", is the password.
    QTest::newRow("UTF-8 name, password with a comma")
        << QString("Café Straße,3,grüße,2024").toUtf8() << "2001"
        << "OK"
        << "Café Straße";
    // This network can be joined by name although the list leaves it out.
    QTest::newRow("hidden") << QByteArray("Hidden Lab,1,hidden-pass") << "2001"
                            << "OK"
                            << "Hidden Lab";
    QTest::newRow("wrong password") << QByteArray("HomeNet,3,guess") << "2002"
                                    << "Wrong password"
                                    << "";
    // The last comma makes an empty third field, so this is a wrong password. "Office,0" in the
    // last row lacks the field altogether and is a malformed request.
    QTest::newRow("no password") << QByteArray("HomeNet,3,") << "2002"
                                 << "Wrong password"
                                 << "";
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows it.
    QTest::newRow("Latin-1 name") << QByteArray("Caf\xe9 Stra\xdf"
                                                "e,3,x")
                                  << "2002"
                                  << "Join request is not UTF-8"
                                  << "";
    // The password is right, but the list gives HomeNet type 3, so the type is checked as well.
    QTest::newRow("wrong security") << QByteArray("HomeNet,2,homenet-pass") << "2002"
                                    << "Wrong security type"
                                    << "";
    QTest::newRow("unknown network") << QByteArray("Nowhere,0,none") << "2002"
                                     << "Network not found"
                                     << "";
    QTest::newRow("two fields") << QByteArray("Office,0") << "2002"
                                << "Bad join request"
                                << "";
}

void TestBoxService::join() {
    QFETCH(QByteArray, content);
    QFETCH(QString, code);
    QFETCH(QString, body);
    QFETCH(QString, joined);

    // With the clock held, the switch delay can be checked to the millisecond.
    m_box.box()->clock().setManual(true);
    const RawReply reply = m_box.ask("1102", content);
    QCOMPARE(reply.code(), code);
    QCOMPARE(reply.text(), body);
    // The box answers at once but is on the new network only a while later.
    QCOMPARE(current(), QString());
    // One millisecond short of the delay the box is still on no network; the next one completes
    // the switch. For refused joins the same steps prove that no switch comes late.
    wait(NetworkList::kSwitchDelayMs - 1);
    QCOMPARE(current(), QString());
    wait(1);
    QCOMPARE(current(), joined);
    m_box.box()->clock().setManual(false);
}

void TestBoxService::leaveForgetsTheNetwork() {
    QVERIFY(m_box.box()->setPersonality(QStringLiteral("nocamera")));
    m_box.box()->clock().setManual(true);
    QCOMPARE(m_box.ask("1102", "HomeNet,3,homenet-pass").code(), QStringLiteral("2001"));
    wait(NetworkList::kSwitchDelayMs);
    QCOMPARE(current(), QStringLiteral("HomeNet"));
    // A failed join keeps the network the box is on.
    QCOMPARE(m_box.ask("1102", "Studio 5G,2,wrong").code(), QStringLiteral("2002"));
    // Waits out the full delay, so a switch wrongly started by the failed join would show.
    wait(NetworkList::kSwitchDelayMs);
    QCOMPARE(current(), QStringLiteral("HomeNet"));
    const RawReply leave = m_box.ask("1103");
    QCOMPARE(leave.code(), QStringLiteral("2001"));
    // Leaving is answered at once but takes effect after the same delay as a join.
    QCOMPARE(current(), QStringLiteral("HomeNet"));
    wait(NetworkList::kSwitchDelayMs);
    QCOMPARE(current(), QString());
    m_box.box()->clock().setManual(false);
    // An empty name is still a proper reply, whose header gives the length as 0.
    QCOMPARE(m_box.ask("1104").size(), QStringLiteral("0"));
}

// An empty version keeps the firmware the personality comes with.
void TestBoxService::versions_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("deviceVersion");
    QTest::newRow("default") << "canon"
                             << ""
                             << "";
    QTest::newRow("old box") << "canon"
                             << "1.3"
                             << "1";
    QTest::newRow("AD box without camera") << "nocamera"
                                           << "2.49"
                                           << "3";
    QTest::newRow("latest") << "nikon"
                            << "2.600"
                            << "2";
}

void TestBoxService::versions() {
    QFETCH(QString, personality);
    QFETCH(QString, version);
    QFETCH(QString, deviceVersion);
    QVERIFY(m_box.box()->setPersonality(personality));
    if (!version.isEmpty())
        m_box.box()->setFirmware({version, deviceVersion});
    // Read back from the simulator, so the default row needs no version number of its own. For the
    // other rows the next check makes sure that the settings were taken.
    const FirmwareSettings expected = m_box.box()->firmware();
    if (!version.isEmpty())
        QCOMPARE(expected.version, version);
    // 1018 answers with the firmware version and 1047 with the device version, both as bare text.
    QCOMPARE(m_box.ask("1018").text(), expected.version);
    QCOMPARE(m_box.ask("1047").text(), expected.deviceVersion);
}

void TestBoxService::firmwareUpload_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("deviceVersion");
    QTest::addColumn<QByteArray>("md5File"); // empty: no check sent
    QTest::addColumn<QString>("md5Reply");   // code, or code and text
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("uploadReply");
    QTest::addColumn<QString>("versionAfter");

    // The file name matters: the box sees this line before any image, and the name is what tells
    // the two builds apart.
    const QByteArray md5 = md5Line(kImage, "Firmware.bin");
    const QByteArray adMd5 = md5Line(kAdImage, "Firmware_AD.bin");
    QTest::newRow("standard") << "2.48"
                              << "2" << md5 << "2001 OK" << kImage << "2001 OK"
                              << "2.600";
    QTest::newRow("AD") << "2.51"
                        << "3" << adMd5 << "2001 OK" << kAdImage << "2001 OK"
                        << "2.600";
    // A digest with no file name is accepted in either case, and there is then no build to object
    // to.
    QTest::newRow("digest only, upper case")
        << "2.51"
        << "1" << md5.left(32).toUpper() << "2001 OK" << kImage << "2001 OK"
        << "2.600";
    // The check passes, since it only announces the digest. The mismatch shows when the image
    // arrives, and the old version stays.
    QTest::newRow("image does not match")
        << "2.48"
        << "2" << md5 << "2001 OK" << kAdImage << "2002 MD5 mismatch"
        << "2.48";
    QTest::newRow("image cut short")
        << "2.48"
        << "2" << md5 << "2001 OK" << kImage.chopped(1) << "2002 MD5 mismatch"
        << "2.48";
    // A refused check counts as none, so the image after it is turned down for lack of a check and
    // not for its content.
    QTest::newRow("standard build on an AD box")
        << "2.51"
        << "3" << md5 << "2002 Wrong firmware build for this box" << kImage
        << "2002 No MD5 check before the image"
        << "2.51";
    QTest::newRow("AD build on a standard box")
        << "2.51"
        << "2" << adMd5 << "2002 Wrong firmware build for this box" << kAdImage
        << "2002 No MD5 check before the image"
        << "2.51";
    QTest::newRow("not an MD5 file") << "2.48"
                                     << "2" << QByteArray("Firmware.bin") << "2002 Bad MD5 file"
                                     << kImage << "2002 No MD5 check before the image"
                                     << "2.48";
    // Together with the next row this marks the border: 1.41 insists on a check, 1.4 takes the
    // image without one.
    QTest::newRow("no MD5 check on a new box")
        << "1.41"
        << "2" << QByteArray() << "" << kImage << "2002 No MD5 check before the image"
        << "1.41";
    QTest::newRow("old box takes the image unchecked")
        << "1.4"
        << "1" << QByteArray() << "" << kImage << "2001 OK"
        << "2.600";
    // The old box answers the check with a bare 2003, yet still accepts the image that follows.
    QTest::newRow("old box knows no MD5 check") << "1.2"
                                                << "1" << md5 << "2003" << kImage << "2001 OK"
                                                << "2.600";
    // A valid check does not help here: an empty upload is reported as having no image, not as a
    // mismatch.
    QTest::newRow("empty image") << "2.48"
                                 << "2" << md5 << "2001 OK" << QByteArray()
                                 << "2002 No firmware image"
                                 << "2.48";
}

void TestBoxService::firmwareUpload() {
    QFETCH(QString, version);
    QFETCH(QString, deviceVersion);
    QFETCH(QByteArray, md5File);
    QFETCH(QString, md5Reply);
    QFETCH(QByteArray, image);
    QFETCH(QString, uploadReply);
    QFETCH(QString, versionAfter);

    QVERIFY(m_box.box()->setPersonality(QStringLiteral("nocamera")));
    m_box.box()->setFirmware({version, deviceVersion});
    // Gives the bare code when the reply has no text, so "2003" and "2002 MD5 mismatch" can share
    // one column.
    const auto codeAndText = [](const RawReply& reply) {
        return reply.text().isEmpty() ? reply.code() : reply.code() + u' ' + reply.text();
    };
    if (!md5File.isEmpty())
        QCOMPARE(codeAndText(m_box.ask("1029", md5File)), md5Reply);
    // Held before the upload, so the restart cannot finish between the reply and the first version
    // query.
    m_box.box()->clock().setManual(true);
    QCOMPARE(codeAndText(m_box.ask("1019", image)), uploadReply);
    // An accepted image shows only after the box's restart, and the AD build
    // takes longer to restart into.
    QCOMPARE(m_box.ask("1018").text(), version);
    wait(FirmwareState::kRestartMs);
    // Only these rows may still show the old version after the shorter restart. Where the upload
    // was refused both versions are equal, so the choice makes no difference.
    const bool adBuild = deviceVersion == QLatin1String("3") && !md5File.isEmpty();
    QCOMPARE(m_box.ask("1018").text(), adBuild ? version : versionAfter);
    // Waits for the remainder only, which brings the total to kAdRestartMs.
    wait(FirmwareState::kAdRestartMs - FirmwareState::kRestartMs);
    QCOMPARE(m_box.ask("1018").text(), versionAfter);
    m_box.box()->clock().setManual(false);
    // Each check covers one image: a second one needs its own check.
    if (versionAfter == QLatin1String("2.600") && !md5File.isEmpty())
        QCOMPARE(codeAndText(m_box.ask("1019", image)),
                 QStringLiteral("2002 No MD5 check before the image"));
}

// Runs the simulator as a separate process to check that its command line options reach the box,
// so it uses RawBoxClient directly and not the fixture.
void TestBoxService::programTakesFirmwareOptions() {
    QProcess box;
    // Port 0 lets the system pick a free port, so parallel runs do not collide. The real one has
    // to be read from the program's first line of output.
    box.start(QStringLiteral(ZUNO_BOX_SIM), {"--port", "0", "--personality", "nocamera",
                                             "--firmware", "1.3", "--device-version", "3"});
    QVERIFY(box.waitForReadyRead(10000));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("listening on [^:]+:(\\d+)"))
            .match(QString::fromLatin1(box.readLine()));
    // Without a match the captured text is empty and the port would become 0, so the test stops
    // here.
    QVERIFY(match.hasMatch());
    const quint16 port = quint16(match.captured(1).toUInt());
    QCOMPARE(RawBoxClient::exchange(port, "1018").text(), QStringLiteral("1.3"));
    QCOMPARE(RawBoxClient::exchange(port, "1047").text(), QStringLiteral("3"));
    // The box's own commands answer although this personality has no camera.
    QCOMPARE(RawBoxClient::exchange(port, "1101").code(), QStringLiteral("2001"));
    box.terminate();
    // The process must end on a polite request within five seconds, which also keeps it from
    // outliving the test.
    QVERIFY(box.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(TestBoxService)
#include "tst_boxservice.moc"
