/*
 * Runs the capture window with its real widgets against a simulated camera box and checks what the
 * exposure aids draw over live frames. init builds a fresh window for each row from cleared
 * settings and an empty capture list, and cleanup switches live view off before the window is
 * destroyed. A case stores its settings, starts live view with switchOn, then waits for newly
 * analysed frames before it compares shownImage with image or looks at the aids' own views. The
 * overlay cases rely on a two-coloured picture written once in initTestCase, or on pictures shot
 * by takePictures. Settings, captures and the link are process-wide, so a case must leave nothing
 * that init does not reset.
 */
#include "LinkOutcome.h"
#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "WorkspaceTest.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "capture/CaptureIntake.h"
#include "capture/FalseColour.h"
#include "capture/LiveViewSession.h"
#include "capture/OverlayReference.h"
#include "capture/OverlayReferenceLoader.h"
#include "capture/Waveform.h"
#include "capture/ZebraStripes.h"
#include "core/AppState.h"
#include "screens/capture/CaptureViewController.h"
#include "screens/capture/FalseColourLegendView.h"
#include "screens/capture/HistogramPanelView.h"
#include "screens/capture/LiveViewPane.h"
#include "screens/capture/PeakingOverlayView.h"
#include "screens/capture/ToolDrawerView.h"
#include "screens/capture/WaveformPanelView.h"
#include "sim/CardStore.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"
#include "widgets/MouseDownUpButton.h"
#include "widgets/ZunoTexts.h"

#include <QBuffer>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// Upper bound in milliseconds for each wait. The waits return as soon as their condition holds, so
// the full time is spent only on a failure.
constexpr int kWait = 10000;

// Looks at every second pixel in both directions, so the result is roughly a quarter of the true
// number: a fully covered 4 by 4 image gives 4. It serves to tell something from nothing, and any
// non-zero alpha counts, even a faint one.
int opaquePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            count += qAlpha(image.pixel(x, y)) != 0;
    return count;
}

// Whole-number luma with weights that add up to 1000; the added 500 rounds to the nearest value.
// For (220, 30, 30) the sum is 65780 + 17610 + 3420 + 500 = 87310, which gives 87. White stays at
// 255, so the result can index a table of 256 entries.
int luma(QRgb c) {
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114 + 500) / 1000;
}

using Setup = std::function<void()>;
} // namespace
// Makes the function type known to the meta-type system, so a data row can carry it as a column
// and QFETCH can hand it back. The macro has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Setup)

// The exposure aids in the capture workspace with its real widgets against
// the simulated box: each over a live frame, together with the histogram and
// peaking, from the drawer's keys, and the overlay's reference picture.
class TestCaptureAids : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one of the same name ending in _data, which supplies its rows.
    // init and cleanup run around each row, not just around each slot.
    void eachAidOverALiveFrame_data();
    void eachAidOverALiveFrame();
    void allAidsTogetherWithHistogramAndPeaking();
    void keysTurnTheAidsOnAndOff();
    void overlayTakesTheLastCaptureOrAStripPicture();
    void overlaySaysWhyItShowsNothing_data();
    void overlaySaysWhyItShowsNothing();
    void overlayReferenceIsAsTheSensorSees_data();
    void overlayReferenceIsAsTheSensorSees();
    void legendRunsAlongTheBottomEdge();

private:
    void makeView();
    // Shoots `count` pictures into the strip, on a fresh card, the camera
    // held as the orientation tag `held` says.
    bool takePictures(int count, int held = 1);
    // These helpers report success as a bool because a QVERIFY inside them would return only from
    // the helper. The caller wraps the call in its own QVERIFY and so stops the case.
    bool switchOn();
    bool switchOffAndSettle();
    bool waitForAnalysis(int count = 1);
    LiveViewPane* pane() const;
    void shoot(const QString& name);

    SimulatedBox m_box;
    // Passed to the view's constructor. It is declared before m_view, so it is destroyed after it.
    ManualClock m_clock;
    std::unique_ptr<CaptureViewController> m_view;
    // Holds the reference picture for the whole run and the files that single rows write; the
    // folder goes when the test object does.
    QTemporaryDir m_dir;
    QString m_reference; // a file URL of a picture known pixel by pixel
};

// Runs once before all cases. If a check fails here, Qt Test runs none of them, so the cases may
// count on the box being started and the reference picture being on disk.
void TestCaptureAids::initTestCase() {
    isolateUserStores();
    QVERIFY(ScreenTest::prepareApplication());
    QVERIFY(m_box.start());
    QVERIFY(m_dir.isValid());
    // Left half red, right half blue: a blend and a difference read plainly.
    QImage picture(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, x < 320 ? qRgb(220, 30, 30) : qRgb(30, 30, 220));
    // PNG is lossless, so the colours survive exactly; a later case compares pixel (10, 10) with
    // the very value painted here.
    const QString path = m_dir.filePath(u"reference.png"_s);
    QVERIFY(picture.save(path));
    m_reference = OverlayReferenceLoader::referenceForFile(path);
}

// Settings, shared state and captures are put back before makeView, so that the new window is
// built on the cleared state and not on what the previous row left.
void TestCaptureAids::init() {
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    // An invalid QVariant replaces whatever an earlier row stored under these keys. A new aid's
    // key belongs in this list, or its setting would carry over into later rows. The two automatic
    // transfer settings are not listed; takePictures sets both itself.
    for (const char* key :
         {ZUNODefaults::kHistogramKey, ZUNODefaults::kFocusPeakingKey, ZUNODefaults::kClippingKey,
          ZUNODefaults::kMirrorKey, ZUNODefaults::kRotateKey, ZUNODefaults::kLiveViewZoomKey,
          ZUNODefaults::kZebrasKey, ZUNODefaults::kZebraLevelKey, ZUNODefaults::kZebraShadowsKey,
          ZUNODefaults::kZebraShadowLevelKey, ZUNODefaults::kFalseColourKey,
          ZUNODefaults::kWaveformKey, ZUNODefaults::kWaveformParadeKey, ZUNODefaults::kOverlayKey,
          ZUNODefaults::kOverlayOpacityKey, ZUNODefaults::kOverlayDifferenceKey,
          ZUNODefaults::kOverlayReferenceKey, ZUNODefaults::kColorSpaceKey})
        ZUNODefaults::setAndSyncObject(QVariant(), QString::fromLatin1(key));
    WorkspaceTest::resetSharedState();
    // No captures left from an earlier case: each starts with an empty strip.
    const QList<Capture> captures = ZUNODataManager::sharedInstance().allThumbArray();
    // The loop walks a list held by value, so deleting cannot shift the entries under it. A false
    // result from deleteCapture is the one that counts as success here.
    for (const Capture& capture : captures)
        QVERIFY(!ZUNODataManager::sharedInstance().deleteCapture(capture));
    makeView();
}

// Also runs after a failed row, when live view may still be on, or when init stopped before it
// made a window, hence the null check. Live view is settled first, while the window that drives it
// still exists.
void TestCaptureAids::cleanup() {
    if (m_view && m_view->isActivating())
        switchOffAndSettle();
    m_view.reset();
}

// The fixed size gives the geometry checks a known starting layout. Waiting for activation matters
// to the case that sends keys, since Qt gives keyboard focus only within the active window.
void TestCaptureAids::makeView() {
    m_view = std::make_unique<CaptureViewController>(nullptr, m_clock);
    m_view->resize(960, 700);
    m_view->show();
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
}

LiveViewPane* TestCaptureAids::pane() const {
    return m_view->livePane();
}

// Expects live view to be off, because the click works a checkable button. The spy is attached
// before the click so that no early frame is missed. If the button did not become checked, the
// result is false at once, without waiting for frames.
bool TestCaptureAids::switchOn() {
    QSignalSpy shown(m_view.get(), &CaptureViewController::frameShown);
    QTest::mouseClick(m_view->activeButton(), Qt::LeftButton);
    return m_view->activeButton()->isChecked() &&
           QTest::qWaitFor([&] { return shown.count() >= 2; }, kWait);
}

bool TestCaptureAids::switchOffAndSettle() {
    return WorkspaceTest::switchOffAndSettle(*m_view, kWait);
}

// Counts from the moment of the call: with 7 frames analysed so far and a count of 2, it waits for
// 9. Asking for 2 means that one analysis already under way at the call cannot satisfy the wait
// alone. Live view must be running.
bool TestCaptureAids::waitForAnalysis(int count) {
    const quint64 before = m_view->analysedFrames();
    return QTest::qWaitFor([&] { return m_view->analysedFrames() >= before + quint64(count); },
                           kWait);
}

void TestCaptureAids::shoot(const QString& name) {
    QVERIFY(ScreenTest::saveScreenshot(*m_view, u"aids_"_s + name));
}

// Each row stores a function instead of applying its settings here. Qt Test calls this slot before
// the rows run, and init then clears the settings for each row, so anything set directly would be
// lost.
void TestCaptureAids::eachAidOverALiveFrame_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("aid");
    using D = ZUNODefaults;
    // 60 %: the simulator's frames have that much light somewhere.
    QTest::newRow("zebras") << Setup([] {
        D::setZebras(true);
        D::setZebraLevel(60);
    }) << u"zebras"_s;
    QTest::newRow("zebras with shadows") << Setup([] {
        D::setZebras(true);
        D::setZebraLevel(90);
        D::setZebraShadows(true);
        D::setZebraShadowLevel(30);
    }) << u"zebras_shadows"_s;
    QTest::newRow("false colour") << Setup([] { D::setFalseColour(true); }) << u"false_colour"_s;
    QTest::newRow("waveform") << Setup([] { D::setWaveform(true); }) << u"waveform"_s;
    QTest::newRow("parade") << Setup([] {
        D::setWaveform(true);
        D::setWaveformParade(true);
    }) << u"parade"_s;
    // This row sets no opacity, while the check in the test expects an even blend. It therefore
    // depends on the cleared opacity setting meaning one half.
    QTest::newRow("overlay") << Setup([] { D::setOverlay(true); }) << u"overlay"_s;
    QTest::newRow("overlay difference") << Setup([] {
        D::setOverlay(true);
        D::setOverlayDifference(true);
    }) << u"overlay_difference"_s;
    // At full opacity the live frame adds nothing, so the test can look for pure red and blue, and
    // sees the mirroring as the two halves changing places.
    QTest::newRow("overlay mirrored") << Setup([] {
        D::setOverlay(true);
        D::setOverlayOpacity(100);
        D::setMirror(true);
    }) << u"overlay_mirrored"_s;
}

// Checks one aid by the kind of trace it leaves, chosen by the aid string, then switches it off
// through the drawer and expects the plain frame back. The same string names the screenshot.
void TestCaptureAids::eachAidOverALiveFrame() {
    QFETCH(Setup, setup);
    QFETCH(QString, aid);
    ZUNODefaults::setOverlayReference(m_reference);
    setup();
    QVERIFY(switchOn());
    QVERIFY(waitForAnalysis(2));
    LiveViewPane* live = pane();
    // Both images are copies taken one after the other without returning to the event loop, so
    // they show the same frame and can be compared pixel by pixel while live view runs on.
    const QImage frame = live->image();
    const QImage shown = live->shownImage();
    QVERIFY(!frame.isNull());
    if (aid.startsWith(u"zebras")) {
        PeakingOverlayView* zebras = live->zebraView();
        QVERIFY(zebras->isVisible());
        // The picture's rectangle may have fractional edges; toAlignedRect gives the smallest
        // whole-pixel rectangle that contains it. Edges at 10.4 and 20.2 become 10 and 21.
        QCOMPARE(zebras->geometry(), live->pictureRect().toAlignedRect());
        QVERIFY(opaquePixels(zebras->image()) > 0);
        QCOMPARE(shown, frame); // the picture itself is left as it is
        if (aid == u"zebras_shadows") {
            bool shadowStripe = false;
            const QImage stripes = zebras->image();
            // Looks at every third pixel and leaves both loops at the first exact match with the
            // shadow colour. Highlight stripes alone would not pass.
            for (int y = 0; y < stripes.height() && !shadowStripe; y += 3)
                for (int x = 0; x < stripes.width() && !shadowStripe; x += 3)
                    shadowStripe = stripes.pixel(x, y) == ZebraStripes::kShadow;
            QVERIFY(shadowStripe);
        }
    } else if (aid == u"false_colour") {
        QCOMPARE(shown.size(), frame.size());
        QVERIFY(shown != frame);
        // Every sampled pixel is its luma's colour on the scale.
        for (const QPoint p : {QPoint(5, 5), QPoint(frame.width() / 2, frame.height() / 2),
                               QPoint(frame.width() - 3, frame.height() - 3)}) {
            const int l = luma(frame.pixel(p));
            const QRgb got = shown.pixel(p);
            bool near = false;
            // Allows two steps of luma either way for rounding, clamped so the index stays within
            // 0 to 255: a luma of 1 tries 0 to 3, one of 254 tries 252 to 255. The alpha of the
            // shown pixel is forced to opaque, so only its colour decides.
            for (int v = qMax(0, l - 2); v <= qMin(255, l + 2); ++v)
                near = near || FalseColour::scale()[size_t(v)] == (got | 0xff000000u);
            QVERIFY2(near, qPrintable(QString::number(l)));
        }
    } else if (aid == u"waveform" || aid == u"parade") {
        WaveformPanelView* panel = live->waveformView();
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->drawing().size(), QSize(Waveform::kWidth, Waveform::kLevels));
        // The panel sits in the top-right corner, clear of the drawer.
        QCOMPARE(panel->geometry().right(), live->width() - 11);
        QVERIFY(!panel->geometry().intersects(live->toolDraw()->geometry()));
        // Taken before the click below, which changes the mode; the common screenshot further down
        // leaves these two rows out for that reason.
        shoot(aid);
        // A click switches luma and parade.
        const bool parade = ZUNODefaults::waveformParade();
        QCOMPARE(aid == u"parade", parade);
        QTest::mouseClick(panel, Qt::LeftButton);
        QCOMPARE(ZUNODefaults::waveformParade(), !parade);
        QVERIFY(waitForAnalysis());
    } else {
        QCOMPARE(shown.size(), frame.size());
        // The sample points lie in the middle of each half, well away from the border between red
        // and blue, where scaling could mix the two.
        const QPoint left(frame.width() / 4, frame.height() / 2);
        const QPoint right(frame.width() * 3 / 4, frame.height() / 2);
        const QRgb red = qRgb(220, 30, 30), blue = qRgb(30, 30, 220);
        // Three steps per channel leave room for rounding in the blend.
        const auto close = [](QRgb a, QRgb b) {
            return qAbs(qRed(a) - qRed(b)) <= 3 && qAbs(qGreen(a) - qGreen(b)) <= 3 &&
                   qAbs(qBlue(a) - qBlue(b)) <= 3;
        };
        // The even blend, per channel: a frame value of 100 under the reference's 220 gives 160.
        // The difference below gives 120 for the same pair.
        const auto mix = [](QRgb a, QRgb b) {
            return qRgb((qRed(a) + qRed(b)) / 2, (qGreen(a) + qGreen(b)) / 2,
                        (qBlue(a) + qBlue(b)) / 2);
        };
        const auto diff = [](QRgb a, QRgb b) {
            return qRgb(qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                        qAbs(qBlue(a) - qBlue(b)));
        };
        if (aid == u"overlay") {
            QVERIFY(close(shown.pixel(left), mix(frame.pixel(left), red)));
            QVERIFY(close(shown.pixel(right), mix(frame.pixel(right), blue)));
        } else if (aid == u"overlay_difference") {
            QVERIFY(close(shown.pixel(left), diff(frame.pixel(left), red)));
            QVERIFY(close(shown.pixel(right), diff(frame.pixel(right), blue)));
        } else {
            // Mirrored like the frames: the red half is on the right.
            QVERIFY(close(shown.pixel(left), blue));
            QVERIFY(close(shown.pixel(right), red));
        }
    }
    if (!aid.startsWith(u"waveform") && aid != u"parade")
        shoot(aid);
    // Off again: the frame shows as it is and the aid's views go.
    m_view->toolDraw()->refreshAids();
    // Only checked buttons are toggled, as toggling one that is off would switch another aid on.
    for (auto tag : {ToolDrawerView::Zebras, ToolDrawerView::FalseColour, ToolDrawerView::Waveform,
                     ToolDrawerView::Overlay})
        if (m_view->toolDraw()->button(tag)->isChecked())
            m_view->toolDraw()->perform(tag, ToolDrawerView::AidAction::Toggle);
    // In the zebra rows the picture was never altered, so this condition holds at once. The check
    // that their view is hidden then relies on the toggle having hidden it without waiting for
    // another frame.
    QVERIFY(QTest::qWaitFor([&] { return live->shownImage() == live->image(); }, kWait));
    QVERIFY(!live->zebraView()->isVisible());
    QVERIFY(!live->waveformView()->isVisible());
}

// All settings are stored before live view starts, so the aids come up together and compete for
// the same pane. Afterwards the zoom is changed while they run.
void TestCaptureAids::allAidsTogetherWithHistogramAndPeaking() {
    using D = ZUNODefaults;
    D::setHistogram(true);
    D::setFocusPeaking(true);
    D::setZebras(true);
    D::setZebraLevel(60);
    D::setFalseColour(true);
    D::setWaveform(true);
    D::setOverlay(true);
    D::setOverlayReference(m_reference);
    D::setOverlayOpacity(30);
    QVERIFY(switchOn());
    QVERIFY(waitForAnalysis(2));
    LiveViewPane* live = pane();
    QVERIFY(live->histogramView()->isVisible());
    QVERIFY(live->peakingView()->isVisible());
    QVERIFY(live->zebraView()->isVisible());
    QVERIFY(live->waveformView()->isVisible());
    QVERIFY(live->toolDraw()->legend()->isVisible());
    // False colour and the overlay both alter the picture, and this does not tell them apart;
    // their pixel values are checked one at a time in eachAidOverALiveFrame.
    QVERIFY(live->shownImage() != live->image());
    // Stacked, not on top of each other: the waveform under the histogram.
    QVERIFY(live->waveformView()->geometry().top() > live->histogramView()->geometry().bottom());
    shoot(u"all_with_histogram_and_peaking"_s);
    // Zoomed live view keeps them.
    m_view->buttonTag(ToolDrawerView::Zoom, 0, 1);
    QVERIFY(QTest::qWaitFor([] { return ZUNODefaults::liveViewZoom() == 1; }, kWait));
    // Two more analyses after the zoom took effect, so the checks below do not pass on what was
    // drawn before it.
    QVERIFY(waitForAnalysis(2));
    QVERIFY(live->zebraView()->isVisible());
    QVERIFY(live->waveformView()->isVisible());
    QVERIFY(live->shownImage() != live->image());
    shoot(u"all_zoomed"_s);
}

// A key changes its setting at once, which is checked without waiting, while the drawing follows
// with later frames and needs a wait.
void TestCaptureAids::keysTurnTheAidsOnAndOff() {
    QVERIFY(switchOn());
    LiveViewPane* live = pane();
    QTest::keyClick(m_view.get(), Qt::Key_Z);
    QVERIFY(ZUNODefaults::zebras());
    QTest::keyClick(m_view.get(), Qt::Key_W);
    QVERIFY(QTest::qWaitFor([&] { return live->waveformView()->isVisible(); }, kWait));
    QTest::keyClick(m_view.get(), Qt::Key_F);
    // Zebras and the waveform have views of their own and the overlay is off, so a picture that
    // differs from the frame is false colour's doing.
    QVERIFY(QTest::qWaitFor([&] { return live->shownImage() != live->image(); }, kWait));
    QTest::keyClick(m_view.get(), Qt::Key_F);
    QTest::keyClick(m_view.get(), Qt::Key_W);
    QTest::keyClick(m_view.get(), Qt::Key_Z);
    QVERIFY(!ZUNODefaults::zebras() && !ZUNODefaults::waveform() && !ZUNODefaults::falseColour());
    QVERIFY(QTest::qWaitFor([&] { return live->shownImage() == live->image(); }, kWait));
    QVERIFY(!live->waveformView()->isVisible());
    QVERIFY(!live->zebraView()->isVisible());
}

// The layout is chosen before the reset, so the fresh card gets it, and the held orientation is
// set after the reset and before the first shot. The strip must be empty on entry, as init leaves
// it, because the wait compares its total count with the shot number. Returns false as soon as one
// picture fails to arrive.
bool TestCaptureAids::takePictures(int count, int held) {
    CardStore::setLayoutForNewCards(CardLayout::parse(u"fresh"_s).value());
    m_box.reset();
    m_box.box()->setCameraHeld(held);
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    ZUNODefaults::setAutoThumbnails(true);
    ZUNODefaults::setAutoDownload(false);
    m_view->viewDidAppear();
    // One shot at a time: the second is not fired until the first has its place in the strip.
    for (int shot = 1; shot <= count; ++shot) {
        QTest::mousePress(m_view->triggerButton(), Qt::LeftButton);
        QTest::mouseRelease(m_view->triggerButton(), Qt::LeftButton);
        // The next reply's event flag brings the picture in; polls keep
        // replies coming, as the mode poll does.
        if (!QTest::qWaitFor(
                [&] {
                    if (m_view->thumbView()->count() >= shot)
                        return true;
                    drainLink();
                    return false;
                },
                kWait))
            return false;
    }
    return true;
}

// Goes through the three sources of a reference in turn: the newest capture when none is chosen, a
// picture picked in the strip, and a file from disk.
void TestCaptureAids::overlayTakesTheLastCaptureOrAStripPicture() {
    // Two shots: the newest is the reference while none is chosen.
    QVERIFY(takePictures(2));
    const QList<Capture>& captures = ZUNODataManager::sharedInstance().allThumbArray();
    QVERIFY(captures.size() >= 2);
    ZUNODefaults::setOverlay(true);
    QVERIFY(switchOn());
    QVERIFY(
        QTest::qWaitFor([&] { return !m_view->overlayReference()->picture().isNull(); }, kWait));
    QCOMPARE(m_view->overlayReference()->reference(), captures.first().remotePath);
    QVERIFY(waitForAnalysis(2));
    QVERIFY(pane()->shownImage() != pane()->image());
    shoot(u"overlay_last_capture"_s);

    // The other one from the strip's menu.
    QListWidget* strip = m_view->thumbView();
    QListWidgetItem* other = nullptr;
    // Strip items carry the capture's remote path under Qt::UserRole, so the item is found by that
    // path and not by its position.
    for (int i = 0; i < strip->count(); ++i)
        if (strip->item(i)->data(Qt::UserRole).toString() == captures.last().remotePath)
            other = strip->item(i);
    QVERIFY(other);
    // Emitting the signal stands in for a right click at the item's centre. The handler has to
    // open the menu without blocking, since a nested exec would keep this line from returning
    // before the menu is looked up by its object name.
    emit strip->customContextMenuRequested(strip->visualItemRect(other).center());
    auto* menu = strip->findChild<QMenu*>(u"overlayReferenceMenu"_s);
    QVERIFY(menu);
    // Relies on the menu's first action being the one that makes the picture the reference.
    menu->actions().first()->trigger();
    menu->close();
    QCOMPARE(ZUNODefaults::overlayReference(), captures.last().remotePath);
    QVERIFY(QTest::qWaitFor(
        [&] { return m_view->overlayReference()->reference() == captures.last().remotePath; },
        kWait));

    // A picture file through the drawer's menu's chooser.
    emit m_view->toolDraw()->overlayPictureAsked();
    auto* dialog = m_view->findChild<QFileDialog*>(u"overlayPictureDialog"_s);
    QVERIFY(dialog);
    // The setting holds a URL, while a file dialog reports a local path, so the URL is turned back
    // before it is handed over.
    const QString path = QUrl(m_reference).toLocalFile();
    QSignalSpy changed(m_view->overlayReference(), &OverlayReference::pictureChanged);
    emit dialog->fileSelected(path);
    dialog->close();
    QCOMPARE(ZUNODefaults::overlayReference(), m_reference);
    QCOMPARE(m_view->overlayReference()->reference(), m_reference);
    // The strip's picture stays until the file's is in.
    QVERIFY(!m_view->overlayReference()->picture().isNull());
    // wait() is satisfied only by a signal that arrives after it is called. The file therefore has
    // to finish loading in the event loop, not inside the fileSelected emit.
    QVERIFY(changed.wait(kWait));
    QCOMPARE(m_view->overlayReference()->picture().pixel(10, 10), qRgb(220, 30, 30));
}

void TestCaptureAids::overlaySaysWhyItShowsNothing_data() {
    QTest::addColumn<QString>("stored");   // a file name in the temporary folder, or none
    QTest::addColumn<QByteArray>("bytes"); // what the file holds; null: no file
    QTest::addColumn<QString>("note");
    QTest::newRow("no capture, none chosen")
        << QString() << QByteArray() << ZunoTexts::localized("Overlay No Reference");
    QTest::newRow("chosen file gone")
        << u"gone.jpg"_s << QByteArray()
        << ZunoTexts::localized(u"Overlay Reference Unreadable"_s, {u"gone.jpg"_s});
    QTest::newRow("chosen file not a picture")
        << u"notes.jpg"_s << QByteArray("not a picture")
        << ZunoTexts::localized(u"Overlay Reference Unreadable"_s, {u"notes.jpg"_s});
}

// Brings about one reason for having no reference, waits for its exact text over the live view,
// then chooses a readable picture and expects the note to go.
void TestCaptureAids::overlaySaysWhyItShowsNothing() {
    QFETCH(QString, stored);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, note);
    // For the row without a name the setting stays as init cleared it, and with no captures there
    // is nothing to fall back on.
    if (!stored.isEmpty()) {
        const QString path = m_dir.filePath(stored);
        QFile::remove(path);
        // Tests for null, not for empty: a null array means that no file is to exist, while an
        // empty one would create an empty file.
        if (!bytes.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        ZUNODefaults::setOverlayReference(OverlayReferenceLoader::referenceForFile(path));
    }
    ZUNODefaults::setOverlay(true);
    QVERIFY(switchOn());
    LiveViewPane* live = pane();
    QLabel* label = live->overlayNoteLabel();
    QVERIFY2(QTest::qWaitFor([&] { return label->isVisible() && label->text() == note; }, kWait),
             qPrintable(label->text()));
    // Nothing to blend: the frames shown as they come.
    QSignalSpy shown(m_view.get(), &CaptureViewController::frameShown);
    QVERIFY(QTest::qWaitFor([&] { return shown.count() >= 2; }, kWait));
    QCOMPARE(live->shownImage(), live->image());
    // Over the live view, clear of the drawer.
    QVERIFY(live->rect().contains(label->geometry()));
    QVERIFY(!label->geometry().intersects(live->toolDraw()->geometry()));
    // The row's name becomes part of the file name, with spaces replaced: "chosen file gone" is
    // saved as aids_overlay_note_chosen_file_gone.
    shoot(u"overlay_note_"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));

    // A readable picture chosen: the note goes as it comes in.
    emit m_view->toolDraw()->overlayPictureAsked();
    auto* dialog = m_view->findChild<QFileDialog*>(u"overlayPictureDialog"_s);
    QVERIFY(dialog);
    emit dialog->fileSelected(QUrl(m_reference).toLocalFile());
    dialog->close();
    QVERIFY(
        QTest::qWaitFor([&] { return !m_view->overlayReference()->picture().isNull(); }, kWait));
    QVERIFY(label->isHidden());
    QVERIFY(waitForAnalysis(2));
    QVERIFY(live->shownImage() != live->image());
    // Off: no note, even with nothing to show.
    ZUNODefaults::setOverlayReference(m_dir.filePath(u"gone.jpg"_s));
    m_view->toolDraw()->perform(ToolDrawerView::Overlay, ToolDrawerView::AidAction::Toggle);
    QVERIFY(!ZUNODefaults::overlay());
    QVERIFY(label->isHidden());
}

// Pairs each orientation tag with the turn Qt derives from it: 1 needs none, 6 a quarter turn
// clockwise and 8 three quarters.
void TestCaptureAids::overlayReferenceIsAsTheSensorSees_data() {
    QTest::addColumn<int>("held"); // the capture's orientation tag
    QTest::addColumn<QImageIOHandler::Transformation>("upright");
    QTest::newRow("landscape") << 1 << QImageIOHandler::TransformationNone;
    QTest::newRow("portrait, grip up") << 6 << QImageIOHandler::TransformationRotate90;
    QTest::newRow("portrait, grip down") << 8 << QImageIOHandler::TransformationRotate270;
}

void TestCaptureAids::overlayReferenceIsAsTheSensorSees() {
    // Live frames come as the sensor sees whichever way the camera is held;
    // a capture's pixels do too, with a tag saying how to stand it upright.
    // The reference must be those pixels untouched to line up with frames.
    QFETCH(int, held);
    QFETCH(QImageIOHandler::Transformation, upright);
    QVERIFY(takePictures(1, held));
    const QList<Capture>& captures = ZUNODataManager::sharedInstance().allThumbArray();
    QVERIFY(!captures.isEmpty());
    const QString entry = captures.first().remotePath;
    // The expected pixels come straight from the simulated card, not through the application, so a
    // mistake in its loading cannot hide in both sides of the comparison.
    std::optional<QByteArray> file =
        CardStore::existing(m_box.box()->camera())->fullFile(entry, m_box.box()->clock().nowMs());
    QVERIFY(file && !file->isEmpty());
    // A fresh card names its first shot as the last row's did: its copy in
    // the photo cache is another picture.
    const auto cached =
        ZUNOFileManager::sharedInstance().localOriginalImagePathWithRemotePath(entry);
    QVERIFY(cached.ok());
    QFile::remove(*cached.value);
    ZUNODefaults::setOverlay(true);
    QVERIFY(switchOn());
    QVERIFY(
        QTest::qWaitFor([&] { return !m_view->overlayReference()->picture().isNull(); }, kWait));
    QCOMPARE(m_view->overlayReference()->reference(), entry);

    QBuffer buffer(&*file);
    QImageReader tagged(&buffer);
    // Shows that the shot really carries the tag of this row; without it the portrait rows could
    // pass on an untagged picture.
    QCOMPARE(tagged.transformation(), upright);
    // Keeps read() from turning the pixels upright, as they have to be compared in the order they
    // are stored.
    tagged.setAutoTransform(false);
    const QImage stored = tagged.read();
    QVERIFY(!stored.isNull());
    const QImage reference = m_view->overlayReference()->picture();
    const QImage frame = pane()->image();
    // The frame's shape, and the stored pixels where they are.
    QVERIFY(qAbs(double(reference.width()) / reference.height() -
                 double(frame.width()) / frame.height()) < 0.02);
    const QImage scaled =
        stored.scaled(reference.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Adds the three channel differences, leaving room for scaling and compression: 20, 20 and 19
    // pass with 59, while 20, 20 and 20 do not.
    const auto close = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) <
               60;
    };
    int same = 0;
    int samples = 0;
    // Samples the centres of a grid of fifths: a height of 400 gives rows 40, 120, 200, 280 and
    // 360. With five columns as well that is 25 samples.
    for (int y = reference.height() / 10; y < reference.height(); y += reference.height() / 5)
        for (int x = reference.width() / 10; x < reference.width(); x += reference.width() / 5) {
            ++samples;
            same += close(reference.pixel(x, y), scaled.pixel(x, y));
        }
    // Whole-number division rounds the limit down: of 25 samples, 22 have to match.
    QVERIFY2(same >= samples * 9 / 10, qPrintable(u"%1 of %2"_s.arg(same).arg(samples)));
}

void TestCaptureAids::legendRunsAlongTheBottomEdge() {
    ZUNODefaults::setFalseColour(true);
    QVERIFY(switchOn());
    QVERIFY(waitForAnalysis(2));
    LiveViewPane* live = pane();
    QWidget* legend = live->toolDraw()->legend();
    // The first size is the one makeView already set; the other two make the pane lay itself out
    // again while live view runs.
    for (const QSize size : {QSize(960, 700), QSize(700, 520), QSize(1200, 640)}) {
        m_view->resize(size);
        QVERIFY(QTest::qWaitFor([&] { return live->pictureRect().isValid(); }, kWait));
        QVERIFY(waitForAnalysis(1));
        QVERIFY(legend->isVisible());
        const QRect at = legend->geometry();
        const QRect picture = live->pictureRect().toAlignedRect();
        // At the area's foot, centred, off the picture's middle third and
        // clear of the drawer and its button.
        QVERIFY(live->rect().contains(at));
        // QRect::bottom() is the last row inside the rectangle, so at most 11 rows stay free below
        // the legend: with a height of 600, a bottom of 588 just passes.
        QVERIFY2(live->height() - at.bottom() <= 12, qPrintable(QString::number(at.bottom())));
        // One pixel of slack, since centres are whole numbers and an odd width cannot be halved
        // exactly.
        QVERIFY(qAbs(at.center().x() - live->width() / 2) <= 1);
        QVERIFY(at.top() > picture.top() + picture.height() * 2 / 3);
        QVERIFY(!at.intersects(live->toolDraw()->geometry()));
    }
    shoot(u"false_colour_legend"_s);
}

// Supplies main with an application object and runs the slots. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCaptureAids)
#include "tst_captureaids.moc"
