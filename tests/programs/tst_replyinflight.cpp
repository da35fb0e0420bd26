// Every class that sends link requests, destroyed while a reply is on its way:
// the simulator holds the reply back, the sender goes, then the reply comes.
// Nothing may touch the gone object (the asan build reports any read of it)
// and nothing it would have sent next may go out.
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "base/ZUNOGlobal.h"
#include "capture/BulbExposure.h"
#include "capture/CaptureIntake.h"
#include "capture/LiveViewSession.h"
#include "capture/MovieRecorder.h"
#include "capture/ShutterControl.h"
#include "capture/TimeExposure.h"
#include "core/ConnectionCheck.h"
#include "core/NetworkSwitch.h"
#include "core/RouterPoller.h"
#include "library/AlbumThumbnailChain.h"
#include "programs/BracketingProgram.h"
#include "programs/ExposureControl.h"
#include "programs/FocusStackingProgram.h"
#include "programs/ReadoutRefresh.h"
#include "programs/TimeLapseProgram.h"
#include "programs/TimedBulbProgram.h"
#include "sim/CardStore.h"
#include "storage/ZUNOFileManager.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
constexpr int kWait = 20000;
// A single listing entry, enough to make a sender ask for one picture.
const QString kEntry = u"3000,/DCIM/100CANON/IMG_0001.JPG"_s;

// Makes the sender and has it send; returns once the request is out.
using Sender = std::function<std::unique_ptr<QObject>()>;

ZUNOFileManager& files() {
    return ZUNOFileManager::sharedInstance();
}

// The rows return these pointers as a pointer to QObject. Deleting through it is sound because
// QObject has a virtual destructor.
template <class T, class... Args> std::unique_ptr<T> make(Args&&... args) {
    return std::make_unique<T>(std::forward<Args>(args)...);
}

// A shutter with a single picture pressed and released in `context`.
std::unique_ptr<QObject> singlePicture(const ShutterControl::Context& context) {
    // No event loop runs between press and release, so both are made before a reply can arrive.
    auto shutter = make<ShutterControl>();
    shutter->press(context, ShutterRule::Source::Button);
    shutter->release(context, ShutterRule::Source::Button);
    return shutter;
}
} // namespace

// Lets Qt Test carry the function type in a data column. The macro has to stand at global scope,
// hence after the namespace is closed.
Q_DECLARE_METATYPE(Sender)

class TestReplyInFlight : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void senderGoneBeforeTheReply_data();
    void senderGoneBeforeTheReply();

private:
    SimulatedBox m_box;
};

void TestReplyInFlight::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

// Runs before each row of the table. Rows switch on automatic download or the router connection,
// and without this reset they would change which request a later row sends. The caches are emptied
// for the same reason: a cached picture might not be fetched.
void TestReplyInFlight::init() {
    CardStore::setLayoutForNewCards(CardLayout::parse(u"album").value());
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    ZUNODefaults::setAutoThumbnails(true);
    ZUNODefaults::setAutoDownload(false);
    ZUNODefaults::setIgnoreRawThumbnails(true);
    ZUNODefaults::setLiveViewZoom(0);
    ZUNODefaults::setRouterConnectOpen(false);
    files().cleanCaptureCache();
    files().cleanCache();
}

// The table stores functions, it does not run them. Each sender is made within its own test run,
// after init, so a setting changed inside a function overrides the one init made.
void TestReplyInFlight::senderGoneBeforeTheReply_data() {
    QTest::addColumn<QString>("code"); // the request held back; "*": the first one
    QTest::addColumn<Sender>("send");

    QTest::newRow("intake: event list") << u"1027"_s << Sender([] {
        auto intake = make<CaptureIntake>(files());
        intake->fetchEvents();
        return intake;
    });
    // The automatic thumbnails that init switches on make the intake ask for 1012 here. The next
    // row switches on downloads too and holds 1013 instead.
    QTest::newRow("intake: thumbnail") << u"1012"_s << Sender([] {
        auto intake = make<CaptureIntake>(files());
        intake->take({kEntry});
        return intake;
    });
    QTest::newRow("intake: full file") << u"1013"_s << Sender([] {
        ZUNODefaults::setAutoDownload(true);
        auto intake = make<CaptureIntake>(files());
        intake->take({kEntry});
        return intake;
    });
    QTest::newRow("shutter: single picture")
        << u"1036"_s << Sender([] { return singlePicture({}); });
    // The same press and release as the row before, but with live view on at zoom 2, which makes
    // the shutter send 1039. The row after it covers leaving live view through 1008. Each stops
    // the sender at a different step of its sequence.
    QTest::newRow("shutter: zoom reset") << u"1039"_s << Sender([] {
        ShutterControl::Context context;
        context.liveViewOn = true;
        context.liveViewZoom = 2;
        return singlePicture(context);
    });
    QTest::newRow("shutter: live view left") << u"1008"_s << Sender([] {
        ShutterControl::Context context;
        context.liveViewOn = true;
        context.needStopLiveView = true;
        return singlePicture(context);
    });
    // There is no release: the shutter is destroyed while it is still pressed.
    QTest::newRow("shutter: continuous") << u"1034"_s << Sender([] {
        auto shutter = make<ShutterControl>();
        ShutterControl::Context context;
        context.flags.isContinuous = true;
        shutter->press(context, ShutterRule::Source::Button);
        return shutter;
    });
    QTest::newRow("bulb: open") << u"1032"_s << Sender([] {
        auto bulb = make<BulbExposure>();
        bulb->press();
        return bulb;
    });
    QTest::newRow("bulb: close") << u"1033"_s << Sender([] {
        auto bulb = make<BulbExposure>();
        // The request that opens the shutter is answered normally, as 1033 is the one held. The
        // exposure reaches the open state through the event loop, which the wait below keeps
        // running.
        bulb->press();
        // Not open: nothing to close, and the row fails waiting for the hold.
        if (QTest::qWaitFor([&] { return bulb->state() == BulbExposure::State::Open; }, kWait))
            bulb->release();
        return bulb;
    });
    QTest::newRow("time exposure: shutter read") << u"*"_s << Sender([] {
        auto time = make<TimeExposure>();
        time->press();
        return time;
    });
    QTest::newRow("movie: zoom reset") << u"1039"_s << Sender([] {
        auto movie = make<MovieRecorder>();
        movie->start();
        return movie;
    });
    // The row before stops the recorder at its zoom reset. This one lets that pass and holds the
    // live view request, with the settling time set to 0 so that it follows without delay.
    QTest::newRow("movie: live view") << u"1007"_s << Sender([] {
        auto movie = make<MovieRecorder>();
        movie->setSettleMs(0);
        movie->start();
        return movie;
    });
    QTest::newRow("live view session") << u"1007"_s << Sender([] {
        auto session = make<LiveViewSession>();
        session->switchOn();
        return session;
    });
    QTest::newRow("exposure control") << u"*"_s << Sender([] {
        auto control = make<ExposureControl>();
        control->load(4003, 5003, u"Tv"_s);
        return control;
    });
    QTest::newRow("readout refresh") << u"*"_s << Sender([] {
        auto readouts = make<ReadoutRefresh>();
        readouts->refresh();
        return readouts;
    });
    QTest::newRow("bracketing") << u"*"_s << Sender([] {
        // Set here because init leaves the shooting mode alone.
        ZUNOGlobal::sharedInstance().setShootingMode(u"M"_s);
        auto program = make<BracketingProgram>();
        program->reload();
        return program;
    });
    QTest::newRow("timed bulb") << u"*"_s << Sender([] {
        auto program = make<TimedBulbProgram>();
        program->enterProgram();
        return program;
    });
    QTest::newRow("focus stacking") << u"*"_s << Sender([] {
        auto program = make<FocusStackingProgram>();
        program->start(3, 1);
        return program;
    });
    QTest::newRow("time-lapse") << u"*"_s << Sender([] {
        auto program = make<TimeLapseProgram>();
        program->probe();
        return program;
    });
    QTest::newRow("album thumbnails") << u"1012"_s << Sender([] {
        auto chain = make<AlbumThumbnailChain>(files());
        chain->start({kEntry});
        return chain;
    });
    QTest::newRow("connection check") << u"*"_s << Sender([] {
        auto check = make<ConnectionCheck>();
        check->start();
        return check;
    });
    QTest::newRow("router poller") << u"*"_s << Sender([] {
        // init switches this off, so the poller needs it on before it is started. An interval of 0
        // makes it send without a wait.
        ZUNODefaults::setRouterConnectOpen(true);
        auto poller = make<RouterPoller>();
        poller->setIntervalMs(0);
        poller->addTimer();
        return poller;
    });
    QTest::newRow("network switch") << u"*"_s << Sender([] {
        auto network = make<NetworkSwitch>();
        network->leaveRouter();
        return network;
    });
}

void TestReplyInFlight::senderGoneBeforeTheReply() {
    QFETCH(QString, code);
    QFETCH(Sender, send);
    // The fault must be in place before the sender acts, or the reply could get through before it
    // is held.
    QVERIFY(m_box.box()->addFault(code + u"=hold"_s, true));
    std::unique_ptr<QObject> sender = send();
    // One held reply proves that the request reached the box and that its sender is still waiting.
    // Destroying the sender earlier would test a request that was perhaps not even sent.
    QTRY_COMPARE_WITH_TIMEOUT(m_box.box()->heldReplies(), 1, kWait);
    // The order of these two steps is the test itself: the sender goes first, then its reply
    // arrives and finds nobody.
    sender.reset();
    QVERIFY(releaseHeldReply(*m_box.box()));

    // A gone sender's next step would have been queued by now: only the
    // second probe goes out.
    const qsizetype before = m_box.box()->requestLog().size();
    QVERIFY(drainLink());
    // The drain adds one request of its own. The whole log is counted, whatever the code, so a
    // single request from the destroyed sender would make it two.
    QCOMPARE(m_box.box()->requestLog().size(), before + 1);
}

QTEST_MAIN(TestReplyInFlight)
#include "tst_replyinflight.moc"
