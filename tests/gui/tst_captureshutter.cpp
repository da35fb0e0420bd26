// The capture workspace's shutter, strip, review and movie with the real
// widgets against the simulated box over loopback.
#include "LinkOutcome.h"
#include "OpenAlerts.h"
#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "capture/CaptureIntake.h"
#include "capture/CaptureRecovery.h"
#include "capture/ShutterControl.h"
#include "core/AppState.h"
#include "core/ModeMonitor.h"
#include "programs/ReadoutRefresh.h"
#include "screens/capture/CaptureViewController.h"
#include "screens/capture/HistogramPanelView.h"
#include "screens/capture/LiveViewAreaView.h"
#include "screens/capture/ToolDrawerView.h"
#include "sim/CardStore.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"
#include "widgets/MouseDownUpButton.h"
#include "widgets/StopwatchLabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Upper limit in milliseconds for a single wait. The waits end as soon as their condition holds,
// so a large value costs time only when a case fails.
constexpr int kWait = 20000;
// Entries have the form number, comma, path. The first two share the file name IMG_0001.JPG in
// different folders, which makes the second a duplicate for the intake; the third has a name of
// its own.
const QString kFirst = u"3000,/DCIM/100CANON/IMG_0001.JPG"_s;
const QString kFirstCopy = u"3001,/DCIM/101CANON/IMG_0001.JPG"_s;
const QString kSecond = u"3003,/DCIM/100CANON/IMG_0002.JPG"_s;

// Presses the first button of the alert the workspace opened, if any.
bool answerAlert(QWidget* parent, bool first) {
    // Returns false when no alert appears in time, when no button has the wanted role, or when the
    // alert stays open, so callers wrap it in QVERIFY.
    QMessageBox* box = OpenAlerts::waitFor(parent, u"captureAlert"_s, kWait);
    if (!box)
        return false;
    const QList<QAbstractButton*> buttons = box->buttons();
    QAbstractButton* chosen = nullptr;
    // With `first` true a button with AcceptRole is taken, with false one with any other role. The
    // loop runs to the end, so the last match wins.
    for (QAbstractButton* button : buttons)
        if ((box->buttonRole(button) == QMessageBox::AcceptRole) == first)
            chosen = button;
    if (!chosen)
        return false;
    chosen->click();
    // Waits until no alert of that name is left under the parent; otherwise the next call in a
    // chain of alerts could find the one just answered.
    return QTest::qWaitFor([&] { return !parent->findChild<QMessageBox*>(u"captureAlert"_s); },
                           kWait);
}
} // namespace

// One simulated box serves the whole run, while the window and workspace are made anew by init()
// for each case and each data row. Qt Test runs the slots in the order they are declared, with
// init() before and cleanup() after each.
class TestCaptureShutter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void shutterButtonBringsThePictureToTheStrip();
    void olderNikonLeavesLiveViewForTheCapture();
    void arrowsDriveFocusWhileLiveViewRuns();
    void spaceBar_data();
    void spaceBar();
    void reviewShowsPictureHistogramAndTools();
    void deleteTakesTheDuplicateToo();
    void deleteNeedsAReview();
    void closedWhileAFileComes_data();
    void closedWhileAFileComes();
    void movieButtonRecordsWithBadge();
    void timeExposureShowsTheBadge();
    void failedMovieStartGivesTheSwitchBack();
    void failedTimeExposureAlerts();
    void modePollFlagsReachTheShutter();
    void burstLabelShowsTheCamerasCount();

private:
    // Puts a card with the named layout into the box and names the camera again after the reset.
    // The name must be one that parse() knows, since value() is taken unchecked. Cases call this
    // after init(), so the workspace already exists when the card changes.
    void useCard(const QString& layout) {
        CardStore::setLayoutForNewCards(CardLayout::parse(layout).value());
        m_box.reset();
        identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    }
    // The contents of the requests with this code the box received.
    QStringList requests(const QString& code) const { return m_box.loggedContentsOf(code); }
    // Both events are delivered before this returns, so whatever the handlers do directly can be
    // checked on the next line; answers from the box still need a wait.
    void click(QWidget* button) {
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
    }
    bool takeIn(const QStringList& entries) {
        // The spy is made before take(), so a finish signalled from within that call is counted
        // too.
        QSignalSpy finished(m_view->intake(), &CaptureIntake::finished);
        m_view->intake()->take(entries);
        return QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWait);
    }
    // Finds the strip's item by the card entry kept in its UserRole data. Null means the entry has
    // no item, as after a delete.
    QListWidgetItem* stripItem(const QString& entry) const {
        for (int i = 0; i < m_view->thumbView()->count(); ++i)
            if (m_view->thumbView()->item(i)->data(Qt::UserRole).toString() == entry)
                return m_view->thumbView()->item(i);
        return nullptr;
    }

    // Declared before the window and so destroyed after it, which lets the workspace go while its
    // box still exists.
    SimulatedBox m_box;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through the Qt parent, as is m_field. Whoever resets the window must set
    // this to null, because cleanup() uses it to tell whether there is still a page to close.
    CaptureViewController* m_view = nullptr;
    QLineEdit* m_field = nullptr;
};

void TestCaptureShutter::initTestCase() {
    // Comes first, so that nothing later in the run reads or writes the user's own settings and
    // files.
    isolateUserStores();
    QVERIFY(ScreenTest::prepareApplication());
    QVERIFY(m_box.start());
}

void TestCaptureShutter::init() {
    useCard(u"fresh"_s);
    // These settings and flags live in shared objects and outlast a case, so each one a case may
    // have changed is put back before the workspace is built. The review case, for example, leaves
    // the EXIF setting at 0, and the next case needs 1 again.
    ZUNODefaults::setAutoThumbnails(true);
    ZUNODefaults::setAutoDownload(false);
    ZUNODefaults::setIgnoreRawThumbnails(true);
    ZUNODefaults::setLiveViewZoom(0);
    ZUNODefaults::setExif(1);
    ZUNOFileManager::sharedInstance().cleanCaptureCache();
    ZUNOFileManager::sharedInstance().cleanCache();
    RunFlags::sharedInstance().setCurrConnStatus(2);
    RunFlags::sharedInstance().setIsPushDownloadImageList(false);
    AppState::sharedInstance().setIsLiveViewShow(false);
    AppState::sharedInstance().setFeatureMode(AppState::kDefaultFeatureMode);
    // A window with a text field beside the workspace, as the main window
    // has its property panel.
    m_window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(m_window.get());
    m_field = new QLineEdit(m_window.get());
    m_field->setObjectName(u"field"_s);
    layout->addWidget(m_field);
    m_view = new CaptureViewController(m_window.get());
    layout->addWidget(m_view, 1);
    m_window->resize(960, 760);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_view->viewDidAppear();
    // The workspace made while connected lists the card first; a case that
    // changes the card must not have that listing find its files.
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->recovery()->isCatchingUp(), kWait);
    // Cleared last, after the first listing, so that the request counts in the cases begin at zero
    // and an expected 1 means one request caused by the case itself.
    m_box.box()->clearRequestLog();
}

void TestCaptureShutter::cleanup() {
    // The page is told to stop before its widgets are destroyed. The pointer is null when a case
    // has already closed the window itself.
    if (m_view)
        m_view->viewWillDisappear();
    m_window.reset();
    m_view = nullptr;
    // Whatever is still on the link is finished here, with no workspace left to receive it, so
    // that it can't reach the next case or its request log.
    QVERIFY(drainLink());
}

void TestCaptureShutter::shutterButtonBringsThePictureToTheStrip() {
    QCOMPARE(m_view->thumbView()->count(), 0);
    QSignalSpy reloaded(m_view, &CaptureViewController::thumbViewReloaded);
    click(m_view->triggerButton());
    // The picture is on the card after its exposure; the event poll that
    // the answered release started fetches it and takes it in.
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Only the strip's count decides. While it is empty, each round works off the link and
            // returns false, which lets qWaitFor process events before it asks again.
            if (m_view->thumbView()->count() > 0)
                return true;
            drainLink();
            return false;
        },
        kWait));
    // The release must go out once, however often the poll repeats. The poll is therefore only
    // checked for having happened, while 1036 and 1012 are counted exactly.
    QCOMPARE(requests(u"1036"_s).size(), 1);
    // The event poll after the release asks until the picture is there.
    QVERIFY(!requests(u"1027"_s).isEmpty());
    QCOMPARE(requests(u"1012"_s).size(), 1);
    QVERIFY(m_view->thumbView()->item(0)->data(Qt::UserRole).toString().endsWith(u".JPG"));
    QVERIFY(!m_view->thumbView()->item(0)->icon().isNull());
    QCOMPARE(m_view->thumbView()->gridSize(), QSize(103, 100));
    QVERIFY(!reloaded.isEmpty());
    QVERIFY(!RunFlags::sharedInstance().isPushDownloadImageList());
    QVERIFY(ScreenTest::saveScreenshot(*m_window, u"capture-strip"_s));
}

void TestCaptureShutter::olderNikonLeavesLiveViewForTheCapture() {
    // Replaces the Canon that init() set up; the workspace stays the same and has to follow the
    // new camera.
    m_box.reset(u"nikon"_s);
    identifyAs(u"Nikon"_s, u"Nikon D90"_s);
    QVERIFY(m_view->needStopLiveViewForCapture());
    m_view->activeButton()->click();
    // Frames come in through the event loop, which doesn't run between the click and this line, so
    // a spy made after the click still sees the first one.
    QSignalSpy shown(m_view, &CaptureViewController::frameShown);
    QVERIFY(shown.wait(kWait));
    click(m_view->triggerButton());
    QVERIFY(QTest::qWaitFor([&] { return !requests(u"1036"_s).isEmpty(); }, kWait));
    // Live view comes back after the capture, with its frames.
    const int before = shown.size();
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() > before, kWait);
    QVERIFY(m_view->isActivating());
    // Only neighbouring repeats are folded, as the expected list holds 1007 twice: 1007, 1007,
    // 1008, 1036, 1007 becomes 1007, 1008, 1036, 1007. The order shows that live view ends before
    // the release and returns after it.
    const QStringList order = withoutRepeats(m_box.loggedCodes({u"1007"_s, u"1008"_s, u"1036"_s}));
    QCOMPARE(order, (QStringList{u"1007"_s, u"1008"_s, u"1036"_s, u"1007"_s}));
    m_view->activeButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isActivating(), kWait);
}

void TestCaptureShutter::arrowsDriveFocusWhileLiveViewRuns() {
    m_view->activeButton()->click();
    QSignalSpy shown(m_view, &CaptureViewController::frameShown);
    QVERIFY(shown.wait(kWait));
    // Each arrow drives the lens the way the button on its side of the bar
    // does ("<" left of ">").
    QVERIFY(m_view->nearerButton()->x() < m_view->farerButton()->x());
    // Gives all focus drives logged so far, oldest first, leaving out the other requests sent with
    // code 1004.
    const auto lastDrive = [this] { return requests(u"1004"_s).filter(u"manualfocusdrive"_s); };
    // Runs one press and returns the request it caused. The log is counted before the press, so an
    // older drive can't be taken for the new one; an empty string means that nothing was sent in
    // time.
    const auto driveBy = [&](const std::function<void()>& press) {
        const qsizetype before = lastDrive().size();
        press();
        if (!QTest::qWaitFor([&] { return lastDrive().size() > before; }, kWait))
            return QString();
        return lastDrive().last();
    };
    m_view->thumbView()->setFocus();
    // For each side the button's request serves as the model for the key's, so the case needs no
    // knowledge of what a drive request contains.
    for (const bool left : {true, false}) {
        MouseDownUpButton* side = left ? m_view->nearerButton() : m_view->farerButton();
        const QString byButton = driveBy([side] {
            QTest::mousePress(side, Qt::LeftButton);
            QTest::mouseRelease(side, Qt::LeftButton);
        });
        // The button's traffic must be over before the key's count is taken, or a late request
        // from the button could pass for the key's.
        QVERIFY(drainLink());
        const QString byKey = driveBy(
            [&] { QTest::keyClick(m_view->thumbView(), left ? Qt::Key_Left : Qt::Key_Right); });
        // Checked first because two timeouts would give two empty strings, which compare as equal.
        QVERIFY(!byKey.isEmpty());
        QCOMPARE(byKey, byButton);
        QVERIFY(drainLink());
    }
    // Typing an arrow in a text field moves the cursor only.
    m_field->setText(u"ab"_s);
    m_field->setFocus();
    QTRY_VERIFY(m_field->hasFocus());
    const int sent = requests(u"1004"_s).filter(u"manualfocusdrive"_s).size();
    QTest::keyClick(m_field, Qt::Key_Left);
    // Gives a wrongly sent drive the time to reach the log; without this the count below would
    // match simply because it was read too early.
    QVERIFY(drainLink());
    QCOMPARE(requests(u"1004"_s).filter(u"manualfocusdrive"_s).size(), sent);
    // setText() leaves the cursor at the end, position 2 for "ab", so one step left makes it 1.
    // This also shows that the key did reach the field.
    QCOMPARE(m_field->cursorPosition(), 1);
    m_view->activeButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->isActivating(), kWait);
}

void TestCaptureShutter::spaceBar_data() {
    // Each row gives where the focus is, how many auto-repeats come between press and release, and
    // how many releases the box should have logged. Five repeats still make one shot.
    QTest::addColumn<bool>("typing");
    QTest::addColumn<int>("repeats");
    QTest::addColumn<int>("shots");
    QTest::newRow("tap") << false << 0 << 1;
    QTest::newRow("held down: auto-repeat ignored") << false << 5 << 1;
    QTest::newRow("typing in a text field") << true << 0 << 0;
}

void TestCaptureShutter::spaceBar() {
    QFETCH(bool, typing);
    QFETCH(int, repeats);
    QFETCH(int, shots);
    QWidget* target = m_view->thumbView();
    if (typing) {
        m_field->setFocus();
        target = m_field;
    } else {
        m_view->thumbView()->setFocus();
    }
    // The focus must have settled first, since the outcome depends on which widget holds it when
    // the key arrives.
    QTRY_VERIFY(target->hasFocus());
    QTest::keyPress(target, Qt::Key_Space);
    for (int i = 0; i < repeats; ++i)
        QTest::simulateEvent(target, true, Qt::Key_Space, Qt::NoModifier, u" "_s, true);
    QTest::keyRelease(target, Qt::Key_Space);
    // Drained twice with an event pass between, because answers from the first round may queue
    // work in the workspace that sends further requests. An extra shot would then still be
    // counted.
    QVERIFY(drainLink());
    QCoreApplication::processEvents();
    QVERIFY(drainLink());
    // Everything the box received is named, should a release be miscounted.
    QVERIFY2(requests(u"1036"_s).size() == shots, qPrintable(m_box.loggedRequests().join(u' ')));
    // In the typing row the space must end up in the field as text; in the others the field has to
    // stay empty.
    QCOMPARE(m_field->text(), typing ? u" "_s : QString());
    // The key's release must also end the pressed state, or the shutter would still count as held
    // after the shot.
    QVERIFY(!m_view->shutter()->shootingButtonDown());

    // The arrows do nothing while the manual-focus buttons are off.
    QTest::keyClick(target, Qt::Key_Left);
    QVERIFY(drainLink());
    QCOMPARE(requests(u"1004"_s).filter(u"manualfocusdrive"_s).size(), 0);

    // Hidden pages take no keys.
    m_view->viewWillDisappear();
    // The strip gets the focus in every row, also in the typing one, so the key goes where it
    // would normally shoot. The count must stay as it was: 1 stays 1, and 0 stays 0.
    m_view->thumbView()->setFocus();
    QTest::keyClick(m_view->thumbView(), Qt::Key_Space);
    QVERIFY(drainLink());
    QCOMPARE(requests(u"1036"_s).size(), shots);
    // Shown again, so that the viewWillDisappear() in cleanup() closes a page that is open.
    m_view->viewDidAppear();
}

void TestCaptureShutter::reviewShowsPictureHistogramAndTools() {
    useCard(u"album"_s);
    QVERIFY(takeIn({kFirst, kSecond}));
    m_view->reloadThumbView();
    QListWidgetItem* item = stripItem(kFirst);
    QVERIFY(item);
    QSignalSpy shown(m_view, &CaptureViewController::reviewShown);
    // The click goes to the viewport, since that is the widget which receives an item view's mouse
    // events, and visualItemRect() gives its result in the viewport's coordinates.
    QTest::mouseClick(m_view->thumbView()->viewport(), Qt::LeftButton, {},
                      m_view->thumbView()->visualItemRect(item).center());
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 2, kWait); // thumbnail, then full size
    QVERIFY(shown.last().first().toBool());
    QVERIFY(m_view->isImageViewing());
    QVERIFY(m_view->userActivity());
    QCOMPARE(m_view->reviewedCapture()->remotePath, kFirst);
    QCOMPARE(m_view->captureTitle()->text(), u"IMG_0001.JPG"_s);
    // Although the review is shown at least twice, the file is fetched from the card once.
    QCOMPARE(requests(u"1013"_s), QStringList{kFirst});
    // Decoded to the size shown, not the card's full size.
    const QSize still = m_view->liveView()->still().size();
    const QSize area = m_view->liveView()->size() * m_view->liveView()->devicePixelRatioF();
    QVERIFY2(!still.isEmpty() && still.width() <= area.width() && still.height() <= area.height() &&
                 (still.width() == area.width() || still.height() == area.height()),
             qPrintable(QStringLiteral("%1x%2 in %3x%4")
                            .arg(still.width())
                            .arg(still.height())
                            .arg(area.width())
                            .arg(area.height())));
    ToolDrawerView* drawer = m_view->toolDraw();
    QVERIFY(drawer->directionButton()->isEnabled());
    QVERIFY(!drawer->button(ToolDrawerView::Exif)->isHidden());
    QVERIFY(!drawer->button(ToolDrawerView::Delete)->isHidden());
    QVERIFY(drawer->button(ToolDrawerView::Grids)->isHidden());

    drawer->direictionAction();
    drawer->button(ToolDrawerView::ReviewHistogram)->click();
    QVERIFY(m_view->reviewHistogramView()->isVisible());
    // The EXIF tool shows the details when there are any, and hides them.
    QVERIFY2(m_view->imageDetail().contains(u"ISO"_s), qPrintable(m_view->imageDetail()));
    QCOMPARE(m_view->detailLabel()->text(), m_view->imageDetail());
    QVERIFY(m_view->detailLabel()->isVisible());
    // The screenshot shows the drawer where its slide ends.
    QVERIFY(QTest::qWaitFor([&] { return drawer->strip()->x() == drawer->stripTargetX(); }, kWait));
    QVERIFY(ScreenTest::saveScreenshot(*m_window, u"capture-review"_s));
    drawer->button(ToolDrawerView::Exif)->click();
    QVERIFY(!m_view->detailLabel()->isVisible());
    QCOMPARE(ZUNODefaults::exif().value_or(-1), 0);

    // A click while the previous review loads is ignored.
    QVERIFY(m_view->openReview(*m_view->reviewedCapture()));
    QVERIFY(!m_view->userActivity());
    QVERIFY(!m_view->openReview(*m_view->reviewedCapture()));
    QTRY_VERIFY_WITH_TIMEOUT(m_view->userActivity(), kWait);
}

void TestCaptureShutter::deleteTakesTheDuplicateToo() {
    useCard(u"album"_s);
    QVERIFY(takeIn({kFirst, kFirstCopy, kSecond}));
    // Three files go in, but the copy is put on the ignore list because its name is already taken,
    // so the strip shows two.
    QCOMPARE(m_view->intake()->ignoreList(), QStringList{kFirstCopy});
    m_view->reloadThumbView();
    QCOMPARE(m_view->thumbView()->count(), 2);
    QVERIFY(m_view->openReview(
        *ZUNODataManager::sharedInstance().captureWithCaptureID(CardEntry::fromBox(kFirst))));
    // Deleting starts only after the load has ended, so the case tests the delete and not a review
    // that is still on its way.
    QTRY_VERIFY_WITH_TIMEOUT(m_view->userActivity(), kWait);

    m_view->deleteReviewed();
    QVERIFY(answerAlert(m_view, false)); // cancelled: nothing deleted
    QVERIFY(drainLink());
    QCOMPARE(requests(u"1014"_s), QStringList{});

    m_view->deleteReviewed();
    QVERIFY(answerAlert(m_view, true));
    QVERIFY(answerAlert(m_view, true)); // "Delete True"
    QVERIFY(answerAlert(m_view, true)); // the duplicate's report
    // Both files are deleted in this order, the reviewed one first and then the copy from the
    // ignore list. The strip falls from 2 to 1, as the copy never had an item.
    QCOMPARE(requests(u"1014"_s), (QStringList{kFirst, kFirstCopy}));
    QVERIFY(m_view->intake()->ignoreList().isEmpty());
    QVERIFY(!m_view->isImageViewing());
    QCOMPARE(m_view->thumbView()->count(), 1);
    QVERIFY(!stripItem(kFirst));
}

void TestCaptureShutter::deleteNeedsAReview() {
    useCard(u"album"_s);
    QVERIFY(takeIn({kFirst}));
    m_view->reloadThumbView();
    // The file is in the strip but no review has been opened, so neither call has a picture to act
    // on. Both must return without an alert and without a request.
    m_view->deleteReviewed();
    m_view->downloadReviewed();
    // Whatever the calls sent or posted has come through by now.
    QVERIFY(drainLink());
    QVERIFY(!m_view->findChild<QMessageBox*>(u"captureAlert"_s));
    QCOMPARE(requests(u"1014"_s), QStringList{});
}

void TestCaptureShutter::closedWhileAFileComes_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("code"); // the request whose reply is held back
    QTest::newRow("review") << u"review"_s << u"1013"_s;
    QTest::newRow("download") << u"download"_s << u"1013"_s;
    QTest::newRow("delete") << u"delete"_s << u"1014"_s;
}

// Destroys the workspace while a reply is outstanding and lets the reply come afterwards. The late
// answer must then find nothing that still points to the deleted widgets.
void TestCaptureShutter::closedWhileAFileComes() {
    QFETCH(QString, action);
    QFETCH(QString, code);
    useCard(u"album"_s);
    QVERIFY(takeIn({kFirst}));
    const Capture capture =
        *ZUNODataManager::sharedInstance().captureWithCaptureID(CardEntry::fromBox(kFirst));
    // Download and delete need an open review, and opening one itself sends 1013. It is therefore
    // loaded before the hold is set, or the hold would catch the wrong request.
    if (action != u"review") {
        QVERIFY(m_view->openReview(capture));
        QTRY_VERIFY_WITH_TIMEOUT(m_view->userActivity(), kWait);
        // Not in the cache: the download fetches the file again.
        ZUNOFileManager::sharedInstance().cleanCache();
    }
    QVERIFY(m_box.box()->addFault(code + u"=hold"_s, true));
    if (action == u"review") {
        QVERIFY(m_view->openReview(capture));
    } else {
        action == u"download" ? m_view->downloadReviewed() : m_view->deleteReviewed();
        QVERIFY(answerAlert(m_view, true));
    }
    // A held reply proves that the box has received the request; closing earlier could end the
    // action before it was sent.
    QTRY_COMPARE_WITH_TIMEOUT(m_box.box()->heldReplies(), 1, kWait);
    // The window goes while the box still holds the reply.
    m_view->viewWillDisappear();
    m_window.reset();
    // Tells cleanup() that the page is already closed and gone.
    m_view = nullptr;
    QVERIFY(releaseHeldReply(*m_box.box()));
}

void TestCaptureShutter::movieButtonRecordsWithBadge() {
    // Shortens the recorder's settling time for the test; it has to be set before the click that
    // starts the recording.
    m_view->shutter()->movie().setSettleMs(50);
    ShutterRule::Flags flags;
    flags.isMovie = true;
    m_view->setCameraFlags(flags);
    QSignalSpy started(&m_view->shutter()->movie(), &MovieRecorder::recordingStarted);
    QSignalSpy stopped(&m_view->shutter()->movie(), &MovieRecorder::stopped);
    click(m_view->triggerButton());
    QVERIFY(started.wait(kWait));
    QCOMPARE(m_view->triggerButton()->property("imageName").toString(), u"btn_recording"_s);
    QTRY_VERIFY_WITH_TIMEOUT(m_view->recordView()->isVisible(), kWait);
    QVERIFY(!m_view->activeButton()->isEnabled());
    // The running time beside the shutter too.
    QVERIFY(m_view->shutterTimer()->isVisible() && m_view->shutterTimer()->isRunning());
    QCOMPARE(m_view->recordView()->size(), QSize(180, 92));
    QCOMPARE(m_view->recordView()->y(), 30);
    QVERIFY(ScreenTest::saveScreenshot(*m_window, u"capture-movie-recording"_s));
    click(m_view->triggerButton());
    // The badge goes with the click itself, while the live view button is checked only after the
    // recorder has reported its stop.
    QVERIFY(!m_view->recordView()->isVisible());
    QVERIFY(stopped.wait(kWait));
    QVERIFY(m_view->activeButton()->isEnabled());
    QVERIFY(!m_view->shutterTimer()->isVisible());
    QCOMPARE(requests(u"1024"_s).size(), 1);
    QCOMPARE(requests(u"1025"_s).size(), 1);

    // Leaving the page while recording stops the recording first.
    click(m_view->triggerButton());
    // wait() asks for a signal that arrives from now on, so the one recorded for the first movie
    // doesn't satisfy it.
    QVERIFY(started.wait(kWait));
    m_view->viewWillDisappear();
    QVERIFY(stopped.wait(kWait));
    // One stop from the button and one from leaving the page. The page doesn't wait for its stop,
    // hence the spy before the count.
    QCOMPARE(requests(u"1025"_s).size(), 2);
    m_view->viewDidAppear();
}

void TestCaptureShutter::timeExposureShowsTheBadge() {
    ShutterRule::Flags flags;
    flags.isTime = true;
    m_view->setCameraFlags(flags);
    TimeExposure& time = m_view->shutter()->timeExposure();
    QSignalSpy started(&time, &TimeExposure::exposureStarted);
    QSignalSpy ended(&time, &TimeExposure::exposureEnded);
    click(m_view->triggerButton());
    QVERIFY(started.wait(kWait));
    QVERIFY(m_view->recordView()->isVisible());
    QVERIFY(m_view->timerLabel()->isRunning());
    // Only the beginning is compared, as the label is running and may already have moved on from
    // zero.
    QVERIFY(m_view->timerLabel()->text().startsWith(u"00:0"));
    QVERIFY(m_view->shutterTimer()->isVisible() && m_view->shutterTimer()->isRunning());
    // Beside the shutter button, in the same bar.
    QCOMPARE(m_view->shutterTimer()->parentWidget(), m_view->triggerButton()->parentWidget());
    QVERIFY(qAbs(m_view->shutterTimer()->geometry().center().y() -
                 m_view->triggerButton()->geometry().center().y()) < 8);
    // The same button ends the exposure: the first click opened it and the second closes it.
    click(m_view->triggerButton());
    QVERIFY(ended.wait(kWait));
    QVERIFY(!m_view->recordView()->isVisible());
    QVERIFY(!m_view->shutterTimer()->isVisible());
    QVERIFY(!m_view->timerLabel()->isRunning());
    // The end may be signalled before the state is back to Idle, so the state is polled. The
    // counts follow after it, when both requests must be in the log.
    QTRY_COMPARE_WITH_TIMEOUT(time.state(), TimeExposure::State::Idle, kWait);
    QCOMPARE(requests(u"1032"_s).size(), 1);
    QCOMPARE(requests(u"1033"_s).size(), 1);
}

void TestCaptureShutter::failedMovieStartGivesTheSwitchBack() {
    m_view->shutter()->movie().setSettleMs(50);
    QVERIFY(m_box.box()->addFault(u"1024=error:Card full"_s, true));
    ShutterRule::Flags flags;
    flags.isMovie = true;
    m_view->setCameraFlags(flags);
    QSignalSpy failed(&m_view->shutter()->movie(), &MovieRecorder::startFailed);
    click(m_view->triggerButton());
    QVERIFY(failed.wait(kWait));
    // A failed start must undo all that a recording changes: the live view button, the badge, the
    // shutter's picture and the recorder's own state.
    QVERIFY(m_view->activeButton()->isEnabled());
    QVERIFY(!m_view->recordView()->isVisible());
    QCOMPARE(m_view->triggerButton()->property("imageName").toString(), u"ico_btn_record_normal"_s);
    QVERIFY(!m_view->shutter()->movie().videoRecording());
}

void TestCaptureShutter::failedTimeExposureAlerts() {
    ShutterRule::Flags flags;
    flags.isTime = true;
    m_view->setCameraFlags(flags);
    // The readouts ask with the same command: the fault is for the exposure's
    // own question, so it is armed once they have had their answers.
    QVERIFY(QTest::qWaitFor([&] { return !m_view->readouts()->isRefreshing(); }, kWait));
    QVERIFY(m_box.box()->addFault(u"1003=error:Busy"_s, true));
    click(m_view->triggerButton());
    QMessageBox* box = OpenAlerts::waitFor(m_view, u"captureAlert"_s, kWait);
    QVERIFY(box);
    QCOMPARE(box->text(), ZunoTexts::localized("Capture Failed Content"));
    QVERIFY(ScreenTest::saveScreenshot(*box, u"capture-failed-alert"_s));
    QVERIFY(answerAlert(m_view, true));
    QVERIFY(drainLink());
    // The failed question stops the exposure before it begins, so 1032 must not have been sent
    // even after the link is empty.
    QCOMPARE(requests(u"1032"_s).size(), 0);
}

void TestCaptureShutter::modePollFlagsReachTheShutter() {
    ModeMonitor monitor; // not started: its signals are given here
    m_view->attachModeMonitor(&monitor);
    ModeFlags flags;
    flags.isBulb = true;
    // The flags reach the workspace through the monitor's signal here, not through
    // setCameraFlags() as in the movie and time cases.
    emit monitor.modeFlagsChanged(flags);
    QVERIFY(m_view->cameraFlags().isBulb);
    emit monitor.shutterButtonImageChanged(u"ico_btn_record_normal"_s);
    QCOMPARE(m_view->triggerButton()->property("imageName").toString(), u"ico_btn_record_normal"_s);
    QSignalSpy finished(&m_view->shutter()->bulb(), &BulbExposure::finished);
    // One click is enough for a bulb exposure: it ends by itself and so sends both 1032 and 1033,
    // where a time exposure waits for a second click.
    click(m_view->triggerButton());
    QVERIFY(finished.wait(kWait));
    QCOMPARE(requests(u"1032"_s).size(), 1);
    QCOMPARE(requests(u"1033"_s).size(), 1);
}

void TestCaptureShutter::burstLabelShowsTheCamerasCount() {
    m_box.reset(u"nikon"_s);
    identifyAs(u"Nikon"_s, u"Nikon D850"_s);
    // Differs from the camera's 10 on purpose, so that a label filled from the stored value can't
    // pass.
    ZUNODefaults::setBurstNumber(3); // what an earlier session stored
    ModeMonitor monitor;
    m_view->attachModeMonitor(&monitor);
    QLabel* label = m_view->burstLabel();
    QVERIFY(label->isHidden());
    emit monitor.burstLabelRequested(true);
    // The camera's own count (10 on the simulated body) replaces the stored one.
    QTRY_VERIFY_WITH_TIMEOUT(label->isVisible() && label->text() == u"10"_s, kWait);
    // The camera's count is also written back to the settings, not only shown.
    QCOMPARE(ZUNODefaults::burstNumber().value_or(0), qint64(10));
    emit monitor.burstLabelRequested(false);
    QVERIFY(label->isHidden());
}

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(TestCaptureShutter)
#include "tst_captureshutter.moc"
