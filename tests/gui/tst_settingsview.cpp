/*
 * Drives a real SettingsViewController with clicks, keys and wheel notches, and checks what
 * reaches the stored preferences, the simulated camera box, the caches and the download folder.
 * Preferences, run flags, file manager and notification centre are process-wide, so init() puts
 * the state the tests share back to its start before each function and each data row. A test
 * stores its starting values first and builds the panel second, because the panel takes its
 * initial state from them. Controls are then found by object name, so those names are part of what
 * is tested. Tests that depend on the camera brand call identify() before building the panel.
 */
#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "core/CameraIdentifier.h"
#include "link/runner/SocketSemaphore.h"
#include "screens/box/SettingsViewController.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"
#include "widgets/ElidedLabel.h"
#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

// Stands in for the desktop's file browser.
class FileBrowser : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival, so one comparison checks both how often the browser was asked and
    // for which folder.
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by its name, given as the string "open", so it has to remain a
    // slot with a single QUrl parameter; a rename here would compile and fail at run time.
    void open(const QUrl& url) { opened << url; }
};

// The preferences panel: every control starts from and writes its
// preference, the controls that follow others, the Nikon burst row against
// the simulated box, the caches and the download folder.
class TestSettingsView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void initialStates_data();
    void initialStates();
    void switchesWrite_data();
    void switchesWrite();
    void popupsWrite_data();
    void popupsWrite();
    void popupsListTheirTitles();
    void popupsTakeTheWheelOnlyWhenFocused_data();
    void popupsTakeTheWheelOnlyWhenFocused();
    void autoDownloadFollowsThumbnails();
    void peakingGridHistogramEnableTheirPopups();
    void burstRowOnlyForNikon_data();
    void burstRowOnlyForNikon();
    void clearCache();
    void clearingOvertakesAMeasurementUnderWay();
    void chooseDownloadFolder();
    void connectionControlsFollowTheNotification();
    void layoutKeepsControlsAtTheirSize_data();
    void layoutKeepsControlsAtTheirSize();
    void layoutDoesNotDriftInAWideWindow();
    void captionsGreyWithTheirControls();
    void showFolderWithoutFileBrowserWarns();
    void cacheSizesLogOnlyOnRequest();

private:
    static const QStringList& panelKeys();
    void identify(const QString& personality);
    // Finds a control by type and object name. A miss ends the whole test run through qFatal, so
    // callers use the pointer without a null check. QVERIFY would not do here: it leaves with a
    // bare return, which a function with a result cannot have.
    template <class T> T* control(SettingsViewController& panel, const QString& name) {
        auto* found = panel.findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }

    // One box serves the whole run. It is started once and reset between tests, not restarted.
    SimulatedBox m_box;
};

void TestSettingsView::initTestCase() {
    // Has to come before anything touches preferences or caches, because the tests overwrite and
    // delete both.
    isolateUserStores();
    // A failed check in initTestCase makes Qt Test skip all the test functions, so nothing runs
    // without an application or a box.
    QVERIFY(ScreenTest::prepareApplication());
    QVERIFY(m_box.start());
}

// Shared by init(), which clears these keys, and by initialStates(), which checks that building
// the panel left them alone. A preference added to the panel belongs here too; otherwise its value
// would leak from one test into the next and a stray write to it would go unnoticed.
const QStringList& TestSettingsView::panelKeys() {
    static const QStringList keys{
        ZUNODefaults::kAutoThumbnailsKey, ZUNODefaults::kIgnoreRawThumbnailKey,
        ZUNODefaults::kAutoDownloadKey,   ZUNODefaults::kAutoRenameKey,
        ZUNODefaults::kAFModeKey,         ZUNODefaults::kDescendKey,
        ZUNODefaults::kFocusStepSizeKey,  ZUNODefaults::kLiveviewAtStartupKey,
        ZUNODefaults::kKeepLiveviewKey,   ZUNODefaults::kFocusPeakingKey,
        ZUNODefaults::kPeakingColorKey,   ZUNODefaults::kPeakingLevelKey,
        ZUNODefaults::kGridKey,           ZUNODefaults::kGridColorKey,
        ZUNODefaults::kHistogramKey,      ZUNODefaults::kColorSpaceKey,
        ZUNODefaults::kBurstNumberKey,    ZUNODefaults::kRouterCurrentSSIDKey};
    return keys;
}

// Qt Test calls this before each test function and also before each data row, so rows do not
// inherit each other's preferences.
void TestSettingsView::init() {
    // An invalid QVariant leaves the key with nothing stored, so the built-in defaults apply
    // again, for example thumbnails on and automatic download off.
    for (const QString& key : panelKeys())
        ZUNODefaults::setAndSyncObject(QVariant(), key);
    m_box.reset();
    RunFlags::sharedInstance().setCurrConnStatus(0);
    // Drops a folder set by an earlier test, such as the one of 300 or more characters in the
    // layout rows.
    ZUNOFileManager::sharedInstance().setDirImageDownload(std::nullopt);
}

// Gives the box a personality and runs the identification against it, so that a panel built
// afterwards sees that camera. Identification answers through a callback, so the event loop is
// kept turning for up to ten seconds. A failed check returns from this helper alone; the calling
// test carries on, already marked as failed.
void TestSettingsView::identify(const QString& personality) {
    m_box.reset(personality);
    bool done = false;
    // The callback writes to a local variable by reference, so the wait for it has to stay in this
    // same function.
    CameraIdentifier::identify(0, [&](const CameraIdentifier::Result&) { done = true; });
    QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
}

void TestSettingsView::initialStates_data() {
    // Preference key -> value, written before the panel is built. A key left out stays unset and
    // tests the default.
    QTest::addColumn<QVariantMap>("stored");
    // objectName -> checked state (switches) or selected tag (pop-ups)
    QTest::addColumn<QVariantMap>("shown");
    // Exhaustive, unlike the column before it: any check box or pop-up not named here has to be
    // enabled.
    QTest::addColumn<QStringList>("disabled");

    // The defaults are not simply the first items: the sort order shows tag 1 and the focus step
    // tag 2. Four pop-ups are disabled because peaking, grid and histogram, which they depend on,
    // start switched off.
    QTest::newRow("nothing stored")
        << QVariantMap{} << QVariantMap{{"thumbSwitch", true},     {"ignoreRawThumbSwitch", true},
                                        {"downloadSwitch", false}, {"renameSwitch", false},
                                        {"focusSwitch", false},    {"sortButton", 1},
                                        {"focusAdjustButton", 2},  {"peakingSwitch", false},
                                        {"gridSwitch", false},     {"histogramSwitch", false}}
        << QStringList{"peakingColorButton", "peakingLevelButton", "gridColorButton",
                       "colorSpaceButton"};
    // AF mode, grid and histogram are stored as the number 1 and not as true, and still have to
    // show as checked switches. Thumbnails stay on in this row because the download switch could
    // not be on without them.
    QTest::newRow("everything on")
        << QVariantMap{{ZUNODefaults::kAutoThumbnailsKey, true},
                       {ZUNODefaults::kIgnoreRawThumbnailKey, false},
                       {ZUNODefaults::kAutoDownloadKey, true},
                       {ZUNODefaults::kAutoRenameKey, true},
                       {ZUNODefaults::kAFModeKey, 1},
                       {ZUNODefaults::kDescendKey, 0},
                       {ZUNODefaults::kFocusStepSizeKey, 0},
                       {ZUNODefaults::kLiveviewAtStartupKey, true},
                       {ZUNODefaults::kKeepLiveviewKey, true},
                       {ZUNODefaults::kFocusPeakingKey, true},
                       {ZUNODefaults::kPeakingColorKey, 2},
                       {ZUNODefaults::kPeakingLevelKey, 1},
                       {ZUNODefaults::kGridKey, 1},
                       {ZUNODefaults::kGridColorKey, 2},
                       {ZUNODefaults::kHistogramKey, 1},
                       {ZUNODefaults::kColorSpaceKey, 2}}
        << QVariantMap{{"thumbSwitch", true},     {"ignoreRawThumbSwitch", false},
                       {"downloadSwitch", true},  {"renameSwitch", true},
                       {"focusSwitch", true},     {"sortButton", 0},
                       {"focusAdjustButton", 0},  {"startupSwitch", true},
                       {"liveSwitch", true},      {"peakingSwitch", true},
                       {"peakingColorButton", 2}, {"peakingLevelButton", 1},
                       {"gridSwitch", true},      {"gridColorButton", 2},
                       {"histogramSwitch", true}, {"colorSpaceButton", 2}}
        << QStringList{};
    // Whatever autoDownload holds, it is off and fixed without thumbnails.
    QTest::newRow("download stored without thumbnails")
        << QVariantMap{{ZUNODefaults::kAutoThumbnailsKey, false},
                       {ZUNODefaults::kAutoDownloadKey, true}}
        << QVariantMap{{"thumbSwitch", false}, {"downloadSwitch", false}}
        << QStringList{"downloadSwitch", "peakingColorButton", "peakingLevelButton",
                       "gridColorButton", "colorSpaceButton"};
}

void TestSettingsView::initialStates() {
    QFETCH(QVariantMap, stored);
    QFETCH(QVariantMap, shown);
    QFETCH(QStringList, disabled);
    // Has to happen before the panel is constructed; the panel is expected to pick these values up
    // while it is being built.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        ZUNODefaults::setAndSyncObject(it.value(), it.key());

    SettingsViewController panel;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        // The name is tried as a switch first. If there is no such check box, it has to be a
        // pop-up, and control() aborts on a name that is neither. Pop-ups are compared by the tag
        // of the selected item, not by its position.
        if (auto* box = panel.findChild<QCheckBox*>(it.key()))
            QVERIFY2(box->isChecked() == it.value().toBool(), qPrintable(it.key()));
        else
            QVERIFY2(control<QComboBox>(panel, it.key())->currentData().toLongLong() ==
                         it.value().toLongLong(),
                     qPrintable(it.key()));
    }
    // Covers the whole widget tree, so a control nobody listed is checked as well. The test is an
    // exclusive or: with nothing stored, gridColorButton is listed and so must be disabled, while
    // sortButton is not listed and so must be enabled.
    for (QWidget* widget : panel.findChildren<QWidget*>()) {
        if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QComboBox*>(widget))
            QVERIFY2(widget->isEnabled() != disabled.contains(widget->objectName()),
                     qPrintable(widget->objectName()));
    }
    // Building the panel writes nothing.
    for (const QString& key : panelKeys())
        QCOMPARE(ZUNODefaults::objectForKey(key), stored.value(key));
    panel.resize(820, 480);
    // The row's tag becomes part of the picture's name, so rows do not overwrite each other:
    // "nothing stored" gives settings-initial-nothing-stored.
    QVERIFY(ScreenTest::saveScreenshot(
        panel, u"settings-initial-"_qs +
                   QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
}

// switchesWrite() stores nothing beforehand, so each switch named here has to be enabled by
// default. The download switch qualifies because thumbnails are on by default.
void TestSettingsView::switchesWrite_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::newRow("thumbnails") << u"thumbSwitch"_qs << ZUNODefaults::kAutoThumbnailsKey;
    QTest::newRow("raw") << u"ignoreRawThumbSwitch"_qs << ZUNODefaults::kIgnoreRawThumbnailKey;
    QTest::newRow("download") << u"downloadSwitch"_qs << ZUNODefaults::kAutoDownloadKey;
    QTest::newRow("rename") << u"renameSwitch"_qs << ZUNODefaults::kAutoRenameKey;
    QTest::newRow("auto focus") << u"focusSwitch"_qs << ZUNODefaults::kAFModeKey;
    QTest::newRow("startup") << u"startupSwitch"_qs << ZUNODefaults::kLiveviewAtStartupKey;
    QTest::newRow("keep") << u"liveSwitch"_qs << ZUNODefaults::kKeepLiveviewKey;
    QTest::newRow("peaking") << u"peakingSwitch"_qs << ZUNODefaults::kFocusPeakingKey;
    QTest::newRow("grid") << u"gridSwitch"_qs << ZUNODefaults::kGridKey;
    QTest::newRow("histogram") << u"histogramSwitch"_qs << ZUNODefaults::kHistogramKey;
}

// Clicks twice so that both directions are written whatever the default is: thumbSwitch starts on
// and stores false and then true, while renameSwitch starts off and stores true and then false.
void TestSettingsView::switchesWrite() {
    QFETCH(QString, name);
    QFETCH(QString, key);
    SettingsViewController panel;
    panel.show();
    auto* box = control<QCheckBox>(panel, name);
    QVERIFY(box->isEnabled());
    const bool before = box->isChecked();
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QCOMPARE(box->isChecked(), !before);
    // Read through toBool(), which accepts a stored true and a stored 1 alike; the switches do not
    // all have to use the same type.
    QCOMPARE(ZUNODefaults::objectForKey(key).toBool(), !before);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QCOMPARE(ZUNODefaults::objectForKey(key).toBool(), before);
}

// These rows also feed popupsTakeTheWheelOnlyWhenFocused(), which adds one of its own. A column
// added here needs a value in that row as well.
void TestSettingsView::popupsWrite_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("enabledBy"); // key switched on first, if any
    QTest::newRow("sort") << u"sortButton"_qs << ZUNODefaults::kDescendKey << QString();
    QTest::newRow("focus step") << u"focusAdjustButton"_qs << ZUNODefaults::kFocusStepSizeKey
                                << QString();
    QTest::newRow("peaking colour") << u"peakingColorButton"_qs << ZUNODefaults::kPeakingColorKey
                                    << ZUNODefaults::kFocusPeakingKey;
    QTest::newRow("peaking level") << u"peakingLevelButton"_qs << ZUNODefaults::kPeakingLevelKey
                                   << ZUNODefaults::kFocusPeakingKey;
    QTest::newRow("grid colour") << u"gridColorButton"_qs << ZUNODefaults::kGridColorKey
                                 << ZUNODefaults::kGridKey;
    QTest::newRow("colour space") << u"colorSpaceButton"_qs << ZUNODefaults::kColorSpaceKey
                                  << ZUNODefaults::kHistogramKey;
}

void TestSettingsView::popupsWrite() {
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QString, enabledBy);
    // The controlling switch is stored as on before the panel is built; otherwise the pop-up would
    // start disabled and could not be operated.
    if (!enabledBy.isEmpty())
        ZUNODefaults::setAndSyncObject(true, enabledBy);
    SettingsViewController panel;
    panel.show();
    // Attached after the panel is built and shown, so the list holds just what the key presses
    // below set off.
    QSignalSpy histogramChanged(NotificationCenter::sharedInstance(),
                                &NotificationCenter::ZUNOCameraHistogramDidChangeNotification);
    auto* popup = control<QComboBox>(panel, name);
    QVERIFY(popup->isEnabled());
    popup->setFocus();
    // Every item in turn, from the keyboard as a user would.
    QTest::keyClick(popup, Qt::Key_Home);
    // This alone proves little, since a missing value also converts to 0. The loop below is what
    // shows that choices are written.
    QCOMPARE(ZUNODefaults::objectForKey(key).toLongLong(), 0);
    // The stored value has to equal the item's position, so tags run from 0 in list order. With
    // three items, two presses of Down store 1 and then 2.
    for (int index = 1; index < popup->count(); ++index) {
        QTest::keyClick(popup, Qt::Key_Down);
        QCOMPARE(popup->currentIndex(), index);
        QCOMPARE(ZUNODefaults::objectForKey(key).toLongLong(), qint64(index));
    }
    // Only the colour space tells the histogram.
    QCOMPARE(histogramChanged.isEmpty(), name != u"colorSpaceButton");
}

// One notch down of the mouse wheel over `target`, delivered as the window
// system does: Qt gives focus by wheel, and hands an ignored event on to the
// parents.
static void wheelDown(QWidget* target) {
    const QPointF at = QRectF(target->rect()).center();
    // DefaultDeltasPerStep is 120, the angle delta of one wheel notch. A negative vertical value
    // turns the wheel towards the user, which moves a page down and a pop-up to its next item.
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(),
                      QPoint(0, -QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // QApplication considers giving focus by wheel just for spontaneous events. Without this mark,
    // a pop-up that still had QComboBox's default policy of taking focus by wheel would slip
    // through. Despite its name, the helper accepts events of other kinds than keys.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Not sendEvent(): that would mark the event as the application's own.
    qApp->notify(target, &wheel);
}

void TestSettingsView::popupsTakeTheWheelOnlyWhenFocused_data() {
    // The burst count is not among the shared rows because it needs an identified Nikon, which
    // popupsWrite() does not set up.
    popupsWrite_data();
    QTest::newRow("burst number") << u"photoNumberButton"_qs << ZUNODefaults::kBurstNumberKey
                                  << QString();
}

// Scrolling the page over a pop-up scrolls the page; only a pop-up chosen
// on purpose takes the wheel. For the burst count a stray notch would have
// told the camera.
void TestSettingsView::popupsTakeTheWheelOnlyWhenFocused() {
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(QString, enabledBy);
    const bool burst = name == u"photoNumberButton";
    // The camera has to be known before the panel is built, since the burst row shows for a Nikon
    // and not for a Canon.
    if (burst)
        identify(u"nikon"_qs);
    if (!enabledBy.isEmpty())
        ZUNODefaults::setAndSyncObject(true, enabledBy);
    SettingsViewController panel;
    // Kept low, so that the page is taller than the view and there is something to scroll.
    panel.resize(700, 300);
    panel.show();
    // A widget reports focus just while its window is active, so the hasFocus() checks below would
    // mean nothing before this.
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    auto* popup = control<QComboBox>(panel, name);
    QVERIFY(popup->isEnabled());
    popup->setCurrentIndex(0); // room to move down; writes nothing
    auto* scroll = panel.findChild<QScrollArea*>();
    QScrollBar* page = scroll->verticalScrollBar();
    // The pop-up in view, with room to scroll down.
    scroll->ensureWidgetVisible(popup);
    // A page already at its end could not move, and the check that it scrolled would fail. With a
    // maximum of 400 and a step of 20, a page standing at 400 is put back to 380, while one at 150
    // stays where it is.
    page->setValue(qMin(page->value(), page->maximum() - page->singleStep()));
    // Removes what the identification sent, so the log then holds traffic from the steps below.
    m_box.box()->clearRequestLog();

    // Puts the focus on something other than the pop-up, so that the first notch meets it
    // unfocused.
    control<QCheckBox>(panel, u"thumbSwitch"_qs)->setFocus();
    const int before = page->value();
    // The pop-up has to ignore this notch, so that the event climbs through its parents to the
    // scroll area.
    wheelDown(popup);
    QVERIFY(!popup->hasFocus());
    QCOMPARE(popup->currentIndex(), 0);
    // Stricter than comparing the index: even writing the present value back would leave something
    // stored and fail here.
    QCOMPARE(ZUNODefaults::objectForKey(key), QVariant());
    QVERIFY(page->value() > before);

    // Focused, it takes the wheel and the keys; the page stays.
    const int scrolled = page->value();
    popup->setFocus();
    QVERIFY(popup->hasFocus());
    wheelDown(popup);
    QCOMPARE(popup->currentIndex(), 1);
    // Compared with the item's data and not with its position, because the two differ for the
    // burst count: its second item, at index 1, stands for 2.
    QCOMPARE(ZUNODefaults::objectForKey(key).toLongLong(), popup->itemData(1).toLongLong());
    QCOMPARE(page->value(), scrolled);
    if (burst) {
        // The camera is told this choice, and was told nothing before it.
        // The keys are tried in burstRowOnlyForNikon: a second choice here
        // would race the answer to this one, which re-stores the count.
        const auto counts = [&] {
            QList<QByteArray> sent;
            // Keeps just the burst count messages, so other requests from the panel do not upset
            // the comparison.
            for (const auto& request : m_box.box()->requestLog())
                if (request.content.startsWith("burstnumber="))
                    sent << request.content;
            return sent;
        };
        // Compares the complete list and not just its last entry, so a message caused by the
        // unfocused notch would show up as an extra element.
        QVERIFY(
            QTest::qWaitFor([&] { return counts() == QList<QByteArray>{"burstnumber=2"}; }, 5000));
        // Lets the exchange finish while this test is still running. Its answer stores the count
        // again and could otherwise land after the next init() has cleared the preferences.
        QVERIFY(
            QTest::qWaitFor([] { return SocketSemaphore::sharedInstance()->pendingCount() == 0; }));
        return;
    }
    QTest::keyClick(popup, Qt::Key_Up);
    QCOMPARE(popup->currentIndex(), 0);
    QCOMPARE(ZUNODefaults::objectForKey(key).toLongLong(), popup->itemData(0).toLongLong());
}

void TestSettingsView::popupsListTheirTitles() {
    SettingsViewController panel;
    const auto titles = [&](const QString& name) {
        QStringList list;
        auto* popup = control<QComboBox>(panel, name);
        for (int i = 0; i < popup->count(); ++i)
            list << popup->itemText(i);
        return list;
    };
    // Warns about a key that has no text, because a mismatch between two lists of titles would not
    // point to a missing entry.
    const auto texts = [](const QStringList& keys) {
        QStringList list;
        for (const QString& key : keys) {
            if (!ZunoTexts::hasText(key))
                qWarning("no text for %s", qPrintable(key));
            list << ZunoTexts::localized(key);
        }
        return list;
    };
    // The order matters as much as the wording, since the position is what gets stored: Ascend
    // first means that 0 is ascending and 1 descending.
    QCOMPARE(titles(u"sortButton"_qs), texts({"Ascend", "Descend"}));
    QCOMPARE(titles(u"focusAdjustButton"_qs),
             texts({"Focus Step Small", "Focus Step Medium", "Focus Step Large"}));
    QCOMPARE(titles(u"peakingColorButton"_qs),
             texts({"Peaking Red", "Peaking Green", "Peaking Blue"}));
    QCOMPARE(titles(u"peakingLevelButton"_qs),
             texts({"Peaking Low", "Peaking Medium", "Peaking High"}));
    QCOMPARE(titles(u"gridColorButton"_qs), texts({"Grid Green", "Grid Red", "Grid White"}));
    QCOMPARE(titles(u"colorSpaceButton"_qs),
             texts({"Histogram Luma", "Histogram RGB", "Histogram Separate"}));
}

void TestSettingsView::autoDownloadFollowsThumbnails() {
    // Stored before the panel exists, so the download switch starts on; its default is off and
    // would hide the effect of the thumbnail switch.
    ZUNODefaults::setAutoDownload(true);
    SettingsViewController panel;
    panel.show();
    auto* thumbs = control<QCheckBox>(panel, u"thumbSwitch"_qs);
    auto* download = control<QCheckBox>(panel, u"downloadSwitch"_qs);
    QVERIFY(download->isChecked() && download->isEnabled());

    // Thumbnails are on by default, so this first click turns them off.
    QTest::mouseClick(thumbs, Qt::LeftButton, {}, thumbs->rect().center());
    QVERIFY(!download->isChecked());
    QVERIFY(!download->isEnabled());
    // The getter gives the effective setting, which is off without thumbnails, while the stored
    // value read next is still true. The two have to be kept apart.
    QVERIFY(!ZUNODefaults::autoDownload());
    // The stored choice is not written over; it counts again with thumbnails.
    QCOMPARE(ZUNODefaults::objectForKey(ZUNODefaults::kAutoDownloadKey), QVariant(true));
    // A disabled check box ignores the click, so neither the display nor the stored choice may
    // change.
    QTest::mouseClick(download, Qt::LeftButton, {}, download->rect().center());
    QVERIFY(!download->isChecked());

    QTest::mouseClick(thumbs, Qt::LeftButton, {}, thumbs->rect().center());
    QVERIFY(download->isEnabled());
    // The panel has to agree with the effective setting. The next check then pins it to true,
    // because two values of false would also agree.
    QCOMPARE(download->isChecked(), ZUNODefaults::autoDownload());
    QVERIFY(download->isChecked());
}

void TestSettingsView::peakingGridHistogramEnableTheirPopups() {
    // Both values differ from the defaults, so a reset or a reload can be told from a value that
    // was never touched.
    ZUNODefaults::setPeakingLevel(2);
    ZUNODefaults::setColorSpace(1);
    SettingsViewController panel;
    panel.show();
    const auto click = [&](const char* name) {
        auto* box = control<QCheckBox>(panel, QLatin1String(name));
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    };
    const auto enabled = [&](const char* name) {
        return control<QComboBox>(panel, QLatin1String(name))->isEnabled();
    };

    auto* level = control<QComboBox>(panel, u"peakingLevelButton"_qs);
    // The pop-up is still disabled at this point, yet already shows the stored level.
    QCOMPARE(level->currentIndex(), 2);
    click("peakingSwitch");
    QVERIFY(enabled("peakingColorButton") && enabled("peakingLevelButton"));
    // Switching peaking resets the stored level to its default, and the
    // pop-up shows that level.
    QVERIFY(!ZUNODefaults::objectForKey(ZUNODefaults::kPeakingLevelKey).isValid());
    QCOMPARE(ZUNODefaults::peakingLevel(), 0);
    QCOMPARE(level->currentIndex(), 0);
    // Stores a level again behind the panel's back, so the empty value checked after switching off
    // comes from that click and is not left over from switching on.
    ZUNODefaults::setPeakingLevel(1);
    click("peakingSwitch");
    QVERIFY(!enabled("peakingColorButton") && !enabled("peakingLevelButton"));
    QVERIFY(!ZUNODefaults::objectForKey(ZUNODefaults::kPeakingLevelKey).isValid());

    QVERIFY(!enabled("gridColorButton"));
    click("gridSwitch");
    QVERIFY(enabled("gridColorButton"));
    click("gridSwitch");
    QVERIFY(!enabled("gridColorButton"));

    auto* colorSpace = control<QComboBox>(panel, u"colorSpaceButton"_qs);
    // Makes the pop-up disagree with the stored 1. Setting the index from code stores nothing, so
    // the click that follows has to fetch the stored value again to show index 1.
    colorSpace->setCurrentIndex(0);
    click("histogramSwitch");
    QVERIFY(enabled("colorSpaceButton"));
    QCOMPARE(colorSpace->currentIndex(), 1); // the stored colour space
    click("histogramSwitch");
    QVERIFY(!enabled("colorSpaceButton"));
    QVERIFY(!panel.findChildren<QWidget*>().isEmpty());
}

void TestSettingsView::burstRowOnlyForNikon_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<bool>("row");
    QTest::newRow("nikon") << u"nikon"_qs << true;
    QTest::newRow("canon") << u"canon"_qs << false;
}

void TestSettingsView::burstRowOnlyForNikon() {
    QFETCH(QString, personality);
    QFETCH(bool, row);
    identify(personality);
    // Stored before the panel is built. Items start at 1, so 12 sits at index 11 and one press of
    // Down has to give 13.
    ZUNODefaults::setBurstNumber(12);
    RunFlags::sharedInstance().setCurrConnStatus(2);
    ZUNODefaults::setCurrentRouter(u"Studio Wi-Fi"_qs);

    SettingsViewController panel;
    panel.resize(820, 600);
    panel.show();
    QCOMPARE(panel.hasBurstRow(), row);
    // The row widget has to exist for both brands; for a Canon it is hidden, not absent.
    QCOMPARE(panel.findChild<QWidget*>(u"burstRow"_qs)->isVisible(), row);
    // The size is measured in the background. Waiting for it keeps the picture from depending on
    // timing.
    QVERIFY(QTest::qWaitFor([&] { return panel.isCacheSizeKnown(); }, 5000));
    QVERIFY(ScreenTest::saveScreenshot(panel, QStringLiteral("settings-%1").arg(personality)));
    if (!row)
        return;

    auto* number = control<QComboBox>(panel, u"photoNumberButton"_qs);
    // The texts run one ahead of the index: index 0 reads 1 and index 49 reads 50.
    QCOMPARE(number->count(), 50);
    QCOMPARE(number->itemText(0), u"1"_qs);
    QCOMPARE(number->itemText(49), u"50"_qs);
    QCOMPARE(number->currentText(), u"12"_qs);

    m_box.box()->clearRequestLog();
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Down);
    QCOMPARE(ZUNODefaults::burstNumber(), 13);
    // The camera is told the new count.
    QVERIFY(QTest::qWaitFor(
        [&] {
            // The empty check comes first because last() must not be called on an empty list.
            // Comparing the newest request means that other traffic before it does no harm.
            const auto log = m_box.box()->requestLog();
            return !log.isEmpty() && log.last().content == "burstnumber=13";
        },
        5000));
    // Waits until no exchange is pending, so that a late answer does not store the count again
    // during the next test.
    QVERIFY(QTest::qWaitFor([] { return SocketSemaphore::sharedInstance()->pendingCount() == 0; }));
}

void TestSettingsView::clearCache() {
    auto& files = ZUNOFileManager::sharedInstance();
    const QString entry = u"/DCIM/100CANON/IMG_0042.JPG"_qs;
    // 1 << 20 is 1,048,576 bytes, enough to show in a size given with two decimals. The call
    // returns the path of the stored copy, which the checks below follow on disk.
    const auto stored = files.storeCaptureCacheWithData(QByteArray(1 << 20, 'x'), entry);
    QVERIFY(stored.value.has_value());
    QVERIFY(QFile::exists(*stored.value));
    QVERIFY(!ZUNODataManager::sharedInstance().allCapture().isEmpty());
    const QString measured = files.cacheValue() + u'M';
    // Guards the test itself: if the cache already read as empty, the 0.00M expected after
    // clearing would prove nothing.
    QVERIFY(measured != u"0.00M");

    SettingsViewController panel;
    panel.show();
    auto* label = control<QLabel>(panel, u"cacheLabel"_qs);
    QVERIFY(QTest::qWaitFor([&] { return panel.isCacheSizeKnown(); }, 5000));
    QCOMPARE(label->text(), measured);

    // The click returns while the alert is still open. The alert deletes itself once answered, so
    // it is held in a QPointer, which then turns null.
    const auto ask = [&] {
        QTest::mouseClick(control<QPushButton>(panel, u"cleanButton"_qs), Qt::LeftButton);
        return QPointer<QMessageBox>(panel.cleanCacheAlert());
    };
    QPointer<QMessageBox> alert = ask();
    QVERIFY(alert);
    QCOMPARE(alert->text(), ZunoTexts::localized("True Delete"));
    QVERIFY(!alert->text().contains(u"Mac"_qs));
    QCOMPARE(alert->icon(), QMessageBox::Warning);
    // Searches by localized text, so it does not depend on the order of the buttons. It refers to
    // the variable alert and not to one particular box, so it keeps working when a new alert is
    // opened below.
    const auto button = [&](const char* key) -> QAbstractButton* {
        for (QAbstractButton* b : alert->buttons())
            if (b->text() == ZunoTexts::localized(key))
                return b;
        return nullptr;
    };
    QVERIFY(button("Clear Cache") && button("Cancel"));
    // Return and Escape must not delete.
    QCOMPARE(alert->defaultButton(), button("Cancel"));
    QCOMPARE(alert->escapeButton(), button("Cancel"));
    QTRY_VERIFY(alert->isVisible());
    QVERIFY(ScreenTest::saveScreenshot(*alert, u"settings-clear-cache-alert"_qs));

    // Declining, by Return or by Cancel, keeps everything.
    for (const bool byReturn : {true, false}) {
        // The first round answers the alert that is already open. That closes it, so the second
        // round has to ask again.
        if (!alert)
            alert = ask();
        QVERIFY(alert);
        if (byReturn)
            QTest::keyClick(alert, Qt::Key_Return);
        else
            button("Cancel")->click();
        // The alert is deleted from the event loop, so its end has to be waited for before the
        // results are compared.
        QTRY_VERIFY(!alert);
        QCOMPARE(label->text(), measured);
        QVERIFY(QFile::exists(*stored.value));
    }

    alert = ask();
    QVERIFY(alert);
    button("Clear Cache")->click();
    // Checked without waiting: the label and the list of captures have to be empty as soon as the
    // click returns. The files are removed on a pool thread, which is why the checks on disk
    // further down do wait.
    QCOMPARE(label->text(), u"0.00M"_qs);
    QVERIFY(ZUNODataManager::sharedInstance().allCapture().isEmpty());
    QTRY_VERIFY(!QFile::exists(*stored.value));
    QTRY_COMPARE(files.cacheValue(), u"0.00"_qs);
}

void TestSettingsView::clearingOvertakesAMeasurementUnderWay() {
    auto& files = ZUNOFileManager::sharedInstance();
    const auto stored = files.storeCaptureCacheWithData(QByteArray(1 << 20, 'x'),
                                                        u"/DCIM/100CANON/IMG_0043.JPG"_qs);
    QVERIFY(stored.value.has_value());
    QVERIFY(files.cacheValue() != u"0.00");

    // One pool thread, held: the panel's measurement waits behind it, and the
    // cache folders' removal behind the measurement, so the measurement still
    // finds the file and answers after the caches were cleared.
    QThreadPool* pool = QThreadPool::globalInstance();
    // Work left over from earlier tests has to finish first, or it would mix with the order set up
    // here.
    QVERIFY(pool->waitForDone(10000));
    const int threads = pool->maxThreadCount();
    // With a single thread the queue runs strictly one job after another: the hold, the
    // measurement and then the removal.
    pool->setMaxThreadCount(1);
    // The job shares ownership of the semaphore, so it does not refer to a dead local variable if
    // a failed check leaves this function early.
    auto hold = std::make_shared<QSemaphore>();
    pool->start([hold] { hold->acquire(); });

    SettingsViewController panel;
    // Connected before the event loop runs, so an answer posted from the pool cannot arrive
    // uncounted.
    QSignalSpy sizes(&panel, &SettingsViewController::cacheSizeChanged);
    panel.show();
    auto* label = control<QLabel>(panel, u"cacheLabel"_qs);
    QTest::mouseClick(control<QPushButton>(panel, u"cleanButton"_qs), Qt::LeftButton);
    QPointer<QMessageBox> alert = panel.cleanCacheAlert();
    QVERIFY(alert);
    QAbstractButton* clear = nullptr;
    for (QAbstractButton* b : alert->buttons())
        if (b->text() == ZunoTexts::localized("Clear Cache"))
            clear = b;
    QVERIFY(clear);
    clear->click();
    // The measurement is still stuck behind the hold here, so this zero can come just from the
    // clearing.
    QCOMPARE(label->text(), u"0.00M"_qs);

    hold->release();
    // The result is kept and checked after the thread count is restored. A failing QVERIFY returns
    // at once and would leave the pool with one thread for the tests that follow.
    const bool drained = pool->waitForDone(10000);
    pool->setMaxThreadCount(threads);
    QVERIFY(drained);
    // The measurement has posted its answer; what is posted after it runs after it.
    bool later = false;
    ThreadHop::toGuiThread().post([&later] { later = true; });
    QTRY_VERIFY(later);
    QCOMPARE(label->text(), u"0.00M"_qs);
    // Exactly one announcement, the one from the clearing. A second would mean that the overtaken
    // measurement, which still found the file, had been reported after all.
    QCOMPARE(sizes.count(), 1);
    QCOMPARE(sizes.first().first().toString(), u"0.00M"_qs);
    QVERIFY(!QFile::exists(*stored.value));
}

void TestSettingsView::chooseDownloadFolder() {
    QTemporaryDir chosen;
    SettingsViewController panel;
    panel.show();
    auto* text = control<QLabel>(panel, u"downloadText"_qs);
    QCOMPARE(text->text(), ZUNOFileManager::sharedInstance().dirImageDownload());

    QTest::mouseClick(control<QPushButton>(panel, u"downloadPathButton"_qs), Qt::LeftButton);
    QFileDialog* chooser = panel.downloadFolderChooser();
    QVERIFY(chooser);
    QCOMPARE(chooser->fileMode(), QFileDialog::Directory);
    QCOMPARE(chooser->windowTitle(), ZunoTexts::localized("Choose Download Folder"));
    // A chooser that is not modal passes, and so does one that blocks just its own window; one
    // that blocks the whole application does not.
    QVERIFY(!chooser->isModal() || chooser->windowModality() != Qt::ApplicationModal);
    QSignalSpy selected(chooser, &QFileDialog::fileSelected);
    chooser->setDirectory(chosen.path());
    chooser->selectFile(chosen.path());
    // QFileDialog makes accept() protected, so it is called by name through the meta-object
    // system. On the same thread that is a direct call, so the signal has already been counted on
    // the next line.
    QMetaObject::invokeMethod(chooser, "accept");
    QCOMPARE(selected.count(), 1);

    QCOMPARE(ZUNODefaults::imageDownloadPosition(), chosen.path());
    // The very next download goes there.
    QCOMPARE(ZUNOFileManager::sharedInstance().dirImageDownload(), chosen.path());
    QCOMPARE(text->text(), chosen.path());
    // The stored position is not among panelKeys(), so init() would not clear it and later tests
    // would start with this temporary folder.
    ZUNODefaults::removeImageDownloadPosition();
    ZUNOFileManager::sharedInstance().setDirImageDownload(std::nullopt);
}

void TestSettingsView::connectionControlsFollowTheNotification() {
    // A network name is stored while the status is 0, so the empty label below shows that the
    // status decides, not whether a name exists.
    ZUNODefaults::setCurrentRouter(u"Studio Wi-Fi"_qs);
    SettingsViewController panel;
    panel.show();
    auto* network = control<QLabel>(panel, u"lblCurrentNetwork"_qs);
    QCOMPARE(network->text(), QString());

    // The status has to be set before the signal is sent. The signal carries no value; the panel
    // looks the status up when told.
    RunFlags::sharedInstance().setCurrConnStatus(1);
    Q_EMIT NotificationCenter::sharedInstance()->NotificationConnectStateChanged();
    QCOMPARE(network->text(), QString()); // queued: nothing before the event loop
    QTRY_COMPARE(network->text(), u"Studio Wi-Fi"_qs);
    QVERIFY(control<QPushButton>(panel, u"btnConnectNetwork"_qs)->isEnabled());
    QVERIFY(control<QPushButton>(panel, u"btnFirmwareUpdate"_qs)->isEnabled());

    RunFlags::sharedInstance().setCurrConnStatus(0);
    Q_EMIT NotificationCenter::sharedInstance()->NotificationConnectStateChanged();
    QTRY_COMPARE(network->text(), QString());
    // Not connected: neither the network screen nor the update.
    QVERIFY(!control<QPushButton>(panel, u"btnConnectNetwork"_qs)->isEnabled());
    QVERIFY(!control<QPushButton>(panel, u"btnFirmwareUpdate"_qs)->isEnabled());
}

// The controls whose size must never fall below what they ask for.
static QList<QWidget*> sizedControls(QWidget& panel) {
    QList<QWidget*> found;
    for (QWidget* w : panel.findChildren<QWidget*>()) {
        // Check boxes and push buttons both count as QAbstractButton.
        const bool sized = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                           qobject_cast<QComboBox*>(w);
        // Asks for visibility relative to the panel, which does not depend on the panel itself
        // being on screen and leaves out hidden parts such as the burst row for a Canon.
        if (sized && w->isVisibleTo(&panel))
            found << w;
    }
    return found;
}

void TestSettingsView::layoutKeepsControlsAtTheirSize_data() {
    QTest::addColumn<QString>("personality");
    QTest::addColumn<int>("width");
    // The rows expect stacked columns up to 900 px and columns next to each other at 1100 px.
    QTest::addColumn<bool>("sideBySide");
    QTest::addColumn<bool>("longPath");
    // Expected at 420 px alone; in the other rows the whole width has to fit.
    QTest::addColumn<bool>("scrollsSideways");
    // The main window at its minimum leaves the panel 700 px.
    QTest::newRow("canon minimum window") << u"canon"_qs << 700 << false << false << false;
    QTest::newRow("nikon minimum window") << u"nikon"_qs << 700 << false << false << false;
    QTest::newRow("narrower still") << u"canon"_qs << 420 << false << false << true;
    QTest::newRow("wide") << u"nikon"_qs << 1100 << true << false << false;
    // A long download folder is shortened, not given the room it asks for.
    QTest::newRow("long path minimum window") << u"nikon"_qs << 700 << false << true << false;
    QTest::newRow("long path 900 px") << u"canon"_qs << 900 << false << true << false;
    QTest::newRow("long path wide") << u"nikon"_qs << 1100 << true << true << false;
}

void TestSettingsView::layoutKeepsControlsAtTheirSize() {
    QFETCH(QString, personality);
    QFETCH(int, width);
    QFETCH(bool, sideBySide);
    QFETCH(bool, longPath);
    QFETCH(bool, scrollsSideways);
    identify(personality);
    QTemporaryDir root;
    QString folder = root.path();
    // Adds 28 characters a round until the path has at least 300, so a root of 20 characters takes
    // ten rounds. Just the text is needed here, so the test creates no such folders.
    while (longPath && folder.size() < 300)
        folder += u"/Weddings and Portraits 2026"_qs;
    if (longPath)
        ZUNOFileManager::sharedInstance().setDirImageDownload(folder);
    SettingsViewController panel;
    panel.resize(width, 400);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // The measured size changes the text of a label and with it the layout, so it has to be there
    // before anything is measured.
    QVERIFY(QTest::qWaitFor([&] { return panel.isCacheSizeKnown(); }, 5000));
    QCoreApplication::processEvents();

    const QList<QWidget*> controls = sizedControls(panel);
    // Keeps the loops below from passing on an empty or nearly empty list.
    QVERIFY(controls.size() > 40);
    for (QWidget* w : controls) {
        const QString what = w->objectName() + u' ' + w->property("text").toString();
        // The width has to reach the preferred size, so that no text is cut off; for the height
        // the minimum is enough.
        QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(what));
        QVERIFY2(w->height() >= w->minimumSizeHint().height(), qPrintable(what));
    }
    // The page scrolls rather than squeezing; when stacked it only needs to
    // scroll down.
    auto* general = panel.findChild<QWidget*>(u"generalColumn"_qs);
    auto* live = panel.findChild<QWidget*>(u"liveColumn"_qs);
    // Both columns are converted to the panel's coordinates, so they can be compared whatever
    // their parents are.
    const QPoint generalAt = general->mapTo(&panel, QPoint());
    const QPoint liveAt = live->mapTo(&panel, QPoint());
    // Two conditions in one: an equal top edge is required when the columns sit next to each other
    // and ruled out when they are stacked.
    QCOMPARE(liveAt.y() == generalAt.y(), sideBySide);
    QCOMPARE(liveAt.x() > generalAt.x(), sideBySide);
    auto* scroll = panel.findChild<QScrollArea*>();
    // A scroll bar whose maximum is 0 has nothing to scroll.
    QCOMPARE(scroll->horizontalScrollBar()->maximum() > 0, scrollsSideways);
    for (QWidget* w : controls) {
        // The right edge in view coordinates: a control at x = 500 that is 150 wide ends at 650
        // and fits a view of 700.
        const int right = w->mapTo(scroll->viewport(), QPoint(w->width(), 0)).x();
        QVERIFY2(scrollsSideways || right <= scroll->viewport()->width(),
                 qPrintable(w->objectName() + u' ' + w->property("text").toString()));
    }
    auto* path = control<ElidedLabel>(panel, u"downloadText"_qs);
    // The label still returns the full path; shortening affects just what is drawn.
    QCOMPARE(path->text(), ZUNOFileManager::sharedInstance().dirImageDownload());
    QCOMPARE(path->isElided(), longPath);
    QVERIFY(ScreenTest::saveScreenshot(
        panel,
        u"settings-layout-"_qs + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
}

// However wide the window, the controls stay where they are next to their
// captions; only empty space is added to the right.
void TestSettingsView::layoutDoesNotDriftInAWideWindow() {
    SettingsViewController panel;
    panel.resize(1100, 600);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Takes position and size of each visible control relative to the panel, in a fixed tree
    // order, so two calls can be compared entry by entry.
    const auto places = [&] {
        QList<QRect> rects;
        for (QWidget* w : sizedControls(panel))
            rects << QRect(w->mapTo(&panel, QPoint()), w->size());
        return rects;
    };
    // The columns already sit next to each other at 1100 px, so going to 2400 px does not cross
    // the point where the layout changes.
    const QList<QRect> normal = places();
    panel.resize(2400, 1200);
    QCoreApplication::processEvents();
    QCOMPARE(places(), normal);
    QVERIFY(ScreenTest::saveScreenshot(panel, u"settings-layout-very-wide"_qs));
}

void TestSettingsView::captionsGreyWithTheirControls() {
    SettingsViewController panel;
    panel.show();
    // Finds the caption through the buddy link, so a control whose label lacks that link counts as
    // having no caption. qFatal does not return, so nothing has to be returned after it.
    const auto caption = [&](const char* name) {
        auto* control = panel.findChild<QWidget*>(QLatin1String(name));
        for (QLabel* label : panel.findChildren<QLabel*>())
            if (label->buddy() == control)
                return label;
        qFatal("no caption for %s", name);
    };
    auto* thumbs = control<QCheckBox>(panel, u"thumbSwitch"_qs);
    QVERIFY(caption("downloadSwitch")->isEnabled());
    QTest::mouseClick(thumbs, Qt::LeftButton, {}, thumbs->rect().center());
    QVERIFY(!caption("downloadSwitch")->isEnabled());
    QTest::mouseClick(thumbs, Qt::LeftButton, {}, thumbs->rect().center());
    QVERIFY(caption("downloadSwitch")->isEnabled());
    // Built disabled: the captions start grey.
    QVERIFY(!caption("gridColorButton")->isEnabled());
    QVERIFY(!caption("btnConnectNetwork")->isEnabled());
    QVERIFY(caption("gridSwitch")->isEnabled());

    // And grey is what shows, not only a flag.
    const QColor enabledText = caption("gridSwitch")->palette().color(QPalette::WindowText);
    const QColor disabledText =
        caption("gridColorButton")->palette().color(QPalette::Disabled, QPalette::WindowText);
    // Lightness runs from 0 to 255. Enabled text at 220 would need disabled text below 140, so
    // this expects light text on a dark ground and a clearly visible difference.
    QVERIFY(disabledText.lightness() < enabledText.lightness() - 80);
}

void TestSettingsView::showFolderWithoutFileBrowserWarns() {
    SettingsViewController panel;
    panel.show();
    auto* show = control<QPushButton>(panel, u"openDownloadButton"_qs);
    const QString folder = ZUNOFileManager::sharedInstance().dirImageDownload();

    // A file browser that starts: nothing to say.
    FileBrowser browser;
    // Routes file URLs to the local object, so the click opens no real browser.
    QDesktopServices::setUrlHandler(u"file"_qs, &browser, "open");
    QTest::mouseClick(show, Qt::LeftButton);
    // Removed at once, because the second click has to find no handler and the handler object is a
    // local variable.
    QDesktopServices::unsetUrlHandler(u"file"_qs);
    QCOMPARE(browser.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
    QVERIFY(!panel.folderNotShownAlert());

    // None (the offscreen platform cannot start one): the user is told,
    // without the click blocking.
    QTest::mouseClick(show, Qt::LeftButton);
    QPointer<QMessageBox> alert = panel.folderNotShownAlert();
    QVERIFY(alert);
    QVERIFY(alert->text().contains(folder));
    QCOMPARE(alert->icon(), QMessageBox::Warning);
    // Blocks the panel's own window and leaves the rest of the application usable.
    QCOMPARE(alert->windowModality(), Qt::WindowModal);
    QTRY_VERIFY(alert->isVisible());
    QVERIFY(ScreenTest::saveScreenshot(*alert, u"settings-folder-not-shown"_qs));
    alert->buttons().first()->click();
    QTRY_VERIFY(!alert);
}

// Each cache folder's size is a debug line of its own category, silent
// unless asked for.
void TestSettingsView::cacheSizesLogOnlyOnRequest() {
    // Static because a message handler is a plain function pointer: the lambda given to it cannot
    // capture a local variable.
    static QStringList lines;
    lines.clear();
    // Replaces the handler for the whole process until it is put back; messages of other kinds are
    // dropped in the meantime.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtDebugMsg && qstrcmp(context.category, "zuno.storage") == 0)
                lines << text;
        });
    // Builds a fresh panel each time, since that is what starts a measurement, and waits until its
    // size is known so that its lines have been written.
    const auto open = [] {
        SettingsViewController panel;
        QVERIFY(QTest::qWaitFor([&] { return panel.isCacheSizeKnown(); }, 5000));
    };
    open();
    QVERIFY2(lines.isEmpty(), qPrintable(lines.join(u'\n')));

    QLoggingCategory::setFilterRules(u"zuno.storage.debug=true"_qs);
    open();
    // The rules and the handler are put back before the checks, which may leave this function
    // early.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    // Without this, the loop below would pass on an empty list.
    QVERIFY(!lines.isEmpty());
    // Two names joined by a slash and a size with exactly two decimals: "cache a/b: 1.00" matches,
    // "cache a/b: 1.0" does not.
    static const QRegularExpression line(u"^cache .+/.+: \\d+\\.\\d\\d$"_qs);
    for (const QString& text : lines)
        QVERIFY2(line.match(text).hasMatch(), qPrintable(text));
}

// Creates the QApplication and runs the private slots in order of declaration. The moc output is
// included below because the classes with Q_OBJECT are defined in this source and not in a header.
QTEST_MAIN(TestSettingsView)
#include "tst_settingsview.moc"
