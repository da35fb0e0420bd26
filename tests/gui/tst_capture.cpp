/*
 * Tests the capture workspace as a whole: frames come from a simulated box over the real link, and
 * mouse clicks, key presses and notifications drive the widgets. Most tests follow one path: the
 * live-view button starts a session that keeps one frame request out, each good frame is shown,
 * overlays and analysis follow it, and the box's log proves what was and was not sent. Camera,
 * preferences and application state are process-wide, so they are put back before the workspace is
 * built, because it reads them from its creation on. The workspace's timers run on a manual clock,
 * while link replies and animations take real time. Claims that nothing more is sent rest on
 * draining the link before and after a count.
 */
#include "LinkOutcome.h"
#include "OpenAlerts.h"
#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "WorkspaceTest.h"
#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "base/ZUNOGlobal.h"
#include "capture/FocusGeometry.h"
#include "capture/LiveViewSession.h"
#include "core/AppState.h"
#include "core/BoxActivity.h"
#include "link/runner/BaseSocketClient.h"
#include "programs/ReadoutRefresh.h"
#include "programs/TimeLapseProgram.h"
#include "screens/capture/CaptureViewController.h"
#include "screens/capture/HistogramPanelView.h"
#include "screens/capture/LiveViewAreaView.h"
#include "screens/capture/PeakingOverlayView.h"
#include "screens/capture/ToolDrawerView.h"
#include "screens/capture/ZUNOImageView.h"
#include "screens/capture/ZUNOScaleView.h"
#include "screens/programs/DefaultView.h"
#include "screens/programs/MasterPopUpButton.h"
#include "screens/programs/TimeLapseView.h"
#include "widgets/MouseDownUpButton.h"
#include "widgets/ZunoTexts.h"
#include "wire/WireFormat.h"

#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Upper limit in milliseconds for one wait in real time; the manual clock does not count towards
// it.
constexpr int kWait = 10000;

// The simulator's own settings, sent as a property set.
class SimulatorSetting : public BaseSocketClient {
public:
    bool set(const QString& setting) {
        // The call blocks until the box has answered, so a test can rely on the setting
        // afterwards. It returns false on a timeout as well as on an error reply.
        Outcome<QString> done;
        startWith(u"1004"_s, setting, replyTextCompletion(done.completion()));
        return done.wait() && !done.error;
    }
};
} // namespace

// The live-view part of the capture workspace with its real widgets against
// the simulated box: the frame loop, the overlays and the drawer, focus,
// zoom and the navigator, manual focus, and the workspace's page life.
class TestCapture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void switchingOnShowsFramesAndTheFocusFrame_data();
    void switchingOnShowsFramesAndTheFocusFrame();
    void quickTogglesLeaveOneLoop();
    void offWhileAFrameIsOutSendsNoFurtherRequest();
    void pageLeavesAndReturns_data();
    void pageLeavesAndReturns();
    void drawerPressesChangePreferencesAndOverlays();
    void drawerSlidesAndIsReachableByKeyboard();
    void clickFocusesDoubleClickZoomsNavigatorMoves();
    void zeroSizedSpaceSendsNoFocusMove();
    void slowBoxPacesTheLoop();
    void manualFocusRepeatsWhileHeld_data();
    void manualFocusRepeatsWhileHeld();
    void readoutsFollowWhileShownWithACamera_data();
    void readoutsFollowWhileShownWithACamera();
    void quickMenuButtonTogglesTheMenu_data();
    void quickMenuButtonTogglesTheMenu();
    void onlyARealConnectionChangeResetsTheWorkspace();
    void featureModePlacesTheProgramPanel_data();
    void featureModePlacesTheProgramPanel();
    void featureModeChangeStopsLiveView();
    void leavingARunningProgramAsksFirst();
    void movieModeEntersAndLeavesTheVideoMode();
    void movieModeRefusedWhileTheSwitchIsOnPhoto();
    void firmwareUploadPausesLiveView();
    void undecodableFramesSayWhatHappens();
    void lostBoxIsToldAtOnce();
    void screenshots();

private:
    void makeView();
    void identify(const QString& personality, const QString& name, const QString& model);
    bool waitForFrames(int count);
    bool waitForAnalysis();
    bool switchOn();
    bool switchOffAndSettle();
    bool framesComeBack();
    QStringList requests() const { return m_box.loggedRequests(); }
    void shoot(const QString& name);

    SimulatedBox m_box;
    ManualClock m_clock; // the workspace's timers below the screens
    // Declared after the clock, so it is destroyed before the clock its timers run on.
    std::unique_ptr<CaptureViewController> m_view;
};

void TestCapture::initTestCase() {
    isolateUserStores();
    QVERIFY(ScreenTest::prepareApplication());
    QVERIFY(m_box.start());
}

void TestCapture::init() {
    m_box.reset();
    // Resets the box a second time, now with the Canon personality; tests for the other brand call
    // identify() again.
    identify(u"canon"_s, u"Canon"_s, u"Canon EOS 80D"_s);
    for (const char* key :
         {ZUNODefaults::kMirrorKey, ZUNODefaults::kRotateKey, ZUNODefaults::kGridKey,
          ZUNODefaults::kGridColorKey, ZUNODefaults::kHistogramKey, ZUNODefaults::kFocusPeakingKey,
          ZUNODefaults::kColorSpaceKey, ZUNODefaults::kClippingKey,
          ZUNODefaults::kLiveViewReadoutKey, ZUNODefaults::kKeepLiveviewKey,
          ZUNODefaults::kLiveviewAtStartupKey, ZUNODefaults::kFocusStepSizeKey,
          ZUNODefaults::kLiveViewZoomKey, ZUNODefaults::kPeakingLevelKey})
        ZUNODefaults::setAndSyncObject(QVariant(), QString::fromLatin1(key));
    // Pacing has its own test.
    WorkspaceTest::resetSharedState();
    // Comes last because the new workspace meets the camera and preferences set above.
    makeView();
}

void TestCapture::cleanup() {
    // An upload flag left by a failed test would keep live view suspended, so it is cleared before
    // live view is switched off.
    BoxActivity::sharedInstance().setFirmwareUploading(false);
    // The session is brought to rest before the view goes, so that no frame request of this test
    // reaches the next.
    if (m_view && m_view->isActivating())
        switchOffAndSettle();
    m_view.reset();
}

void TestCapture::identify(const QString& personality, const QString& name, const QString& model) {
    m_box.reset(personality);
    identifyAs(name, model);
}

void TestCapture::makeView() {
    // The new workspace is constructed before the assignment destroys the old one, so for a moment
    // both exist. Tests call this again when the state they need must be set before construction.
    m_view = std::make_unique<CaptureViewController>(nullptr, m_clock);
    m_view->resize(960, 700);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

bool TestCapture::waitForFrames(int count) {
    // The spy is made in the call, so earlier frames do not count: waitForFrames(2) asks for two
    // frames from now on.
    QSignalSpy shown(m_view.get(), &CaptureViewController::frameShown);
    return QTest::qWaitFor([&] { return shown.count() >= count; }, kWait);
}

bool TestCapture::waitForAnalysis() {
    // Compares with the count at the call, so one further analysis is needed even when many have
    // been made.
    const quint64 before = m_view->analysedFrames();
    return QTest::qWaitFor([&] { return m_view->analysedFrames() > before; }, kWait);
}

bool TestCapture::switchOn() {
    // The click toggles, so this is meant for live view that is off. On a running one it would
    // switch off, and the unchecked button makes the result false without waiting.
    QTest::mouseClick(m_view->activeButton(), Qt::LeftButton);
    return m_view->activeButton()->isChecked() && waitForFrames(2);
}

bool TestCapture::switchOffAndSettle() {
    return WorkspaceTest::switchOffAndSettle(*m_view, kWait);
}

// After failed frames the session pauses between requests; its clock is
// moved by hand until a frame is shown again.
bool TestCapture::framesComeBack() {
    QSignalSpy shown(m_view.get(), &CaptureViewController::frameShown);
    return QTest::qWaitFor(
        [&] {
            // The condition is evaluated again and again while events run, so the clock moves on
            // between replies until a retry brings a picture.
            m_clock.advance(LiveViewSession::retryDelayMs(1000));
            return shown.count() >= 1;
        },
        kWait);
}

void TestCapture::shoot(const QString& name) {
    QVERIFY(ScreenTest::saveScreenshot(*m_view, u"capture_"_s + name));
}

void TestCapture::switchingOnShowsFramesAndTheFocusFrame_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("model");
    // The expected frame width as a share of the picture: the Canon frame is 600 of 6000 units
    // wide, the Nikon one 640 of 6016.
    QTest::addColumn<double>("blockWidth"); // of the camera space's width
    QTest::newRow("canon: corner") << u"canon"_s << u"Canon"_s << u"Canon EOS 80D"_s << 0.1;
    QTest::newRow("nikon: centre") << u"nikon"_s << u"Nikon"_s << u"NIKON D850"_s << 640.0 / 6016.0;
}

void TestCapture::switchingOnShowsFramesAndTheFocusFrame() {
    QFETCH(QString, personality);
    QFETCH(QString, name);
    QFETCH(QString, model);
    QFETCH(double, blockWidth);
    // Changes the camera under the workspace init() has already built; it must take the frame
    // convention from the brand identified when frames arrive.
    identify(personality, name, model);
    QVERIFY(!m_view->liveView()->hasFrame());
    QVERIFY(switchOn());
    QVERIFY(m_view->liveView()->hasFrame());
    QCOMPARE(m_view->labelLiveViewZoom()->text(), u"1x"_s);
    QVERIFY(m_view->labelLiveViewZoom()->isVisible());
    // The overlay sits exactly over the displayed picture.
    QCOMPARE(m_view->eventImageView()->geometry(),
             m_view->liveView()->pictureRect().toAlignedRect());
    QVERIFY(m_view->eventImageView()->isVisible());
    // The simulated camera reports its frame in the middle: both brands'
    // conventions must land it there.
    QWidget* frame = m_view->eventImageView()->focusView();
    QVERIFY(frame->isVisible());
    const QPointF centre = QRectF(m_view->eventImageView()->rect()).center();
    // Measures the distance between the two centres; under 3 pixels allows for rounding to whole
    // pixels.
    QVERIFY2(QLineF(QRectF(frame->geometry()).center(), centre).length() < 3,
             qPrintable(u"frame at %1,%2"_s.arg(frame->geometry().center().x())
                            .arg(frame->geometry().center().y())));
    // On an overlay 900 pixels wide the Canon frame must be about 90 and the Nikon one about 96
    // pixels wide.
    QVERIFY(qAbs(frame->width() - m_view->eventImageView()->width() * blockWidth) <= 2);
    // A running loop asks for the next frame once one is in, so there is one request out, neither
    // none nor two.
    QCOMPARE(m_view->session()->outstandingRequests(), 1);
    // This flag remembers that live view is wanted, and the page's return depends on it.
    QVERIFY(AppState::sharedInstance().isLiveViewShow());
    // Off: no zoom label is left over the placeholder.
    QVERIFY(switchOffAndSettle());
    QVERIFY(!m_view->labelLiveViewZoom()->isVisible());
}

void TestCapture::quickTogglesLeaveOneLoop() {
    QPushButton* button = m_view->activeButton();
    // On, off, on, ... seven presses without waiting: ends on.
    for (int i = 0; i < 7; ++i)
        QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(button->isChecked());
    // Made after the presses, so frames shown during the toggling are not counted. They belong to
    // the tolerance below.
    QSignalSpy shown(m_view.get(), &CaptureViewController::frameShown);
    // Thirty frames make the difference clear: one loop may have asked about 38 times at most, two
    // would have asked about 60 times.
    QVERIFY(QTest::qWaitFor([&] { return shown.count() >= 30; }, kWait));
    QVERIFY(m_view->session()->outstandingRequests() <= 1);
    QVERIFY(switchOffAndSettle());
    // One loop: every frame request but the few cut off by the toggles gave
    // a shown frame. Two loops would ask about twice as often.
    const int asked = int(m_box.loggedRequestsStartingWith(u"1021"_s).size());
    QVERIFY2(asked <= int(shown.count()) + 8,
             qPrintable(u"%1 requests for %2 frames"_s.arg(asked).arg(shown.count())));
    // The session's own counter must agree with the box's log. Both began at zero for this test,
    // as the box was reset and the workspace newly built.
    QCOMPARE(quint64(asked), m_view->session()->requestsSent());
}

void TestCapture::offWhileAFrameIsOutSendsNoFurtherRequest() {
    QVERIFY(switchOn());
    bool switchedOff = false;
    quint64 sentAtOff = 0;
    // Off right after a frame is shown: the next request is already out.
    connect(m_view.get(), &CaptureViewController::frameShown, this, [&] {
        // Frames can still be reported after the first, and a second click would switch live view
        // on again.
        if (switchedOff)
            return;
        QCOMPARE(m_view->session()->outstandingRequests(), 1);
        switchedOff = true;
        // The request already out is part of this number, so any increase afterwards is a request
        // that should not have been sent.
        sentAtOff = m_view->session()->requestsSent();
        QTest::mouseClick(m_view->activeButton(), Qt::LeftButton);
    });
    QVERIFY(QTest::qWaitFor([&] { return switchedOff; }, kWait));
    QVERIFY(QTest::qWaitFor(
        [&] { return m_view->session()->state() == LiveViewSession::State::Off; }, kWait));
    // A request sent in spite of the switch would have reached the log by now.
    QVERIFY(drainLink());
    QCOMPARE(m_view->session()->requestsSent(), sentAtOff);
    QCOMPARE(quint64(int(m_box.loggedRequestsStartingWith(u"1021"_s).size())), sentAtOff);
    QCOMPARE(m_view->session()->outstandingRequests(), 0);
    QVERIFY(!m_view->liveView()->hasFrame());
    QVERIFY(!m_view->eventImageView()->isVisible());
    // Switched off by the user: not brought back with the page.
    QVERIFY(!AppState::sharedInstance().isLiveViewShow());
}

void TestCapture::pageLeavesAndReturns_data() {
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("userSwitchedOff");
    QTest::addColumn<bool>("onOnReturn");
    // Whether live view returns takes both conditions: the preference to keep it, and that the
    // user had not switched it off before leaving.
    QTest::newRow("kept") << true << false << true;
    QTest::newRow("not kept") << false << false << false;
    QTest::newRow("kept, but switched off") << true << true << false;
}

void TestCapture::pageLeavesAndReturns() {
    QFETCH(bool, keep);
    QFETCH(bool, userSwitchedOff);
    QFETCH(bool, onOnReturn);
    // The shared workspace from showIn() is under test here, so the one from init() is removed
    // first.
    m_view.reset();
    ZUNODefaults::setKeepLiveview(keep);
    QWidget window;
    window.resize(960, 700);
    auto* page = new QWidget(&window);
    page->resize(window.size());
    // Becomes null should the workspace be deleted together with its page, which the check after
    // the deletion looks for.
    QPointer<CaptureViewController> workspace = CaptureViewController::showIn(page);
    QVERIFY(workspace);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(workspace->geometry(), page->rect());
    QVERIFY(workspace->isVisible());

    QTest::mouseClick(workspace->activeButton(), Qt::LeftButton);
    QSignalSpy shown(workspace.data(), &CaptureViewController::frameShown);
    QVERIFY(QTest::qWaitFor([&] { return shown.count() >= 2; }, kWait));
    if (userSwitchedOff) {
        QTest::mouseClick(workspace->activeButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor(
            [&] { return workspace->session()->state() == LiveViewSession::State::Off; }, kWait));
    }
    // In the third row the user's switch-off has already sent a stop, so only the stops after this
    // point are compared.
    const int stopsBefore = int(m_box.loggedRequestsStartingWith(u"1008"_s).size());

    // Deleting a widget deletes its children, so the workspace must have been taken out of the
    // page in time to survive.
    delete page; // leaving the page
    QVERIFY(workspace);
    QVERIFY(!workspace->isVisible());
    // The first drain lets requests already under way finish; the second gives a loop that was
    // still alive the chance to show itself in the counter.
    QVERIFY(drainLink());
    const quint64 sentWhileAway = workspace->session()->requestsSent();
    QVERIFY(drainLink());
    // Nothing of live view runs while the page is away.
    QCOMPARE(workspace->session()->requestsSent(), sentWhileAway);
    QCOMPARE(workspace->session()->outstandingRequests(), 0);
    // One stop is expected only where a running live view is not kept. When it is kept, leaving
    // sends none, and when the user switched it off, the stop was counted before.
    QCOMPARE(int(m_box.loggedRequestsStartingWith(u"1008"_s).size()) - stopsBefore,
             keep || userSwitchedOff ? 0 : 1);

    auto* again = new QWidget(&window);
    again->resize(window.size());
    again->show();
    // The same object is placed into the new page, so what the workspace knows outlives the page.
    QCOMPARE(CaptureViewController::showIn(again), workspace.data());
    QCOMPARE(workspace->parentWidget(), again);
    QVERIFY(workspace->isVisible());
    if (onOnReturn) {
        QVERIFY(QTest::qWaitFor([&] { return shown.count() >= 4; }, kWait));
        QVERIFY(workspace->activeButton()->isChecked());
    } else {
        QVERIFY(drainLink());
        QCOMPARE(workspace->session()->requestsSent(), sentWhileAway);
        QVERIFY(!workspace->activeButton()->isChecked());
    }
    QCOMPARE(workspace->session()->outstandingRequests() <= 1, true);
    // cleanup() looks at m_view, which is null here, so this test has to bring its own session to
    // rest.
    if (workspace->isActivating()) {
        workspace->activeButtonClickAction(false);
        QVERIFY(QTest::qWaitFor(
            [&] { return workspace->session()->state() == LiveViewSession::State::Off; }, kWait));
    }
    QVERIFY(drainLink());
}

void TestCapture::drawerPressesChangePreferencesAndOverlays() {
    QVERIFY(switchOn());
    ToolDrawerView* drawer = m_view->toolDraw();
    QVERIFY(drawer->isClosed());
    QTest::mouseClick(drawer->directionButton(), Qt::LeftButton);
    QVERIFY(!drawer->isClosed());
    // The target is where the slide will end and is set at once; the animated position is left to
    // the drawer test.
    QCOMPARE(drawer->stripTargetX(), 0);

    QVERIFY(!m_view->maskgridsView()->isVisible());
    QTest::mouseClick(drawer->button(ToolDrawerView::Grids), Qt::LeftButton);
    QVERIFY(ZUNODefaults::grid());
    QVERIFY(m_view->maskgridsView()->isVisible());
    // The grid is tied to the picture, not to the area around it, so both must cover the same
    // rectangle.
    QCOMPARE(m_view->maskgridsView()->geometry(), m_view->eventImageView()->geometry());
    QCOMPARE(m_view->maskgridsView()->imageName(), u"ico_maskgrids_green"_s);

    QTest::mouseClick(drawer->button(ToolDrawerView::Histogram), Qt::LeftButton);
    QVERIFY(ZUNODefaults::histogram());
    // The histogram appears with the first analysis result, unlike the grid, which needs none and
    // is checked directly.
    QVERIFY(QTest::qWaitFor([&] { return m_view->histogramView()->isVisible(); }, kWait));
    // A fifth of the area's width (within 180 and 360), half as high.
    const int histogramWidth = qBound(180, m_view->liveView()->width() / 5, 360);
    QCOMPARE(m_view->histogramView()->geometry(),
             QRect(m_view->liveView()->width() - 10 - histogramWidth, 10, histogramWidth,
                   histogramWidth / 2));

    QTest::mouseClick(drawer->button(ToolDrawerView::Peaking), Qt::LeftButton);
    QVERIFY(ZUNODefaults::focusPeaking());
    QVERIFY(QTest::qWaitFor([&] { return m_view->peakingView()->isVisible(); }, kWait));
    QCOMPARE(m_view->peakingView()->geometry(), m_view->eventImageView()->geometry());
    // Drawn at the size it is shown at, in device pixels.
    QCOMPARE(m_view->peakingView()->image().size(),
             m_view->eventImageView()->size() * m_view->devicePixelRatioF());
    // Each peaking picture is shown over the frame it was computed from,
    // though frames come faster than the analysis (unpaced here).
    int withItsFrame = 0;
    int withAnother = 0;
    const auto counting = connect(
        m_view->analysis(), &LiveViewAnalysis::analysed, m_view.get(),
        [&](const AnalysisResult& result) {
            if (m_view->peakingView()->isVisible())
                ++(m_view->liveView()->frameNumber() == result.frame ? withItsFrame : withAnother);
        });
    QVERIFY(QTest::qWaitFor([&] { return withItsFrame >= 5; }, kWait));
    // The handler counts into local variables, so it is taken off as soon as the five matches are
    // in.
    disconnect(counting);
    QCOMPARE(withAnother, 0);

    QTest::mouseClick(drawer->button(ToolDrawerView::Clipping), Qt::LeftButton);
    QVERIFY(ZUNODefaults::clipping());
    QVERIFY(QTest::qWaitFor([&] { return m_view->clippingView()->isVisible(); }, kWait));

    QTest::mouseClick(drawer->button(ToolDrawerView::Readout), Qt::LeftButton);
    QVERIFY(ZUNODefaults::liveViewReadout());
    QVERIFY(QTest::qWaitFor([&] { return m_view->readoutLabel()->isVisible(); }, kWait));
    QVERIFY(m_view->readoutLabel()->text().contains(u"fps"_s));

    QTest::mouseClick(drawer->button(ToolDrawerView::Mirror), Qt::LeftButton);
    QVERIFY(ZUNODefaults::mirror());
    QCOMPARE(drawer->button(ToolDrawerView::Mirror)->property("imageName").toString(),
             u"ico_mirror_pressed"_s);
    QTest::mouseClick(drawer->button(ToolDrawerView::Rotate), Qt::LeftButton);
    QCOMPARE(ZUNODefaults::rotate(), 1);
    // A quarter turn: the overlay takes the picture's H : W.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QSize overlay = m_view->eventImageView()->size();
            return overlay.height() > overlay.width();
        },
        kWait));

    // Off again: each aid goes and the analysis stops.
    for (auto tag : {ToolDrawerView::Grids, ToolDrawerView::Histogram, ToolDrawerView::Peaking,
                     ToolDrawerView::Clipping})
        QTest::mouseClick(drawer->button(tag), Qt::LeftButton);
    QVERIFY(!ZUNODefaults::grid() && !ZUNODefaults::histogram() && !ZUNODefaults::focusPeaking() &&
            !ZUNODefaults::clipping());
    QVERIFY(!m_view->maskgridsView()->isVisible());
    QVERIFY(!m_view->histogramView()->isVisible());
    QVERIFY(!m_view->peakingView()->isVisible());
    QVERIFY(!m_view->clippingView()->isVisible());
    // An analysis already started may still finish during these frames. The count is taken after
    // them and must stay the same over three more.
    QVERIFY(waitForFrames(3));
    const quint64 analysed = m_view->analysedFrames();
    QVERIFY(waitForFrames(3));
    QCOMPARE(m_view->analysedFrames(), analysed);
}

void TestCapture::drawerSlidesAndIsReachableByKeyboard() {
    QVERIFY(switchOn());
    ToolDrawerView* drawer = m_view->toolDraw();
    QPushButton* grids = drawer->button(ToolDrawerView::Grids);
    // A closed drawer keeps its tools out of the tab order, so the keyboard cannot land on buttons
    // that are out of sight.
    QCOMPARE(grids->focusPolicy(), Qt::NoFocus);
    drawer->directionButton()->setFocus();
    // Space presses the button that has focus, so the drawer opens without the mouse.
    QTest::keyClick(drawer->directionButton(), Qt::Key_Space);
    QVERIFY(!drawer->isClosed());
    // The slide is animated in real time, which the manual clock does not drive.
    QVERIFY(QTest::qWaitFor([&] { return drawer->strip()->x() == 0; }, 3000));
    for (auto tag : {ToolDrawerView::Mirror, ToolDrawerView::Rotate, ToolDrawerView::Grids,
                     ToolDrawerView::Histogram, ToolDrawerView::Peaking, ToolDrawerView::Clipping,
                     ToolDrawerView::Readout, ToolDrawerView::Zoom}) {
        QPushButton* tool = drawer->button(tag);
        QVERIFY(tool->isVisible());
        QCOMPARE(tool->focusPolicy(), Qt::StrongFocus);
        QVERIFY(!tool->toolTip().isEmpty());
        // A tool tip equal to the object name would be an internal name shown to the user.
        QVERIFY(tool->toolTip() != tool->objectName());
    }
    grids->setFocus();
    QTest::keyClick(grids, Qt::Key_Space);
    // The key press must reach the same action as a click, so the preference is what counts here.
    QVERIFY(ZUNODefaults::grid());
    shoot(u"drawer_open"_s);
    drawer->close();
    QVERIFY(drawer->isClosed());
    QVERIFY(
        QTest::qWaitFor([&] { return drawer->strip()->x() == ToolDrawerView::kClosedX; }, 3000));
    // Switching live view off closes the drawer and puts its button out of use.
    QTest::mouseClick(drawer->directionButton(), Qt::LeftButton);
    QVERIFY(switchOffAndSettle());
    QVERIFY(drawer->isClosed());
    QVERIFY(!drawer->directionButton()->isEnabled());
}

void TestCapture::clickFocusesDoubleClickZoomsNavigatorMoves() {
    QVERIFY(switchOn());
    ZUNOImageView* overlay = m_view->eventImageView();
    const QSize size = overlay->size();
    // A click at a quarter of the way in: the position in camera
    // coordinates (Canon: the frame's corner), then autofocus.
    const QPoint quarter(size.width() / 4, size.height() / 4);
    QTest::mouseClick(overlay, Qt::LeftButton, {}, quarter);
    // The move comes some time after the click, since a single click must first be told apart from
    // the start of a double click.
    QVERIFY(QTest::qWaitFor(
        [&] { return int(m_box.loggedRequestsStartingWith(u"1020"_s).size()) == 1; }, kWait));
    QVERIFY(QTest::qWaitFor(
        [&] { return int(m_box.loggedRequestsStartingWith(u"1004:autofocusdrive"_s).size()) == 1; },
        kWait));
    const QString moved = m_box.loggedRequestsStartingWith(u"1020"_s).first();
    // 6000 × 4000 camera space, 600 × 400 frame: 1500 - 300, 1000 - 200.
    const QStringList xy = moved.section(u'=', 1).split(u',');
    QCOMPARE(xy.size(), 2);
    // One overlay pixel is worth several camera units, about 7 on an overlay 900 pixels wide, so
    // rounding the click to a pixel uses up most of the tolerance of 10.
    QVERIFY2(qAbs(xy[0].toInt() - 1200) <= 10 && qAbs(xy[1].toInt() - 800) <= 10,
             qPrintable(moved));
    QVERIFY(QTest::qWaitFor(
        [&] {
            return QLineF(QRectF(overlay->focusView()->geometry()).center(), QPointF(quarter))
                       .length() < 8;
        },
        kWait));

    // A double click zooms in one step on the point.
    QTest::mouseDClick(overlay, Qt::LeftButton, {}, QPoint(size.width() / 2, size.height() / 2));
    // The stored zoom is a step number, not a factor: 0 is 1x, 1 is 5x and 2 is 10x.
    QVERIFY2(QTest::qWaitFor([&] { return ZUNODefaults::liveViewZoom() == 1; }, kWait),
             qPrintable(requests().join(u' ')));
    QVERIFY(requests().contains(u"1039:1"_s));
    QCOMPARE(m_view->labelLiveViewZoom()->text(), u"5x"_s);
    QVERIFY(QTest::qWaitFor([&] { return m_view->scaleView()->isVisible(); }, kWait));
    // The navigator takes three tenths of the overlay in both directions: 900 by 600 gives 270 by
    // 180.
    QCOMPARE(m_view->scaleView()->size(),
             QSize(qRound(size.width() * 0.3), qRound(size.height() * 0.3)));
    // It shows the whole picture: the last frame from before the zoom.
    QVERIFY(!m_view->scaleView()->picture().isNull());
    QCOMPARE(m_view->scaleView()->picture().size(), m_view->liveView()->image().size());
    // The focus frame's place refers to the whole picture, so it is hidden while a part of it is
    // shown.
    QVERIFY(!overlay->focusView()->isVisible());

    // A single click while zoomed does nothing (and leaves no click pending).
    const int movesBefore = int(m_box.loggedRequestsStartingWith(u"1020"_s).size());
    QTest::mouseClick(overlay, Qt::LeftButton, {}, quarter);
    // Waits until the overlay has decided that no second click follows; before that, an unchanged
    // count would prove nothing.
    QVERIFY(QTest::qWaitFor([&] { return !overlay->isPerformDouble(); }, kWait));
    QVERIFY(drainLink());
    QCOMPARE(int(m_box.loggedRequestsStartingWith(u"1020"_s).size()), movesBefore);

    // The navigator moves the zoomed area: its bottom-right corner is the
    // picture's bottom-right corner.
    ZUNOScaleView* navigator = m_view->scaleView();
    // The last pixel inside is at size minus 1; a click at the full width would miss the widget.
    QTest::mouseClick(navigator, Qt::LeftButton, {},
                      QPoint(navigator->width() - 1, navigator->height() - 1));
    QVERIFY(QTest::qWaitFor(
        [&] { return int(m_box.loggedRequestsStartingWith(u"1020"_s).size()) == movesBefore + 1; },
        kWait));
    const QStringList corner =
        m_box.loggedRequestsStartingWith(u"1020"_s).last().section(u'=', 1).split(u',');
    // The bounds ask for the far corner region of the 6000 by 4000 space and leave the exact
    // position open.
    QVERIFY2(corner[0].toInt() > 5000 && corner[1].toInt() > 3300, qPrintable(corner.join(',')));

    // A double click while zoomed goes one step deeper on the same area,
    // and from the deepest step back to no zoom.
    const int movesAtFive = int(m_box.loggedRequestsStartingWith(u"1020"_s).size());
    QTest::mouseDClick(overlay, Qt::LeftButton, {}, quarter);
    QVERIFY(QTest::qWaitFor([&] { return ZUNODefaults::liveViewZoom() == 2; }, kWait));
    QCOMPARE(m_view->labelLiveViewZoom()->text(), u"10x"_s);
    QCOMPARE(int(m_box.loggedRequestsStartingWith(u"1020"_s).size()), movesAtFive);
    QTest::mouseDClick(overlay, Qt::LeftButton, {}, quarter);
    QVERIFY(QTest::qWaitFor([&] { return ZUNODefaults::liveViewZoom() == 0; }, kWait));
    QCOMPARE(m_view->labelLiveViewZoom()->text(), u"1x"_s);
    QVERIFY(!m_view->scaleView()->isVisible());
    // The single click works again once back at 1x.
    QTest::mouseClick(overlay, Qt::LeftButton, {}, quarter);
    // Two more than before: one from the navigator and one from this click. The click while zoomed
    // and the two double clicks added none.
    QVERIFY(QTest::qWaitFor(
        [&] { return int(m_box.loggedRequestsStartingWith(u"1020"_s).size()) == movesBefore + 2; },
        kWait));
}

void TestCapture::zeroSizedSpaceSendsNoFocusMove() {
    QVERIFY(switchOn());
    FocusModel empty; // no camera space: the conversion would be infinite
    empty.orgViewSize = QSizeF(0, 0);
    // Calls the conversion directly, first with the model the frames have set, so that the later
    // silence can come only from the empty model.
    m_view->socketFocusPositionWithPoint(QPointF(100, 100));
    QVERIFY(drainLink());
    const int moves = int(m_box.loggedRequestsStartingWith(u"1020"_s).size());
    QCOMPARE(moves, 1); // with the frame's model: sent
    // No event loop runs between this call and the next, so a new frame cannot put its own model
    // back before the point is converted.
    m_view->setupFocusView(empty);
    m_view->socketFocusPositionWithPoint(QPointF(100, 100));
    QVERIFY(drainLink());
    QCOMPARE(int(m_box.loggedRequestsStartingWith(u"1020"_s).size()), moves);
    // Dividing by a zero size would give infinity or not-a-number, which would show up as text in
    // a request.
    for (const QString& request : m_box.loggedRequestsStartingWith(u"1020"_s))
        QVERIFY2(!request.contains(u"inf"_s) && !request.contains(u"nan"_s), qPrintable(request));
}

void TestCapture::slowBoxPacesTheLoop() {
    // A frame every 80 ms, as a real box gives them: the loop keeps one
    // request out and shows every frame it gets; the readout tells the rate.
    SimulatorSetting setting;
    // Set before live view starts, so the loop runs at this rate from its first request.
    QVERIFY(setting.set(u"simframeinterval=80"_s));
    ZUNODefaults::setLiveViewReadout(true);
    QVERIFY(switchOn());
    QSignalSpy shown(m_view.get(), &CaptureViewController::frameShown);
    QVERIFY(QTest::qWaitFor([&] { return shown.count() >= 6; }, kWait));
    // A slow box must not make the loop ask again before the frame is in; the wait itself is what
    // paces it.
    QCOMPARE(m_view->session()->outstandingRequests(), 1);
    QVERIFY(QTest::qWaitFor([&] { return m_view->readoutLabel()->isVisible(); }, kWait));
    // The readout begins with the rate, so the text up to the first space is read as a number.
    const double fps = m_view->readoutLabel()->text().section(u' ', 0, 0).toDouble();
    // One frame in 80 ms is 12.5 a second, so 13.0 is the ceiling with a little room. Zero would
    // mean no rate was measured or the text did not start with a number.
    QVERIFY2(fps > 0 && fps <= 13.0, qPrintable(m_view->readoutLabel()->text()));
    QVERIFY(switchOffAndSettle());
    // Compared after switching off, when no request is under way that one side has counted and the
    // other has not.
    QCOMPARE(quint64(int(m_box.loggedRequestsStartingWith(u"1021"_s).size())),
             m_view->session()->requestsSent());
}

void TestCapture::manualFocusRepeatsWhileHeld_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<QString>("name");
    // The stored value as it stands, including none at all and one out of range; both must act
    // like size 2.
    QTest::addColumn<QVariant>("stepSize");
    QTest::addColumn<bool>("nearer");
    QTest::addColumn<QString>("content");
    // Canon numbers the drives by direction and size, here 2 for nearer and 4 for farther. Nikon
    // sends a distance whose sign is the direction, minus for nearer.
    QTest::newRow("canon nearer, size absent (2)")
        << u"canon"_s << u"Canon"_s << QVariant() << true << u"1004:manualfocusdrive=2"_s;
    QTest::newRow("canon farther, size 0")
        << u"canon"_s << u"Canon"_s << QVariant(0) << false << u"1004:manualfocusdrive=4"_s;
    QTest::newRow("nikon farther, size 2")
        << u"nikon"_s << u"Nikon"_s << QVariant(2) << false << u"1004:manualfocusdrive=1024"_s;
    QTest::newRow("nikon nearer, size 7 read as 2")
        << u"nikon"_s << u"Nikon"_s << QVariant(7) << true << u"1004:manualfocusdrive=-1024"_s;
}

void TestCapture::manualFocusRepeatsWhileHeld() {
    QFETCH(QString, personality);
    QFETCH(QString, name);
    QFETCH(QVariant, stepSize);
    QFETCH(bool, nearer);
    QFETCH(QString, content);
    identify(personality, name, name == u"Nikon"_s ? u"NIKON D850"_s : u"Canon EOS 80D"_s);
    // Stored before the button is pressed, so that the first drive already uses it.
    ZUNODefaults::setFocusStepSize(stepSize);
    QVERIFY(switchOn());
    MouseDownUpButton* button = nearer ? m_view->nearerButton() : m_view->farerButton();
    QVERIFY(button->isEnabled());
    // Pressed without a release, so the button counts as held until mouseRelease() below.
    QTest::mousePress(button, Qt::LeftButton);
    QVERIFY(button->property("imageName").toString().endsWith(u"_pressed"_s));
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Three drives from one press prove the repeat; a plain click would give one.
            return int(m_box.loggedRequestsStartingWith(u"1004:manualfocusdrive"_s).size()) >= 3;
        },
        kWait));
    QTest::mouseRelease(button, Qt::LeftButton);
    QVERIFY(button->property("imageName").toString().endsWith(u"_normal"_s));
    QVERIFY(drainLink());
    // Taken after a drain, so a step already sent at the release is included. The second drain
    // then shows that none follows it.
    const QStringList drives = m_box.loggedRequestsStartingWith(u"1004:manualfocusdrive"_s);
    for (const QString& drive : drives)
        QCOMPARE(drive, content);
    // Released: no further step once the last one is in.
    QVERIFY(drainLink());
    QCOMPARE(m_box.loggedRequestsStartingWith(u"1004:manualfocusdrive"_s).size(), drives.size());
}

namespace {
// True only when the four labels read N/A and the battery picture is the empty one. Its negation
// therefore says no more than that at least one readout has a value.
bool readoutsShowNothing(CaptureViewController& view) {
    for (QLabel* label : {view.shutterSpeedLabel(), view.apertureLabel(), view.isoLabel(),
                          view.exposureCompLabel()})
        if (label->text() != u"N/A"_s)
            return false;
    return view.batteryImageView()->property("imageName").toString() == u"ico_battery_0"_s;
}

bool waitForRefreshEnd(ReadoutRefresh* refresh) {
    // Asks for the state instead of waiting for a signal, so it also returns at once when the
    // refresh has already ended.
    return QTest::qWaitFor([&] { return !refresh->isRefreshing(); }, kWait);
}
} // namespace

void TestCapture::readoutsFollowWhileShownWithACamera_data() {
    QTest::addColumn<bool>("cameraGoes"); // else the page goes
    QTest::newRow("camera goes") << true;
    QTest::newRow("page goes") << false;
}

void TestCapture::readoutsFollowWhileShownWithACamera() {
    QFETCH(bool, cameraGoes);
    ReadoutRefresh* refresh = m_view->readouts();
    // Made with a camera: the first refresh runs at once.
    QVERIFY(refresh->isRefreshing());
    QVERIFY(waitForRefreshEnd(refresh));
    QVERIFY(!readoutsShowNothing(*m_view));
    QVERIFY(m_view->apertureLabel()->text().startsWith(u"F"_s));
    QVERIFY(m_view->batteryImageView()->property("imageName").toString() != u"ico_battery_0"_s);

    // Shown: a property change refreshes the readouts.
    m_view->viewDidAppear();
    // Made after the first refresh is over, so the signal it catches belongs to the property
    // change.
    QSignalSpy ended(refresh, &ReadoutRefresh::refreshEnded);
    Q_EMIT NotificationCenter::sharedInstance()->NotificationPropertyRefresh(u"4003"_s);
    // A property change starts the refresh only after a delay. Without moving the clock nothing
    // would be asked and the wait below would run out.
    m_clock.advance(ReadoutRefresh::kPropertyRefreshDelayMs);
    QVERIFY(ended.wait(kWait));
    QCOMPARE(ended.first().first().toBool(), true);

    if (cameraGoes) {
        // Status 1 is the camera gone and 2 is connected. The flag is set first because the
        // notification carries no status of its own.
        RunFlags::sharedInstance().setCurrConnStatus(1);
        Q_EMIT NotificationCenter::sharedInstance()->NotificationConnectStateChanged();
        QVERIFY(readoutsShowNothing(*m_view));
    } else {
        m_view->viewWillDisappear();
    }
    QVERIFY(drainLink());
    // Drained before counting, so requests of the earlier refresh are not taken for new ones.
    const int asked = int(m_box.loggedRequestsStartingWith(u"4003"_s).size());
    ended.clear();
    Q_EMIT NotificationCenter::sharedInstance()->NotificationPropertyRefresh(u"4003"_s);
    // Past the refresh's delay: nothing is asked any more.
    m_clock.advance(ReadoutRefresh::kPropertyRefreshDelayMs);
    QVERIFY(drainLink());
    QCOMPARE(int(m_box.loggedRequestsStartingWith(u"4003"_s).size()), asked);
    // The spy was cleared above, so this covers just the time after the camera or page went.
    QCOMPARE(ended.count(), 0);
    // When the page goes, the labels are not required to be emptied, so this is checked for the
    // lost camera alone.
    if (cameraGoes)
        QVERIFY(readoutsShowNothing(*m_view));
}

void TestCapture::quickMenuButtonTogglesTheMenu_data() {
    QTest::addColumn<QString>("shootingMode");
    // Values are cast to qint64 in the rows because the type streamed into a row has to match its
    // column exactly.
    QTest::addColumn<qint64>("featureMode");
    QTest::addColumn<int>("controls"); // 0: the menu does not open
    // In M three controls are expected and in P two. Rows with 0 check that the press leaves the
    // menu shut, because of the shooting mode or of the feature mode.
    QTest::newRow("manual") << u"M"_s << qint64(101) << 3;
    QTest::newRow("program") << u"P"_s << qint64(101) << 2;
    QTest::newRow("mode without entries") << u"Bulb"_s << qint64(101) << 0;
    QTest::newRow("time-lapse program") << u"M"_s << qint64(106) << 0;
}

void TestCapture::quickMenuButtonTogglesTheMenu() {
    QFETCH(QString, shootingMode);
    QFETCH(qint64, featureMode);
    QFETCH(int, controls);
    // During the first loading the menu waits for the property panel.
    AppState::sharedInstance().setIsFirstLoading(true);
    makeView();
    QPushButton* button = m_view->quickmenuButton();
    QVERIFY(!button->isEnabled());
    // This signal ends the first loading: it unlocks the button and clears the flag.
    Q_EMIT NotificationCenter::sharedInstance()->ZUNOPROPERTIESLOADFINISHED();
    QVERIFY(button->isEnabled());
    QVERIFY(!AppState::sharedInstance().isFirstLoading());

    ZUNOGlobal::sharedInstance().setShootingMode(shootingMode);
    AppState::sharedInstance().setFeatureMode(featureMode);
    QTest::mouseClick(button, Qt::LeftButton);
    DefaultView* menu = m_view->defaultView();
    if (controls == 0) {
        // The click checked the button, so the workspace has to uncheck it again when there is
        // nothing to open.
        QVERIFY(!button->isChecked());
        // The menu may not have been created at all, so a null pointer is as good as a hidden one.
        QVERIFY(!menu || !menu->isVisible());
        return;
    }
    QVERIFY(menu);
    QVERIFY(button->isChecked());
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->parentWidget(), m_view->liveView());
    QCOMPARE(menu->size(), QSize(DefaultView::kWidth, DefaultView::kHeight));
    QCOMPARE(menu->geometry().center(), m_view->liveView()->rect().center());
    // A background of its own: the picture does not show through it.
    const QColor margin = menu->grab().toImage().pixelColor(20, menu->height() - 20);
    QCOMPARE(margin.alpha(), 255);
    QCOMPARE(margin.rgb(), menu->backgroundColor().rgb());
    QSignalSpy loaded(menu, &DefaultView::loaded);
    QVERIFY(loaded.wait(kWait));
    int shown = 0;
    // Controls the mode has no use for are hidden, not removed, so the visible ones are counted.
    for (int i = 0; i < 3; ++i)
        shown += menu->button(i)->isVisible() ? 1 : 0;
    QCOMPARE(shown, controls);

    // Pressed again it closes; a click on the background closes it too.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isChecked());
    QVERIFY(!menu->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(menu->isVisible());
    // Opening again loads again. The click that closes the menu comes after that, so no load is
    // cut short.
    QVERIFY(loaded.wait(kWait));
    // A point in the workspace's corner, outside the centred menu.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(!button->isChecked());
    QVERIFY(!menu->isVisible());
}

void TestCapture::onlyARealConnectionChangeResetsTheWorkspace() {
    AppState::sharedInstance().setIsFirstLoading(false);
    ZUNOGlobal::sharedInstance().setShootingMode(u"M"_s);
    makeView();
    // The refresh started by building the workspace is waited out; otherwise the check below could
    // not tell it from a new one.
    QVERIFY(waitForRefreshEnd(m_view->readouts()));
    QVERIFY(switchOn());
    QTest::mouseClick(m_view->quickmenuButton(), Qt::LeftButton);
    DefaultView* menu = m_view->defaultView();
    QVERIFY(menu && menu->isVisible());
    QVERIFY(QSignalSpy(menu, &DefaultView::loaded).wait(kWait));

    // Every connection chain reports, also when the camera stays: nothing
    // is reset, nothing is refreshed.
    for (int i = 0; i < 3; ++i)
        Q_EMIT NotificationCenter::sharedInstance()->NotificationConnectStateChanged();
    QVERIFY(m_view->isActivating());
    QVERIFY(menu->isVisible());
    QVERIFY(m_view->quickmenuButton()->isChecked());
    QVERIFY(!m_view->readouts()->isRefreshing());
    QVERIFY(waitForFrames(2));

    // The camera goes: live view stops, the menu closes, the controls go.
    RunFlags::sharedInstance().setCurrConnStatus(1);
    Q_EMIT NotificationCenter::sharedInstance()->NotificationConnectStateChanged();
    // The wish for live view ends at once, while the session reaches Off later, after its last
    // traffic, and is waited for below.
    QVERIFY(!m_view->isActivating());
    QVERIFY(!menu->isVisible());
    QVERIFY(!m_view->quickmenuButton()->isChecked());
    QVERIFY(!m_view->quickmenuButton()->isEnabled());
    QVERIFY(!m_view->activeButton()->isEnabled());
    QVERIFY(readoutsShowNothing(*m_view));
    QVERIFY(QTest::qWaitFor(
        [&] { return m_view->session()->state() == LiveViewSession::State::Off; }, kWait));

    // And comes back: enabled once, with a refresh.
    RunFlags::sharedInstance().setCurrConnStatus(2);
    Q_EMIT NotificationCenter::sharedInstance()->NotificationConnectStateChanged();
    QVERIFY(m_view->activeButton()->isEnabled());
    QVERIFY(m_view->quickmenuButton()->isEnabled());
    // Checked right after the signal: the readouts were emptied when the camera went, so its
    // return has to fetch them anew.
    QVERIFY(m_view->readouts()->isRefreshing());
    QVERIFY(waitForRefreshEnd(m_view->readouts()));
    QVERIFY(!readoutsShowNothing(*m_view));
}

namespace {
void chooseFeatureMode(long mode) {
    // As the main window does when the picker closes.
    AppState::sharedInstance().setFeatureMode(mode);
    Q_EMIT NotificationCenter::sharedInstance()->ZUNOFEATUREMODECHANGED(
        {{u"featuremode"_s, QString::number(mode)}});
}
} // namespace

void TestCapture::featureModePlacesTheProgramPanel_data() {
    // The rows use the L suffix because a value's type must be exactly that of its column.
    QTest::addColumn<long>("mode");
    // The panel is recognised by its object name, which also goes into the screenshot's name.
    QTest::addColumn<QString>("panel");
    QTest::newRow("bulb") << 103L << u"bulbView"_s;
    QTest::newRow("focus stacking") << 104L << u"focuStaView"_s;
    QTest::newRow("time-lapse") << 106L << u"timeView"_s;
    QTest::newRow("bracketing") << 108L << u"braView"_s;
}

void TestCapture::featureModePlacesTheProgramPanel() {
    QFETCH(long, mode);
    QFETCH(QString, panel);
    AppState::sharedInstance().setIsFirstLoading(false);
    makeView();
    QVERIFY(drainLink());
    // Building the workspace sends requests of its own. They are drained first, so that counting
    // from here sees those of the mode change.
    const int before = requests().size();
    chooseFeatureMode(mode);
    QWidget* place = m_view->tempView();
    QVERIFY(place);
    QCOMPARE(place->objectName(), panel);
    QCOMPARE(place->parentWidget(), m_view->liveView());
    QVERIFY(place->isVisible());
    QCOMPARE(place->size(), QSize(480, 272));
    QCOMPARE(place->geometry().center(), m_view->liveView()->rect().center());
    QVERIFY(m_view->quickmenuButton()->isChecked());
    QVERIFY(m_view->quickmenuButton()->isEnabled());
    QCOMPARE(m_view->triggerButton()->property("imageName").toString(), u"icon_button_trigger"_s);
    QVERIFY(drainLink());
    // The second argument is the log position to start from. Entering the bulb program sends 1030,
    // while the other three programs must send none when their panel is shown.
    QCOMPARE(m_box.loggedRequestsStartingWith(u"1030"_s, before).size(), mode == 103 ? 1 : 0);
    QVERIFY(ScreenTest::saveScreenshot(*m_view->window(), u"workspace-"_s + panel));

    // The same mode again changes nothing and sends nothing.
    const int settled = requests().size();
    chooseFeatureMode(mode);
    QCOMPARE(m_view->tempView(), place);
    QVERIFY(place->isVisible());

    // The button hides and shows the program's panel.
    QTest::mouseClick(m_view->quickmenuButton(), Qt::LeftButton);
    QVERIFY(!place->isVisible());
    QVERIFY(!m_view->quickmenuButton()->isChecked());
    QTest::mouseClick(m_view->quickmenuButton(), Qt::LeftButton);
    QVERIFY(place->isVisible());
    QVERIFY(m_view->quickmenuButton()->isChecked());

    // Back to the default mode: the panel goes, the quick menu is in use,
    // and leaving the bulb program sends 1031.
    chooseFeatureMode(101);
    QVERIFY(!place->isVisible());
    QVERIFY(m_view->tempView());
    // The default mode's panel is in place again but hidden, since the quick menu opens only on a
    // press.
    QCOMPARE(m_view->tempView(), static_cast<QWidget*>(m_view->defaultView()));
    QVERIFY(!m_view->defaultView()->isVisible());
    QVERIFY(!m_view->quickmenuButton()->isChecked());
    QVERIFY(drainLink());
    QCOMPARE(m_box.loggedRequestsStartingWith(u"1031"_s, settled).size(), mode == 103 ? 1 : 0);
    // Neither choosing bulb again nor hiding and showing its panel may enter the program a second
    // time.
    QCOMPARE(m_box.loggedRequestsStartingWith(u"1030"_s, settled).size(), 0);
}

namespace {
// The question asked before a running program is left.
const QString kStopQuestion = QLatin1String(CaptureViewController::kStopQuestionName);
} // namespace

void TestCapture::leavingARunningProgramAsksFirst() {
    AppState::sharedInstance().setIsFirstLoading(false);
    makeView();
    chooseFeatureMode(106);
    auto* panel = qobject_cast<TimeLapseView*>(m_view->tempView());
    QVERIFY(panel);
    QVERIFY(drainLink());
    // A series of 20 shots keeps the job running while the questions below are asked and answered.
    panel->numberButton()->setCurrentIndex(panel->numberButton()->findText(u"20"_s));
    panel->intervalSecButton()->setCurrentIndex(10);
    // The shutter hands the press to the program shown.
    QTest::mouseClick(m_view->triggerButton(), Qt::LeftButton);
    // (The workspace asked for a job on the box when it connected: a poll
    // of its own comes before the job's.)
    QTRY_VERIFY_WITH_TIMEOUT(panel->program().state() == TimeLapseProgram::State::Running, kWait);
    QCOMPARE(int(m_box.loggedRequestsStartingWith(u"1015"_s).size()), 1);
    QVERIFY(ScreenTest::saveScreenshot(*m_view, u"workspace-timelapse-running"_s));

    // Keep running: the picker goes back to the program, nothing is sent.
    QSignalSpy restored(m_view.get(), &CaptureViewController::featureModeRestored);
    // Asking for another mode while the program runs must bring up the question and leave the
    // panel in place until it is answered.
    chooseFeatureMode(101);
    QMessageBox* question = OpenAlerts::waitFor(m_view.get(), kStopQuestion, kWait);
    QVERIFY(question);
    QVERIFY(ScreenTest::saveScreenshot(*question, u"workspace-program-stop-question"_s));
    // The box's job goes on whatever is chosen: leaving it is the default.
    QCOMPARE(question->defaultButton()->text(), ZunoTexts::localized("Leave Running On Box"));
    QCOMPARE(question->text(), ZunoTexts::localized("Program On Box Message"));
    QVERIFY(OpenAlerts::answer(question, ZunoTexts::localized("Keep This Program")));
    QCOMPARE(restored.size(), 1);
    // The signal names the mode to go back to, so that the picker can show it again.
    QCOMPARE(restored.first().first().toLongLong(), 106LL);
    QCOMPARE(m_view->tempView(), static_cast<QWidget*>(panel));
    QVERIFY(panel->program().isRunning());
    // The 1016 count runs through the whole test: 0 after keeping, 1 after stopping, 2 after
    // Escape, and still 2 once the job is left to the box.
    QCOMPARE(int(m_box.loggedRequestsStartingWith(u"1016"_s).size()), 0);

    // Stop: the job is cancelled on the box, then the mode changes.
    chooseFeatureMode(101);
    question = OpenAlerts::waitFor(m_view.get(), kStopQuestion, kWait);
    QVERIFY(question);
    QVERIFY(OpenAlerts::answer(question, ZunoTexts::localized("Stop Program")));
    // Stopping needs the box's answer, and the mode changes only after it, so both are waited for
    // in that order.
    QTRY_VERIFY_WITH_TIMEOUT(!panel->program().isRunning(), kWait);
    QCOMPARE(int(m_box.loggedRequestsStartingWith(u"1016"_s).size()), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->tempView(), static_cast<QWidget*>(m_view->defaultView()),
                              kWait);
    QVERIFY(!panel->isVisible());

    // Escape on the shown page stops a running program as its button does.
    m_view->viewDidAppear();
    chooseFeatureMode(106);
    // The panel from before is used again with its settings, so the trigger can start another
    // series directly.
    QCOMPARE(m_view->tempView(), static_cast<QWidget*>(panel));
    QTest::mouseClick(m_view->triggerButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(panel->program().isRunning(), kWait);
    m_view->activateWindow();
    QTest::keyClick(m_view.get(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->program().isRunning(), kWait);
    QCOMPARE(int(m_box.loggedRequestsStartingWith(u"1016"_s).size()), 2);

    // A job the box runs by itself may be left to it: the mode changes, the
    // job goes on, and nothing is asked again.
    QTest::mouseClick(m_view->triggerButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(panel->program().isRunning(), kWait);
    chooseFeatureMode(101);
    question = OpenAlerts::waitFor(m_view.get(), kStopQuestion, kWait);
    QVERIFY(question);
    QVERIFY(OpenAlerts::answer(question, ZunoTexts::localized("Leave Running On Box")));
    QTRY_COMPARE_WITH_TIMEOUT(m_view->tempView(), static_cast<QWidget*>(m_view->defaultView()),
                              kWait);
    QVERIFY(panel->program().isRunning());
    // The program still runs, but the workspace no longer counts it as its own, so a later mode
    // change has nothing to ask about.
    QVERIFY(!m_view->runningProgram());
    QCOMPARE(int(m_box.loggedRequestsStartingWith(u"1016"_s).size()), 2);
    // Ends the job that was left running, so that it does not reach into the next test.
    panel->program().requestStop();
    QTRY_VERIFY_WITH_TIMEOUT(!panel->program().isRunning(), kWait);
}

void TestCapture::featureModeChangeStopsLiveView() {
    makeView();
    QVERIFY(switchOn());
    // Stops are counted as a difference, so that earlier ones do not matter.
    const int stopsBefore = int(m_box.loggedRequestsStartingWith(u"1008"_s).size());
    chooseFeatureMode(106);
    // Button and wish change during the mode change itself; the session ends later and is polled
    // for.
    QVERIFY(!m_view->activeButton()->isChecked());
    QVERIFY(!m_view->isActivating());
    QVERIFY(QTest::qWaitFor(
        [&] { return m_view->session()->state() == LiveViewSession::State::Off; }, kWait));
    QVERIFY(drainLink());
    QCOMPARE(int(m_box.loggedRequestsStartingWith(u"1008"_s).size()) - stopsBefore, 1);
}

void TestCapture::movieModeEntersAndLeavesTheVideoMode() {
    AppState::sharedInstance().setIsFirstLoading(false);
    makeView();
    QVERIFY(drainLink());
    const int before = requests().size();
    chooseFeatureMode(107);
    QVERIFY(!m_view->quickmenuButton()->isEnabled());
    QCOMPARE(m_view->triggerButton()->property("imageName").toString(), u"ico_btn_record_normal"_s);
    // Nobody pressed the button: choosing the movie mode switches live view on by itself.
    QVERIFY(m_view->activeButton()->isChecked());
    QVERIFY(waitForFrames(2));
    QVERIFY(m_view->isActivating());
    QStringList sent = requests().mid(before);
    // A Canon model: the switch position is not read.
    QVERIFY(m_box.loggedRequestsStartingWith(u"1003"_s, before).filter(u"4015"_s).isEmpty());
    QCOMPARE(m_box.loggedRequestsStartingWith(u"1022"_s, before).size(), 1);
    // indexOf() gives -1 when nothing matches. For 1022 the count above rules that out, and a log
    // without 1007 would fail the comparison.
    QVERIFY(sent.indexOf(QRegularExpression(u"^1022.*"_s)) <
            sent.indexOf(QRegularExpression(u"^1007.*"_s)));

    // Leaving the movie program ends the video mode, then live view.
    const int left = requests().size();
    chooseFeatureMode(101);
    QVERIFY(QTest::qWaitFor(
        [&] { return m_view->session()->state() == LiveViewSession::State::Off; }, kWait));
    QVERIFY(drainLink());
    sent = requests().mid(left);
    QCOMPARE(m_box.loggedRequestsStartingWith(u"1023"_s, left).size(), 1);
    QCOMPARE(m_box.loggedRequestsStartingWith(u"1008"_s, left).size(), 1);
    // The video mode is left while live view still runs; the reverse order would give a larger
    // position for 1023.
    QVERIFY(sent.indexOf(QRegularExpression(u"^1023.*"_s)) <
            sent.indexOf(QRegularExpression(u"^1008.*"_s)));
    QVERIFY(m_view->quickmenuButton()->isEnabled());
}

void TestCapture::movieModeRefusedWhileTheSwitchIsOnPhoto() {
    identify(u"nikon"_s, u"Nikon"_s, u"NIKON D850"_s);
    AppState::sharedInstance().setIsFirstLoading(false);
    makeView();
    QVERIFY(drainLink());
    const int before = requests().size();
    // A mode is chosen before the movie mode, so that there is one other than the default to fall
    // back to.
    chooseFeatureMode(108);
    chooseFeatureMode(107);
    QMessageBox* alert = nullptr;
    QVERIFY(QTest::qWaitFor(
        [&] {
            // The switch position has to be read from the camera first, so the alert appears later
            // and is looked up by its name.
            alert = m_view->findChild<QMessageBox*>(u"movieWrongModeAlert"_s);
            return alert != nullptr;
        },
        kWait));
    // Until the alert is answered the movie mode stays chosen; confirming it is what goes back to
    // 108.
    QCOMPARE(m_view->featureMode(), 107L);
    alert->buttons().first()->click();
    QCOMPARE(m_view->featureMode(), 108L);
    // The shared state has to follow, or the rest of the application would still take the movie
    // mode as chosen.
    QCOMPARE(AppState::sharedInstance().featureMode(), 108L);
    QVERIFY(!m_view->quickmenuButton()->isChecked());
    QVERIFY(drainLink());
    // The refusal comes before the request that enters the video mode, so none may be in the log.
    QCOMPARE(m_box.loggedRequestsStartingWith(u"1022"_s, before).size(), 0);
    QVERIFY(!m_view->activeButton()->isChecked());
}

void TestCapture::firmwareUploadPausesLiveView() {
    QVERIFY(switchOn());
    BoxActivity::sharedInstance().setFirmwareUploading(true);
    QVERIFY(m_view->session()->isSuspended());
    // Suspended is not off: the wish for live view stays, which lets it resume without a press.
    QVERIFY(m_view->isActivating());
    QVERIFY(!m_view->activeButton()->isEnabled());
    // The frame out completes; no other is asked for.
    QVERIFY(QTest::qWaitFor([&] { return m_view->session()->outstandingRequests() == 0; }, kWait));
    // Taken when nothing is out any more. Two drains follow, enough for a loop that had not paused
    // to show itself.
    const quint64 sent = m_view->session()->requestsSent();
    QVERIFY(drainLink());
    QVERIFY(drainLink());
    QCOMPARE(m_view->session()->requestsSent(), sent);

    BoxActivity::sharedInstance().setFirmwareUploading(false);
    QVERIFY(!m_view->session()->isSuspended());
    QVERIFY(m_view->activeButton()->isEnabled());
    // The upload's end alone starts the requests again; the test presses nothing.
    QVERIFY(waitForFrames(2));
    QVERIFY(m_view->session()->requestsSent() > sent);
}

void TestCapture::screenshots() {
    identify(u"canon"_s, u"Canon"_s, u"Canon EOS 80D"_s);
    QVERIFY(switchOn());
    m_view->autoFocusButtonAction();
    // The autofocus request is waited for, so that the first picture is taken with the drive
    // behind it.
    QVERIFY(QTest::qWaitFor(
        [&] { return int(m_box.loggedRequestsStartingWith(u"1004:autofocusdrive"_s).size()) == 1; },
        kWait));
    QVERIFY(waitForFrames(3));
    shoot(u"liveview_plain"_s);
    // The position in this array is the stored colour number, and the names double as the ending
    // of the picture's name.
    const char* gridColours[] = {"green", "red", "white"};
    ZUNODefaults::setGrid(true);
    for (int colour = 0; colour < 3; ++colour) {
        ZUNODefaults::setGridColor(colour);
        // The second argument switches the tool on with 1 and off with 0.
        m_view->buttonTag(ToolDrawerView::Grids, 1, 0);
        m_view->viewDidAppear(); // the grid picture follows the preference
        QVERIFY(waitForFrames(1));
        QCOMPARE(m_view->maskgridsView()->imageName(),
                 u"ico_maskgrids_"_s + QLatin1String(gridColours[colour]));
        shoot(u"grid_"_s + QLatin1String(gridColours[colour]));
    }
    m_view->buttonTag(ToolDrawerView::Grids, 0, 0);
    m_view->buttonTag(ToolDrawerView::Histogram, 1, 0);
    const char* spaces[] = {"luma", "combined", "separate"};
    for (int space = 0; space < 3; ++space) {
        ZUNODefaults::setColorSpace(space);
        QVERIFY(waitForAnalysis());
        // A result that was already being computed may still use the former colour space, so a
        // second one is awaited before the picture is taken.
        QVERIFY(waitForAnalysis());
        const int width = m_view->histogramView()->width();
        // Three of the four shapes below are avoided by the rule: one or combined curves take half
        // the width as height, 192 giving 96. Separate channels stack four parts of a quarter
        // width each, so 190 gives 4 * 47 = 188.
        QCOMPARE(m_view->histogramView()->height(), space == 2 ? 4 * (width / 4) : width / 2);
        QCOMPARE(m_view->histogramView()->backgroundName(),
                 space == 2 ? u"ico_histogram_separate_bg"_s : u"ico_histogram_luma_bg"_s);
        shoot(u"histogram_"_s + QLatin1String(spaces[space]));
    }
    m_view->buttonTag(ToolDrawerView::Histogram, 0, 0);
    m_view->buttonTag(ToolDrawerView::Peaking, 1, 0);
    QVERIFY(waitForAnalysis());
    shoot(u"peaking"_s);
    m_view->buttonTag(ToolDrawerView::Peaking, 0, 0);
    m_view->buttonTag(ToolDrawerView::Clipping, 1, 0);
    QVERIFY(waitForAnalysis());
    shoot(u"clipping"_s);
    m_view->buttonTag(ToolDrawerView::Clipping, 0, 0);

    AppState::sharedInstance().setIsFirstLoading(false);
    // Called directly in place of the notification; the menu button is locked until the property
    // panel has loaded.
    m_view->propertyLoadFinished();
    ZUNOGlobal::sharedInstance().setShootingMode(u"M"_s);
    QTest::mouseClick(m_view->quickmenuButton(), Qt::LeftButton);
    QVERIFY(m_view->defaultView() && m_view->defaultView()->isVisible());
    // The picture is taken after the menu has its values, not while it is still loading.
    QVERIFY(QSignalSpy(m_view->defaultView(), &DefaultView::loaded).wait(kWait));
    QVERIFY(waitForFrames(1));
    shoot(u"quickmenu"_s);
    QTest::mouseClick(m_view->quickmenuButton(), Qt::LeftButton);
    QVERIFY(!m_view->defaultView()->isVisible());

    QTest::mouseDClick(m_view->eventImageView(), Qt::LeftButton, {},
                       m_view->eventImageView()->rect().center());
    QVERIFY(QTest::qWaitFor([&] { return m_view->scaleView()->isVisible(); }, kWait));
    // The navigator's frame is back a second after the zoom step.
    QVERIFY(
        QTest::qWaitFor([&] { return m_view->scaleView()->scaleFocusView()->isVisible(); }, kWait));
    shoot(u"zoomed_navigator"_s);
    // Switching the zoom tool off goes straight back to step 0, and the navigator is not in the
    // pictures after it.
    m_view->buttonTag(ToolDrawerView::Zoom, 0, 0);
    QVERIFY(QTest::qWaitFor([&] { return ZUNODefaults::liveViewZoom() == 0; }, kWait));

    ZUNODefaults::setRotate(1);
    // The preference is set without a button press, so the turn must be picked up from the store
    // while frames come in.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QSize overlay = m_view->eventImageView()->size();
            return overlay.height() > overlay.width();
        },
        kWait));
    QVERIFY(waitForFrames(2));
    shoot(u"rotated_quarter"_s);
}

void TestCapture::undecodableFramesSayWhatHappens() {
    // A frame header followed by bytes no decoder reads.
    const QByteArray garbage(400, 'x');
    // The header announces exactly the 400 bytes that follow, so the reply is complete as a
    // transfer and the fault lies in the decoding alone.
    m_box.box()->setRawReply(u"1021"_s, WireFormat::encodeHeaderField(
                                            "2001," + QByteArray::number(garbage.size()) + ",0") +
                                            garbage);
    // switchOn() would wait for two shown frames, and none can be shown here.
    QTest::mouseClick(m_view->activeButton(), Qt::LeftButton);
    QLabel* problem = m_view->frameProblemLabel();
    QVERIFY(QTest::qWaitFor([&] { return problem->isVisible(); }, kWait));
    QCOMPARE(problem->text(), u"The camera sends live-view frames that cannot be decoded."_s);
    // A frame that cannot be decoded must not count as a picture.
    QVERIFY(!m_view->liveView()->hasFrame());
    shoot(u"frames_undecodable"_s);
    // Good frames again: the message goes with the first of them.
    m_box.box()->clearRawReplies();
    // After failures the session pauses on the manual clock, so waiting for frames without moving
    // that clock would not end.
    QVERIFY(framesComeBack());
    QVERIFY(problem->isHidden());
    QVERIFY(switchOffAndSettle());
    // Switching off must not bring the message back either.
    QVERIFY(problem->isHidden());
}

void TestCapture::lostBoxIsToldAtOnce() {
    QVERIFY(switchOn());
    // The box hangs up on every frame request: the picture would freeze.
    QVERIFY(m_box.box()->addFault(u"1021=close-header"_s, false));
    QLabel* problem = m_view->frameProblemLabel();
    QVERIFY(QTest::qWaitFor(
        [&] {
            // The clock moves on with each poll, so the session's pauses between its failed
            // requests pass without real waiting.
            m_clock.advance(LiveViewSession::retryDelayMs(2));
            return problem->isVisible();
        },
        kWait));
    QCOMPARE(problem->text(), u"The connection to the box was lost"_s);
    QCOMPARE(RunFlags::sharedInstance().currConnStatus(), 2); // before any connection check
    // With the fault removed, the next retry succeeds, and its first frame takes the message away.
    m_box.box()->clearFaults();
    QVERIFY(framesComeBack());
    QVERIFY(problem->isHidden());
}

QTEST_MAIN(TestCapture)
#include "tst_capture.moc"
