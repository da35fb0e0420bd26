#include "LinkOutcome.h"
#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "app/FeaturePopover.h"
#include "base/NotificationCenter.h"
#include "base/PreferenceKeys.h"
#include "base/ZUNODefaults.h"
#include "base/ZUNOGlobal.h"
#include "core/FeatureEnableRule.h"
#include "core/FeatureModes.h"
#include "programs/PropertyPanelModel.h"
#include "screens/programs/DefaultView.h"
#include "screens/programs/MasterPopUpButton.h"
#include "screens/programs/MasterViewController.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The property panel with real widgets against the simulated box.
class TestPropertyPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void rowsShowTheCamera();
    void choosingSendsAndShows();
    void presetRoundTrip();
    void refusedPresetSaysWhy();
    void presetDialogsOpenInThePresetsFolder();
    void disabledPanelSendsNothing();
    void quickMenuFollowsTheMode();
    void quickMenuNikonIso();
    void featurePickerSaysWhy();

private:
    QStringList sets() const;
    bool load(MasterViewController& panel);
    SimulatedBox m_box;
    // One folder for the whole run, deleted with the test object; the preset files are written
    // here.
    QTemporaryDir m_dir;
};

void TestPropertyPanel::initTestCase() {
    isolateUserStores();
    QVERIFY(ScreenTest::prepareApplication());
    QVERIFY(m_box.start());
}

void TestPropertyPanel::init() {
    m_box.reset();
    identifyAs(u"Canon"_s, u"Canon EOS 80D"_s);
    // The shooting mode is global and outlives a test: quickMenuFollowsTheMode(), for one, leaves
    // it at Bulb.
    ZUNOGlobal::sharedInstance().setShootingMode(u"M"_s);
    ZUNODefaults::setPropertyStatus(511);
    ZUNODefaults::setModeSettable(true);
}

QStringList TestPropertyPanel::sets() const {
    return m_box.loggedRequestsStartingWith(u"1004"_s);
}

bool TestPropertyPanel::load(MasterViewController& panel) {
    QSignalSpy finished(&panel, &MasterViewController::loadFinished);
    // Has to come before reload(), because a disabled panel asks the box for nothing.
    panel.setButtonsEnabled(true);
    panel.reload();
    // wait() counts only signals that arrive while it waits, so this relies on loading to finish
    // later, through the event loop.
    return finished.wait(20000);
}

void TestPropertyPanel::rowsShowTheCamera() {
    MasterViewController panel;
    panel.setCameraName(u"Canon EOS 80D"_s);
    panel.resize(200, 620);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QVERIFY(!panel.button(1)->isEnabled()); // nothing loaded yet
    QVERIFY(load(panel));
    MasterPopUpButton* shutter = panel.button(1);
    QVERIFY(shutter->isEnabled());
    QCOMPARE(shutter->count(), int(panel.model()->control(1)->menu().items.size()));
    QCOMPARE(shutter->currentText(), panel.model()->control(1)->model().current());
    // M allows no compensation: the Canon control is disabled and shows no value.
    QVERIFY(!panel.button(4)->isEnabled());
    // A combo box index of -1 means that no entry is selected.
    QCOMPARE(panel.button(4)->currentIndex(), -1);
    QVERIFY(ScreenTest::saveScreenshot(panel, u"propertypanel"_s));
}

void TestPropertyPanel::choosingSendsAndShows() {
    MasterViewController panel;
    QVERIFY(load(panel));
    MasterPopUpButton* aperture = panel.button(2);
    // Picks an entry other than the current one, so that there is a real change: from 3 it goes to
    // 0, from 0 to 1.
    const int target = aperture->currentIndex() == 0 ? 1 : 0;
    // The request carries the number of the menu item, not its label. Menu items and button
    // entries share the same index.
    const QString number = panel.model()->control(2)->menu().items[target].number;
    QSignalSpy changed(panel.model()->control(2), &ExposureControl::currentValueChanged);
    m_box.box()->clearRequestLog();
    // A combo box emits activated() for a user's choice, not for setCurrentIndex(). Emitting it by
    // hand does not move the index, so the check below shows that the button followed the control.
    Q_EMIT aperture->activated(target);
    QVERIFY(changed.wait());
    QCOMPARE(sets(), QStringList{u"1004:aperture="_s + number});
    QCOMPARE(aperture->currentIndex(), target);
    QVERIFY(aperture->toolTip().isEmpty());

    // A refused value says why in the tooltip and shows the camera's value.
    QVERIFY(m_box.box()->addFault(u"1004=error:Busy"_s, true));
    QSignalSpy failed(panel.model()->control(2), &ExposureControl::sendFailed);
    // The target is now the current value, so this asks for the other one of entries 0 and 1.
    Q_EMIT aperture->activated(target == 0 ? 1 : 0);
    QVERIFY(failed.wait());
    QVERIFY(aperture->toolTip().contains(u"Busy"_s));
}

void TestPropertyPanel::presetRoundTrip() {
    MasterViewController panel;
    panel.model()->setPresetPauseMs(10);
    QVERIFY(load(panel));
    const QString path = m_dir.filePath(u"studio.ZUNO"_s);
    QCOMPARE(panel.savePresetTo(path), QString());
    // The title is the file name without its folder and extension.
    QCOMPARE(panel.presetTitle(), u"studio"_s);
    const QByteArray saved = panel.model()->presetData();

    QSignalSpy changed(panel.model()->control(1), &ExposureControl::currentValueChanged);
    // Only the shutter speed is moved away from the saved preset, so loading the preset has one
    // value to restore.
    Q_EMIT panel.button(1)->activated(panel.button(1)->currentIndex() == 0 ? 1 : 0);
    QVERIFY(changed.wait());
    m_box.box()->clearRequestLog();
    QSignalSpy finished(&panel, &MasterViewController::loadFinished);
    // An empty string means the file was accepted. The values are sent afterwards, and
    // loadFinished tells when that is done.
    QCOMPARE(panel.loadPresetFrom(path), QString());
    QVERIFY(finished.wait(20000));
    // Preset fields are separated by '#', and the one at index 1 is the shutter speed. Values that
    // already match the camera are not sent again, hence a single request.
    QCOMPARE(sets(), QStringList{u"1004:shutterspeed="_s + QString::fromUtf8(saved.split('#')[1])});
    QCOMPARE(panel.model()->presetData(), saved);
}

void TestPropertyPanel::presetDialogsOpenInThePresetsFolder() {
    ZUNODefaults::setAndSyncObject(QVariant(),
                                   QString::fromLatin1(PreferenceKeys::kPresetFolderKey));
    const QString presets =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/Presets"_s;
    QDir(presets).removeRecursively();
    const auto openDialog = [](MasterViewController& panel, const char* button) {
        panel.findChild<QPushButton*>(QString::fromLatin1(button))->click();
        return panel.findChild<QFileDialog*>();
    };
    {
        MasterViewController panel;
        panel.show();
        QVERIFY(load(panel));
        // First use: the presets folder of the application's data, made now.
        QPointer<QFileDialog> save = openDialog(panel, "saveButton");
        QVERIFY(save);
        QCOMPARE(save->directory().absolutePath(), presets);
        QVERIFY(QFileInfo(presets).isDir());
        QVERIFY(save->directory().absolutePath() != QDir::currentPath());
        // Saved elsewhere: that folder is where the next dialog opens.
        const QString path = m_dir.filePath(u"elsewhere.ZUNO"_s);
        save->selectFile(path);
        QVERIFY(QMetaObject::invokeMethod(save, "accept"));
        QTRY_VERIFY(save.isNull());
        QVERIFY(QFileInfo::exists(path));
        QPointer<QFileDialog> opened = openDialog(panel, "loadButton");
        QVERIFY(opened);
        QCOMPARE(opened->directory().absolutePath(), QDir(m_dir.path()).absolutePath());
        opened->reject();
        QTRY_VERIFY(opened.isNull());
    }
    // Remembered for the next panel (and run) too.
    MasterViewController again;
    again.show();
    QVERIFY(load(again));
    QPointer<QFileDialog> opened = openDialog(again, "loadButton");
    QVERIFY(opened);
    QCOMPARE(opened->directory().absolutePath(), QDir(m_dir.path()).absolutePath());
    opened->reject();
    // A remembered folder that is gone: back to the presets folder.
    ZUNODefaults::setAndSyncObject(m_dir.filePath(u"gone"_s),
                                   QString::fromLatin1(PreferenceKeys::kPresetFolderKey));
    QTRY_VERIFY(opened.isNull());
    opened = openDialog(again, "loadButton");
    QVERIFY(opened);
    QCOMPARE(opened->directory().absolutePath(), presets);
    opened->reject();
}

void TestPropertyPanel::refusedPresetSaysWhy() {
    MasterViewController panel;
    QVERIFY(load(panel));
    QFile file(m_dir.filePath(u"broken.ZUNO"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The third field is not a number, and the message counts fields from one. The first two are
    // readable, yet they must not be sent either: a preset is applied whole or not at all.
    file.write("1#2#x");
    file.close();
    m_box.box()->clearRequestLog();
    const QString problem = panel.loadPresetFrom(file.fileName());
    QVERIFY2(problem.contains(u"Field 3"_s), qPrintable(problem));
    QVERIFY(drainLink());
    QVERIFY(sets().isEmpty());
    QCOMPARE(panel.presetTitle(), QString());
}

void TestPropertyPanel::disabledPanelSendsNothing() {
    MasterViewController panel;
    QVERIFY(load(panel));
    panel.setButtonsEnabled(false);
    QVERIFY(!panel.findChild<QPushButton*>(u"loadButton"_s)->isEnabled());
    for (int row = 0; row < 9; ++row)
        QVERIFY(!panel.button(row)->isEnabled());
    m_box.box()->clearRequestLog();
    // A reload of a disabled panel is still counted, so the counter proves that the call arrived
    // although no request follows.
    const int before = panel.reloadCount();
    panel.reload();
    QCOMPARE(panel.reloadCount(), before + 1);
    QVERIFY(drainLink());
    QCOMPARE(m_box.loggedRequests(), QStringList{u"1018"_s}); // only the drain
}

void TestPropertyPanel::quickMenuFollowsTheMode() {
    ZUNOGlobal::sharedInstance().setShootingMode(u"Tv"_s);
    DefaultView quick;
    quick.setPauseMs(10);
    quick.show();
    QVERIFY(QTest::qWaitForWindowExposed(&quick));
    QSignalSpy loaded(&quick, &DefaultView::loaded);
    quick.reload();
    QVERIFY(loaded.wait(15000));
    // In Tv the photographer sets the shutter speed and the camera picks the aperture, so aperture
    // is not offered.
    const QStringList expected{u"Shutter Speed"_s, u"ISO"_s, u"Exposure Comp."_s};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(quick.button(i)->isVisible());
        QCOMPARE(quick.caption(i)->text(), ZunoTexts::localized(expected[i]));
        QVERIFY(quick.button(i)->count() > 0);
    }
    QVERIFY(ScreenTest::saveScreenshot(quick, u"quickmenu"_s));

    // An accepted value asks the panel and the readouts to refresh.
    QSignalSpy refresh(NotificationCenter::sharedInstance(),
                       &NotificationCenter::NotificationPropertyRefresh);
    Q_EMIT quick.button(0)->activated(quick.button(0)->currentIndex() == 0 ? 1 : 0);
    QVERIFY(refresh.wait());
    QCOMPARE(refresh.at(0).at(0).toString(), u"4003"_s);

    // Bulb has no quick menu: everything hides and nothing is read.
    ZUNOGlobal::sharedInstance().setShootingMode(u"Bulb"_s);
    m_box.box()->clearRequestLog();
    quick.reload();
    // The first load gave one signal, this one makes two. Comparing the total also works if loaded
    // is emitted inside reload(), which wait() would miss.
    QVERIFY(QTest::qWaitFor([&] { return loaded.size() == 2; }));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!quick.button(i)->isVisible());
        QVERIFY(!quick.caption(i)->isVisible());
    }
    QVERIFY(drainLink());
    QCOMPARE(m_box.loggedRequests(), QStringList{u"1018"_s});
}

void TestPropertyPanel::quickMenuNikonIso() {
    // Replaces the Canon box from init(); the identity is changed with it so that both describe
    // the same make.
    m_box.reset(u"nikon"_s);
    identifyAs(u"Nikon"_s, u"Nikon D750"_s);
    ZUNOGlobal::sharedInstance().setShootingMode(u"M"_s);
    DefaultView quick;
    quick.setPauseMs(10);
    QSignalSpy loaded(&quick, &DefaultView::loaded);
    quick.reload();
    QVERIFY(loaded.wait(15000));
    ExposureControl* iso = quick.control(2); // "ISO" in the M list
    // The literal is a long because QCOMPARE needs both sides to have the same type.
    QCOMPARE(iso->getCode(), 40042L);
    QCOMPARE(quick.button(2)->itemText(0), u"Auto"_s);
    QVERIFY(m_box.loggedRequests().contains(u"1003:autoiso"_s));
}

void TestPropertyPanel::featurePickerSaysWhy() {
    // Clears bit 2 and keeps the others: 31 - 4 = 27.
    ZUNODefaults::setFunctionStatus(31 & ~(1 << 2)); // no focus stacking
    ZUNODefaults::setCameraModel(u"Canon EOS 5D Mark III"_s);
    ZUNOGlobal::sharedInstance().setShootingMode(u"M"_s);
    FeaturePopover picker;
    picker.featureEnableCheck();
    const auto tip = [&](long mode) { return picker.buttonFor(mode)->toolTip(); };
    QVERIFY(!picker.buttonFor(FeatureModes::kBulb)->isEnabled());
    // Two causes, two texts: bulb is refused because of the camera model, focus stacking because
    // of the status bit cleared above.
    QCOMPARE(tip(FeatureModes::kBulb), ZunoTexts::localized(FeatureEnableRule::kReasonModel));
    QCOMPARE(tip(FeatureModes::kFocusStacking),
             ZunoTexts::localized(FeatureEnableRule::kReasonCamera));
    QVERIFY(picker.buttonFor(FeatureModes::kBracketing)->isEnabled());
    QVERIFY(tip(FeatureModes::kBracketing).isEmpty());
    // In the camera's bulb mode the program is available again.
    ZUNOGlobal::sharedInstance().setShootingMode(u"BULB"_s);
    // The check is run again by hand after the mode change. It must also remove the old reason, or
    // an enabled button would still explain why it is disabled.
    picker.featureEnableCheck();
    QVERIFY(picker.buttonFor(FeatureModes::kBulb)->isEnabled());
    QVERIFY(tip(FeatureModes::kBulb).isEmpty());
}

QTEST_MAIN(TestPropertyPanel)
#include "tst_propertypanel.moc"
