/*
 * Drives the property panel model against a simulated camera box and judges it by two things: the
 * signals the model emits and the requests the box logged. Most tests load the rows in one pass,
 * clear the box's log, act, and then compare the log with the exact request text expected. Sending
 * is asynchronous, so signal spies are set up before the action, and the link is drained before a
 * test claims that nothing more was sent. The box, the global camera identity and the stored
 * defaults outlive a single test and are set again before each one. The last test runs the load
 * chain alone, with loaders that answer at once.
 */
#include "LinkOutcome.h"
#include "TestEnvironment.h"
#include "base/ZUNODefaults.h"
#include "base/ZUNOGlobal.h"
#include "programs/PropertyPanelModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void loadsEveryRowAndFinishesOnce();
    void reloadDuringAPassRestartsFromRowZero();
    void rowRefreshDuringAPassDoesNotStallIt();
    void choiceSendsTheEntryNumber();
    void refusedValueIsReadAgain();
    void refreshReloadsOnlyItsRow();
    void presetSavedAndLoadedBack();
    void unchangedPresetSendsNothing();
    void refusedPresetSendsNothing();
    void presetNotSavedFromUnreadRows();
    void nikonIsoTwoSteps();
    void failingRowRetriedThenSkipped();

private:
    bool loadAll(PropertyPanelModel& panel);
    SimulatedBox m_box;
    // One directory serves the whole run, so tests that write presets need different file names:
    // presetNotSavedFromUnreadRows expects its path not to exist yet.
    QTemporaryDir m_dir;
};

void TestPanel::initTestCase() {
    isolateUserStores();
    QVERIFY(m_box.start());
    QVERIFY(m_dir.isValid());
}

// Qt Test runs this before each test function. nikonIsoTwoSteps changes the brand, so the Canon
// identity has to be put back here. Mode M matters as well: loadsEveryRowAndFinishesOnce relies on
// the compensation row being disabled.
void TestPanel::init() {
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    ZUNOGlobal::sharedInstance().setShootingMode(u"M"_s);
    ZUNODefaults::setPropertyStatus(511);
    ZUNODefaults::setModeSettable(true);
}

// Runs one complete pass and tells whether it ended. The result is false after 20 seconds without
// loadFinished, and also if the signal came more than once before the wait returned. Rows that
// failed do not make it false, which presetNotSavedFromUnreadRows depends on.
bool TestPanel::loadAll(PropertyPanelModel& panel) {
    QSignalSpy finished(&panel, &PropertyPanelModel::loadFinished);
    panel.reload();
    return finished.wait(20000) && finished.size() == 1;
}

void TestPanel::loadsEveryRowAndFinishesOnce() {
    PropertyPanelModel panel;
    QSignalSpy finished(&panel, &PropertyPanelModel::loadFinished);
    panel.reload();
    QVERIFY(finished.wait(20000));
    // Without the drain and the extra event round, a second loadFinished still on its way would go
    // unnoticed and the count of 1 would prove little.
    QVERIFY(drainLink());
    QCoreApplication::processEvents();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(panel.chain().cursor(), 0);
    for (int row = 0; row < panel.rowCount(); ++row) {
        const ExposureControl* control = panel.control(row);
        QVERIFY2(!control->menu().items.isEmpty(), qPrintable(panel.definition(row).label));
        QCOMPARE(control->label(), panel.definition(row).label);
    }
    // The shutter field is the camera's own index of the current speed.
    const ExposureControl* shutter = panel.control(1);
    // The selected position is used as a list index without a check, so this relies on the shutter
    // menu having a selection.
    const auto& item = shutter->menu().items[shutter->menu().selected];
    QCOMPARE(item.value, shutter->model().current());
    QCOMPARE(shutter->currentIndex(), item.number);
    // Canon lists its shutter speeds reversed: position and index differ.
    QVERIFY(item.number != QString::number(shutter->menu().selected));
    // M allows no compensation: a disabled Canon control shows no value.
    QVERIFY(!panel.control(4)->isEnabled());
    // A selected item of -1 means that the control shows no choice, in contrast to the aperture
    // row below, which must have one in mode M.
    QCOMPARE(panel.control(4)->selectedItem(), -1);
    QVERIFY(panel.control(2)->isEnabled());
    QVERIFY(panel.control(2)->selectedItem() >= 0);
    const QByteArray preset = panel.presetData();
    // Eight separators make nine fields, one index for each row. A row in the middle without an
    // index would leave two separators side by side.
    QCOMPARE(preset.count('#'), 8);
    QVERIFY(!preset.contains("##")); // every row knows its index
}

void TestPanel::reloadDuringAPassRestartsFromRowZero() {
    PropertyPanelModel panel;
    QSignalSpy finished(&panel, &PropertyPanelModel::loadFinished);
    panel.reload();
    // Three logged requests prove that the first pass is well under way. Clearing the log then
    // leaves what the restart causes, plus at most one request of the old pass.
    QVERIFY(QTest::qWaitFor([&] { return m_box.loggedRequests().size() >= 3; }, 15000));
    m_box.box()->clearRequestLog();
    panel.reload();
    QVERIFY(finished.wait(20000));
    QVERIFY(drainLink());
    QCoreApplication::processEvents();
    // Two reloads give one loadFinished: the pass that was cut short does not report an end.
    QCOMPARE(finished.size(), 1);
    // After at most the reply under way, the new pass starts at row 0 and
    // goes through every row once.
    const QStringList log = m_box.loggedRequests();
    const qsizetype first = log.indexOf(u"1003:autoexposuremode"_s);
    // Position 0 means that the restart's request came first, position 1 that one request of the
    // old pass slipped in before it. Any later position would mean that the old pass kept going.
    QVERIFY2(first >= 0 && first <= 1, qPrintable(log.join(u", "_s)));
    QCOMPARE(log.count(u"1003:autoexposuremode"_s), 1);
}

void TestPanel::rowRefreshDuringAPassDoesNotStallIt() {
    PropertyPanelModel panel;
    QVERIFY(loadAll(panel));
    QSignalSpy finished(&panel, &PropertyPanelModel::loadFinished);
    panel.reload();
    // Refreshes of single rows overtake the pass's own loads of those rows.
    for (int round = 0; round < 3; ++round) {
        // The three rounds wait for the cursor to pass 0, 2 and 4, so the refreshes hit the pass
        // at different depths, for rows both behind and ahead of it.
        QVERIFY(QTest::qWaitFor([&] { return panel.chain().cursor() > round * 2; }, 15000));
        for (long code : {4002L, 4003L, 4004L, 4005L})
            panel.refreshProperty(code);
    }
    // The wait counts only a signal that arrives while it runs, so the pass must still be going
    // after the third round.
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.size(), 1);
    for (int row = 0; row < panel.rowCount(); ++row)
        QVERIFY(!panel.control(row)->menu().items.isEmpty());
}

void TestPanel::choiceSendsTheEntryNumber() {
    PropertyPanelModel panel;
    QVERIFY(loadAll(panel));
    ExposureControl* shutter = panel.control(1);
    // Picks an entry that is not the current one: the first, or the second if the first is
    // selected. Choosing the current entry would send nothing and the wait below would fail.
    const int tag = shutter->menu().selected == 0 ? 1 : 0;
    // The request carries the entry's number, not its position in the menu; on a Canon shutter
    // list the two differ. It is noted before the choice so that the expectation does not depend
    // on a later menu.
    const QString number = shutter->menu().items[tag].number;
    QSignalSpy changed(shutter, &ExposureControl::currentValueChanged);
    m_box.box()->clearRequestLog();
    shutter->chooseItem(tag);
    QVERIFY(changed.wait());
    // The signal's first argument is the code the property is read with, 4003, although the value
    // goes out through request 1004.
    QCOMPARE(changed.takeFirst().at(0).toLongLong(), 4003LL);
    QCOMPARE(m_box.loggedRequestsWithCodes({u"1004"_s}),
             QStringList{u"1004:shutterspeed="_s + number});
    QCOMPARE(shutter->currentIndex(), number);
    QCOMPARE(shutter->selectedItem(), tag);
    // The same index again sends nothing.
    shutter->chooseItem(tag);
    // Gives a request sent by mistake the time to reach the log before it is counted.
    QVERIFY(drainLink());
    QCOMPARE(m_box.loggedRequestsWithCodes({u"1004"_s}).size(), 1);
}

void TestPanel::refusedValueIsReadAgain() {
    PropertyPanelModel panel;
    QVERIFY(loadAll(panel));
    ExposureControl* aperture = panel.control(2);
    const int selected = aperture->selectedItem();
    QVERIFY(m_box.box()->addFault(u"1004=error:Busy"_s, true));
    QSignalSpy failed(aperture, &ExposureControl::sendFailed);
    QSignalSpy changed(aperture, &ExposureControl::currentValueChanged);
    m_box.box()->clearRequestLog();
    aperture->chooseItem(selected == 0 ? 1 : 0);
    QVERIFY(failed.wait());
    // The first argument of sendFailed carries the text the box answered with, so the user can be
    // told the reason.
    QVERIFY(failed.at(0).at(0).toString().contains(u"Busy"_s));
    QVERIFY(drainLink());
    QCoreApplication::processEvents();
    // A refused value must not be announced as a change, or listeners would take it as set.
    QCOMPARE(changed.size(), 0);
    QVERIFY(m_box.loggedRequests().contains(u"1003:aperture"_s)); // read again
    // What shows is what the camera reports now (this box applies the value
    // and then answers with the error), not what was tried.
    QVERIFY(QTest::qWaitFor([&] { return aperture->selectedItem() >= 0; }));
    // The wait above is needed because selectedItem can be -1, which would index outside the list
    // here.
    const auto& shown = aperture->menu().items[aperture->selectedItem()];
    QCOMPARE(shown.value, aperture->model().current());
    QCOMPARE(aperture->currentIndex(), shown.number);
}

void TestPanel::refreshReloadsOnlyItsRow() {
    PropertyPanelModel panel;
    QVERIFY(loadAll(panel));
    m_box.box()->clearRequestLog();
    // Code 4004 belongs to the ISO row and must lead to exactly one read. Code 4006 must lead to
    // none, so the log is compared as a whole list and not searched for one entry.
    panel.refreshProperty(4004);
    panel.refreshProperty(4006); // not a panel refresh
    QVERIFY(drainLink());
    QStringList gets = m_box.loggedRequests();
    gets.removeAll(u"1018"_s); // the drain
    QCOMPARE(gets, QStringList{u"1003:iso"_s});
}

void TestPanel::presetSavedAndLoadedBack() {
    PropertyPanelModel panel;
    panel.setPresetPauseMs(10);
    QVERIFY(loadAll(panel));
    const QString path = m_dir.filePath(u"evening.ZUNO"_s);
    const StorageResult<QString> saved = panel.savePreset(path);
    QVERIFY(saved.ok());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // The file holds the bare indexes joined by separators, with no line end, and is compared byte
    // for byte.
    QCOMPARE(data, panel.currentIndexes().join(u'#').toUtf8());
    QVERIFY(!data.endsWith('\n'));

    // Change two values, then load the preset: only those two go out.
    for (int row : {1, 2}) {
        ExposureControl* control = panel.control(row);
        QSignalSpy changed(control, &ExposureControl::currentValueChanged);
        control->chooseItem(control->selectedItem() == 0 ? 1 : 0);
        // Each change is confirmed before the next, so both have reached the box before the log is
        // cleared and cannot be mistaken for requests of the preset.
        QVERIFY(changed.wait());
    }
    // Kept to show at the end that the preset really moved the values away from these.
    const QStringList changedIndexes = panel.currentIndexes();
    m_box.box()->clearRequestLog();
    const PresetFormat::Parsed preset = panel.readPreset(data);
    QVERIFY2(preset.ok(), qPrintable(preset.problem));
    QSignalSpy applied(&panel, &PropertyPanelModel::presetApplied);
    QSignalSpy finished(&panel, &PropertyPanelModel::loadFinished);
    QVERIFY(panel.applyPreset(preset));
    // Applying a preset ends with a reload of the rows, so loadFinished is the signal to wait for;
    // presetApplied has come by then.
    QVERIFY(finished.wait(20000));
    QCOMPARE(applied.size(), 1);
    // The argument lists the rows that were sent. Rows whose index already matches the preset are
    // left out.
    QCOMPARE(applied.at(0).at(0).value<QList<int>>(), (QList<int>{1, 2}));
    const QStringList sets = m_box.loggedRequestsWithCodes({u"1004"_s});
    QCOMPARE(sets.size(), 2);
    // A field's position in the preset is its row number: field 1 goes to the shutter speed, field
    // 2 to the aperture, and they are sent in row order.
    QCOMPARE(sets[0], u"1004:shutterspeed="_s + data.split('#')[1]);
    QCOMPARE(sets[1], u"1004:aperture="_s + data.split('#')[2]);
    QCOMPARE(panel.presetData(), data);
    QVERIFY(changedIndexes != panel.currentIndexes());
}

void TestPanel::unchangedPresetSendsNothing() {
    PropertyPanelModel panel;
    panel.setPresetPauseMs(10);
    QVERIFY(loadAll(panel));
    m_box.box()->clearRequestLog();
    QSignalSpy finished(&panel, &PropertyPanelModel::loadFinished);
    // The preset is made from the current values, so every row matches. The reload still takes
    // place, which gives the test a signal to wait for.
    QVERIFY(panel.applyPreset(panel.readPreset(panel.presetData())));
    QVERIFY(finished.wait(20000));
    QVERIFY(m_box.loggedRequestsWithCodes({u"1004"_s}).isEmpty());
    QVERIFY(m_box.loggedRequests().contains(u"1003:autoexposuremode"_s)); // rows reloaded
}

void TestPanel::refusedPresetSendsNothing() {
    PropertyPanelModel panel;
    QVERIFY(loadAll(panel));
    m_box.box()->clearRequestLog();
    // In turn: a field that is no number, a -1 on the ISO row of a Canon, ten fields for nine
    // rows, and an index of 99999 on the shutter row. The -1 is refused because of the brand;
    // nikonIsoTwoSteps has it accepted in the same field.
    for (const QByteArray& bad :
         {"1#x"_ba, "0#0#0#-1"_ba, "0#0#0#0#0#0#0#0#0#0"_ba, "0#99999"_ba}) {
        const PresetFormat::Parsed preset = panel.readPreset(bad);
        QVERIFY2(!preset.ok(), bad.constData());
        QVERIFY(!preset.problem.isEmpty());
        // applyPreset itself turns down a failed parse, so a caller that forgot to ask ok() would
        // still send nothing.
        QVERIFY(!panel.applyPreset(preset));
    }
    QVERIFY(drainLink());
    QVERIFY(m_box.loggedRequestsWithCodes({u"1004"_s}).isEmpty());
}

void TestPanel::presetNotSavedFromUnreadRows() {
    PropertyPanelModel panel;
    // One try for each row, so that the pass in which the reads fail ends quickly.
    panel.chain().setRetryPolicy(RetryPolicy::fixed(1, 1));
    QVERIFY(loadAll(panel));
    // The values of the earlier pass are still there, but no longer the camera's.
    QVERIFY(m_box.box()->addFault(u"1003=error:Busy"_s, false));
    // This pass also counts as finished, since failed rows are skipped. The panel therefore has to
    // remember that they failed, and savePreset must ask for that rather than for the presence of
    // values.
    QVERIFY(loadAll(panel));
    const QString path = m_dir.filePath(u"unread.ZUNO"_s);
    const StorageResult<QString> refused = panel.savePreset(path);
    m_box.box()->clearFaults();
    QVERIFY(!refused.ok());
    // The storage error wraps the link error that caused it, so both its code and the box's own
    // text stay available to the caller.
    QCOMPARE(refused.error->kind, StorageError::Kind::TransferFailed);
    QVERIFY(refused.error->transfer);
    QCOMPARE(refused.error->transfer->code, 2002);
    QVERIFY2(refused.error->description.contains(u"Busy"_s),
             qPrintable(refused.error->description));
    // The refusal comes before anything is written: not even an empty file is left at the path.
    QVERIFY(!QFile::exists(path));

    // A later pass without failures lifts the refusal, with the same panel and the same path.
    QVERIFY(loadAll(panel));
    QVERIFY(panel.savePreset(path).ok());
    QVERIFY(QFile::exists(path));
}

void TestPanel::nikonIsoTwoSteps() {
    m_box.reset(u"nikon"_s);
    identifyAs(u"Nikon"_s, u"Nikon D750"_s);
    PropertyPanelModel panel;
    QVERIFY(loadAll(panel));
    ExposureControl* iso = panel.control(3);
    QCOMPARE(iso->getCode(), 40042L);
    QCOMPARE(iso->setCode(), 50042L);
    // value(0) gives an empty item for an empty list, so a menu that failed to load fails the
    // comparison instead of reading outside the list.
    QCOMPARE(iso->menu().items.value(0).value, u"Auto"_s);
    QVERIFY(!iso->isAutoISO());
    QVERIFY(iso->currentIndex() != u"-1"_s);

    QSignalSpy changed(iso, &ExposureControl::currentValueChanged);
    m_box.box()->clearRequestLog();
    iso->chooseItem(0); // "Auto"
    QVERIFY(changed.wait());
    // On this property 0 switches automatic ISO on and 1 switches it off. Choosing "Auto" needs
    // the switch alone; no ISO value follows.
    QCOMPARE(m_box.loggedRequestsWithCodes({u"1004"_s}), QStringList{u"1004:autoiso=0"_s});
    // Automatic ISO has no entry number of the camera's own, so the row reports -1, and the same
    // -1 is written to a preset.
    QCOMPARE(iso->currentIndex(), u"-1"_s);
    QVERIFY(panel.presetData().split('#')[3] == "-1");

    m_box.box()->clearRequestLog();
    iso->chooseItem(2);
    QVERIFY(changed.wait());
    // Leaving automatic takes two requests in this order, first the switch off and then the value.
    // The change is announced after both, as the log already holds the two when the wait returns.
    QCOMPARE(m_box.loggedRequestsWithCodes({u"1004"_s}),
             (QStringList{u"1004:autoiso=1"_s, u"1004:iso="_s + iso->menu().items[2].number}));

    // A preset's -1 on the ISO row switches automatic ISO on again.
    QStringList fields = panel.currentIndexes();
    fields[3] = u"-1"_s;
    m_box.box()->clearRequestLog();
    QSignalSpy finished(&panel, &PropertyPanelModel::loadFinished);
    panel.setPresetPauseMs(10);
    QVERIFY(panel.applyPreset(panel.readPreset(fields.join(u'#').toUtf8())));
    QVERIFY(finished.wait(20000));
    QCOMPARE(m_box.loggedRequestsWithCodes({u"1004"_s}), QStringList{u"1004:autoiso=0"_s});
    QVERIFY(iso->isAutoISO());
    QCOMPARE(iso->model().current(), u"Auto"_s);
}

void TestPanel::failingRowRetriedThenSkipped() {
    QList<int> calls;
    // The loader answers inside the call, so this also covers a chain whose rows complete at once.
    // Row 1 fails with an error worth repeating, row 2 with one that a repeat cannot cure.
    PropertyLoadChain chain(4, [&](int row, PropertyLoadChain::RowDone done) {
        calls << row;
        if (row == 1)
            done(ZunoError{ZunoErrorCode::BoxUnknownError, u"Unknown Error"_s});
        else if (row == 2)
            done(ZunoError::tableMiss(2003));
        else
            done(std::nullopt);
    });
    chain.setRetryPolicy(RetryPolicy::fixed(3, 1));
    QSignalSpy finished(&chain, &PropertyLoadChain::finished);
    QSignalSpy failed(&chain, &PropertyLoadChain::rowFailed);
    chain.start();
    // wait sees only signals that come after start() has returned, so the chain must report its
    // end from the event loop even though every loader answered at once.
    QVERIFY(finished.wait());
    // Row 1 is called three times, the limit set by the policy, while row 2 is called once. Both
    // end up in failedRows, and row 3 is still loaded.
    QCOMPARE(calls, (QList<int>{0, 1, 1, 1, 2, 3}));
    QCOMPARE(chain.failedRows(), (QSet<int>{1, 2}));
    QCOMPARE(failed.size(), 2);
    QCOMPARE(chain.state(), PropertyLoadChain::State::Idle);
    // A loader that answers twice for a row does not skip the next one.
    calls.clear();
    PropertyLoadChain twice(3, [&](int row, PropertyLoadChain::RowDone done) {
        calls << row;
        // The first answer moves the chain on; the second belongs to a row already done and must
        // be ignored. If it counted, a row would be missing from the calls or the end would be
        // reported twice.
        done(std::nullopt);
        done(std::nullopt);
    });
    QSignalSpy twiceFinished(&twice, &PropertyLoadChain::finished);
    twice.start();
    QVERIFY(twiceFinished.wait());
    QCOMPARE(calls, (QList<int>{0, 1, 2}));
    QCOMPARE(twiceFinished.size(), 1);
}

QTEST_MAIN(TestPanel)
#include "tst_panel.moc"
