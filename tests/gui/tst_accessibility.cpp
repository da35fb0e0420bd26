// The window as assistive technology meets it: every showing control of
// every screen has a name, the album's selection is reported through the
// accessible interface, and Live View's accessible action starts it.
#include "OpenAlerts.h"
#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "app/AppDelegate.h"
#include "app/FeaturePopover.h"
#include "app/MainWindow.h"
#include "app/SegmentedControl.h"
#include "base/RunFlags.h"
#include "base/ZUNODefaults.h"
#include "core/AppState.h"
#include "core/ConnectionChain.h"
#include "core/FeatureModes.h"
#include "link/runner/SocketSemaphore.h"
#include "link/table/CameraConfigModel.h"
#include "screens/album/AlbumGridModel.h"
#include "screens/album/AlbumViewController.h"
#include "screens/album/ExifWindowController.h"
#include "screens/capture/CaptureViewController.h"
#include "screens/network/RouterContentVC.h"
#include "sim/CardStore.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Roles a user operates; each needs a name a reader can say.
bool isInteractive(QAccessible::Role role) {
    // A role outside this list, such as static text or a menu item, may go without a name; adding
    // a role here makes the walk demand names for it on every tested screen.
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::PageTab:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    default:
        return false;
    }
}

// Builds the text a failure message shows, for example QPushButton "deleteButton" (role 0x2b).
// Some accessible interfaces have no QObject behind them; for those the class reads as "?" and
// just the role is left to go by.
QString describe(QAccessibleInterface* iface) {
    QObject* object = iface->object();
    QString name = object ? QString::fromLatin1(object->metaObject()->className()) : u"?"_qs;
    if (object && !object->objectName().isEmpty())
        name += QStringLiteral(" \"") + object->objectName() + u'"';
    return name + QStringLiteral(" (role 0x") + QString::number(int(iface->role()), 16) + u')';
}

// The showing interactive controls below `iface` that have no name. Items
// of lists are content, not controls: the walk stops at a list.
void collectUnnamed(QAccessibleInterface* iface, QStringList& unnamed, int depth = 0) {
    // The null check lets the recursion pass on whatever child() returns. An invisible node ends
    // its whole branch, so controls on hidden pages are not demanded to have names. The depth
    // starts at 0 and 65 ends a branch, which keeps a malformed tree from recursing forever.
    if (!iface || !iface->isValid() || depth > 64 || iface->state().invisible)
        return;
    const QAccessible::Role role = iface->role();
    if (isInteractive(role) && iface->text(QAccessible::Name).trimmed().isEmpty())
        unnamed << describe(iface);
    // This comes after the name check, so a list, tree or table must itself have a name although
    // its cells are not looked at.
    if (role == QAccessible::List || role == QAccessible::Tree || role == QAccessible::Table)
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        collectUnnamed(iface->child(i), unnamed, depth + 1);
}

// Every showing window of the application: the main window and whatever
// sits over it (sheets, the EXIF window, the network screen).
QStringList unnamedControls() {
    QStringList unnamed;
    // allWidgets() also returns the child widgets. Starting at visible windows alone keeps a
    // nested control from being walked again from each of its ancestors.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->isWindow() && widget->isVisible())
            collectUnnamed(QAccessible::queryAccessibleInterface(widget), unnamed);
    }
    return unnamed;
}

QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

// Runs the whole application against a simulated box, with a new AppDelegate for each test and
// each data row. launch() brings up the connected window, showAlbum() moves on to a filled album,
// and cleanup() takes the application down and waits until the link is idle. The tests then read
// the accessible interfaces, or send keys and clicks, and compare the outcome with the
// application's own state.
class TestAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void everyShowingControlIsNamed_data();
    void everyShowingControlIsNamed();
    void albumSelectionIsReported();
    void liveViewFollowsItsToggleAction();
    void rolesOfThePageSwitchAndTheExifWindow();
    void enterPressesTheFocusedButton();
    void menusShowAndTakeTheKeys();
    void tabOrderFollowsTheRows_data();
    void tabOrderFollowsTheRows();

private:
    MainWindow* launch();
    AlbumViewController* showAlbum(MainWindow* window);
    // Clicks the album cell of `row` with `modifiers`.
    static void clickCell(QListView* grid, int row, Qt::KeyboardModifiers modifiers = {});
    // The rows whose accessible cells say "selected", and the rows the
    // grid's table interface gives as its selection.
    static QList<int> selectedRowsByState(QListView* grid);
    static QList<int> selectedRowsByTable(QListView* grid);
    void waitForQuiet();

    SimulatedBox m_box;
    // Declared after m_box, so it is destroyed first should it still be set when the test object
    // goes.
    std::unique_ptr<AppDelegate> m_app;
};

void TestAccessibility::initTestCase() {
    // Has to come before prepareApplication(), which expects the user stores to be isolated
    // already.
    isolateUserStores();
    // A card with pictures and movies, so that the album has a grid.
    CardStore::setLayoutForNewCards(CardLayout::parse(u"album"_qs).value());
    // A failure in initTestCase() makes Qt Test skip the test functions, so none of them runs
    // without a box.
    QVERIFY(m_box.start());
    QVERIFY(ScreenTest::prepareApplication());
}

// Runs before each test and each data row. The camera configuration and AppState are shared
// instances that outlive an AppDelegate, so the camera and feature mode one test chose would
// otherwise carry over into the next launch.
void TestAccessibility::init() {
    m_box.reset(QStringLiteral("canon"));
    CameraConfigModel::sharedClient().cameraConfigWithCameraName(QString());
    AppState::sharedInstance().setFeatureMode(AppState::kDefaultFeatureMode);
}

void TestAccessibility::cleanup() {
    // The application goes first and the wait follows, so that work it had under way can run out
    // before the next test resets the box.
    m_app.reset();
    waitForQuiet();
}

// Quiet means that the connection chain has stopped and that no request is pending on the socket
// semaphore. The QVERIFY returns from this helper alone, but it still marks the running test as
// failed.
void TestAccessibility::waitForQuiet() {
    QVERIFY(QTest::qWaitFor(
        [] {
            return !ConnectionChain::sharedInstance()->isRunning() &&
                   SocketSemaphore::sharedInstance()->pendingCount() == 0;
        },
        10000));
}

// Starts the application on the simulated box and returns its window once it can be used, or null
// after a timeout. QVERIFY cannot be used in here because it returns without a value, so callers
// check the pointer themselves.
MainWindow* TestAccessibility::launch() {
    LaunchOptions options;
    options.box = m_box.address();
    m_app = std::make_unique<AppDelegate>(options, nullptr, 60000);
    QString error;
    // An error is logged and the start goes on; a connection that never comes about then shows as
    // the timeout below.
    if (!m_app->applicationDidFinishLaunching(&error))
        qWarning() << error;
    MainWindow* window = m_app->mainWindow();
    // A fixed size keeps the layout the same from run to run, which the screenshots and the
    // position checks of the tab order rely on.
    window->resize(1180, 760);
    window->show();
    // Status 2 is the connected state. The feature button is waited for separately, since being
    // connected does not yet mean that the controls can be used.
    if (!QTest::qWaitFor([] { return RunFlags::sharedInstance().currConnStatus() == 2; }, 10000))
        return nullptr;
    if (!QTest::qWaitFor([window] { return window->featureButton()->isEnabled(); }, 10000))
        return nullptr;
    return window;
}

// Switches to segment 1 and waits until the listing has ended with at least four rows, because the
// tests click rows 0 to 3. Returns null if the current page is not the album or the wait runs out.
AlbumViewController* TestAccessibility::showAlbum(MainWindow* window) {
    window->changeSegmentedControl(1);
    auto* album = qobject_cast<AlbumViewController*>(window->currentPage());
    if (!album ||
        !QTest::qWaitFor(
            [album] { return !album->isListing() && album->gridModel()->rowCount() >= 4; }, 10000))
        return nullptr;
    return album;
}

void TestAccessibility::clickCell(QListView* grid, int row, Qt::KeyboardModifiers modifiers) {
    // visualRect() gives viewport coordinates, hence the click on the viewport and not on the
    // grid. Nothing scrolls here, so the row has to be in view already.
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

QList<int> TestAccessibility::selectedRowsByState(QListView* grid) {
    QList<int> rows;
    QAccessibleInterface* list = accessible(grid);
    // Children without a cell interface are passed over. The row comes from the cell itself and
    // not from the child's position i, so the two need not match.
    for (int i = 0; list && i < list->childCount(); ++i) {
        QAccessibleInterface* cell = list->child(i);
        QAccessibleTableCellInterface* table = cell ? cell->tableCellInterface() : nullptr;
        if (table && cell->state().selected)
            rows << table->rowIndex();
    }
    // The callers compare with ascending lists, so the result must not depend on the order in
    // which the cells were met.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<int> TestAccessibility::selectedRowsByTable(QListView* grid) {
    QList<int> rows;
    QAccessibleInterface* list = accessible(grid);
    QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
    // Row -1 exists in no grid, so a missing table interface cannot pass for an empty selection.
    if (!table)
        return {-1}; // no selection interface at all
    for (QAccessibleInterface* cell : table->selectedCells())
        rows << cell->tableCellInterface()->rowIndex();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TestAccessibility::everyShowingControlIsNamed_data() {
    QTest::addColumn<QString>("screen");
    // The name serves both as the row's title and as the value the test branches on, so a change
    // here has to be made in the test's comparisons too.
    for (const char* screen : {"capture with live view", "feature picker", "album", "delete sheet",
                               "exif window", "preferences", "bracketing", "time-lapse",
                               "focus stacking", "bulb", "network screen", "hidden network sheet"})
        QTest::newRow(screen) << QString::fromLatin1(screen);
}

// Each row launches the application, brings up one screen and then walks the showing windows for
// controls without a name. Sheets and popovers are left open on purpose, since they are what the
// walk has to see.
void TestAccessibility::everyShowingControlIsNamed() {
    QFETCH(QString, screen);
    MainWindow* window = launch();
    QVERIFY(window);
    // Lives at function level so that the network screen is still showing when the controls are
    // collected below, and is gone before cleanup() destroys the application.
    std::unique_ptr<RouterContentVC> network;

    if (screen == u"capture with live view") {
        CaptureViewController* capture = CaptureViewController::workspaceFor(window);
        QVERIFY(capture);
        auto* live = window->findChild<QPushButton*>(u"activeButton"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(live->isEnabled(), 10000);
        // A click toggles the button, so one on a button already checked would switch live view
        // off.
        if (!live->isChecked())
            live->click();
        QTRY_VERIFY_WITH_TIMEOUT(AppState::sharedInstance().isLiveViewShow(), 10000);
    } else if (screen == u"album" || screen == u"delete sheet" || screen == u"exif window") {
        AlbumViewController* album = showAlbum(window);
        QVERIFY(album);
        // The delete sheet and the EXIF window work on the selection, so a cell is clicked before
        // either is asked for.
        clickCell(album->grid(), 0);
        QVERIFY(!album->browser().selection().isEmpty());
        if (screen == u"delete sheet") {
            album->deleteButtonClickAction();
            QTRY_VERIFY(OpenAlerts::latest(album));
        } else if (screen == u"exif window") {
            album->exifButtonClickAction();
            QTRY_VERIFY(album->exifWindow() && album->exifWindow()->isVisible());
        }
    } else if (screen == u"feature picker") {
        QTest::mouseClick(window->featureButton(), Qt::LeftButton);
        QTRY_VERIFY(window->popover() && window->popover()->isVisible());
    } else if (screen == u"preferences") {
        QVERIFY(window->segmentedControl()->isSegmentEnabled(2));
        window->changeSegmentedControl(2);
        QCOMPARE(window->segmentSelectedIndex(), 2);
    } else if (screen == u"network screen" || screen == u"hidden network sheet") {
        ZUNODefaults::setRouterConnectOpen(true); // the box's Wi-Fi on: networks listed
        network = std::make_unique<RouterContentVC>(window);
        // An empty handler takes the place of quitting, so a request to quit made through it does
        // not end the test run.
        network->setQuitApplication([] {});
        network->open();
        QTRY_VERIFY_WITH_TIMEOUT(!network->rows().isEmpty(), 10000);
        if (screen == u"hidden network sheet") {
            // The sheet is opened over a network screen whose rows have arrived, so the walk sees
            // both windows filled.
            network->othersNewRouter();
            QTRY_VERIFY(network->otherSheet() && network->otherSheet()->isVisible());
        }
    } else {
        // The last branch takes any name not handled above, and a name that matches none of these
        // comparisons ends as bulb. A new screen in the data table therefore needs a branch of its
        // own, or its row would test the bulb panel a second time.
        const long mode = screen == u"bracketing"       ? FeatureModes::kBracketing
                          : screen == u"time-lapse"     ? FeatureModes::kTimeLapse
                          : screen == u"focus stacking" ? FeatureModes::kFocusStacking
                                                        : FeatureModes::kBulb;
        CaptureViewController* capture = CaptureViewController::workspaceFor(window);
        QVERIFY(capture);
        // Kept for the comparison below: a program view that was already there would otherwise
        // satisfy the wait before the new mode's view has replaced it.
        QWidget* before = capture->tempView();
        // As the picker chooses: opened, chosen, closed.
        QTest::mouseClick(window->featureButton(), Qt::LeftButton);
        // The mode is handed over directly and not by a click inside the popover. The click before
        // it opens the popover that the next line closes.
        window->featureModeDidChanged(mode);
        window->popover()->close();
        QTRY_VERIFY_WITH_TIMEOUT(capture->tempView() && capture->tempView() != before &&
                                     capture->tempView()->isVisible(),
                                 10000);
    }
    // Lets events already queued, such as those of a late layout or show, take effect before the
    // tree is read.
    QCoreApplication::processEvents();
    const QStringList unnamed = unnamedControls();
    QVERIFY2(unnamed.isEmpty(), qPrintable(u"unnamed: "_qs + unnamed.join(u", ")));
}

// Three views of one selection have to agree after each gesture: the selected state of the
// accessible cells, the grid's table interface, and the browser's own list of entries. The steps
// build on each other, so the expected rows follow from the clicks before them.
void TestAccessibility::albumSelectionIsReported() {
    MainWindow* window = launch();
    QVERIFY(window);
    AlbumViewController* album = showAlbum(window);
    QVERIFY(album);
    QListView* grid = album->grid();
    // Turns row numbers into the model's entries, the form in which the browser keeps its
    // selection.
    const auto entriesOf = [album](const QList<int>& rows) {
        QStringList entries;
        for (int row : rows)
            entries << album->gridModel()->entries().at(row);
        return entries;
    };
    // Rows in ascending order need not give entries in alphabetical order, so with several items
    // both sides are sorted as text before they are compared.
    const auto selected = [album] {
        QStringList entries = album->browser().selection();
        entries.sort();
        return entries;
    };
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };

    // A plain click selects only the clicked item, whatever was selected.
    clickCell(grid, 1);
    clickCell(grid, 3);
    // Row 1 was clicked first and row 3 after it; {1, 3} here would mean that a plain click adds
    // to the selection.
    QCOMPARE(selectedRowsByState(grid), QList<int>{3});
    QCOMPARE(selectedRowsByTable(grid), QList<int>{3});
    QCOMPARE(album->browser().selection(), entriesOf({3}));

    // Ctrl adds, and takes a selected item away again.
    clickCell(grid, 0, Qt::ControlModifier);
    // Row 3 was selected and Ctrl on row 0 joins it, giving {0, 3}. The second Ctrl click, on row
    // 3, leaves {0}.
    QCOMPARE(selectedRowsByState(grid), (QList<int>{0, 3}));
    QCOMPARE(selectedRowsByTable(grid), (QList<int>{0, 3}));
    QCOMPARE(selected(), sorted(entriesOf({0, 3})));
    clickCell(grid, 3, Qt::ControlModifier);
    QCOMPARE(selectedRowsByState(grid), QList<int>{0});
    QCOMPARE(album->browser().selection(), entriesOf({0}));

    // Shift extends from the item last clicked.
    clickCell(grid, 1);
    // The plain click on row 1 dropped row 0 and set the starting point, so Shift on row 3 takes
    // in row 2 as well, which was never clicked.
    clickCell(grid, 3, Qt::ShiftModifier);
    QCOMPARE(selectedRowsByState(grid), (QList<int>{1, 2, 3}));
    QCOMPARE(selectedRowsByTable(grid), (QList<int>{1, 2, 3}));
    QCOMPARE(selected(), sorted(entriesOf({1, 2, 3})));

    // Select All and its switch go through the same selection.
    album->selectAllButtonClickAction(true);
    QCOMPARE(selectedRowsByState(grid).size(), album->gridModel()->rowCount());
    QCOMPARE(album->browser().selection().size(), album->gridModel()->rowCount());
    album->selectAllButtonClickAction(false);
    QVERIFY(selectedRowsByState(grid).isEmpty());
    QVERIFY(album->browser().selection().isEmpty());

    // The delete confirmation names what the grid reports as selected.
    clickCell(grid, 1);
    album->deleteButtonClickAction();
    QTRY_VERIFY(OpenAlerts::latest(album));
    // The name is read from the model for the clicked row, so the test holds whatever names the
    // simulated card gives its files.
    const QString fileName = album->gridModel()->index(1).data(Qt::DisplayRole).toString();
    QVERIFY2(OpenAlerts::latest(album)->informativeText().contains(fileName),
             qPrintable(OpenAlerts::latest(album)->informativeText()));
    // With a single item selected, the text has to stay on one line.
    QCOMPARE(OpenAlerts::latest(album)->informativeText().count(u'\n'), 0);
    // Declines the deletion, and the alert is closed before the test ends.
    OpenAlerts::latest(album)->reject();
}

// Works the button through its accessible action interface alone, the way a screen reader would,
// and checks that the capture workspace follows in both directions.
void TestAccessibility::liveViewFollowsItsToggleAction() {
    MainWindow* window = launch();
    QVERIFY(window);
    CaptureViewController* capture = CaptureViewController::workspaceFor(window);
    QVERIFY(capture);
    auto* live = window->findChild<QPushButton*>(u"activeButton"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(live->isEnabled(), 10000);
    // The action toggles, so the test has to start from off for the first call to mean on.
    QVERIFY(!capture->isActivating());
    QAccessibleActionInterface* actions = accessible(live)->actionInterface();
    QVERIFY(actions);
    // Qt offers the toggle action on checkable buttons, so this depends on the button staying
    // checkable.
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(live->isChecked());
    // Activation is visible as soon as the action returns, whereas live view counts as showing
    // somewhat later, which is why the next check waits.
    QVERIFY(capture->isActivating());
    QTRY_VERIFY_WITH_TIMEOUT(AppState::sharedInstance().isLiveViewShow(), 10000);

    actions->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!live->isChecked());
    QVERIFY(!capture->isActivating());
    // Switching off is checked without any wait: the button, the workspace and the shared state
    // all have to be off when the action returns.
    QVERIFY(!AppState::sharedInstance().isLiveViewShow());
}

void TestAccessibility::rolesOfThePageSwitchAndTheExifWindow() {
    MainWindow* window = launch();
    QVERIFY(window);
    SegmentedControl* segments = window->segmentedControl();
    for (int i = 0; i < segments->segmentCount(); ++i) {
        QAccessibleInterface* segment = accessible(segments->segment(i));
        // Both roles are accepted, since either tells a reader that the segment is one choice
        // among several.
        QVERIFY2(segment->role() == QAccessible::PageTab ||
                     segment->role() == QAccessible::RadioButton,
                 qPrintable(describe(segment)));
        // Straight after launch the first segment is the chosen one, so the checked state has to
        // be true for i = 0 and false for the others.
        QCOMPARE(segment->state().checked, i == 0);
    }

    AlbumViewController* album = showAlbum(window);
    QVERIFY(album);
    // Opening the album must move the mark from segment 0 to segment 1; checking both sides
    // catches two segments being marked at once.
    QVERIFY(accessible(segments->segment(1))->state().checked);
    QVERIFY(!accessible(segments->segment(0))->state().checked);
    clickCell(album->grid(), 0);
    album->exifButtonClickAction();
    QTRY_VERIFY(album->exifWindow() && album->exifWindow()->isVisible());
    QAccessibleInterface* exif = accessible(album->exifWindow());
    QVERIFY2(exif->role() == QAccessible::Window || exif->role() == QAccessible::Dialog,
             qPrintable(describe(exif)));
    QCOMPARE(exif->text(QAccessible::Name), album->exifWindow()->windowTitle());
    // Two empty strings would pass the comparison above, so the title also has to have content.
    QVERIFY(!exif->text(QAccessible::Name).isEmpty());
}

void TestAccessibility::enterPressesTheFocusedButton() {
    MainWindow* window = launch();
    QVERIFY(window);
    // Key focus needs an active window; without this wait hasFocus() below could fail for reasons
    // that have nothing to do with the button.
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Capture page: Space is the shutter there, Enter presses the button.
    auto* live = window->findChild<QPushButton*>(u"activeButton"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(live->isEnabled(), 10000);
    // The Tab reason gives the button the focus as keyboard navigation would, so the screenshot
    // shows what a keyboard user sees.
    live->setFocus(Qt::TabFocusReason);
    QVERIFY(live->hasFocus());
    QVERIFY(ScreenTest::saveScreenshot(*window, u"accessibility-focus-liveview"_qs));
    // A QPushButton outside a dialog ignores Return unless autoDefault is set, so the button does
    // not get this behaviour from Qt by default.
    QTest::keyClick(live, Qt::Key_Return);
    QTRY_VERIFY(live->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(AppState::sharedInstance().isLiveViewShow(), 10000);
    window->segmentedControl()->segment(1)->setFocus(Qt::TabFocusReason);
    QVERIFY(ScreenTest::saveScreenshot(*window, u"accessibility-focus-segment"_qs));

    // Album: Return opens the viewer, unless a button has the focus.
    AlbumViewController* album = showAlbum(window);
    QVERIFY(album);
    QStringList opened;
    // Records the paths instead of opening a viewer, so the test can tell whether Enter reached
    // the album.
    album->setViewerOpener([&opened](const QStringList& paths) { opened << paths; });
    clickCell(album->grid(), 0);
    auto* remove = album->findChild<QPushButton*>(u"deleteButton"_qs);
    remove->setFocus(Qt::TabFocusReason);
    QVERIFY(ScreenTest::saveScreenshot(*window, u"accessibility-focus-delete"_qs));
    // Key_Enter with the keypad modifier is the numeric keypad's key. It is a different code from
    // the Key_Return pressed above, so both keys are covered.
    QTest::keyClick(remove, Qt::Key_Enter, Qt::KeypadModifier);
    QMessageBox* confirm = OpenAlerts::waitFor(album, u"deleteConfirmAlert"_qs);
    QVERIFY(confirm);
    // With a cell selected, the album would have something to open. No transfer and no recorded
    // path show that the key went to the button alone.
    QVERIFY(!album->isTransferring());
    QVERIFY(opened.isEmpty());
    confirm->reject();
}

// Gathers the shortcuts from the menu bar by item text, then presses some of them and watches the
// application react. The keys themselves are not written down here, so a changed shortcut does not
// break the test, but a missing one does.
void TestAccessibility::menusShowAndTakeTheKeys() {
    MainWindow* window = launch();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QHash<QString, QKeySequence> keys;
    for (QAction* menu : window->menuBar()->actions()) {
        if (!menu->menu())
            continue;
        // Goes one level deep: an action inside a submenu is not collected. If two items share a
        // text, the later one's shortcut is kept.
        for (QAction* action : menu->menu()->actions())
            keys.insert(action->text(), action->shortcut());
    }
    // value() gives an empty sequence for an unknown text, so this one check catches a missing
    // item as well as an item without a shortcut.
    for (const char* item : {"Live View Menu", "Autofocus Menu", "Start Program Menu",
                             "Stop Program Menu", "EXIF Menu", "Album"})
        QVERIFY2(!keys.value(ZunoTexts::localized(item)).isEmpty(), item);

    auto* live = window->findChild<QPushButton*>(u"activeButton"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(live->isEnabled(), 10000);
    QTest::keySequence(window, keys.value(ZunoTexts::localized("Live View Menu")));
    QVERIFY(live->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(AppState::sharedInstance().isLiveViewShow(), 10000);
    // The same shortcut toggles, so the second press has to switch off what the first switched on.
    QTest::keySequence(window, keys.value(ZunoTexts::localized("Live View Menu")));
    QVERIFY(!live->isChecked());
    QVERIFY(!CaptureViewController::workspaceFor(window)->isActivating());

    QTest::keySequence(window, keys.value(ZunoTexts::localized("Album")));
    AlbumViewController* album = showAlbum(window);
    QVERIFY(album);
    // Selects an item, since the EXIF window needs a picture to show.
    clickCell(album->grid(), 0);
    QTest::keySequence(window, keys.value(ZunoTexts::localized("EXIF Menu")));
    QTRY_VERIFY(album->exifWindow() && album->exifWindow()->isVisible());
}

void TestAccessibility::tabOrderFollowsTheRows_data() {
    QTest::addColumn<int>("segment");
    QTest::addColumn<long>("program"); // 0: none
    // Written 0L because the column is declared long, and Qt Test does not accept a value of
    // another type in it.
    QTest::newRow("capture") << 0 << 0L;
    QTest::newRow("bracketing") << 0 << FeatureModes::kBracketing;
    QTest::newRow("time-lapse") << 0 << FeatureModes::kTimeLapse;
    QTest::newRow("focus stacking") << 0 << FeatureModes::kFocusStacking;
    QTest::newRow("bulb") << 0 << FeatureModes::kBulb;
    QTest::newRow("album") << 1 << 0L;
    QTest::newRow("preferences") << 2 << 0L;
}

// Walks the window's focus chain, keeps the page's reachable controls in the order met, and
// compares their positions pair by pair. It first brings the page into a state where its buttons
// are enabled, because disabled controls are left out of the walk.
void TestAccessibility::tabOrderFollowsTheRows() {
    QFETCH(int, segment);
    QFETCH(long, program);
    MainWindow* window = launch();
    QVERIFY(window);
    if (segment == 1) {
        AlbumViewController* album = showAlbum(window);
        QVERIFY(album);
        clickCell(album->grid(), 0); // its buttons enabled
    } else {
        window->changeSegmentedControl(segment);
    }
    // The capture workspace lies over its page.
    QWidget* page =
        segment == 0 ? CaptureViewController::workspaceFor(window) : window->currentPage();
    QVERIFY(page);
    if (segment == 0) {
        QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QPushButton*>(u"activeButton"_qs)->isEnabled(),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            CaptureViewController::workspaceFor(window)->quickmenuButton()->isEnabled(), 10000);
    }
    if (program != 0) {
        CaptureViewController* capture = CaptureViewController::workspaceFor(window);
        QTest::mouseClick(window->featureButton(), Qt::LeftButton);
        window->featureModeDidChanged(program);
        window->popover()->close();
        QTRY_VERIFY_WITH_TIMEOUT(capture->tempView() && capture->tempView()->isVisible(), 10000);
        // Positions are compared below, so layout events still in the queue have to be handled
        // first.
        QCoreApplication::processEvents();
    }
    // A widget with a focus proxy passes the focus on, so it counts through its proxy and not by
    // itself. Controls of other pages and of the window's own bar are kept out by the ancestor
    // check.
    const auto reachable = [page](QWidget* w) {
        return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
               page->isAncestorOf(w) && !w->focusProxy();
    };
    // The page's controls in the order Tab visits them.
    QList<QWidget*> chain;
    QWidget* w = window;
    // The focus chain is a ring, so the walk normally ends on coming back to the window; the bound
    // keeps a broken ring from looping forever.
    for (int i = 0; i < 2000; ++i) {
        w = w->nextInFocusChain();
        if (w == window)
            break;
        if (reachable(w) && !chain.contains(w))
            chain << w;
    }
    // Controls may sit in different panels, so their positions are brought into window coordinates
    // to be comparable.
    const auto area = [window](QWidget* control) {
        return QRect(control->mapTo(window, QPoint()), control->size());
    };
    // With fewer than two controls the pair loop would compare nothing and pass, so a page that
    // failed to show its controls is caught here.
    QVERIFY(chain.size() >= 3);
    // Every control of the page is on the way.
    for (QWidget* control : page->findChildren<QWidget*>()) {
        if (reachable(control))
            QVERIFY2(chain.contains(control), qPrintable(control->objectName()));
    }
    // Controls side by side in a row are visited from left to right, and a
    // control is never visited after one below it in the same column.
    for (qsizetype i = 0; i < chain.size(); ++i) {
        // Compares each control with every later one and not just with its neighbour, so a jump
        // back further along the chain is found too.
        for (qsizetype j = i + 1; j < chain.size(); ++j) {
            if (chain.at(i)->isAncestorOf(chain.at(j)))
                continue; // a panel and its controls
            const QRect a = area(chain.at(i));
            const QRect b = area(chain.at(j));
            const QString pair =
                chain.at(i)->objectName() + u" before "_qs + chain.at(j)->objectName();
            // Controls of differing heights still make one row if their centres are at most 12
            // pixels apart vertically: centres at 100 and 112 are a row, at 100 and 113 they are
            // not.
            if (qAbs(a.center().y() - b.center().y()) <= 12)
                QVERIFY2(a.center().x() < b.center().x(), qPrintable(pair));
            const bool sameColumn = a.left() < b.right() && b.left() < a.right();
            // The later control fails when it lies wholly above the earlier one: with a.top() at
            // 200, a b.bottom() of 150 is an error, while one of 210 still passes because the two
            // overlap in height.
            if (sameColumn)
                QVERIFY2(b.bottom() > a.top(), qPrintable(pair));
        }
    }
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
