/*
 * Checks how a readout refresh turns a series of property reads into the short texts of the main
 * window. A refresh asks for its values step by step, formats each reply, copies values to
 * ZUNOGlobal and ends with refreshEnded. Some tests read from the simulated box; others replace
 * the fetch function to lose, fail or relabel replies. The tests of following use a hand-moved
 * clock for the delay, while the replies themselves still need the event loop.
 */
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/NotificationCenter.h"
#include "base/ZUNOGlobal.h"
#include "link/commands/SetCameraPropertySocketClient.h"
#include "programs/ExposureControl.h"
#include "programs/ReadoutRefresh.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestReadouts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void canonReadouts();
    void nikonReadouts();
    void askedDuringARefreshRunsOnceMore();
    void lostReplyIsGivenUp();
    void failedStepsShowNotAvailable();
    void compensationUnderAnotherLabel();
    void propertyRefreshStartsOneLater();
    void valueSetByTheWindowIsRefreshed();

private:
    SimulatedBox m_box;
};

void TestReadouts::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
}

void TestReadouts::init() {
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
}

void TestReadouts::canonReadouts() {
    ReadoutRefresh refresh;
    QSignalSpy ended(&refresh, &ReadoutRefresh::refreshEnded);
    refresh.refresh();
    QVERIFY(refresh.isRefreshing());
    QVERIFY(ended.wait());
    // The argument is true for a refresh that ran to its end. lostReplyIsGivenUp shows the false
    // case.
    QCOMPARE(ended.at(0).at(0).toBool(), true);
    const ReadoutRefresh::Readouts& r = refresh.readouts();
    QCOMPARE(r.aperture, u"F5.6"_s);
    QCOMPARE(r.iso, u"ISO100"_s);
    QVERIFY(r.exposureCompensation.startsWith(u"EV"_s));
    QVERIFY(!r.shutterSpeed.isEmpty() && r.shutterSpeed != u"N/A"_s);
    QVERIFY(r.batteryPicture.startsWith(u"ico"_s));
    QVERIFY(!refresh.failure());
    const ZUNOGlobal& global = ZUNOGlobal::sharedInstance();
    // The readout and the global keep different forms of the same value: "F5.6" and "ISO100" are
    // for display, "5.6" and "100" are the bare values.
    QCOMPARE(global.aperture(), u"5.6"_s);
    QCOMPARE(global.ISO(), u"100"_s);
    QCOMPARE(global.shutterSpeed(), r.shutterSpeed);
    QCOMPARE(global.betteryLevel(), r.batteryLevel);
    // Canon asks its ISO directly, never the Nikon switch.
    QVERIFY(!m_box.loggedRequests().contains(u"1003:autoiso"_s));
}

void TestReadouts::nikonReadouts() {
    m_box.reset(u"nikon"_s);
    identifyAs(u"Nikon"_s, u"Nikon D750"_s);
    ReadoutRefresh refresh;
    QSignalSpy ended(&refresh, &ReadoutRefresh::refreshEnded);
    refresh.refresh();
    QVERIFY(ended.wait());
    const ReadoutRefresh::Readouts& r = refresh.readouts();
    // A value that already starts with an F must not get a second one in front. The comparison
    // below also demands upper case throughout.
    QVERIFY2(!r.aperture.startsWith(u"FF"_s), qPrintable(r.aperture));
    QCOMPARE(r.aperture, r.aperture.toUpper());
    QVERIFY2(r.iso.startsWith(u"ISO"_s), qPrintable(r.iso)); // automatic ISO is off
    // Nikon's own label for the compensation is read as well.
    QVERIFY2(r.exposureCompensation.startsWith(u"EV0"_s), qPrintable(r.exposureCompensation));
    const QStringList log = m_box.loggedRequests();
    // This check is needed for the next one: a missing entry has position -1, and the ISO read
    // would then count as coming later in any case.
    QVERIFY(log.indexOf(u"1003:autoiso"_s) >= 0);
    QVERIFY(log.indexOf(u"1003:iso"_s) > log.indexOf(u"1003:autoiso"_s));

    // With automatic ISO on, the ISO value is not fetched.
    Outcome<QString> set;
    SetCameraPropertySocketClient::sharedClient().setCameraPropertyWithRequestCMD(50041, 0,
                                                                                  set.completion());
    QVERIFY(set.wait());
    QVERIFY(!set.error);
    // The first refresh did fetch the ISO value, so its entry has to go before the log can show
    // that the second did not.
    m_box.box()->clearRequestLog();
    refresh.setAutoText(u"Automatic"_s);
    refresh.refresh();
    QVERIFY(ended.wait());
    QCOMPARE(refresh.readouts().iso, u"Automatic"_s);
    QVERIFY(!m_box.loggedRequests().contains(u"1003:iso"_s));
}

// Of three calls, the first starts a refresh and the two made while it runs are merged into one
// more. The result is two refreshes, not three, and the last one starts after the last call, so
// its values are current.
void TestReadouts::askedDuringARefreshRunsOnceMore() {
    ReadoutRefresh refresh;
    QSignalSpy ended(&refresh, &ReadoutRefresh::refreshEnded);
    refresh.refresh();
    refresh.refresh();
    refresh.refresh();
    QVERIFY(QTest::qWaitFor([&] { return ended.size() >= 2; }, 15000));
    // Gives a third refresh, if there were one, the time to show up before the count is taken.
    QVERIFY(drainLink());
    QCoreApplication::processEvents();
    QCOMPARE(ended.size(), 2);
    QVERIFY(!refresh.isRefreshing());
    QCOMPARE(m_box.loggedRequests().count(u"1003:batterylevel"_s), 2);
}

void TestReadouts::lostReplyIsGivenUp() {
    ReadoutRefresh refresh;
    // Without a limit the refresh would wait forever for the reply kept below, and later calls
    // would just be noted for a run that never comes.
    refresh.setSilenceLimitMs(50);
    Completion<PropertyModel> lost; // kept, never called
    refresh.setFetch([&](ReadoutRefresh::Step step, Completion<PropertyModel> done) {
        if (step == ReadoutRefresh::Step::Aperture) {
            // Keeps the completion alive instead of dropping it, so that the test can deliver the
            // reply after the refresh has given up. The other steps answer at once.
            lost = std::move(done);
            return;
        }
        PropertyModel m;
        m.setCurrent(u"50"_s);
        done(m, std::nullopt);
    });
    QSignalSpy ended(&refresh, &ReadoutRefresh::refreshEnded);
    refresh.refresh();
    QVERIFY(ended.wait());
    QCOMPARE(ended.at(0).at(0).toBool(), false);
    QVERIFY(!refresh.isRefreshing());
    QVERIFY(lost);
    // A reply that comes after all changes nothing; the next refresh runs.
    PropertyModel late;
    late.setCurrent(u"2.8"_s);
    // The refresh is over by now. If the reply were still accepted, the aperture would read
    // "F2.8".
    lost(late, std::nullopt);
    QCoreApplication::processEvents();
    QVERIFY(refresh.readouts().aperture != u"F2.8"_s);
    // Back to reading from the box, to prove that the lost reply left nothing behind that blocks
    // the next refresh.
    refresh.setFetch(ReadoutRefresh::linkFetch());
    refresh.refresh();
    QVERIFY(ended.wait());
    QCOMPARE(ended.at(1).at(0).toBool(), true);
    QCOMPARE(refresh.readouts().aperture, u"F5.6"_s);
}

void TestReadouts::failedStepsShowNotAvailable() {
    ReadoutRefresh refresh;
    refresh.setFetch([](ReadoutRefresh::Step, Completion<PropertyModel> done) {
        done(std::nullopt, ZunoError{ZunoErrorCode::BoxUnknownError, u"Unknown Error"_s});
    });
    QSignalSpy ended(&refresh, &ReadoutRefresh::refreshEnded);
    refresh.refresh();
    QVERIFY(ended.wait());
    const ReadoutRefresh::Readouts& r = refresh.readouts();
    for (const QString& text : {r.shutterSpeed, r.aperture, r.iso, r.exposureCompensation})
        QCOMPARE(text, u"N/A"_s);
    // The battery has no "N/A" text here; a failed read shows as the picture for level 0.
    QCOMPARE(r.batteryPicture, u"ico_battery_0"_s);
    // A refresh that showed N/A for a failed read says so.
    QVERIFY(refresh.failure());
    QCOMPARE(refresh.failure()->code, ZunoErrorCode::BoxUnknownError);
}

void TestReadouts::compensationUnderAnotherLabel() {
    // Another label keeps the text the readout had; with none yet it is N/A.
    QString compensationLabel = u"Exposure Mode"_s;
    ReadoutRefresh refresh;
    refresh.setFetch([&](ReadoutRefresh::Step step, Completion<PropertyModel> done) {
        PropertyModel model;
        // The label is varied for the compensation step alone. The others get an arbitrary one and
        // have to work regardless of it.
        model.setLabel(step == ReadoutRefresh::Step::Compensation ? compensationLabel : u"Any"_s);
        model.setCurrent(u"+1"_s);
        done(model, std::nullopt);
    });
    QSignalSpy ended(&refresh, &ReadoutRefresh::refreshEnded);
    refresh.refresh();
    QVERIFY(ended.wait());
    QCOMPARE(refresh.readouts().exposureCompensation, u"N/A"_s);

    compensationLabel = u"Exposure Bias Compensation"_s; // as Nikon bodies say
    refresh.refresh();
    QVERIFY(ended.wait());
    QCOMPARE(refresh.readouts().exposureCompensation, u"EV+1"_s);

    compensationLabel = u"Exposure Compensation"_s;
    refresh.refresh();
    QVERIFY(ended.wait());
    QCOMPARE(refresh.readouts().exposureCompensation, u"EV+1"_s);

    compensationLabel = u"Exposure Mode"_s;
    refresh.refresh();
    QVERIFY(ended.wait());
    QCOMPARE(refresh.readouts().exposureCompensation, u"EV+1"_s);
}

void TestReadouts::propertyRefreshStartsOneLater() {
    ManualClock clock;
    // The clock is declared before the refresh and so destroyed after it, as the refresh keeps its
    // delayed start waiting on this clock.
    ReadoutRefresh refresh(nullptr, clock);
    QSignalSpy ended(&refresh, &ReadoutRefresh::refreshEnded);
    refresh.startFollowing(3600000, 20);
    Q_EMIT NotificationCenter::sharedInstance()->NotificationPropertyRefresh(u"4003"_s);
    // The second argument of startFollowing is the delay after a notification. At 19 ms nothing
    // may run yet; the 20th starts the refresh.
    clock.advance(19);
    QVERIFY(!refresh.isRefreshing()); // not at once
    clock.advance(1);
    QVERIFY(refresh.isRefreshing());
    QVERIFY(ended.wait());
    refresh.stopFollowing();
    Q_EMIT NotificationCenter::sharedInstance()->NotificationPropertyRefresh(u"4003"_s);
    // After stopFollowing a notification must not even leave a wait on the clock, so moving it
    // past the delay starts nothing and the count of ended refreshes stays at 1.
    QCOMPARE(clock.pendingWaits(), 0); // no refresh is on its way
    clock.advance(20);
    QVERIFY(drainLink());
    QCOMPARE(ended.size(), 1);
    QVERIFY(!refresh.isRefreshing());
}

void TestReadouts::valueSetByTheWindowIsRefreshed() {
    // The shutter speed set through a panel control, not the quick menu: the
    // readout follows after the delay, and changes close together make one
    // refresh.
    ManualClock clock;
    ReadoutRefresh refresh(nullptr, clock);
    QSignalSpy ended(&refresh, &ReadoutRefresh::refreshEnded);
    refresh.refresh();
    QVERIFY(ended.wait());
    const QString before = refresh.readouts().shutterSpeed;
    refresh.startFollowing(3600000, 20);

    ExposureControl control;
    Outcome<bool> loaded;
    control.load(4003, 5003, u"Shutter Speed"_s,
                 [&](OptionalError error) { loaded.completion()(true, error); });
    QVERIFY(loaded.wait());
    QVERIFY(!loaded.error);
    // The control read a value it did not know: the readout follows too.
    QCOMPARE(clock.pendingWaits(), 1);
    const QList<long> indexes = control.validIndexes();
    // With three or more entries the first and the last are different, so the two choices below
    // are two different values.
    QVERIFY(indexes.size() >= 3);
    Outcome<bool> sent;
    control.setChoiceIndex(indexes.first(), [&](bool ok) { sent.completion()(ok, std::nullopt); });
    QVERIFY(sent.wait());
    Outcome<bool> again;
    control.setChoiceIndex(indexes.last(), [&](bool ok) { again.completion()(ok, std::nullopt); });
    QVERIFY(again.wait());
    // The load and both choices fall within one delay, as the clock has not moved. They share a
    // single wait instead of adding one each.
    QCOMPARE(clock.pendingWaits(), 1);
    // Removes the signal of the opening refresh, so that the count below covers the delayed one
    // alone.
    ended.clear();
    clock.advance(20);
    QVERIFY(ended.wait());
    QVERIFY(drainLink());
    QCOMPARE(ended.size(), 1);
    QVERIFY(refresh.readouts().shutterSpeed != before);
    QCOMPARE(refresh.readouts().shutterSpeed, ZUNOGlobal::sharedInstance().shutterSpeed());
    refresh.stopFollowing();
}

QTEST_MAIN(TestReadouts)
#include "tst_readouts.moc"
