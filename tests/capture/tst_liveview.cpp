/*
 * Tests live view from its pure calculations up to a running session that talks to a simulated
 * box. Layout, labels, retry delays and frame statistics are checked with plain numbers. Session
 * tests switch a LiveViewSession on and off, watch its signals through spies, and then compare the
 * request codes the box logged, draining the link first so that late traffic is included. Where
 * timing matters a ManualClock replaces real time and moves only when the test advances it. The
 * last tests hand frames to LiveViewAnalysis and check which ones are analysed and how the
 * overlays come out, pixel by pixel.
 */
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "capture/FrameStats.h"
#include "capture/LiveViewAnalysis.h"
#include "capture/LiveViewLayout.h"
#include "capture/LiveViewSession.h"

#include <QSignalSpy>
#include <QtTest>

#include <opencv2/imgproc.hpp>

using namespace Qt::StringLiterals;

// QtTest runs the slots in the order of their declaration, with init before each test function and
// each row of a table.
class TestLiveView : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void layout_data();
    void layout();
    void labelsAndModels();
    void retryDelays();
    void frameStats();

    void framesFollowTheStart();
    void quickTogglesLeaveOneLoop();
    void offWhileAFrameIsOutDropsIt();
    void failuresBackOffAndRecover();
    void framesArePaced_data();
    void framesArePaced();
    void movieModeSendsNoStop();
    void analysisTakesTheNewestFrame();
    void overlaysComeAtTheDisplaySize_data();
    void overlaysComeAtTheDisplaySize();

private:
    // Shared by all tests and reset in init. As a member it outlives the sessions, which are local
    // to each test.
    SimulatedBox m_box;
};

void TestLiveView::initTestCase() {
    isolateUserStores();
    // A failure in initTestCase makes QtTest skip the test functions, so none of them runs without
    // a box.
    QVERIFY(m_box.start());
}

void TestLiveView::init() {
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    // Mirror and rotation are put back to fixed values, so that a test does not depend on what was
    // set before it.
    ZUNODefaults::setMirror(false);
    ZUNODefaults::setRotate(0);
}

void TestLiveView::layout_data() {
    // The picture is scaled to fit and centred in the area. In the wide row the scale is 400 / 400
    // = 1 and the left edge (1000 - 600) / 2 = 200; in the row of equal aspect the scale is 900 /
    // 600 = 1.5 and no margin is left.
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<QSizeF>("image");
    QTest::addColumn<QRectF>("picture");
    QTest::addColumn<int>("pin");
    const int leftRight = int(LiveViewLayout::GridPin::LeftRight);
    const int topBottom = int(LiveViewLayout::GridPin::TopBottom);
    QTest::newRow("wide area: fit to height")
        << QSizeF(1000, 400) << QSizeF(600, 400) << QRectF(200, 0, 600, 400) << topBottom;
    QTest::newRow("tall area: fit to width")
        << QSizeF(600, 800) << QSizeF(600, 400) << QRectF(0, 200, 600, 400) << leftRight;
    QTest::newRow("same aspect: fit to width, pinned top and bottom")
        << QSizeF(900, 600) << QSizeF(600, 400) << QRectF(0, 0, 900, 600) << topBottom;
    QTest::newRow("quarter turn takes H:W")
        << QSizeF(900, 600) << QSizeF(400, 600) << QRectF(250, 0, 400, 600) << topBottom;
    // A picture without width has no aspect ratio. It gives an empty rectangle, and the pin falls
    // to top and bottom.
    QTest::newRow("empty picture") << QSizeF(900, 600) << QSizeF(0, 400) << QRectF() << topBottom;
}

void TestLiveView::layout() {
    QFETCH(QSizeF, area);
    QFETCH(QSizeF, image);
    QFETCH(QRectF, picture);
    QFETCH(int, pin);
    QCOMPARE(LiveViewLayout::pictureRect(area, image), picture);
    QCOMPARE(int(LiveViewLayout::gridPin(area, image)), pin);
}

void TestLiveView::labelsAndModels() {
    QCOMPARE(LiveViewLayout::zoomLabel(0), u"1x"_s);
    // A level below zero reads as no zoom, like 0.
    QCOMPARE(LiveViewLayout::zoomLabel(-1), u"1x"_s);
    QCOMPARE(LiveViewLayout::zoomLabel(1), u"5x"_s);
    QCOMPARE(LiveViewLayout::zoomLabel(2), u"10x"_s);
    QCOMPARE(LiveViewLayout::gridImage(0), u"ico_maskgrids_green"_s);
    QCOMPARE(LiveViewLayout::gridImage(1), u"ico_maskgrids_red"_s);
    QCOMPARE(LiveViewLayout::gridImage(2), u"ico_maskgrids_white"_s);
    // Letter case does not matter. D3000 contains both D3 and D300 but must not match, so a plain
    // search for the shorter names would be wrong.
    QVERIFY(LiveViewLayout::needStopLiveViewForCapture(u"Nikon d300s"_s, false));
    QVERIFY(LiveViewLayout::needStopLiveViewForCapture(u"NIKON D3"_s, false));
    QVERIFY(!LiveViewLayout::needStopLiveViewForCapture(u"NIKON D3000"_s, false));
    QVERIFY(!LiveViewLayout::needStopLiveViewForCapture(u"D300"_s, true));
}

void TestLiveView::retryDelays() {
    // The index is the number of failures in a row. The first costs no wait; from the second on
    // the pause doubles from 50, so the sixth gives 50 * 16 = 800, and the seventh would give 1600
    // but is held at 1000.
    const QList<int> expected = {0, 0, 50, 100, 200, 400, 800, 1000, 1000};
    for (int failures = 0; failures < expected.size(); ++failures)
        QCOMPARE(LiveViewSession::retryDelayMs(failures), expected[failures]);
}

void TestLiveView::frameStats() {
    FrameStats stats;
    // Before the first frame the age is -1, which cannot be mistaken for a real age of 0.
    QCOMPARE(stats.lastAgeMs(), -1);
    QCOMPARE(stats.agePercentileMs(0.5), 0);
    // Ten frames 100 ms apart, aged 10, 20, ... 100 ms.
    for (int i = 1; i <= 10; ++i)
        stats.framePainted(1000 + i * 100, 1000 + i * 100 - i * 10);
    // The arguments are the time of painting and the time the age counts from: the tenth call
    // passes 2000 and 1900, an age of 100.
    QCOMPARE(stats.lastAgeMs(), 100);
    QCOMPARE(stats.framesPerSecond(2000), 10.0);
    // Half a second later only the frames of the last second count.
    QCOMPARE(stats.framesPerSecond(2500), 5.0);
    // Percentiles pick an age that occurred and do not average neighbours: of the ten ages 0.5
    // gives the fifth, 50, not 55, and 0.95 the tenth.
    QCOMPARE(stats.agePercentileMs(0.5), 50);
    QCOMPARE(stats.agePercentileMs(0.95), 100);
    QCOMPARE(stats.agePercentileMs(0), 10);
    // A clock that went back gives no negative age.
    stats.framePainted(2100, 2200);
    // The last frame was painted at 2100 with a start of 2200, which would be -100; it is held at
    // 0.
    QCOMPARE(stats.lastAgeMs(), 0);
    stats.reset();
    QCOMPARE(stats.frameCount(), 0);
    // The frame painted at 2100 would count at this moment if the reset had kept it.
    QCOMPARE(stats.framesPerSecond(2100), 0.0);
}

void TestLiveView::framesFollowTheStart() {
    LiveViewSession session;
    session.setViewSizeProvider([] { return QSizeF(600, 400); });
    QSignalSpy started(&session, &LiveViewSession::started);
    QSignalSpy frames(&session, &LiveViewSession::frameReady);
    session.switchOn();
    QTRY_COMPARE(started.count(), 1);
    QTRY_VERIFY(frames.count() >= 3);
    const QImage image = frames.first().at(0).value<QImage>();
    QVERIFY(!image.isNull());
    QVERIFY(frames.first().at(1).value<FocusModel>().orgViewSize.width() > 0);
    QVERIFY(session.outstandingRequests() <= 1);
    session.switchOff();
    // The spy may be attached after switchOff because an ordinary stop is reported only once the
    // event loop runs again. In movie mode the signal comes inside the call.
    QSignalSpy stopped(&session, &LiveViewSession::stopped);
    QTRY_COMPARE(stopped.count(), 1);
    QVERIFY(drainLink());
    const QStringList codes = m_box.loggedCodes();
    // The log starts with the request that switches live view on; 1021 asks for a frame and 1008
    // stops. A missing 1008 gives index -1 and fails the comparison below.
    QCOMPARE(codes.first(), u"1007"_s);
    // The stop is the last request of the session: no frame after it.
    QCOMPARE(codes.lastIndexOf(u"1021"_s) < codes.lastIndexOf(u"1008"_s), true);
    QCOMPARE(session.state(), LiveViewSession::State::Off);
}

void TestLiveView::quickTogglesLeaveOneLoop() {
    LiveViewSession session;
    int maxOutstanding = 0;
    QSignalSpy frames(&session, &LiveViewSession::frameReady);
    // Sampled at every frame, since a second loop could show only briefly. The session is also the
    // context object, so the connection ends with it.
    connect(&session, &LiveViewSession::frameReady, &session,
            [&] { maxOutstanding = std::max(maxOutstanding, session.outstandingRequests()); });
    session.switchOn();
    QTRY_VERIFY(frames.count() >= 1);
    // Each round switches on again while the stop may still be under way, the case in which an old
    // loop could survive beside the new one.
    for (int i = 0; i < 5; ++i) {
        session.switchOff();
        session.switchOn();
        QTest::qWait(1); // let a completion or two through between presses
    }
    QTRY_COMPARE(session.state(), LiveViewSession::State::On);
    // Ten further frames show that the remaining loop keeps running and give a second one time to
    // appear in the sampled maximum.
    const int before = frames.count();
    QTRY_VERIFY(frames.count() >= before + 10);
    session.switchOff();
    QTRY_COMPARE(session.state(), LiveViewSession::State::Off);
    QVERIFY(drainLink());
    // One loop: the box never saw two frame requests between two frames, so
    // the number of requests equals the number of completions plus drops.
    const QStringList codes = m_box.loggedCodes();
    QVERIFY(maxOutstanding <= 1);
    QCOMPARE(session.outstandingRequests(), 0);
    // There are six switch-offs, five in the loop and one at the end, and each may drop the one
    // frame then on its way.
    QVERIFY(codes.count(u"1021"_s) <= frames.count() + 6);
}

void TestLiveView::offWhileAFrameIsOutDropsIt() {
    LiveViewSession session;
    QSignalSpy frames(&session, &LiveViewSession::frameReady);
    int outstandingAtOff = -1;
    // The next request goes out before a frame is used, so switching off
    // from the frame's own signal leaves exactly that request outstanding.
    connect(&session, &LiveViewSession::frameReady, &session, [&] {
        // Only the first frame switches off; -1 marks that this has not happened yet.
        if (outstandingAtOff < 0) {
            outstandingAtOff = session.outstandingRequests();
            session.switchOff();
        }
    });
    // Attached before switchOn, as the session switches itself off from inside a signal.
    QSignalSpy stopped(&session, &LiveViewSession::stopped);
    session.switchOn();
    QTRY_COMPARE(stopped.count(), 1);
    QCOMPARE(outstandingAtOff, 1);
    QVERIFY(drainLink());
    // The second request is answered after the switch-off, and its frame must not be reported: two
    // requests, one frame.
    QCOMPARE(frames.count(), 1);
    QCOMPARE(session.outstandingRequests(), 0);
    const QStringList codes = m_box.loggedCodes();
    QCOMPARE(codes.count(u"1021"_s), 2);
    QVERIFY(codes.lastIndexOf(u"1021"_s) < codes.lastIndexOf(u"1008"_s));
}

void TestLiveView::failuresBackOffAndRecover() {
    // Declared before the session so that it is destroyed after it, as the session refers to the
    // clock.
    ManualClock clock;
    LiveViewSession session(nullptr, clock);
    QSignalSpy frames(&session, &LiveViewSession::frameReady);
    QSignalSpy failures(&session, &LiveViewSession::frameFailed);
    // This fault stays until clearFaults, so every frame request up to the fifth failure is
    // refused.
    QVERIFY(m_box.box()->addFault(u"1021=error:no frame"_s, false));
    session.switchOn();
    // One failure asks again at once; from the second on, each waits its
    // pause, and nothing is asked during it.
    QVERIFY(QTest::qWaitFor([&] { return failures.count() == 2; }));
    // The pauses are 50, 100, 200 and 400 ms. Each round begins with the session waiting and,
    // except for the last, ends when the next failure has come in.
    for (int failure = 2; failure <= 5; ++failure) {
        const int pause = LiveViewSession::retryDelayMs(failure);
        QCOMPARE(clock.nextDueMs() - clock.nowMs(), qint64(pause));
        QVERIFY(drainLink());
        QCOMPARE(failures.count(), failure);
        QCOMPARE(session.consecutiveFailures(), failure);
        const quint64 sent = session.requestsSent();
        // One millisecond short of the pause nothing may go out; the last millisecond then
        // releases exactly one request.
        clock.advance(pause - 1);
        QCOMPARE(session.requestsSent(), sent);
        // The fault is removed during the last pause, before the next request leaves, so that
        // request gets a frame.
        if (failure == 5)
            m_box.box()->clearFaults();
        clock.advance(1);
        QCOMPARE(session.requestsSent(), sent + 1);
        if (failure < 5)
            QVERIFY(QTest::qWaitFor([&] { return failures.count() == failure + 1; }));
    }
    QVERIFY(QTest::qWaitFor([&] { return !frames.isEmpty(); }));
    // A single good frame clears the run of failures, so a later failure would again be retried
    // without a pause.
    QCOMPARE(session.consecutiveFailures(), 0);
    QCOMPARE(failures.count(), 5);
    session.switchOff();
    QTRY_COMPARE(session.state(), LiveViewSession::State::Off);
}

void TestLiveView::framesArePaced_data() {
    // The interval is 1000 / rate rounded to the nearest millisecond: 66.7 becomes 67, 33.3
    // becomes 33 and 16.7 becomes 17. A rate of 0 means no pacing.
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("interval");
    QTest::newRow("15 fps") << 15 << 67;
    QTest::newRow("30 fps") << 30 << 33;
    QTest::newRow("60 fps") << 60 << 17;
    QTest::newRow("as fast as the box sends") << 0 << 0;
}

void TestLiveView::framesArePaced() {
    QFETCH(int, rate);
    QFETCH(int, interval);
    QCOMPARE(LiveViewSession::frameIntervalMs(rate), interval);
    ManualClock clock;
    LiveViewSession session(nullptr, clock);
    session.setFrameRate(rate);
    QSignalSpy frames(&session, &LiveViewSession::frameReady);
    session.switchOn();
    QVERIFY(QTest::qWaitFor([&] { return frames.count() >= 1; }));
    if (interval == 0) {
        // Unpaced: each frame's request goes out with the one before, and
        // frames follow without the clock moving.
        QVERIFY(QTest::qWaitFor([&] { return frames.count() >= 5; }));
        // No wait was ever set on the clock, and each request has either become a frame or is
        // still out.
        QCOMPARE(clock.pendingWaits(), 0);
        QCOMPARE(session.requestsSent(), quint64(frames.count() + session.outstandingRequests()));
    } else {
        QCOMPARE(frames.count(), 1);
        // Three rounds after the first frame bring the number of requests to four. At 15 fps a
        // round advances 66 ms without a request, then 1 ms with one.
        for (int frame = 1; frame <= 3; ++frame) {
            // The box answered long before the interval is up: nothing is
            // asked until the clock reaches it, then exactly one request.
            QVERIFY(drainLink());
            QCOMPARE(session.requestsSent(), quint64(frame));
            // The clock has stood still since the last request, so the full interval is still
            // ahead.
            QCOMPARE(clock.nextDueMs(), clock.nowMs() + interval);
            clock.advance(interval - 1);
            QCOMPARE(session.requestsSent(), quint64(frame));
            clock.advance(1);
            QCOMPARE(session.requestsSent(), quint64(frame + 1));
            QVERIFY(QTest::qWaitFor([&] { return frames.count() == frame + 1; }));
        }
        // Switched off during a pause: the pause ends without a request.
        QVERIFY(drainLink());
        session.switchOff();
        QTRY_COMPARE(session.state(), LiveViewSession::State::Off);
        // This moves past the moment at which the fifth request would have been due.
        clock.advance(interval);
        QCOMPARE(session.requestsSent(), 4u);
    }
    // Paced rows are already off here, and a second switchOff must leave them so without another
    // frame request.
    session.switchOff();
    QTRY_COMPARE(session.state(), LiveViewSession::State::Off);
    QVERIFY(drainLink());
    const QStringList codes = m_box.loggedCodes();
    // The box's own log has to agree with the session's counter, so no request is lost or sent
    // uncounted.
    QCOMPARE(quint64(codes.count(u"1021"_s)), session.requestsSent());
}

void TestLiveView::movieModeSendsNoStop() {
    LiveViewSession session;
    QSignalSpy started(&session, &LiveViewSession::started);
    session.switchOn();
    QTRY_COMPARE(started.count(), 1);
    QSignalSpy stopped(&session, &LiveViewSession::stopped);
    session.switchOff(true);
    // Checked without waiting: with true the session reports the stop before switchOff returns, as
    // there is no reply from the box to wait for.
    QCOMPARE(stopped.count(), 1);
    QVERIFY(drainLink());
    QVERIFY(!m_box.loggedCodes().contains(u"1008"_s));
}

void TestLiveView::analysisTakesTheNewestFrame() {
    LiveViewAnalysis analysis;
    QSignalSpy results(&analysis, &LiveViewAnalysis::analysed);
    QImage frame(1056, 704, QImage::Format_RGB32);
    frame.fill(qRgb(90, 120, 200));
    AnalysisNeeds needs;
    needs.histogram = true;
    needs.focusPeaking = true;
    // Handed over faster than they can be analysed: the first runs, the
    // last waits, the ones between are dropped.
    for (quint64 number = 1; number <= 20; ++number)
        analysis.submit(frame, number, needs);
    // Twenty frames give two results, 1 and 20. The waiting place holds one frame, and each newer
    // one replaces it.
    QTRY_COMPARE(results.count(), 2);
    QCOMPARE(results.at(0).at(0).value<AnalysisResult>().frame, 1u);
    const auto last = results.at(1).at(0).value<AnalysisResult>();
    QCOMPARE(last.frame, 20u);
    QVERIFY(!last.hist.isNull());
    QVERIFY(!last.peaking.isNull());
    QVERIFY(last.clipping.isNull()); // not asked for, not computed
    QVERIFY(!analysis.isBusy());

    // After a reset nothing pending or running reports.
    analysis.submit(frame, 21, needs);
    analysis.submit(frame, 22, needs);
    // Frame 21 is running and 22 waiting at this point. Had either reported, the third result
    // would not be frame 23.
    analysis.reset();
    needs.histogram = false;
    needs.focusPeaking = false;
    needs.clipping = true;
    analysis.submit(frame, 23, needs);
    QTRY_COMPARE(results.count(), 3);
    QCOMPARE(results.at(2).at(0).value<AnalysisResult>().frame, 23u);
}

void TestLiveView::overlaysComeAtTheDisplaySize_data() {
    QTest::addColumn<bool>("clipping");
    QTest::addColumn<int>("peakingColor");
    // Each channel holds 0 or 1 and serves as a factor for alpha: with alpha 128, qRgb(1, 0, 1)
    // expects 128, 0, 128.
    QTest::addColumn<QRgb>("channels"); // which of red, green, blue carry the mark
    QTest::newRow("peaking red") << false << 0 << qRgb(1, 0, 0);
    QTest::newRow("peaking blue") << false << 2 << qRgb(0, 0, 1);
    QTest::newRow("clipping magenta") << true << 0 << qRgb(1, 0, 1);
}

void TestLiveView::overlaysComeAtTheDisplaySize() {
    QFETCH(bool, clipping);
    QFETCH(int, peakingColor);
    QFETCH(QRgb, channels);
    // Black and white squares: corners for peaking, white for clipping.
    QImage frame(1056, 704, QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, ((x / 16 + y / 16) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    AnalysisNeeds needs;
    // One overlay is asked for in each row, and the test reads only that one.
    needs.focusPeaking = !clipping;
    needs.clipping = clipping;
    needs.peakingColor = peakingColor;
    // 1056 / 500 is not a whole number, so scaling blends marked and clear pixels and yields
    // partial alpha values to check.
    needs.displaySize = QSize(500, 333);
    const AnalysisResult result = LiveViewAnalysis::analyse(frame, 1, needs);
    const QImage overlay = clipping ? result.clipping : result.peaking;
    QCOMPARE(overlay.size(), needs.displaySize);
    QCOMPARE(overlay.format(), QImage::Format_ARGB32_Premultiplied);
    // Premultiplied in the display's order: a marked channel equals alpha,
    // the others stay zero, and clear pixels stay clear.
    int marked = 0, clear = 0;
    for (int y = 0; y < overlay.height(); ++y) {
        // The 32-bit pixels of this format have the layout of QRgb, alpha in the highest byte, so
        // a line can be read directly.
        const auto* line = reinterpret_cast<const QRgb*>(overlay.constScanLine(y));
        for (int x = 0; x < overlay.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            ++(alpha > 0 ? marked : clear);
            const QRgb expected = qRgba(qRed(channels) * alpha, qGreen(channels) * alpha,
                                        qBlue(channels) * alpha, alpha);
            // The first wrong pixel ends the test with its position and both values in
            // hexadecimal.
            if (pixel != expected)
                QFAIL(qPrintable(u"pixel %1,%2 is %3, not %4"_s.arg(x)
                                     .arg(y)
                                     .arg(pixel, 8, 16, QChar(u'0'))
                                     .arg(expected, 8, 16, QChar(u'0'))));
        }
    }
    // An overlay that is all clear or all marked would pass the loop, so both kinds have to occur.
    QVERIFY(marked > 0);
    QVERIFY(clear > 0);
    // Exactly the full-size overlay scaled bilinearly: scaling the overlay
    // down in place of the frame's analysis leaves its look alone.
    needs.displaySize = QSize();
    const AnalysisResult full = LiveViewAnalysis::analyse(frame, 1, needs);
    const QImage fullOverlay = clipping ? full.clipping : full.peaking;
    // Without a display size the overlay keeps the frame's size and has the byte order R, G, B, A.
    QCOMPARE(fullOverlay.format(), QImage::Format_RGBA8888);
    cv::Mat scaled;
    // The matrix only borrows the overlay's memory. The cast removes const because the constructor
    // wants a plain pointer; resize reads the source and writes to a matrix of its own.
    cv::resize(cv::Mat(fullOverlay.height(), fullOverlay.width(), CV_8UC4,
                       const_cast<uchar*>(fullOverlay.constBits()),
                       size_t(fullOverlay.bytesPerLine())),
               scaled, cv::Size(overlay.width(), overlay.height()), 0, 0, cv::INTER_LINEAR);
    for (int y = 0; y < overlay.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(overlay.constScanLine(y));
        const uchar* want = scaled.ptr<uchar>(y);
        // Four bytes make one scaled pixel, and qRgba puts them into the display's order. No
        // multiplication by alpha is needed: full-size marks are opaque and the rest is zero, so
        // blending already yields premultiplied values.
        for (int x = 0; x < overlay.width(); ++x, want += 4)
            if (line[x] != qRgba(want[0], want[1], want[2], want[3]))
                QFAIL(qPrintable(
                    u"pixel %1,%2 differs from the full-size overlay scaled"_s.arg(x).arg(y)));
    }
}

QTEST_MAIN(TestLiveView)
#include "tst_liveview.moc"
