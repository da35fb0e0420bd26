// The album and its EXIF window with the real widgets against the simulated
// box: filters with a selection, the keyboard, download and delete runs with
// their stop and failures, the shared thumbnail cache, a connection
// notification in the middle of a run, and the EXIF pages with and without
// data. Screenshots go to screenshots/album-*.png.
#include "LinkOutcome.h"
#include "OpenAlerts.h"
#include "ScreenTest.h"
#include "TestEnvironment.h"
#include "base/NotificationCenter.h"
#include "base/ZUNODefaults.h"
#include "library/AlbumDownloadChain.h"
#include "library/AlbumFilter.h"
#include "library/AlbumThumbnailChain.h"
#include "library/AlbumTransferChain.h"
#include "screens/album/AlbumGridModel.h"
#include "screens/album/AlbumViewController.h"
#include "screens/album/ExifView.h"
#include "screens/album/ExifWindowController.h"
#include "sim/CardStore.h"
#include "storage/CardEntry.h"
#include "storage/ZUNOFileManager.h"
#include "wire/WireFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {
// With the photo sort descending (the default) the second report of
// IMG_0001 (key 3001) is the one listed; the first (3000) is its hidden copy.
const QString kFirst = QStringLiteral("3001,/DCIM/101CANON/IMG_0001.JPG");
const QString kFirstCopy = QStringLiteral("3000,/DCIM/100CANON/IMG_0001.JPG");
const QString kSecond = QStringLiteral("3003,/DCIM/100CANON/IMG_0002.JPG");
// Same file name as the entry above but in another folder. The keys 3003 and 3200 lie far apart,
// so this is a separate picture and stays listed, unlike 3000 and 3001, which count as copies of
// one.
const QString kSecondOther = QStringLiteral("3200,/DCIM/101CANON/IMG_0002.JPG");
const QString kFifth = QStringLiteral("3008,/DCIM/100CANON/IMG_0005.JPG");
const QString kRaw = QStringLiteral("3002,/DCIM/100CANON/IMG_0001.CR2");
const QString kMovie = QStringLiteral("3007,/DCIM/100CANON/MVI_0004.MOV");
// An upper limit in milliseconds. The waits end as soon as their condition holds, so a long limit
// costs time just when something fails.
constexpr int kWait = 20000;
// 8 JPEG, 2 raw and 3 movie entries. The card holds two more files, the hidden copies, which the
// delete confirmation counts as well.
constexpr int kListed = 13; // entries of the album card, copies hidden
} // namespace

class TestAlbumView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void filtersWithASelection_data();
    void filtersWithASelection();
    void keyboard();
    void pictureBecomesTheOverlayReference();
    void downloadRunAndItsCancel();
    void cancelCutsALargeDownload();
    void downloadFailureSaysWhichFile();
    void deleteTakesItsOwnCopiesOnly();
    void deleteFailureAndCancel();
    void secondVisitShowsCachedThumbnails();
    void thumbnailsAreDecodedOffTheModel();
    void connectionNotificationMidRun();
    void exifWindowWithAndWithoutData();
    void refusedListingSaysWhy();

private:
    AlbumViewController* openAlbum();
    void click(const QString& entry);
    QPushButton* button(const char* name) const {
        return m_album->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // Every shown cell has its thumbnail; asking starts the decodes of the
    // cells not drawn yet, so this holds once the worker is done with them.
    bool everyCellHasItsThumbnail() const {
        const AlbumGridModel* model = m_album->gridModel();
        for (const QString& entry : model->entries()) {
            if (!model->indexOfEntry(entry).data(AlbumGridModel::HasThumbnailRole).toBool())
                return false;
        }
        return true;
    }
    QMessageBox* waitForAlert(const QString& name) {
        return OpenAlerts::waitFor(m_album, name, kWait);
    }
    static void press(QMessageBox* alert, const QString& text) {
        QVERIFY2(alert && OpenAlerts::answer(alert, text), qPrintable("no button " + text));
    }
    // The contents of the requests with this code the box received.
    QStringList requests(const QString& code) const { return m_box.loggedContentsOf(code); }
    void useCard(const CardLayout& layout) {
        CardStore::setLayoutForNewCards(layout);
        m_box.reset();
    }
    void shot(const QString& name) {
        QVERIFY(ScreenTest::saveScreenshot(*m_window, QStringLiteral("album-") + name));
    }
    ZUNOFileManager& files() { return ZUNOFileManager::sharedInstance(); }

    SimulatedBox m_box;
    std::unique_ptr<QWidget> m_window;
    // A child of m_window and deleted with it. The pointer must be replaced or cleared whenever
    // the window is reset.
    AlbumViewController* m_album = nullptr;
    // The paths handed to the viewer opener, in order. openAlbum() puts a recorder in the viewer's
    // place, so no real viewer opens.
    QStringList m_opened;
};

void TestAlbumView::initTestCase() {
    isolateUserStores();
    QVERIFY(ScreenTest::prepareApplication());
    QVERIFY(m_box.start());
}

// Undoes what an earlier test may have left: its card, sort order, cached files, downloads and
// logged requests. Without the cleared cache, files would come from disk and the request counts
// would be too low.
void TestAlbumView::init() {
    useCard(CardLayout::parse(u"album").value());
    // An invalid value stands for no choice, so the default descending sort applies. The constants
    // above depend on it.
    ZUNODefaults::setDescend(QVariant());
    files().cleanCache();
    QDir(files().dirImageDownload()).removeRecursively();
    m_box.box()->clearRequestLog();
    m_opened.clear();
}

// The window goes first and takes the album with it, so the album cannot add requests while the
// link is drained. What is still under way then does not run into the next test.
void TestAlbumView::cleanup() {
    m_window.reset();
    m_album = nullptr;
    QVERIFY(drainLink());
}

// Returns null when the window or the first loading does not finish in time, so callers check the
// result before anything else. After a successful return no thumbnail run is active, and later
// requests belong to what the test does itself.
AlbumViewController* TestAlbumView::openAlbum() {
    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 640);
    m_album = new AlbumViewController(m_window.get());
    m_album->setViewerOpener([this](const QStringList& paths) { m_opened << paths; });
    m_album->setGeometry(m_window->rect());
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return nullptr;
    // Listed, and every thumbnail taken in.
    if (!QTest::qWaitFor(
            [&] { return !m_album->isListing() && !m_album->thumbnailChain()->isRunning(); },
            kWait))
        return nullptr;
    return m_album;
}

void TestAlbumView::click(const QString& entry) {
    const QModelIndex index = m_album->gridModel()->indexOfEntry(entry);
    QVERIFY2(index.isValid(), qPrintable(entry));
    m_album->grid()->scrollTo(index);
    // Ctrl adds to the selection (a plain click would replace it).
    QTest::mouseClick(m_album->grid()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      m_album->grid()->visualRect(index).center());
}

void TestAlbumView::filtersWithASelection_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("stillSelected");
    // The selection has one file of each type, so each filter below leaves exactly one of them,
    // and the three filtered counts add up to the 13 of this row.
    QTest::newRow("all") << 0 << kListed << QStringList{kFirst, kRaw, kMovie};
    QTest::newRow("jpg") << 1 << 8 << QStringList{kFirst};
    QTest::newRow("raw") << 2 << 2 << QStringList{kRaw};
    QTest::newRow("video") << 3 << 3 << QStringList{kMovie};
}

void TestAlbumView::filtersWithASelection() {
    QFETCH(int, tag);
    QFETCH(int, shown);
    QFETCH(QStringList, stillSelected);
    QVERIFY(openAlbum());
    QCOMPARE(m_album->gridModel()->rowCount(), kListed);
    QVERIFY(!button("downloadButton")->isEnabled());
    click(kFirst);
    click(kRaw);
    QVERIFY(button("exifButton")->isEnabled());
    click(kMovie);
    // A movie: no EXIF, no viewer.
    QVERIFY(!button("exifButton")->isEnabled());
    QVERIFY(!button("viewerButton")->isEnabled());
    QVERIFY(button("downloadButton")->isEnabled() && button("deleteButton")->isEnabled());

    auto* filter = m_album->findChild<QComboBox*>(u"typeFilter"_qs);
    QCOMPARE(filter->count(), 4);
    QCOMPARE(filter->itemText(2), u"RAW"_qs);
    m_album->changeImageTypeValue(tag);
    QCOMPARE(m_album->gridModel()->rowCount(), shown);
    QCOMPARE(m_album->browser().selection(), stillSelected);
    for (const QString& entry : m_album->gridModel()->entries()) {
        const QModelIndex index = m_album->gridModel()->indexOfEntry(entry);
        QCOMPARE(index.data(AlbumGridModel::SelectedRole).toBool(), stillSelected.contains(entry));
    }
    QTRY_VERIFY_WITH_TIMEOUT(everyCellHasItsThumbnail(), kWait);
    QCOMPARE(button("exifButton")->isEnabled(), !stillSelected.contains(kMovie));
    shot(QStringLiteral("filter-") + QTest::currentDataTag());
}

void TestAlbumView::pictureBecomesTheOverlayReference() {
    QVERIFY(openAlbum());
    ZUNODefaults::setOverlay(false);
    ZUNODefaults::setOverlayReference(QVariant());
    QListView* grid = m_album->grid();
    // Beside the pictures: no menu.
    emit grid->customContextMenuRequested(
        QPoint(grid->viewport()->width() - 2, grid->viewport()->height() - 2));
    QVERIFY(!grid->findChild<QMenu*>(u"overlayReferenceMenu"_qs));
    const QModelIndex index = m_album->gridModel()->indexOfEntry(kSecond);
    grid->scrollTo(index);
    emit grid->customContextMenuRequested(grid->visualRect(index).center());
    auto* menu = grid->findChild<QMenu*>(u"overlayReferenceMenu"_qs);
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    menu->actions().first()->trigger();
    QCOMPARE(ZUNODefaults::overlayReference(), kSecond);
    QVERIFY(ZUNODefaults::overlay());
    menu->close();
}

void TestAlbumView::keyboard() {
    QVERIFY(openAlbum());
    m_album->grid()->setFocus();
    QTest::keyClick(m_album->grid(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_album->browser().selection().size(), kListed);
    QVERIFY(m_album->findChild<QCheckBox*>(u"selectAllSwitch"_qs)->isChecked());

    // Delete asks first, naming every file that would go, copies included.
    QTest::keyClick(m_album->grid(), Qt::Key_Delete);
    QMessageBox* confirm = waitForAlert(u"deleteConfirmAlert"_qs);
    QVERIFY(confirm);
    QCOMPARE(confirm->detailedText().split(u'\n').size(), kListed + 2);
    QVERIFY(confirm->detailedText().contains(u"/DCIM/100CANON/IMG_0001.JPG"_qs));
    QCOMPARE(confirm->defaultButton()->text(), ZunoTexts::localized("Cancel"));
    press(confirm, ZunoTexts::localized("Cancel"));
    QVERIFY(drainLink());
    QVERIFY(requests("1014").isEmpty());

    // Enter opens the selection in the viewer (after its download); a
    // double-click opens one file.
    m_album->selectAllButtonClickAction(false);
    click(kFifth);
    click(kSecond);
    // The confirmation was a window of its own: the album's is active again.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_album->grid()->setFocus();
    QTest::keyClick(m_album->grid(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_opened.size(), 2, kWait);
    QCOMPARE(m_opened.first(), *files().localOriginalImagePathWithRemotePath(kFifth).value);
    QVERIFY(QFileInfo(m_opened.last()).size() > 0);
    QVERIFY(OpenAlerts::of(m_album).isEmpty()); // the viewer opens instead of a message
    m_opened.clear();
    const QModelIndex third = m_album->gridModel()->indexOfEntry(kSecondOther);
    m_album->grid()->scrollTo(third);
    // A double-click as the system delivers it: a click, then the second
    // press as a double-click.
    const QPoint at = m_album->grid()->visualRect(third).center();
    QTest::mouseClick(m_album->grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(m_album->grid()->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_opened, QStringList{*files().localOriginalImagePathWithRemotePath(kSecondOther).value},
        kWait);
}

void TestAlbumView::downloadRunAndItsCancel() {
    QVERIFY(openAlbum());
    for (const QString& entry : {kFirst, kSecond, kFifth})
        click(entry);
    auto* progress = m_album->findChild<QLabel*>(u"progressLabel"_qs);
    button("downloadButton")->click();
    QVERIFY(m_album->isTransferring());
    QVERIFY(!button("downloadButton")->isEnabled());
    QCOMPARE(progress->text(), ZunoTexts::localized("Album Progress", {"1", "3"}));
    QVERIFY(m_album->findChild<QWidget*>(u"albumProgress"_qs)->isVisible());
    shot(u"download-running"_qs);
    QMessageBox* done = waitForAlert(u"downloadDoneAlert"_qs);
    QVERIFY(done);
    QCOMPARE(done->text(), ZunoTexts::localized("Success Down"));
    QVERIFY(!m_album->findChild<QWidget*>(u"albumProgress"_qs)->isVisible());
    shot(u"download-done"_qs);
    press(done, ZunoTexts::localized("OK"));
    QDir folder(files().dirImageDownload());
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0005.JPG"})
        QVERIFY2(folder.exists(QString::fromLatin1(name)), name);
    QCOMPARE(m_album->browser().selection().size(), 3); // the selection stays

    // Cancel as the first file is announced: nothing is fetched, and the
    // report names every file as not saved.
    files().cleanCache();
    folder.removeRecursively();
    m_box.box()->clearRequestLog();
    auto* cancel = m_album->findChild<QPushButton*>(u"cancelButton"_qs);
    connect(m_album->downloadChain(), &AlbumTransferChain::progressed, cancel, [cancel](int n) {
        QVERIFY(cancel->isVisible() && cancel->isEnabled());
        if (n == 1)
            cancel->click();
    });
    button("downloadButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(progress->text(), ZunoTexts::localized("Album Cancelling"), kWait);
    QMessageBox* report = waitForAlert(u"downloadCancelledAlert"_qs);
    QVERIFY(report);
    QVERIFY(drainLink());
    QVERIFY(requests("1013").isEmpty());
    QCOMPARE(report->text(), ZunoTexts::localized("Download Cancelled"));
    QVERIFY(report->informativeText().startsWith(
        ZunoTexts::localized("Download Cancelled Saved", {"0", "3"})));
    for (const QString& entry : {kFirst, kSecond, kFifth})
        QVERIFY(report->informativeText().contains(CardEntry::fromBox(entry).remotePath()));
    QVERIFY(!m_album->findChild<QWidget*>(u"albumProgress"_qs)->isVisible());
    press(report, ZunoTexts::localized("OK"));
    QVERIFY(button("downloadButton")->isEnabled());
}

// A large movie shows its bytes and rate while it comes; Cancel cuts it
// off where it is (the box has sent part and holds the rest): no partial
// file is left, the report says what was not saved, and the next download
// of it comes whole.
void TestAlbumView::cancelCutsALargeDownload() {
    useCard(CardLayout::parse(u"large:32").value());
    QVERIFY(openAlbum());
    const QString movie = m_album->browser().shown().first();
    QVERIFY(AlbumTypes::isMovie(movie));
    click(movie);
    QVERIFY(m_box.box()->addFault(u"1013=pause:8388608", true));
    m_box.box()->clearRequestLog();
    auto* progress = m_album->findChild<QLabel*>(u"progressLabel"_qs);
    button("downloadButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(progress->text().startsWith(u"1 of 1: 8.0 of 32.0 MB at "_qs), kWait);
    QVERIFY(progress->text().endsWith(u" MB/s"_qs));
    shot(u"download-bytes"_qs);
    m_album->findChild<QPushButton*>(u"cancelButton"_qs)->click();
    QMessageBox* report = waitForAlert(u"downloadCancelledAlert"_qs);
    QVERIFY(report);
    shot(u"download-cancelled"_qs);
    QCOMPARE(report->informativeText(),
             ZunoTexts::localized("Download Cancelled Saved", {"0", "1"}) + u'\n' +
                 ZunoTexts::localized("Download Cancelled Not Saved",
                                      {CardEntry::fromBox(movie).remotePath()}));
    const QString saved = *files().downloadPathWithRemotePath(movie).value;
    QVERIFY(!QFileInfo::exists(saved));
    QVERIFY(QDir(files().dirImageDownload())
                .entryList({u".zuno-*"_qs}, QDir::Files | QDir::Hidden)
                .isEmpty());
    press(report, ZunoTexts::localized("OK"));

    button("downloadButton")->click();
    QMessageBox* done = waitForAlert(u"downloadDoneAlert"_qs);
    QVERIFY(done);
    QCOMPARE(QFileInfo(saved).size(), qint64(32) << 20);
    QVERIFY(!QFileInfo::exists(*files().localOriginalImagePathWithRemotePath(movie).value));
    QCOMPARE(requests("1013"), (QStringList{movie, movie}));
    QFile::remove(saved);
}

void TestAlbumView::downloadFailureSaysWhichFile() {
    QVERIFY(openAlbum());
    click(kFirst);
    click(kSecond);
    click(kFifth);
    // The card's first file comes from the photo cache; the second fails.
    files().getOriginalMediaDataWithRemotePath(kFirst, {});
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo::exists(*files().localOriginalImagePathWithRemotePath(kFirst).value), kWait);
    // Removes the request of that early fetch, so the log holds the run alone.
    m_box.box()->clearRequestLog();
    // Set after the early fetch, since it would otherwise strike there. kFirst comes from the
    // cache, so the first request of the run is the one for kSecond.
    m_box.box()->addFault(u"1013=error:Card busy", true);
    button("downloadButton")->click();
    QMessageBox* failed = waitForAlert(u"downloadFailedAlert"_qs);
    QVERIFY(failed);
    QCOMPARE(failed->text(), ZunoTexts::localized("Download Failed"));
    QVERIFY(failed->informativeText().contains(u"/DCIM/100CANON/IMG_0002.JPG"_qs));
    QVERIFY(failed->informativeText().contains(u"Card busy"_qs));
    QVERIFY(!m_album->findChild<QWidget*>(u"albumProgress"_qs)->isVisible());
    QVERIFY(!m_album->findChild<QWidget*>(u"albumSpinner"_qs)->isVisible());
    shot(u"download-failed"_qs);
    QVERIFY(drainLink());
    // One request in all: kFirst needed none, and kFifth was not asked for because the run ends at
    // the first failure.
    QCOMPARE(requests("1013"), QStringList{kSecond});
    // A file finished before the failure stays in the download folder.
    QVERIFY(QDir(files().dirImageDownload()).exists(u"IMG_0001.JPG"_qs));
    press(failed, ZunoTexts::localized("Attention Title"));
    QVERIFY(button("downloadButton")->isEnabled());
}

void TestAlbumView::deleteTakesItsOwnCopiesOnly() {
    QVERIFY(openAlbum());
    click(kFirst);
    click(kSecond);
    button("deleteButton")->click();
    QMessageBox* confirm = waitForAlert(u"deleteConfirmAlert"_qs);
    QVERIFY(confirm);
    QCOMPARE(confirm->text(), ZunoTexts::localized("True delete photo"));
    const QStringList named = confirm->informativeText().split(u'\n');
    // Two files were selected, but three are named: the hidden copy of kFirst follows directly
    // after it, so the user sees what else will go.
    QCOMPARE(named.size(), 3);
    QCOMPARE(named.at(0), u"/DCIM/101CANON/IMG_0001.JPG"_qs);
    QVERIFY(named.at(1).startsWith(u"/DCIM/100CANON/IMG_0001.JPG"_qs));
    QCOMPARE(named.at(2), u"/DCIM/100CANON/IMG_0002.JPG"_qs);
    shot(u"delete-confirm"_qs);
    m_box.box()->clearRequestLog();
    press(confirm, ZunoTexts::localized("Delete"));
    QMessageBox* done = waitForAlert(u"deleteDoneAlert"_qs);
    QVERIFY(done);
    QCOMPARE(done->text(), ZunoTexts::localized("Delete True"));
    // The listed entries are sent with their key, the hidden copy by its path alone. The order is
    // the one shown in the confirmation.
    QCOMPARE(requests("1014"), (QStringList{kFirst, u"/DCIM/100CANON/IMG_0001.JPG"_qs, kSecond}));
    // The namesake far away in keys is another picture and stays; the
    // other hidden copy (of IMG_0003.CR2) stays hidden.
    QCOMPARE(m_album->gridModel()->rowCount(), kListed - 2);
    QVERIFY(m_album->gridModel()->indexOfEntry(kSecondOther).isValid());
    QCOMPARE(m_album->browser().listing().ignoreList(),
             QStringList{u"/DCIM/100CANON/IMG_0003.CR2"_qs});
    QVERIFY(m_album->browser().selection().isEmpty());
    shot(u"delete-done"_qs);
    press(done, ZunoTexts::localized("True"));
}

void TestAlbumView::deleteFailureAndCancel() {
    CardLayout layout = CardLayout::parse(u"album").value();
    layout.deleteFaults.insert(u"/DCIM/100CANON/IMG_0002.JPG"_qs);
    useCard(layout);
    QVERIFY(openAlbum());
    click(kFifth);
    click(kSecond);
    click(kRaw);
    button("deleteButton")->click();
    press(waitForAlert(u"deleteConfirmAlert"_qs), ZunoTexts::localized("Delete"));
    QMessageBox* failed = waitForAlert(u"deleteFailedAlert"_qs);
    QVERIFY(failed);
    QCOMPARE(failed->text(), ZunoTexts::localized("Delete Fail"));
    QVERIFY(failed->informativeText().contains(u"/DCIM/100CANON/IMG_0002.JPG"_qs));
    QVERIFY(failed->informativeText().contains(u"protected"_qs));
    QVERIFY(!m_album->findChild<QWidget*>(u"albumProgress"_qs)->isVisible());
    QVERIFY(!m_album->gridModel()->indexOfEntry(kFifth).isValid());
    QVERIFY(m_album->gridModel()->indexOfEntry(kSecond).isValid());
    QVERIFY(m_album->gridModel()->indexOfEntry(kRaw).isValid());
    shot(u"delete-failed"_qs);
    press(failed, ZunoTexts::localized("True"));

    // Cancel after the first file: one file goes, no closing message.
    m_box.box()->clearRequestLog();
    click(kRaw);
    click(kMovie);
    button("deleteButton")->click();
    auto* cancel = m_album->findChild<QPushButton*>(u"cancelButton"_qs);
    connect(m_album->deleteChain(), &AlbumTransferChain::progressed, cancel, [cancel](int n) {
        if (n == 1)
            cancel->click();
    });
    press(waitForAlert(u"deleteConfirmAlert"_qs), ZunoTexts::localized("Delete"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_album->isTransferring(), kWait);
    QVERIFY(drainLink());
    QCOMPARE(requests("1014"), QStringList{kRaw});
    QVERIFY(OpenAlerts::of(m_album).isEmpty());
    QVERIFY(m_album->gridModel()->indexOfEntry(kMovie).isValid());
}

void TestAlbumView::secondVisitShowsCachedThumbnails() {
    QVERIFY(openAlbum());
    QCOMPARE(requests("1012").size(), kListed);
    m_window.reset();
    m_box.box()->clearRequestLog();

    // A new controller, as the main window makes on each visit: the grid is
    // there with its thumbnails before the card is listed again.
    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 640);
    m_album = new AlbumViewController(m_window.get());
    m_album->setGeometry(m_window->rect());
    QVERIFY(m_album->isListing());
    QCOMPARE(m_album->gridModel()->rowCount(), kListed);
    const QModelIndex first = m_album->gridModel()->indexOfEntry(kFirst);
    QTRY_VERIFY_WITH_TIMEOUT(first.data(AlbumGridModel::HasThumbnailRole).toBool(), kWait);
    QVERIFY(!m_album->findChild<QWidget*>(u"albumSpinner"_qs)->isVisible());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    shot(u"second-visit"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_album->isListing() && !m_album->thumbnailChain()->isRunning(),
                             kWait);
    QCOMPARE(requests("1038").size(), 1);
    QVERIFY(requests("1012").isEmpty());
}

// The model decodes nothing while asked for data: a cell shows the
// placeholder until the worker's thumbnail arrives and the cell is changed.
void TestAlbumView::thumbnailsAreDecodedOffTheModel() {
    QVERIFY(openAlbum());
    AlbumGridModel* model = m_album->gridModel();
    QTRY_VERIFY_WITH_TIMEOUT(everyCellHasItsThumbnail(), kWait); // no decode on its way
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // A thumbnail stored anew; the second one's file is gone meanwhile.
    QVERIFY(QFile::remove(*files().thumbImagePathWithRemotePath(kSecond).value));
    model->thumbnailChanged(kFirst);
    model->thumbnailChanged(kSecond);
    changed.clear();
    for (const QString& entry : {kFirst, kSecond}) {
        const QModelIndex at = model->indexOfEntry(entry);
        QVERIFY(!at.data(AlbumGridModel::HasThumbnailRole).toBool());
        QVERIFY(!at.data(Qt::DecorationRole).value<QPixmap>().isNull()); // the placeholder
    }
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 2, kWait);
    QSet<int> rows;
    for (const QList<QVariant>& change : std::as_const(changed))
        rows << change.at(0).toModelIndex().row();
    QCOMPARE(rows,
             (QSet<int>{model->indexOfEntry(kFirst).row(), model->indexOfEntry(kSecond).row()}));
    const QModelIndex first = model->indexOfEntry(kFirst);
    QVERIFY(first.data(AlbumGridModel::HasThumbnailRole).toBool());
    const QSize shown = first.data(Qt::DecorationRole).value<QPixmap>().size();
    QVERIFY2(shown.width() == AlbumGridModel::kThumbnailSize.width() ||
                 shown.height() == AlbumGridModel::kThumbnailSize.height(),
             qPrintable(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())));
    QVERIFY(!model->indexOfEntry(kSecond).data(AlbumGridModel::HasThumbnailRole).toBool());
}

void TestAlbumView::connectionNotificationMidRun() {
    QVERIFY(openAlbum());
    files().cleanCache();
    m_box.box()->clearRequestLog();
    int notified = 0;
    // After the third thumbnail of a fresh run the connection chain ends.
    connect(m_album->thumbnailChain(), &AlbumThumbnailChain::thumbnailStored, this, [&] {
        // Once: an answer to the overtaken run is stored too and reported
        // again at the same position.
        if (notified == 0 && m_album->thumbnailChain()->position() >= 3) {
            notified = 1;
            emit NotificationCenter::sharedInstance()->NotificationConnectStateChanged();
        }
    });
    m_album->reloadCameraLayout();
    QTRY_VERIFY2_WITH_TIMEOUT(
        notified == 1 && !m_album->isListing() && !m_album->thumbnailChain()->isRunning(),
        qPrintable(QStringLiteral("notified %1, listing %2, thumbnails running %3 at %4")
                       .arg(notified)
                       .arg(m_album->isListing())
                       .arg(m_album->thumbnailChain()->isRunning())
                       .arg(m_album->thumbnailChain()->position())),
        kWait);
    QVERIFY(drainLink());
    QCOMPARE(requests("1038").size(), 2);
    QStringList asked = requests("1012");
    QCOMPARE(asked.size(), kListed); // none twice, none skipped
    asked.removeDuplicates();
    QCOMPARE(asked.size(), kListed);
    QTRY_VERIFY_WITH_TIMEOUT(everyCellHasItsThumbnail(), kWait);
}

void TestAlbumView::exifWindowWithAndWithoutData() {
    QVERIFY(openAlbum());
    click(kFifth);
    click(kSecond);
    click(kFirst);
    // The second file's fetch fails (the first page shows the first file).
    connect(
        m_box.box(), &BoxSimulator::requestReceived, this,
        [this](const QByteArray& header, const QByteArray& content) {
            if (header.startsWith("1013") && content == kFifth.toLatin1())
                m_box.box()->addFault(u"1013=error:Card busy", true);
        },
        Qt::DirectConnection);
    button("exifButton")->click();
    QPointer<ExifWindowController> exif = m_album->exifWindow();
    QVERIFY(exif);
    QVERIFY(QTest::qWaitForWindowExposed(exif));
    QCOMPARE(exif->windowTitle(), ZunoTexts::localized("EXIF Window Title"));
    QVERIFY(!exif->leftButton()->isEnabled());
    QVERIFY(exif->rightButton()->isEnabled());
    ExifView* page = exif->currentView();
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), kWait);
    QVERIFY(page->hasPicture());
    QVERIFY(!page->showsNoData());
    QCOMPARE(page->valueText(u"deviceLabel"_qs), u"Canon  80D"_qs);
    QCOMPARE(page->valueText(u"isoLabel"_qs), u"100"_qs);
    QVERIFY(page->exifText().contains(u"Model - Canon EOS 80D"_qs));
    // The file's name, without the card folder or the box's number.
    QVERIFY(page->fileNameText().startsWith(u"IMG_"_qs));
    QVERIFY(page->remotePath().endsWith(u'/' + page->fileNameText()));
    QVERIFY(ScreenTest::saveScreenshot(*exif, u"album-exif-data"_qs));
    // Opened on the screen, not centred over the album's window and partly
    // off it (this screen is smaller than the window: its top-left corner
    // and its width are on it).
    const QRect available = exif->screen()->availableGeometry();
    QVERIFY2(available.contains(exif->frameGeometry().topLeft()),
             qPrintable(u"%1,%2"_qs.arg(exif->frameGeometry().x()).arg(exif->frameGeometry().y())));
    QVERIFY(exif->frameGeometry().right() <= available.right());

    // The keys reach the window wherever the focus is, also in the page's
    // text box, which would scroll with them.
    const auto key = [&exif](Qt::Key pressed) {
        auto* text = exif->currentView()->findChild<QPlainTextEdit*>(u"exifText"_qs);
        QVERIFY(text);
        QTest::keyClick(text, pressed);
    };
    // Right: both arrows off while the page slides; the failed fetch shows
    // "no data" on a cleared page, never the first file's values.
    key(Qt::Key_Right);
    QVERIFY(exif->isSliding());
    QVERIFY(!exif->leftButton()->isEnabled() && !exif->rightButton()->isEnabled());
    key(Qt::Key_Right); // ignored while sliding
    QCOMPARE(exif->currentIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!exif->isSliding() && !exif->currentView()->isLoading(), kWait);
    page = exif->currentView();
    QCOMPARE(page->remotePath(), kSecond);
    QVERIFY(page->showsNoData());
    QVERIFY(!page->hasPicture());
    QCOMPARE(page->valueText(u"deviceLabel"_qs), ZunoTexts::localized("EXIF No Data"));
    QVERIFY(page->exifText().isEmpty());
    QVERIFY(exif->leftButton()->isEnabled() && exif->rightButton()->isEnabled());
    QCOMPARE(page->fileNameText(), u"IMG_0002.JPG"_qs);
    QVERIFY(ScreenTest::saveScreenshot(*exif, u"album-exif-nodata"_qs));

    key(Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(!exif->isSliding(), kWait);
    QCOMPARE(exif->currentIndex(), 2);
    QVERIFY(!exif->rightButton()->isEnabled());
    QTest::keyClick(exif, Qt::Key_Left); // on the window itself too
    QCOMPARE(exif->currentIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!exif->isSliding(), kWait);

    // Escape closes; the album forgets the window.
    key(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(exif.isNull(), kWait);
    QVERIFY(!m_album->exifWindow());

    // One file: no arrows.
    m_album->selectAllButtonClickAction(false);
    click(kSecond);
    button("exifButton")->click();
    QVERIFY(m_album->exifWindow());
    QVERIFY(m_album->exifWindow()->leftButton()->isHidden());
    QVERIFY(m_album->exifWindow()->rightButton()->isHidden());
    // The button again closes it.
    button("exifButton")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!m_album->exifWindow(), kWait);
}

void TestAlbumView::refusedListingSaysWhy() {
    // A list announced far past its ceiling is refused unread: not an empty card.
    m_box.box()->setRawReply(u"1038"_qs, WireFormat::encodeHeaderField("2001,999999999,0"));
    QVERIFY(openAlbum());
    auto* placeholder = m_album->findChild<QLabel*>(u"albumPlaceholder"_qs);
    QVERIFY(placeholder);
    QVERIFY(placeholder->isVisible());
    QVERIFY2(placeholder->text().startsWith(u"The camera's card could not be listed: "_qs),
             qPrintable(placeholder->text()));
    QVERIFY2(placeholder->text().contains(u"too large"_qs), qPrintable(placeholder->text()));
    QVERIFY(placeholder->text() != ZunoTexts::localized("Album Empty"));
    shot(u"listing-refused"_qs);
}

// These tests show real widgets and take focus, so they need the full application object.
QTEST_MAIN(TestAlbumView)
#include "tst_album.moc"
