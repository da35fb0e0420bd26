/*
 * Shows ConnectViewController against a simulated box and compares its labels, buttons, stored
 * settings and the order of its requests with what each kind of box should give. Showing the view
 * starts a run; the helpers then process events until the run has ended and the link is empty, and
 * most results are read only after that. A full run asks 1001, then 1002 if the camera still has
 * no name, then 1018 and 1104, and it ends early without a camera. The settings and AppState are
 * shared by all cases, so each case sets the values it relies on before the view is shown.
 */
#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "core/AppState.h"
#include "core/BoxAddress.h"
#include "link/runner/SocketSemaphore.h"
#include "screens/box/ConnectViewController.h"
#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// The connection screen against the simulated box: what it finds, how it
// shows it, and the order of its own chain.
class TestConnectView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void styles_data();
    void styles();
    void unreadableFirmwareOffersNoUpdate();
    void refreshKeepsAnExplicitBox();
    void refreshDerivesTheAddress();
    void laterRunWins();
    void cameraChangeIsNoticed();
    void searchingShowsTheBoxAndCanBeCancelled();

private:
    // Shows the screen (which runs its chain) and waits for the chain's end.
    bool showAndWait(ConnectViewController& view);
    bool waitForRun(ConnectViewController& view, int timeoutMs = 10000);
    QString closedAddress();
    QString text(const ConnectViewController& view, const char* name) const;
    QColor color(const ConnectViewController& view, const char* name) const;

    SimulatedBox m_box;
};

void TestConnectView::initTestCase() {
    isolateUserStores();
    QVERIFY(ScreenTest::prepareApplication());
    QVERIFY(m_box.start());
}

void TestConnectView::init() {
    // Each case and data row starts with a Canon on the box. The known model is emptied as well,
    // since a model left from an earlier case would make the first camera count as a change.
    m_box.reset(QStringLiteral("canon"));
    AppState::sharedInstance().setCurrentCameraModel(QString());
    AppState::sharedInstance().setCameraChanged(false);
}

bool TestConnectView::waitForRun(ConnectViewController& view, int timeoutMs) {
    return QTest::qWaitFor(
        [&] { return !view.isRunning() && SocketSemaphore::sharedInstance()->pendingCount() == 0; },
        timeoutMs);
}

bool TestConnectView::showAndWait(ConnectViewController& view) {
    view.resize(560, 380);
    view.show();
    // The event loop hasn't run since show(), so this tests that showing starts the run directly
    // and not at some later time.
    if (!view.isRunning())
        return false; // showing must start a run
    return waitForRun(view);
}

QString TestConnectView::closedAddress() {
    QTcpServer probe;
    // With no port given, the system picks a free one. Once the probe is closed nothing listens
    // there, so a connection is refused quickly instead of waiting for a timeout.
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

QString TestConnectView::text(const ConnectViewController& view, const char* name) const {
    // Labels are tried before buttons. A missing widget gives a text such as "<no routerLabel>",
    // so the comparison fails with the name in its message and not with a null pointer.
    if (auto* label = view.findChild<QLabel*>(QLatin1String(name)))
        return label->text();
    if (auto* button = view.findChild<QPushButton*>(QLatin1String(name)))
        return button->text();
    return QStringLiteral("<no %1>").arg(QLatin1String(name));
}

QColor TestConnectView::color(const ConnectViewController& view, const char* name) const {
    auto* label = view.findChild<QLabel*>(QLatin1String(name));
    // A missing label gives an invalid colour, which equals none of the expected ones.
    return label ? label->palette().color(QPalette::WindowText) : QColor();
}

void TestConnectView::styles_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("fault"); // "CODE=KIND", or "unreachable"
    QTest::addColumn<QString>("version");
    QTest::addColumn<qint64>("style");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("latestShown");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("updateOffered");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("latest"); // in the same form as the box's version

    const QString unknown = ZunoTexts::localized("Unknown");
    const QString upToDate = ZunoTexts::localized("Firmware Footer");
    const QString newer = ZunoTexts::localized("Has New Version");
    // The requests of a run in which the camera's name comes with the first answer. Cameras named
    // by the summary add 1002 after the first request, and the rows spell that out.
    const QStringList full{u"1001:0"_qs, u"1018"_qs, u"1104"_qs};

    QTest::newRow("canon, current firmware")
        << u"canon"_qs << QString() << u"2.600"_qs << qint64(2) << u"Canon EOS 80D"_qs
        << u"2.600"_qs << false << upToDate << false << full << u"2.600"_qs;
    // The box's 2.7 is above the carried 2.6, so no update is offered; only an older version leads
    // to one.
    QTest::newRow("canon, newer firmware than carried")
        << u"canon"_qs << QString() << u"2.7"_qs << qint64(2) << u"Canon EOS 80D"_qs << u"2.7"_qs
        << false << upToDate << false << full << u"2.6"_qs;
    QTest::newRow("canon, older firmware")
        << u"canon"_qs << QString() << u"2.5"_qs << qint64(2) << u"Canon EOS 80D"_qs << u"2.5"_qs
        << true << newer << true << full << u"2.6"_qs;
    // The carried version is written with as many decimals as the box's own: 2.51 gives 2.60, 2.5
    // gives 2.6 and 2.599 gives 2.600.
    QTest::newRow("canon, the box's usual 2.51")
        << u"canon"_qs << QString() << u"2.51"_qs << qint64(2) << u"Canon EOS 80D"_qs << u"2.51"_qs
        << true << newer << true << full << u"2.60"_qs;
    // 2.599 as a float is still below 2.600 as a float.
    QTest::newRow("nikon, just below")
        << u"nikon"_qs << QString() << u"2.599"_qs << qint64(2) << u"Nikon D750"_qs << u"2.599"_qs
        << true << newer << true << full << u"2.600"_qs;
    QTest::newRow("named by the summary")
        << u"unnamed"_qs << QString() << u"2.600"_qs << qint64(2) << u"Nikon D5300"_qs
        << u"2.600"_qs << false << upToDate << false
        << QStringList{u"1001:0"_qs, u"1002"_qs, u"1018"_qs, u"1104"_qs} << u"2.600"_qs;
    QTest::newRow("canon 1D X") << u"canon-1d"_qs << QString() << u"2.600"_qs << qint64(2)
                                << u"Canon EOS 1D X Mark II"_qs << u"2.600"_qs << false << upToDate
                                << false << full << u"2.600"_qs;
    QTest::newRow("canon named by the summary")
        << u"canon-summary"_qs << QString() << u"2.5"_qs << qint64(2) << u"Canon EOS 80D"_qs
        << u"2.5"_qs << true << newer << true
        << QStringList{u"1001:0"_qs, u"1002"_qs, u"1018"_qs, u"1104"_qs} << u"2.6"_qs;
    QTest::newRow("nikon D90") << u"nikon-d90"_qs << QString() << u"2.600"_qs << qint64(2)
                               << u"Nikon D90"_qs << u"2.600"_qs << false << upToDate << false
                               << full << u"2.600"_qs;
    // Without a camera the run stops after its first request. The current version is then unknown,
    // the latest one is shown, and no comment or update appears.
    QTest::newRow("box without camera")
        << u"nocamera"_qs << QString() << u"2.600"_qs << qint64(1)
        << ZunoTexts::localized("No Camera Error") << unknown << true << QString() << false
        << QStringList{u"1001:0"_qs} << u"2.600"_qs;
    // A refused detection must look the same as no camera. The box holds 2.5, but its firmware is
    // never asked for, so the latest version keeps its full form 2.600.
    QTest::newRow("detection not supported (2003)")
        << u"canon"_qs << u"1001=unsupported"_qs << u"2.5"_qs << qint64(1)
        << ZunoTexts::localized("No Camera Error") << unknown << true << QString() << false
        << QStringList{u"1001:0"_qs} << u"2.600"_qs;
    // The request list is empty because the view is sent to a closed port and the simulated box
    // hears nothing.
    QTest::newRow("unreachable box") << u"canon"_qs << u"unreachable"_qs << u"2.5"_qs << qint64(0)
                                     << ZunoTexts::localized("No ZUNO Error") << unknown << true
                                     << QString() << false << QStringList{} << u"2.600"_qs;
}

void TestConnectView::styles() {
    QFETCH(QString, personality);
    QFETCH(QString, fault);
    QFETCH(QString, version);
    QFETCH(qint64, style);
    QFETCH(QString, model);
    QFETCH(QString, current);
    QFETCH(QString, latest);
    QFETCH(bool, latestShown);
    QFETCH(QString, comment);
    QFETCH(bool, updateOffered);
    QFETCH(QStringList, requests);

    m_box.reset(personality);
    // Read, changed and set back as a whole, so that the other firmware values stay as the box had
    // them.
    FirmwareSettings firmware = m_box.box()->firmware();
    firmware.version = version;
    m_box.box()->setFirmware(firmware);
    if (fault == u"unreachable")
        ZUNODefaults::setIPAddress(closedAddress());
    else if (!fault.isEmpty())
        QVERIFY(m_box.box()->addFault(fault, false));
    // Values that no box here would report. If one is still there after the run, it was kept; if
    // it is gone, the run replaced or cleared it.
    ZUNODefaults::setCurrentRouter(u"Stale"_qs);
    // What an earlier run knew.
    ZUNODefaults::setCameraName(u"Canon"_qs);
    ZUNODefaults::setCameraModel(u"Canon EOS 5D"_qs);

    ConnectViewController view;
    QSignalSpy finished(&view, &ConnectViewController::chainFinished);
    QSignalSpy identified(&view, &ConnectViewController::cameraIdentified);
    QVERIFY(showAndWait(view));
    // One run must report its end once, whatever branch it took.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(view.connectStyle(), style);
    QCOMPARE(m_box.loggedRequests(), requests);

    // All later expectations hang on this: the warning colour, the button's text and whether the
    // network screen is open all follow from having a camera or not.
    const bool connected = style == ConnectViewController::CameraConnected;
    QCOMPARE(text(view, "cameraModelLabel"), model);
    QCOMPARE(color(view, "cameraModelLabel"),
             connected ? ZunoStyle::textColor() : ZunoStyle::warningColor());
    QCOMPARE(text(view, "currentFirmwareLabel"), current);
    QCOMPARE(color(view, "currentFirmwareLabel"),
             connected ? ZunoStyle::secondaryTextColor() : ZunoStyle::warningColor());
    QCOMPARE(text(view, "latestFirmwareLabel"), latest);
    QCOMPARE(view.findChild<QLabel*>(u"latestFirmwareLabel"_qs)->isVisible(), latestShown);
    QCOMPARE(text(view, "firmwareCommentLabel"), comment);
    QCOMPARE(view.isFirmwareUpdateOffered(), updateOffered);
    // The update is offered by its button; no note says it comes later.
    QVERIFY(!view.findChild<QLabel*>(u"firmwareUpdateNote"_qs)->isVisible());
    // The camera is stated, not offered for typing: no input-field frame.
    QVERIFY(view.findChild<QLabel*>(u"cameraModelLabel"_qs)->styleSheet().isEmpty());
    QCOMPARE(view.findChild<QLabel*>(u"cameraModelLabel"_qs)->frameShape(), QFrame::NoFrame);
    QCOMPARE(text(view, "btnCameraConnect"),
             ZunoTexts::localized(connected ? "Connect" : "Refresh Camera"));
    // The button is usable only when there is something to refresh. With a camera it reads
    // "Connect" and is disabled.
    QCOMPARE(view.findChild<QPushButton*>(u"btnCameraConnect"_qs)->isEnabled(), !connected);

    // The update only when due, the network screen only with a camera.
    QCOMPARE(view.findChild<QPushButton*>(u"btnFirmwareUpdate"_qs)->isEnabled(), updateOffered);
    QCOMPARE(view.findChild<QPushButton*>(u"btnRouter"_qs)->isEnabled(), connected);

    QCOMPARE(identified.count(), connected ? 1 : 0);
    if (connected) {
        QCOMPARE(identified.at(0).at(0).toString(), model);
        QCOMPARE(ZUNODefaults::firmWareVersion(), version);
        QCOMPARE(ZUNODefaults::cameraModel(), model);
        QCOMPARE(ZUNODefaults::currentRouter(), text(view, "routerLabel"));
    } else {
        // A box that answers keeps the camera it knew (the camera may only
        // be asleep); no box forgets it. The box's network stays for the
        // connection chain to judge.
        const bool boxAnswered = style == ConnectViewController::NoCamera;
        QCOMPARE(ZUNODefaults::cameraName(), boxAnswered ? u"Canon"_qs : QString());
        QCOMPARE(ZUNODefaults::cameraModel(), boxAnswered ? u"Canon EOS 5D"_qs : QString());
        QCOMPARE(ZUNODefaults::currentRouter(), u"Stale"_qs);
    }
    // Each run of characters other than letters and digits becomes one hyphen, so "canon, older
    // firmware" with style 2 gives connect-style2-canon-older-firmware and every row has its own
    // picture.
    QVERIFY(ScreenTest::saveScreenshot(
        view, QStringLiteral("connect-style%1-%2")
                  .arg(style)
                  .arg(QString::fromLatin1(QTest::currentDataTag())
                           .replace(QRegularExpression(u"[^A-Za-z0-9]+"_qs), u"-"_qs))));
}

void TestConnectView::unreadableFirmwareOffersNoUpdate() {
    // Stored beforehand, so that the check after the run can tell a kept version from one that was
    // overwritten.
    ZUNODefaults::setFirmWareVersion(u"2.600"_qs);
    QVERIFY(m_box.box()->addFault(u"1018=unknown"_qs, false));
    ConnectViewController view;
    QVERIFY(showAndWait(view));
    QCOMPARE(view.connectStyle(), qint64(ConnectViewController::CameraConnected));
    QCOMPARE(text(view, "currentFirmwareLabel"), ZunoTexts::localized("Unknown"));
    // With no version read there is nothing to compare, and that must not count as older than the
    // carried one.
    QVERIFY(!view.isFirmwareUpdateOffered());
    // What the box said before is kept, not replaced by an empty version.
    QCOMPARE(ZUNODefaults::firmWareVersion(), u"2.600"_qs);
    // The chain still goes on to the network.
    QCOMPARE(m_box.loggedRequests(), (QStringList{u"1001:0"_qs, u"1018"_qs, u"1104"_qs}));
}

void TestConnectView::refreshKeepsAnExplicitBox() {
    m_box.reset(u"nocamera"_qs);
    ConnectViewController view;
    // Set before the view is shown. It makes a refresh use the stored address again, where the
    // next case shows that a refresh otherwise works out a new one.
    view.setFixedBoxAddress(true);
    QVERIFY(showAndWait(view));
    QCOMPARE(view.connectStyle(), qint64(ConnectViewController::NoCamera));

    // The camera is plugged in; the user refreshes.
    m_box.box()->setPersonality(u"canon"_qs);
    auto* button = view.findChild<QPushButton*>(u"btnCameraConnect"_qs);
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(view.isRunning());
    QVERIFY(waitForRun(view));
    QCOMPARE(ZUNODefaults::ipAddress(), m_box.address());
    QCOMPARE(view.connectStyle(), qint64(ConnectViewController::CameraConnected));
    QCOMPARE(text(view, "cameraModelLabel"), u"Canon EOS 80D"_qs);
}

void TestConnectView::refreshDerivesTheAddress() {
    ZUNODefaults::setIPAddress(closedAddress());
    ConnectViewController view;
    QVERIFY(showAndWait(view));
    QCOMPARE(view.connectStyle(), qint64(ConnectViewController::NoBox));
    QTest::mouseClick(view.findChild<QPushButton*>(u"btnCameraConnect"_qs), Qt::LeftButton);
    // The address of this computer's network (or the default); no box
    // answers there in a test.
    QCOMPARE(ZUNODefaults::ipAddress(), BoxAddress::startupAddress());
    // A longer limit than the default, since an address where nothing answers may be given up only
    // after a connection timeout, unlike the closed port before.
    QVERIFY(waitForRun(view, 20000));
    QCOMPARE(view.connectStyle(), qint64(ConnectViewController::NoBox));
    m_box.reset();
}

void TestConnectView::laterRunWins() {
    m_box.reset(u"nocamera"_qs);
    ConnectViewController view;
    QSignalSpy finished(&view, &ConnectViewController::chainFinished);
    // Starts the first run. No events are processed before the call to frimwareConnect(), so the
    // second run begins before the view has handled any answer.
    view.show();
    // A second run while the first is in flight, after the camera arrived.
    m_box.box()->setPersonality(u"nikon"_qs);
    view.frimwareConnect();
    QVERIFY(waitForRun(view));
    // Two runs were started but only one end is reported. The first run was replaced, so its
    // result must reach neither the signal nor the labels.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<qint64>(), qint64(ConnectViewController::CameraConnected));
    QCOMPARE(text(view, "cameraModelLabel"), u"Nikon D750"_qs);
}

void TestConnectView::cameraChangeIsNoticed() {
    AppState& state = AppState::sharedInstance();
    ConnectViewController view;
    QVERIFY(showAndWait(view));
    // The first camera seen is taken as it is.
    QCOMPARE(state.currentCameraModel(), u"Canon EOS 80D"_qs);
    QVERIFY(!state.cameraChanged());

    // The camera is swapped; the screen runs again.
    m_box.box()->setPersonality(u"nikon"_qs);
    // The same view runs again, and the model it finds is compared with the one kept in AppState,
    // here Nikon D750 against Canon EOS 80D.
    view.frimwareConnect();
    QVERIFY(waitForRun(view));
    QCOMPARE(state.currentCameraModel(), u"Nikon D750"_qs);
    QVERIFY(state.cameraChanged());

    // The camera unplugged: what was known stays.
    m_box.box()->setPersonality(u"nocamera"_qs);
    view.frimwareConnect();
    QVERIFY(waitForRun(view));
    QCOMPARE(view.connectStyle(), qint64(ConnectViewController::NoCamera));
    QCOMPARE(state.currentCameraModel(), u"Nikon D750"_qs);
    QVERIFY(state.cameraChanged());

    // The same camera again is no change.
    m_box.box()->setPersonality(u"nikon"_qs);
    // The comparison is with the last model seen, which the run without a camera left in place.
    // Nikon D750 meets Nikon D750, so the flag that stayed set until now is cleared.
    view.frimwareConnect();
    QVERIFY(waitForRun(view));
    QVERIFY(!state.cameraChanged());
}

void TestConnectView::searchingShowsTheBoxAndCanBeCancelled() {
    // A box that takes the connection and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        // One signal may stand for several waiting connections, so all are taken. They are kept in
        // the list and never read or answered, which leaves the view searching.
        while (QTcpSocket* socket = silent.nextPendingConnection())
            held << socket;
    });
    const QString address = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    ZUNODefaults::setIPAddress(address);

    ConnectViewController view;
    QSignalSpy finished(&view, &ConnectViewController::chainFinished);
    view.resize(560, 420);
    view.show();
    // Everything up to the wait for the connection is checked before the event loop runs again, so
    // it is what the user sees as soon as the screen opens.
    QVERIFY(view.isRunning());
    // While it looks, it says where, and the button stops the looking.
    QCOMPARE(text(view, "cameraModelLabel"),
             ZunoTexts::localized(QStringLiteral("Searching Box"), {address}));
    auto* button = view.findChild<QPushButton*>(u"btnCameraConnect"_qs);
    QCOMPARE(button->text(), ZunoTexts::localized("Cancel"));
    QVERIFY(button->isEnabled());
    auto* spinner = view.findChild<QWidget*>(u"connectSpinner"_qs);
    QVERIFY(spinner && spinner->isVisible());
    // Clear of the camera box, whose text tells what is going on.
    QVERIFY(spinner->geometry().top() > button->parentWidget()->geometry().bottom());
    // Waits until the connection has been accepted, so the cancel meets a request under way and
    // not one that hasn't started.
    QTRY_COMPARE(held.size(), 1);
    QVERIFY(ScreenTest::saveScreenshot(view, QStringLiteral("connect-searching")));

    QTest::mouseClick(button, Qt::LeftButton);
    // The cancel takes effect within the click itself, although the box hasn't closed its end yet.
    QVERIFY(!view.isRunning());
    QVERIFY(!spinner->isVisible());
    QCOMPARE(text(view, "cameraModelLabel"),
             ZunoTexts::localized(QStringLiteral("Search Cancelled"), {address}));
    QCOMPARE(button->text(), ZunoTexts::localized("Refresh Camera"));
    QVERIFY(button->isEnabled());

    // The box hangs up; the cancelled run's late answer changes nothing.
    qDeleteAll(held);
    // The view has already stopped running, so this waits for the link's pending count to fall to
    // zero. The event pass after it delivers anything still queued.
    QVERIFY(waitForRun(view));
    QCoreApplication::processEvents();
    // A cancelled run never reports an end, neither at the cancel nor when its request fails
    // later.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(text(view, "cameraModelLabel"),
             ZunoTexts::localized(QStringLiteral("Search Cancelled"), {address}));
    m_box.reset();
}

QTEST_MAIN(TestConnectView)
#include "tst_connectview.moc"
