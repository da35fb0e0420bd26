// The box's network screen against the simulated box: the rows for saved,
// open and hidden networks, both sheets, joins the box accepts (countdown and
// restart) or refuses (reported, try again), leaving and forgetting.
#include "LogCapture.h"
#include "OpenAlerts.h"
#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "base/CredentialStore.h"
#include "base/SavedNetworks.h"
#include "base/ZUNODefaults.h"
#include "link/runner/SocketSemaphore.h"
#include "screens/network/CustomView.h"
#include "screens/network/OtherRouterVC.h"
#include "screens/network/RouterContentVC.h"
#include "screens/network/RouterPassWordVC.h"
#include "widgets/ZunoTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Opens the network screen on a simulated box and works it through its buttons and sheets, then
// checks the widgets, the stored settings and the requests the box logged. One box serves the
// whole run and is reset for each case, while each case builds its own screen with openScreen().
// Rows arrive from the box by polling, so a case waits with waitForRows() before it looks one up
// with row(). Alerts are found through the screen in m_screen, so openScreen() has to come before
// openAlert(). Whether a credential store can be reached decides which branches run and which
// cases are skipped.
class TestNetworkView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each test function, and again for each data row.
    void init();
    void cleanup();

    void rowsForSavedOpenAndHidden();
    void joinWithPasswordSheet();
    void unsavedPasswordIsExplained();
    void refusedJoinOffersToTryAgain();
    void hiddenNetworkSheet();
    void sheetsRefuseWhatTheBoxCannotCarry_data();
    void sheetsRefuseWhatTheBoxCannotCarry();
    void switchOffLeavesTheNetwork();
    void failedLeaveIsReported();
    void forgetDeletesTheStoredPassword_data();
    void forgetDeletesTheStoredPassword();

private:
    RouterContentVC* openScreen();
    bool waitForRows(RouterContentVC& screen, int count);
    CustomView* row(RouterContentVC& screen, const QString& name);
    QStringList joinRequests() const;
    bool saveNetwork(const QString& name, int security, const QString& password);
    // The screen's alert opened last; nullptr when none is open.
    QMessageBox* openAlert() const { return OpenAlerts::latest(m_screen.get()); }

    SimulatedBox m_box;
    // Set once in initTestCase(); cases that need a stored password, or need storing to fail,
    // branch or skip on it.
    bool m_keyring = false;
    // Counts calls to the quit handler that openScreen() hands to the screen, so choosing "Quit"
    // can be checked without ending the test process.
    int m_quits = 0;
    // Owns the screen; what openScreen() returns is valid until cleanup() or the next
    // openScreen(). Declared after m_box, so it is destroyed before the box.
    std::unique_ptr<RouterContentVC> m_screen;
};

void TestNetworkView::initTestCase() {
    // ZUNO_TEST_NO_KEYRING: a run that sees no keyring even inside
    // scripts/keyring-session, for the case of a store that fails.
    m_keyring = qEnvironmentVariableIntValue("ZUNO_KEYRING_SESSION") == 1 &&
                !qEnvironmentVariableIsSet("ZUNO_TEST_NO_KEYRING");
    // Comes before the application is prepared and the box started, so that both already run with
    // the isolated stores. The session bus is kept just when the keyring is wanted.
    isolateUserStores(m_keyring ? SessionBus::Kept : SessionBus::Unreachable);
    QVERIFY(ScreenTest::prepareApplication());
    QVERIFY(m_box.start(u"nocamera"_qs));
}

void TestNetworkView::init() {
    m_box.reset(u"nocamera"_qs);
    // Settings outlive a single case, so each starts from the same ones: nothing stored under the
    // saved-networks key, the switch on, and HomeNet as the current network.
    ZUNODefaults::setAndSyncObject(QVariant(),
                                   QString::fromLatin1(SavedNetworks::kAddNewRouterKey));
    ZUNODefaults::setRouterConnectOpen(true);
    ZUNODefaults::setCurrentRouter(u"HomeNet"_qs);
    m_quits = 0;
}

void TestNetworkView::cleanup() {
    // The screen goes first so that it can start no further requests; then those still pending in
    // the shared semaphore get up to 10 seconds to finish. One left over could reach the box
    // during the next case and upset its request log.
    m_screen.reset();
    QVERIFY(QTest::qWaitFor([] { return SocketSemaphore::sharedInstance()->pendingCount() == 0; },
                            10000));
}

// The intervals are set before show(), because showing the screen starts the polling. With 5 ms a
// step, a countdown of 60 would be over in about 300 ms instead of a minute.
RouterContentVC* TestNetworkView::openScreen() {
    m_screen = std::make_unique<RouterContentVC>();
    m_screen->setPollIntervalMs(20);
    m_screen->setCountdownStepMs(5);
    m_screen->setQuitApplication([this] { ++m_quits; });
    m_screen->show();
    return m_screen.get();
}

// Waits for exactly this many rows. The cases pass 5: four networks the box lists plus the closing
// "Others" row.
bool TestNetworkView::waitForRows(RouterContentVC& screen, int count) {
    return QTest::qWaitFor([&] { return screen.rows().size() == count; }, 10000);
}

// Gives the first row with that name, or nullptr. Callers use the result directly, so they wait
// for the rows first.
CustomView* TestNetworkView::row(RouterContentVC& screen, const QString& name) {
    for (CustomView* view : screen.rows())
        if (view->router().routerSSID() == name)
            return view;
    return nullptr;
}

// The requests that carry a join, as the box logged them: "1102:" followed by name, security and
// password, separated by commas.
QStringList TestNetworkView::joinRequests() const {
    return m_box.loggedRequestsStartingWith(u"1102"_qs);
}

bool TestNetworkView::saveNetwork(const QString& name, int security, const QString& password) {
    bool done = false;
    bool ok = false;
    SavedNetworks::addNewRouter(name, security, password, [&](const CredentialResult& result) {
        ok = result.ok;
        done = true;
    });
    SavedNetworks::saveRouter(name);
    // The wait runs the event loop until the callback has set both flags, so ok is read after it.
    // A timeout and a refused write both give false.
    return QTest::qWaitFor([&] { return done; }, 10000) && ok;
}

void TestNetworkView::rowsForSavedOpenAndHidden() {
    // Without a keyring nothing is saved and the rest of the list is still checked; the skip
    // stands at the end of the case for that reason.
    const bool saved = m_keyring && saveNetwork(u"Studio 5G"_qs, 2, u"studio-pass"_qs);
    RouterContentVC& screen = *openScreen();
    // Checked before the event loop runs again, so no answer from the box can have arrived yet.
    QVERIFY(screen.isSpinnerShown());
    QVERIFY(waitForRows(screen, 5)); // the comma name and the hidden one are not listed
    QStringList names;
    for (CustomView* view : screen.rows())
        names << view->router().routerSSID();
    // Compares the order as well as the names, with the row for hidden networks last.
    QCOMPARE(names, (QStringList{"HomeNet", "Office", "Café Straße", "Studio 5G",
                                 ZunoTexts::localized("Others")}));
    CustomView* current = row(screen, u"HomeNet"_qs);
    // isHidden() reads the label's own state, not whether its parents are on screen, so the result
    // does not depend on the window being shown.
    QVERIFY(!current->findChild<QLabel*>(u"checkMark"_qs)->isHidden());
    QVERIFY(current->connectButton()->isHidden());
    QVERIFY(row(screen, u"Office"_qs)->findChild<QLabel*>(u"lock"_qs)->isHidden());
    QVERIFY(!row(screen, u"Café Straße"_qs)->findChild<QLabel*>(u"lock"_qs)->isHidden());
    QCOMPARE(row(screen, u"Café Straße"_qs)->findChild<QLabel*>(u"signal"_qs)->property("image"),
             QVariant(u"wifi_3"_qs));
    // The rows can be there before the forget button is, so the button is waited for separately.
    if (saved)
        QVERIFY(QTest::qWaitFor(
            [&] { return row(screen, u"Studio 5G"_qs)->deleteButton()->isVisibleTo(&screen); }));
    QVERIFY(row(screen, u"Office"_qs)->deleteButton()->isHidden());
    QVERIFY(QTest::qWaitFor([&] { return !screen.isSpinnerShown(); }));
    QVERIFY(ScreenTest::saveScreenshot(screen, u"network-list"_qs));
    // Polling goes on while shown, and stops when hidden.
    QVERIFY(screen.poller().isPending() || !screen.poller().isLocked());
    screen.hide();
    // No event loop runs between hide() and this check, so the poller has to be locked within
    // hide() itself.
    QVERIFY(screen.poller().isLocked());
    if (!saved)
        QSKIP("no credential store: the saved network's forget button was not checked");
}

void TestNetworkView::joinWithPasswordSheet() {
    RouterContentVC& screen = *openScreen();
    QVERIFY(waitForRows(screen, 5));
    // Starts before the sheet opens, so the check at the end covers log lines from the whole join.
    LogCapture log;
    row(screen, u"Café Straße"_qs)->connectButton()->click();
    RouterPassWordVC* sheet = screen.passwordSheet();
    QVERIFY(sheet);
    QVERIFY(screen.poller().isLocked());
    // Typed partly hidden, partly shown: all of it is sent.
    sheet->passwordField()->insert(u"grüße"_qs);
    sheet->showPasswordBox()->click();
    QCOMPARE(sheet->passwordField()->echoMode(), QLineEdit::Normal);
    QTest::keyClicks(sheet->passwordField(), u",2024"_qs);
    sheet->showPasswordBox()->click();
    QCOMPARE(sheet->passwordField()->echoMode(), QLineEdit::Password);
    QVERIFY(ScreenTest::saveScreenshot(*sheet, u"network-password-sheet"_qs));
    // Closing the sheet may delete the field. The guarded pointer then turns null, and the check
    // accepts either a deleted field or an emptied one.
    QPointer<QLineEdit> field = sheet->passwordField();
    sheet->findChild<QPushButton*>(u"joinButton"_qs)->click();
    QVERIFY(!field || field->text().isEmpty()); // cleared as the sheet closes

    QVERIFY(QTest::qWaitFor([&] { return screen.isCountingDown(); }, 10000));
    // Text travels as UTF-8 and the log shows one character per byte: "é" is the bytes C3 A9 and
    // appears as two characters, so the 11 letters of "Café Straße" become 13. The password's own
    // comma does no harm because the password is the last field.
    QCOMPARE(joinRequests(),
             QStringList{
                 u"1102:Caf\u00c3\u00a9 Stra\u00c3\u009fe,3,gr\u00c3\u00bc\u00c3\u009fe,2024"_qs});
    QVERIFY(ScreenTest::saveScreenshot(screen, u"network-countdown"_qs));
    // Recorded once the box accepted it.
    QVERIFY(SavedNetworks::getRouterInfoWithSSID(u"Café Straße"_qs).has_value());
    QVERIFY(QTest::qWaitFor([&] { return openAlert() != nullptr && !screen.isCountingDown(); }));
    QCOMPARE(openAlert()->objectName(), u"restartAlert"_qs);
    QCOMPARE(openAlert()->text(), ZunoTexts::localized("Restart APP"));
    QCOMPARE(openAlert()->text().contains(u"your Mac"_qs), ZunoTexts::kMacOS);
    QCOMPARE(screen.secondsLeft(), 0);
    QVERIFY(ScreenTest::saveScreenshot(*openAlert(), u"network-restart-alert"_qs));
    // "Reconnect" first, "Quit" second: the application stays and looks again.
    QCOMPARE(openAlert()->findChild<QPushButton*>(u"acceptButton"_qs)->text(),
             ZunoTexts::localized("Reconnect Button"));
    QCOMPARE(openAlert()->findChild<QPushButton*>(u"rejectButton"_qs)->text(),
             ZunoTexts::localized("Quit Button"));
    // The spy has to exist before the choice is made, as the signal is counted straight after it.
    QSignalSpy reconnect(&screen, &RouterContentVC::reconnectRequested);
    QVERIFY(OpenAlerts::choose(openAlert(), true));
    QCOMPARE(reconnect.count(), 1);
    QCOMPARE(m_quits, 0);
    QVERIFY(!screen.isVisible());
    // Looks for the password in both forms it takes here: as typed, and as the byte-per-character
    // text seen in the request.
    for (const QString& line : log.lines())
        QVERIFY2(!line.contains(u"grüße"_qs) && !line.contains(u"gr\u00c3\u00bc"_qs),
                 qPrintable(line));
}

void TestNetworkView::unsavedPasswordIsExplained() {
    if (m_keyring)
        QSKIP("the keyring works here; gui.networkview.nokeyring runs this case");
    // What the failing store says, asked directly.
    std::optional<CredentialResult> probe;
    // A trial write yields the store's own error text and the kind of failure. The expected notice
    // is built from these, so the case does not depend on the wording of one platform's store.
    CredentialStore::writePassword(u"probe"_qs, u"probe"_qs,
                                   [&](const CredentialResult& r) { probe = r; });
    QVERIFY(QTest::qWaitFor([&] { return probe.has_value(); }, 10000));
    QVERIFY(!probe->ok);
    QVERIFY(!probe->errorText.isEmpty());

    RouterContentVC& screen = *openScreen();
    QVERIFY(waitForRows(screen, 5));
    row(screen, u"Studio 5G"_qs)->connectButton()->click();
    QVERIFY(screen.passwordSheet());
    QTest::keyClicks(screen.passwordSheet()->passwordField(), u"studio-pass"_qs);
    screen.passwordSheet()->joinIn();
    QVERIFY2(QTest::qWaitFor([&] { return screen.passwordNoticeLabel()->isVisible(); }, 10000),
             qPrintable(screen.statusLabel()->text()));
    const QString expected = ZunoTexts::localized(
        probe->storeUnavailable ? "Password Not Saved No Store" : "Password Not Saved",
        {u"Studio 5G"_qs, probe->errorText});
    QCOMPARE(screen.passwordNoticeLabel()->text(), expected);
    // The notice names the network and the error but must not repeat the password.
    QVERIFY(!expected.contains(u"studio-pass"_qs));
    QVERIFY(ScreenTest::saveScreenshot(screen, u"network-password-not-saved"_qs));
    // It outlives the countdown and comes with the restart alert.
    QVERIFY(
        QTest::qWaitFor([&] { return openAlert() != nullptr && !screen.isCountingDown(); }, 10000));
    QCOMPARE(openAlert()->objectName(), u"restartAlert"_qs);
    QCOMPARE(openAlert()->informativeText(), expected);
    QVERIFY(screen.passwordNoticeLabel()->isVisible());
    QVERIFY(ScreenTest::saveScreenshot(*openAlert(), u"network-restart-alert-unsaved"_qs));
}

void TestNetworkView::refusedJoinOffersToTryAgain() {
    RouterContentVC& screen = *openScreen();
    QVERIFY(waitForRows(screen, 5));
    row(screen, u"Studio 5G"_qs)->connectButton()->click();
    QVERIFY(screen.passwordSheet());
    QTest::keyClicks(screen.passwordSheet()->passwordField(), u"wrong"_qs);
    screen.passwordSheet()->joinIn();
    QVERIFY(QTest::qWaitFor([&] { return openAlert() != nullptr; }, 10000));
    QVERIFY(!screen.isCountingDown());
    QCOMPARE(openAlert()->informativeText(), u"Wrong password"_qs);
    // The comparison is case-sensitive: it looks for the typed password "wrong", which the box's
    // reason "Wrong password" would not match.
    QVERIFY(!openAlert()->text().contains(u"wrong"_qs));
    // A refused join must leave no record, in contrast to an accepted one.
    QVERIFY(!SavedNetworks::getRouterInfoWithSSID(u"Studio 5G"_qs).has_value());
    QVERIFY(ScreenTest::saveScreenshot(*openAlert(), u"network-join-failed"_qs));
    QVERIFY(OpenAlerts::choose(openAlert(), true)); // "Try Again": the sheet comes back
    QVERIFY(QTest::qWaitFor([&] { return screen.passwordSheet() != nullptr; }));
    QVERIFY(screen.passwordSheet()->passwordField()->text().isEmpty());
    QTest::keyClicks(screen.passwordSheet()->passwordField(), u"studio-pass"_qs);
    screen.passwordSheet()->joinIn();
    QVERIFY(QTest::qWaitFor([&] { return screen.isCountingDown(); }, 10000));
    // One request for the wrong password and one for the right one; the retry sends a fresh
    // request.
    QCOMPARE(joinRequests().size(), 2);
}

void TestNetworkView::hiddenNetworkSheet() {
    RouterContentVC& screen = *openScreen();
    QVERIFY(waitForRows(screen, 5));
    // The last row stands for hidden networks, so its button opens the sheet that also asks for a
    // name.
    screen.rows().last()->connectButton()->click();
    OtherRouterVC* sheet = screen.otherSheet();
    QVERIFY(sheet);
    QVERIFY(!sheet->passwordField()->isEnabled()); // open network chosen
    QTest::keyClicks(sheet->nameField(), u"Hidden Lab"_qs);
    // The index chosen here is the security number in the request: 1 gives "1102:Hidden
    // Lab,1,hidden-pass". Index 0 is an open network, for which the password field is disabled.
    sheet->checkBtn()->setCurrentIndex(1);
    QTest::keyClicks(sheet->passwordField(), u"hidden-pass"_qs);
    QVERIFY(ScreenTest::saveScreenshot(*sheet, u"network-other-sheet"_qs));
    sheet->joinClick();
    QVERIFY(QTest::qWaitFor([&] { return screen.isCountingDown(); }, 10000));
    QCOMPARE(joinRequests(), QStringList{u"1102:Hidden Lab,1,hidden-pass"_qs});
    // An upper bound and not an exact value, since steps of 5 ms may already have passed.
    QCOMPARE(screen.secondsLeft() <= RouterContentVC::kHiddenJoinCountdownSeconds, true);
    QVERIFY(QTest::qWaitFor([&] { return openAlert() != nullptr; }));
    QCOMPARE(openAlert()->objectName(), u"restartAlert"_qs);
    QVERIFY(SavedNetworks::getRouterInfoWithSSID(u"Hidden Lab"_qs).has_value());
    // "Quit" quits, and asks for no reconnection; Escape reconnects, never quits.
    QCOMPARE(openAlert()->escapeButton(), openAlert()->findChild<QPushButton*>(u"acceptButton"_qs));
    QSignalSpy reconnect(&screen, &RouterContentVC::reconnectRequested);
    QVERIFY(OpenAlerts::choose(openAlert(), false));
    QCOMPARE(m_quits, 1);
    QCOMPARE(reconnect.count(), 0);
}

// The problem column holds the key of the text, not the text itself. A comma separates the fields
// of a join request, so "1102:Lobby, Guest,0," would split inside the name. That row uses an open
// network, so its empty password is not the reason for the refusal.
void TestNetworkView::sheetsRefuseWhatTheBoxCannotCarry_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("problem");
    QTest::newRow("comma") << "Lobby, Guest" << 0 << ""
                           << "Network Name Comma";
    QTest::newRow("no password") << "Hidden Lab" << 1 << ""
                                 << "Network Password Empty";
    QTest::newRow("line feed") << "Hidden Lab" << 1 << "a\nb"
                               << "Network Password Unsupported";
}

void TestNetworkView::sheetsRefuseWhatTheBoxCannotCarry() {
    QFETCH(QString, name);
    QFETCH(int, security);
    QFETCH(QString, password);
    QFETCH(QString, problem);
    RouterContentVC& screen = *openScreen();
    QVERIFY(waitForRows(screen, 5));
    screen.othersNewRouter();
    OtherRouterVC* sheet = screen.otherSheet();
    QVERIFY(sheet);
    sheet->nameField()->setText(name);
    sheet->checkBtn()->setCurrentIndex(security);
    // setText() puts the line feed in as it is; pressing Return in a line edit would not insert
    // one.
    sheet->passwordField()->setText(password);
    sheet->joinClick();
    // A refused entry keeps the sheet open with the reason on it, so the user can correct it.
    // Nothing reaches the box, as the empty request list below shows.
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->problemLabel()->text(), ZunoTexts::localized(problem));
    if (QTest::currentDataTag() == QByteArrayLiteral("comma"))
        QVERIFY(ScreenTest::saveScreenshot(*sheet, u"network-other-sheet-refused"_qs));
    sheet->reject();
    QVERIFY(sheet->passwordField()->text().isEmpty());
    QCOMPARE(joinRequests(), QStringList());
}

void TestNetworkView::switchOffLeavesTheNetwork() {
    RouterContentVC& screen = *openScreen();
    QVERIFY(waitForRows(screen, 5));
    screen.wifiSwitch()->click();
    // Checked without waiting: the question has to be open by the time click() returns, and
    // click() must not block until it is answered.
    QVERIFY(openAlert());
    QCOMPARE(openAlert()->text(),
             ZunoTexts::localized("Do you want to ignore network?", {u"HomeNet"_qs}));
    QVERIFY(
        OpenAlerts::choose(openAlert(), false)); // "Cancel": the switch stays on, polling resumes
    QVERIFY(screen.wifiSwitch()->isChecked());
    QVERIFY(ZUNODefaults::getRouterConnectOpen());
    QVERIFY(!screen.poller().isLocked());

    screen.wifiSwitch()->click();
    QVERIFY(OpenAlerts::choose(openAlert(), true));
    // The stored setting changes on confirmation, before the box has answered;
    // failedLeaveIsReported() checks that it is on again after a refusal.
    QVERIFY(!ZUNODefaults::getRouterConnectOpen());
    QVERIFY(QTest::qWaitFor([&] { return screen.isCountingDown(); }, 10000));
    QVERIFY(m_box.loggedRequests().contains(u"1103"_qs));
    QVERIFY(screen.rows().isEmpty());
}

void TestNetworkView::failedLeaveIsReported() {
    // Makes the box answer the leave request with an error. The fault is used up by the first
    // attempt, so the retry at the end gets through.
    QVERIFY(m_box.box()->addFault(u"1103=error:Busy"_qs, true));
    RouterContentVC& screen = *openScreen();
    QVERIFY(waitForRows(screen, 5));
    screen.changeWiFi(false);
    QVERIFY(OpenAlerts::choose(openAlert(), true));
    // Waits for the text and not just for an alert, because the question that was just answered
    // may still be the latest one found.
    QVERIFY(QTest::qWaitFor(
        [&] { return openAlert() && openAlert()->text() == ZunoTexts::localized("Leave Failed"); },
        10000));
    QVERIFY(!screen.isCountingDown());
    // The box is still on the network, so both the switch and the stored setting must say so.
    QVERIFY(screen.wifiSwitch()->isChecked());
    QVERIFY(ZUNODefaults::getRouterConnectOpen());
    QVERIFY(OpenAlerts::choose(openAlert(), true)); // try again: this time the box leaves
    QVERIFY(QTest::qWaitFor([&] { return screen.isCountingDown(); }, 10000));
}

void TestNetworkView::forgetDeletesTheStoredPassword_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("another network") << u"Studio 5G"_qs;
    QTest::newRow("the current network") << u"HomeNet"_qs;
}

void TestNetworkView::forgetDeletesTheStoredPassword() {
    QFETCH(QString, name);
    if (!m_keyring)
        QSKIP("needs the throwaway keyring of scripts/keyring-session");
    QVERIFY(saveNetwork(name, 2, u"saved-pass"_qs));
    // Set after saveNetwork(), which also calls saveRouter() with the name, so HomeNet is the
    // current network in both rows whatever that call left behind.
    ZUNODefaults::setCurrentRouter(u"HomeNet"_qs);
    RouterContentVC& screen = *openScreen();
    QVERIFY(waitForRows(screen, 5));
    QVERIFY(
        QTest::qWaitFor([&] { return row(screen, name)->deleteButton()->isVisibleTo(&screen); }));
    if (name == u"HomeNet"_qs)
        QVERIFY(ScreenTest::saveScreenshot(screen, u"network-forget-current"_qs));
    row(screen, name)->deleteButton()->click();
    QVERIFY(openAlert());
    QCOMPARE(openAlert()->text(),
             ZunoTexts::localized("Do you want to forget the Password of SSID", {name}));
    QVERIFY(OpenAlerts::choose(openAlert(), true));
    QVERIFY(!SavedNetworks::getRouterInfoWithSSID(name).has_value());
    // Empty until the store has answered. Checking notFound, and not just a failed read, tells a
    // deleted password from a store that could not be reached.
    std::optional<CredentialResult> read;
    CredentialStore::readPassword(name, [&](const CredentialResult& r) { read = r; });
    QVERIFY(QTest::qWaitFor([&] { return read.has_value(); }, 10000));
    QVERIFY(read->notFound);
    QVERIFY(row(screen, name)->deleteButton()->isHidden());
    // The box stays where it is: the current network keeps its check mark.
    QVERIFY(!row(screen, u"HomeNet"_qs)->findChild<QLabel*>(u"checkMark"_qs)->isHidden());
}

// Supplies main() with an application object. The class with Q_OBJECT is defined in a source file,
// so its generated moc code has to be included below.
QTEST_MAIN(TestNetworkView)
#include "tst_networkview.moc"
