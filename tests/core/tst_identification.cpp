/*
 * Checks how a camera's brand, model and serial number are read from text and how a router address
 * is derived from a list of network interfaces, then runs complete identifications against a
 * simulated box. The text and address tests are table-driven calls that compare a return value.
 * The identification tests start an asynchronous run, wait for its callback, and then compare both
 * the returned result and what was left in ZUNODefaults. That store is shared by the whole
 * process, so tests plant stale values there to make a replacement or a clearing visible.
 */
#include "ClosedPort.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "core/BoxAddress.h"
#include "core/CameraIdentification.h"
#include "core/CameraIdentifier.h"
#include "link/table/CameraConfigModel.h"

#include <QTcpServer>
#include <QTest>

#include <atomic>

class TestIdentification : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase() once before the tests, then the other slots in declaration
    // order, calling each _data() slot to supply the rows for the test of the same name.
    void initTestCase();

    void checkCameraName_data();
    void checkCameraName();
    void summaryIdentity_data();
    void summaryIdentity();
    void summaryWithoutMakerClearsName();
    void catalogueKey_data();
    void catalogueKey();
    void boxAddress_data();
    void boxAddress();
    void identify_data();
    void identify();
    void unreachableBoxForgetsItsState();

private:
    CameraIdentifier::Result runIdentification(int flag = 0);
    SimulatedBox m_box;
};

void TestIdentification::initTestCase() {
    // The stores are isolated before anything else because the tests overwrite the camera name,
    // router, firmware version and address held there.
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestIdentification::checkCameraName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("known");
    QTest::newRow("canon") << u"Canon EOS 80D"_qs << true;
    QTest::newRow("nikon in capitals") << u"NIKON D750"_qs << true;
    // The brand is found anywhere in the text and in any case. A model alone, such as D5300 below,
    // does not count as a known name.
    QTest::newRow("inside a word") << u"xxnikonxx"_qs << true;
    QTest::newRow("other maker") << u"Sony A7"_qs << false;
    QTest::newRow("model only") << u"D5300"_qs << false;
    QTest::newRow("empty") << QString() << false;
}

void TestIdentification::checkCameraName() {
    QFETCH(QString, text);
    QFETCH(bool, known);
    QCOMPARE(CameraIdentification::checkCameraName(text), known);
}

void TestIdentification::summaryIdentity_data() {
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("cameraName"); // empty: no identity
    QTest::addColumn<QString>("cameraModel");

    // The brand is reduced to its short form and put before the model: "Canon Inc." and "EOS 80D"
    // give "Canon" and "Canon EOS 80D". The next row shows that a model which already starts with
    // the brand is not prefixed twice.
    QTest::newRow("maker prefixed")
        << u"Manufacturer: Canon Inc.\nModel: EOS 80D\n  Version: 1.0.2\n"_qs << u"Canon"_qs
        << u"Canon EOS 80D"_qs;
    QTest::newRow("model already names the maker")
        << u"Manufacturer: Canon Inc.\nModel: Canon EOS 80D\n"_qs << u"Canon"_qs
        << u"Canon EOS 80D"_qs;
    // Values are trimmed at both ends. Without that, the blank and the carriage return would end
    // up in the brand or model text.
    QTest::newRow("field names in any case, CRLF lines")
        << u"MANUFACTURER:  Nikon Corporation \r\nmodel: D5300\r\n"_qs << u"Nikon"_qs
        << u"Nikon D5300"_qs;
    QTest::newRow("no line break after the model")
        << u"Manufacturer: Nikon Corporation\nModel: D7500"_qs << u"Nikon"_qs << u"Nikon D7500"_qs;
    // With no model to append, the model falls back to the brand alone instead of staying empty.
    QTest::newRow("no model line")
        << u"Manufacturer: Nikon Corporation\n"_qs << u"Nikon"_qs << u"Nikon"_qs;
    QTest::newRow("other maker") << u"Manufacturer: Sony\nModel: A7\n"_qs << QString() << QString();
    // Only the manufacturer line can establish the brand, so a model that names Canon still gives
    // no identity.
    QTest::newRow("no manufacturer") << u"Model: Canon EOS 80D\n"_qs << QString() << QString();
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestIdentification::summaryIdentity() {
    QFETCH(QString, summary);
    QFETCH(QString, cameraName);
    QFETCH(QString, cameraModel);
    const auto identity = CameraIdentification::identityFromSummary(summary);
    // An empty expected name stands for "no identity", so the optional must be empty exactly then.
    // The fields are read only behind the check, since dereferencing an empty optional is
    // undefined.
    QCOMPARE(identity.has_value(), !cameraName.isEmpty());
    if (identity) {
        QCOMPARE(identity->cameraName, cameraName);
        QCOMPARE(identity->cameraModel, cameraModel);
    }
}

void TestIdentification::summaryWithoutMakerClearsName() {
    // A known brand is planted first, so the null name after the Sony summary proves that an
    // unrecognised maker erases the old one.
    ZUNODefaults::setCameraName(u"Canon"_qs);
    CameraIdentification::cameraConfigWithSummary(u"Manufacturer: Sony\n"_qs);
    QVERIFY(ZUNODefaults::cameraName().isNull());
    CameraIdentification::cameraConfigWithSummary(
        u"Manufacturer: Nikon Corporation\nModel: D90"_qs);
    QCOMPARE(ZUNODefaults::cameraName(), u"Nikon"_qs);
    QCOMPARE(ZUNODefaults::cameraModel(), u"Nikon D90"_qs);
    QVERIFY(ZUNODefaults::cameraSerial().isEmpty());
    CameraIdentification::cameraConfigWithSummary(
        u"Manufacturer: Nikon Corporation\nModel: D90\nSerial Number: 3002211\n"_qs);
    QCOMPARE(ZUNODefaults::cameraSerial(), u"3002211"_qs);
    // The previous call stored 3002211. A serial of zeros must replace it with nothing, or this
    // body would inherit the number of the one before.
    CameraIdentification::cameraConfigWithSummary(
        u"Manufacturer: Nikon Corporation\nModel: D90\nSerial Number: 000000\n"_qs);
    QVERIFY(ZUNODefaults::cameraSerial().isEmpty());
}

// The key uses the best identification available: serial number with model, then model, then name,
// and finally an empty string.
void TestIdentification::catalogueKey_data() {
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    const QString summary = u"Manufacturer: Canon Inc.\nModel: Canon EOS 80D\n  Version: 1.0\n"
                            "  Serial Number: 0123456789\nVendor Extension ID: 11\n"_qs;
    QTest::newRow("serial") << summary << u"Canon EOS 80D"_qs << u"Canon"_qs
                            << u"serial:Canon EOS 80D#0123456789"_qs;
    // A serial key takes the model from the summary's own line, not from the model argument, hence
    // "D750" and not "Nikon D750" before the number.
    QTest::newRow("serial with a short model line")
        << u"Model: D750\r\nSerial Number: 3002211\r\n"_qs << u"Nikon D750"_qs << u"Nikon"_qs
        << u"serial:D750#3002211"_qs;
    // A serial made only of zeros is treated as absent, so the key drops to the model form.
    QTest::newRow("zeros name no body") << u"Model: D90\nSerial Number: 000000\n"_qs
                                        << u"Nikon D90"_qs << u"Nikon"_qs << u"model:Nikon D90"_qs;
    QTest::newRow("no summary") << QString() << u"Canon EOS 80D"_qs << u"Canon"_qs
                                << u"model:Canon EOS 80D"_qs;
    QTest::newRow("name only") << QString() << QString() << u"Nikon"_qs << u"name:Nikon"_qs;
    QTest::newRow("nothing") << u"Serial Number:\n"_qs << QString() << QString() << QString();
}

void TestIdentification::catalogueKey() {
    QFETCH(QString, summary);
    QFETCH(QString, model);
    QFETCH(QString, name);
    QFETCH(QString, key);
    QCOMPARE(CameraIdentification::catalogueKey(summary, model, name), key);
}

using Entries = QList<BoxAddress::InterfaceEntry>;

void TestIdentification::boxAddress_data() {
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("routerIp"); // null: none

    QTest::newRow("nothing up") << Entries{{u"en0"_qs, u"192.168.90.23"_qs, false}} << QString();
    QTest::newRow("last en address wins")
        << Entries{{u"en0"_qs, u"10.0.1.23"_qs, true}, {u"en1"_qs, u"192.168.90.17"_qs, true}}
        << u"192.168.90.1"_qs;
    QTest::newRow("other names ignored") << Entries{{u"en0"_qs, u"10.0.1.23"_qs, true},
                                                    {u"lo0"_qs, u"127.0.0.1"_qs, true},
                                                    {u"bridge0"_qs, u"172.16.4.9"_qs, true}}
                                         << u"10.0.1.1"_qs;
    QTest::newRow("alias of the same interface skipped")
        << Entries{{u"en0"_qs, u"10.0.1.23"_qs, true}, {u"en0:1"_qs, u"10.0.2.5"_qs, true}}
        << u"10.0.1.1"_qs;
    QTest::newRow("entry without IPv4") << Entries{{u"en0"_qs, QString(), true}} << QString();
    QTest::newRow("linux wi-fi") << Entries{{u"lo"_qs, u"127.0.0.1"_qs, true},
                                            {u"wlp2s0"_qs, u"192.168.90.23"_qs, true}}
                                 << u"192.168.90.1"_qs;
    QTest::newRow("linux wired after wi-fi, last wins")
        << Entries{{u"wlan0"_qs, u"10.0.1.23"_qs, true}, {u"eth0"_qs, u"172.16.4.9"_qs, true}}
        << u"172.16.4.1"_qs;
    // The interface that is down is listed last on purpose: ignoring its state would give
    // 192.168.90.1.
    QTest::newRow("linux interface down")
        << Entries{{u"eth0"_qs, u"10.0.1.23"_qs, true}, {u"wlan0"_qs, u"192.168.90.9"_qs, false}}
        << u"10.0.1.1"_qs;
    QTest::newRow("other linux names ignored") << Entries{{u"wlan0"_qs, u"10.0.1.23"_qs, true},
                                                          {u"docker0"_qs, u"172.17.0.1"_qs, true},
                                                          {u"virbr0"_qs, u"192.168.122.1"_qs, true}}
                                               << u"10.0.1.1"_qs;
}

void TestIdentification::boxAddress() {
    QFETCH(Entries, entries);
    QFETCH(QString, routerIp);
    const QString address = BoxAddress::routerIpFrom(BoxAddress::ipAddressesFrom(entries));
    // A null QString compares equal to an empty one, so nullness is checked separately to tell "no
    // router" from an empty address.
    QCOMPARE(address.isNull(), routerIp.isNull());
    QCOMPARE(address, routerIp);
}

// Turns the callback into a blocking call. The result is copied before the atomic flag is set and
// read only after the flag is seen, so a callback on another thread cannot expose a half-written
// result. qWaitFor() keeps processing events meanwhile. A timeout aborts the process instead of
// returning, because the callback holds references to these locals.
CameraIdentifier::Result TestIdentification::runIdentification(int flag) {
    std::atomic<bool> done{false};
    CameraIdentifier::Result result;
    CameraIdentifier::identify(flag, [&](const CameraIdentifier::Result& r) {
        result = r;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done.load(); }, 10000))
        qFatal("identification did not finish");
    return result;
}

// Status 2 goes with an identified camera and 1 with a box that has none; the unreachable box
// further down gives 0.
void TestIdentification::identify_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<long>("status");
    QTest::addColumn<QString>("cameraName");
    QTest::addColumn<QString>("cameraModel");
    QTest::addColumn<bool>("asksSummary");
    QTest::addColumn<long>("errorCode"); // 0: none

    QTest::newRow("canon") << u"canon"_qs << 2L << u"Canon"_qs << u"Canon EOS 80D"_qs << false
                           << 0L;
    QTest::newRow("nikon") << u"nikon"_qs << 2L << u"Nikon"_qs << u"Nikon D750"_qs << false << 0L;
    QTest::newRow("named by the summary")
        << u"unnamed"_qs << 2L << u"Nikon"_qs << u"Nikon D5300"_qs << true << 0L;
    QTest::newRow("box without camera")
        << u"nocamera"_qs << 1L << QString() << QString() << false << 2003L;
}

void TestIdentification::identify() {
    QFETCH(QString, personality);
    QFETCH(long, status);
    QFETCH(QString, cameraName);
    QFETCH(QString, cameraModel);
    QFETCH(bool, asksSummary);
    QFETCH(long, errorCode);

    m_box.reset(personality);
    // Stale values are planted so that the row without a camera can show that both are cleared,
    // and the others that both are replaced.
    ZUNODefaults::setCameraName(u"Stale"_qs);
    ZUNODefaults::setCameraModel(u"Stale Model"_qs);
    const auto result = runIdentification();

    QCOMPARE(result.status, status);
    QCOMPARE(result.error ? result.error->code : 0L, errorCode);
    QCOMPARE(ZUNODefaults::cameraName(), cameraName);
    QCOMPARE(ZUNODefaults::cameraModel(), cameraModel);
    QCOMPARE(result.cameraModel, cameraModel);

    // The 1002 request is expected only for the box whose camera has to be named by the summary;
    // the other rows must manage without it.
    QCOMPARE(!m_box.loggedRequestsWithCodes({u"1002"_qs}).isEmpty(), asksSummary);

    // An identified camera brings its brand's table (Canon has no 40042).
    if (status == 2) {
        // Entry 4003 is expected for both brands and so shows that a table is loaded at all, while
        // 40042 tells which brand's table it is.
        QVERIFY(CameraConfigModel::sharedClient().entry(4003).has_value());
        QCOMPARE(CameraConfigModel::sharedClient().entry(40042).has_value(),
                 cameraName == u"Nikon"_qs);
    }
}

void TestIdentification::unreachableBoxForgetsItsState() {
    const ClosedPort refusing;
    QVERIFY(refusing.port() != 0);
    const quint16 closedPort = refusing.port();

    ZUNODefaults::setCurrentRouter(u"Studio"_qs);
    ZUNODefaults::setFirmWareVersion(u"2.600"_qs);
    ZUNODefaults::setModeSettable(true);
    // The stored address carries the port, which steers identification to the closed port instead
    // of the simulated box.
    ZUNODefaults::setIPAddress(QStringLiteral("127.0.0.1:%1").arg(closedPort));
    const auto result = runIdentification();
    m_box.reset();

    QCOMPARE(result.status, 0L);
    QCOMPARE(result.error->code, 61L);
    QVERIFY(ZUNODefaults::currentRouter().isNull());
    QVERIFY(ZUNODefaults::firmWareVersion().isNull());
    QVERIFY(ZUNODefaults::cameraName().isNull());
    QVERIFY(!ZUNODefaults::modeSettable());
}

// The guiless main creates a QCoreApplication, enough for the event processing that qWaitFor()
// needs. The moc output is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestIdentification)
#include "tst_identification.moc"
