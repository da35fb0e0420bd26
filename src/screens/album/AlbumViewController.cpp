/*
 * Runs the album page: it lists the card, shows the entries in a grid, and downloads, opens or
 * deletes the selected ones. Listed lines go into m_browser, which holds the filter, the selection
 * and the button states; redraw() copies that state into the model, the view and the controls,
 * while clicks in the view travel back through viewSelectionChanged(). Transfers run in the
 * download and delete chains, one at a time, with runStarted(), runProgressed() and runEnded()
 * driving the shared indicator. A listing asked for during a delete waits until that run has
 * ended.
 */
#include "screens/album/AlbumViewController.h"

#include "base/NotificationCenter.h"
#include "base/ZUNODefaults.h"
#include "library/AlbumDeleteChain.h"
#include "library/AlbumDownloadChain.h"
#include "library/AlbumListingChain.h"
#include "library/AlbumThumbnailChain.h"
#include "screens/album/AlbumGridModel.h"
#include "screens/album/DefaultCellViewController.h"
#include "screens/album/ExifWindowController.h"
#include "screens/capture/OverlayReferenceMenu.h"
#include "storage/CardEntry.h"
#include "storage/ZUNOFileManager.h"
#include "widgets/SheetAlert.h"
#include "widgets/SpinnerView.h"
#include "widgets/ZunoStyle.h"
#include "widgets/ZunoTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr int kSpinnerExtent = 120;
// A box's error text can be a whole picture; the grid shows its start.
constexpr int kFailureTextLimit = 300;
// A confirmation lists this many names in its text; all of them are in its
// details.
constexpr int kNamesInText = 12;

// The last listing of this run, per box and camera: a second visit shows it
// (with the thumbnails of the shared cache) while the card is listed again.
struct RememberedListing {
    QString key;
    QStringList lines;
};
// The listing lives in a function-local static, so it outlasts the page and is there when the next
// one is built.
RememberedListing& remembered() {
    static RememberedListing listing;
    return listing;
}
// Used both to store and to look up the listing; after a change of address or camera model the
// keys differ and the old lines are not shown.
QString rememberKey() {
    return ZUNODefaults::ipAddress() + u'|' + ZUNODefaults::cameraModel();
}

void openWithSystemViewer(const QStringList& paths) {
    for (const QString& path : paths)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
} // namespace

AlbumViewController::AlbumViewController(QWidget* parent)
    : QWidget(parent)
    , m_files(ZUNOFileManager::sharedInstance())
    , m_viewerOpener(openWithSystemViewer) {
    setObjectName(QStringLiteral("albumViewController"));
    m_descend = ZUNODefaults::descend() != 0;
    // The path function holds the file manager and not the page. A path that cannot be made is
    // passed on as an empty string.
    m_model = new AlbumGridModel(
        [files = &m_files](const QString& entry) {
            const auto path = files->thumbImagePathWithRemotePath(entry);
            return path.value.value_or(QString());
        },
        m_files.worker(), this);
    m_listing = new AlbumListingChain(this);
    m_thumbnails = new AlbumThumbnailChain(m_files, this);
    m_download = new AlbumDownloadChain(m_files, this);
    m_delete = new AlbumDeleteChain(m_files, this);
    buildControls();

    connect(m_listing, &AlbumListingChain::listed, this, &AlbumViewController::listed);
    connect(m_thumbnails, &AlbumThumbnailChain::thumbnailStored, m_model,
            &AlbumGridModel::thumbnailChanged);
    // Only the progress signal is handled alike for both chains; their ends differ and are
    // connected one by one below.
    for (AlbumTransferChain* chain : {static_cast<AlbumTransferChain*>(m_download),
                                      static_cast<AlbumTransferChain*>(m_delete)}) {
        connect(chain, &AlbumTransferChain::progressed, this,
                [this](int number, int count) { runProgressed(number, count); });
    }
    connect(m_download, &AlbumDownloadChain::bytesProgressed, this,
            &AlbumViewController::bytesProgressed);
    connect(m_download, &AlbumTransferChain::finished, this,
            &AlbumViewController::downloadFinished);
    // A failed run opens nothing, not even the files fetched before the failure, so the wish to
    // open them is dropped before the alert.
    connect(m_download, &AlbumTransferChain::failed, this,
            [this](const QString& entry, const QString& reason) {
                m_openAfterDownload.clear();
                m_photoBrowserButtonClicked = false;
                runEnded();
                showAlert(ZunoTexts::localized("Download Failed"),
                          ZunoTexts::localized("Transfer Failed File", {shownName(entry), reason}),
                          ZunoTexts::localized("Attention Title"),
                          QStringLiteral("downloadFailedAlert"));
            });
    connect(m_delete, &AlbumDeleteChain::linesDeleted, this, [this](const QStringList& lines) {
        // The grid follows the card at once; hidden copies of the other
        // entries stay hidden.
        m_browser.removeLines(lines, m_descend);
        redraw();
    });
    // Success, stop and failure of a delete meet in deleteEnded(), where an empty file name means
    // that nothing failed.
    connect(m_delete, &AlbumTransferChain::finished, this,
            [this](bool stopped) { deleteEnded(stopped, QString(), QString()); });
    connect(
        m_delete, &AlbumTransferChain::failed, this,
        [this](const QString& entry, const QString& reason) { deleteEnded(false, entry, reason); });

    // Every connection-state change lists the card again.
    connect(NotificationCenter::sharedInstance(),
            &NotificationCenter::NotificationConnectStateChanged, this,
            &AlbumViewController::reloadCameraLayout);

    // This needs the controls and connections made above: showLines() fills the grid and starts
    // the thumbnails, and the listing started next reports through listed().
    if (remembered().key == rememberKey() && !remembered().lines.isEmpty())
        showLines(remembered().lines);
    reloadCameraLayout();
    checkButtonState();
}

// The EXIF window is made with the top-level window and not with this page, so it is closed here
// by hand.
AlbumViewController::~AlbumViewController() {
    // The chains go with the page: nothing keeps fetching out of sight.
    if (m_windowControl)
        m_windowControl->close();
}

void AlbumViewController::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    m_typeFilter = new QComboBox(this);
    m_typeFilter->setObjectName(QStringLiteral("typeFilter"));
    // Each item carries its filter's number as data, so the handler works with the filter and not
    // with the item's position.
    for (AlbumFilter filter :
         {AlbumFilter::All, AlbumFilter::Jpg, AlbumFilter::Raw, AlbumFilter::Video}) {
        const QString name = AlbumTypes::filterName(filter);
        m_typeFilter->addItem(filter == AlbumFilter::All ? ZunoTexts::localized("All") : name,
                              int(filter));
    }
    // activated() comes only from the user's choice, so setCurrentIndex() in
    // changeImageTypeValue() does not call back into this handler.
    connect(m_typeFilter, &QComboBox::activated, this,
            [this](int index) { changeImageTypeValue(m_typeFilter->itemData(index).toInt()); });
    bar->addWidget(m_typeFilter);

    m_selectAll = new QCheckBox(ZunoTexts::localized("Select All"), this);
    m_selectAll->setObjectName(QStringLiteral("selectAllSwitch"));
    // clicked() and not toggled(): redraw() sets the box from the browser's state, and that must
    // not count as the user switching it.
    connect(m_selectAll, &QCheckBox::clicked, this,
            &AlbumViewController::selectAllButtonClickAction);
    bar->addWidget(m_selectAll);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("albumStatus"));
    bar->addWidget(m_statusLabel, 1);

    m_progressBar = new QWidget(this);
    m_progressBar->setObjectName(QStringLiteral("albumProgress"));
    auto* progress = new QHBoxLayout(m_progressBar);
    progress->setContentsMargins(0, 0, 0, 0);
    m_progressLabel = new QLabel(m_progressBar);
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    m_cancelButton = new QPushButton(ZunoTexts::localized("Cancel"), m_progressBar);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancelButton, &QPushButton::clicked, this,
            &AlbumViewController::cancelTransferAction);
    progress->addWidget(m_progressLabel);
    progress->addWidget(m_cancelButton);
    m_progressBar->hide();
    bar->addWidget(m_progressBar);

    // Adds a named button to the bar; the order of the calls is the order on screen.
    const auto button = [this, bar](const char* key, const QString& name) {
        auto* b = new QPushButton(ZunoTexts::localized(key), this);
        b->setObjectName(name);
        bar->addWidget(b);
        return b;
    };
    m_exifButton = button("EXIF", QStringLiteral("exifButton"));
    m_viewerButton = button("Open in Viewer", QStringLiteral("viewerButton"));
    m_downloadButton = button("Download", QStringLiteral("downloadButton"));
    m_deleteButton = button("Delete", QStringLiteral("deleteButton"));
    connect(m_exifButton, &QPushButton::clicked, this, &AlbumViewController::exifButtonClickAction);
    connect(m_viewerButton, &QPushButton::clicked, this,
            &AlbumViewController::photoBrowserClickAction);
    connect(m_downloadButton, &QPushButton::clicked, this,
            &AlbumViewController::downLoadButtonClickAtion);
    connect(m_deleteButton, &QPushButton::clicked, this,
            &AlbumViewController::deleteButtonClickAction);
    layout->addLayout(bar);

    m_grid = new QListView(this);
    m_grid->setObjectName(QStringLiteral("albumGrid"));
    m_grid->setAccessibleName(ZunoTexts::localized("Album Grid Name"));
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setUniformItemSizes(true);
    m_grid->setGridSize(DefaultCellViewController::kCellSize + QSize(6, 6));
    // The view's own selection, so that a click, Ctrl+click and
    // Shift+click behave as in a file browser and assistive technology can
    // read what a Delete removes.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setMouseTracking(true);
    m_grid->setLayoutMode(QListView::Batched);
    m_grid->setBatchSize(500);
    // A view does not take ownership of its delegate, so the grid is given as its parent.
    m_grid->setItemDelegate(new DefaultCellViewController(m_grid));
    m_grid->setModel(m_model);
    m_grid->setFrameShape(QFrame::NoFrame);
    // Must come after setModel(), which gives the view a new selection model; a connection made
    // earlier would stay with the old one.
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AlbumViewController::viewSelectionChanged);
    connect(m_grid, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        openInViewer(index.data(AlbumGridModel::EntryRole).toString());
    });
    // A picture of the card as the live view's overlay reference.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        OverlayReferenceMenu::popup(m_grid,
                                    m_grid->indexAt(at).data(AlbumGridModel::EntryRole).toString(),
                                    m_grid->viewport()->mapToGlobal(at));
    });
    layout->addWidget(m_grid, 1);

    m_placeholder = new QLabel(ZunoTexts::localized("Album Empty"), m_grid);
    m_placeholder->setObjectName(QStringLiteral("albumPlaceholder"));
    m_placeholder->setTextFormat(Qt::PlainText); // it may hold the box's text
    m_placeholder->setWordWrap(true);
    m_placeholder->setAlignment(Qt::AlignCenter);
    // The label lies over the grid, so clicks have to pass through it.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_placeholder->hide();

    m_spinner = new SpinnerView(this);
    m_spinner->setObjectName(QStringLiteral("albumSpinner"));
    m_spinner->resize(kSpinnerExtent, kSpinnerExtent);
    m_spinner->hide();

    const auto shortcut = [this](const QKeySequence& keys, auto action) {
        auto* s = new QShortcut(keys, this);
        // The keys work only while the focus is on this page or a widget in it, so Delete pressed
        // elsewhere does not reach the card.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, action);
    };
    // setChecked() does not emit clicked(), so the action is called as well.
    shortcut(QKeySequence::SelectAll, [this] {
        m_selectAll->setChecked(true);
        selectAllButtonClickAction(true);
    });
    shortcut(QKeySequence(Qt::Key_Delete), [this] { deleteButtonClickAction(); });
    shortcut(QKeySequence(Qt::Key_Backspace), [this] { deleteButtonClickAction(); });
    shortcut(QKeySequence(Qt::Key_Return), [this] { photoBrowserClickAction(); });
    shortcut(QKeySequence(Qt::Key_Enter), [this] { photoBrowserClickAction(); });
}

ExifWindowController* AlbumViewController::exifWindow() const {
    return m_windowControl;
}

const AlbumDownloadChain* AlbumViewController::downloadChain() const {
    return m_download;
}

const AlbumTransferChain* AlbumViewController::deleteChain() const {
    return m_delete;
}

bool AlbumViewController::isListing() const {
    return m_listing->isRunning();
}

// Each start of a run is behind this check, so a download and a delete do not overlap;
// cancelTransferAction() relies on that when it picks one chain to stop.
bool AlbumViewController::isTransferring() const {
    return m_download->isRunning() || m_delete->isRunning();
}

void AlbumViewController::reloadCameraLayout() {
    // A listing in the middle of a delete run would bring back files about
    // to go; it waits for the run's end.
    if (m_delete->isRunning()) {
        // One flag is enough: however many state changes come during the run, deleteEnded() lists
        // the card once.
        m_listingDeferred = true;
        return;
    }
    m_listing->start();
    updateBusy();
}

void AlbumViewController::listed(const QStringList& lines, bool failed, const QString& failure) {
    // Listing failure: an empty grid that says why (a card refused as too
    // large is not an empty card), and nothing remembered.
    if (!failed)
        remembered() = {rememberKey(), lines};
    // Set before showLines(), whose redraw() may bring the label into view; the box's text is cut
    // to its first 300 characters.
    m_placeholder->setText(
        failed ? ZunoTexts::localized("Album Listing Failed", {failure.left(kFailureTextLimit)})
               : ZunoTexts::localized("Album Empty"));
    showLines(failed ? QStringList() : lines);
    updateBusy();
}

void AlbumViewController::showLines(const QStringList& lines) {
    m_browser.setLines(lines, m_descend);
    redraw();
    // The thumbnail chain starts over with the new list: one chain, its own
    // position, nothing skipped.
    m_thumbnails->start(m_browser.listing().entries());
}

// Brings the model, the view and the controls in line with the browser; call it after each change
// to m_browser. The entries go first, because the selection is turned into rows through the model.
void AlbumViewController::redraw() {
    // A reset clears the view's selection and current item, so it is done only when the shown
    // entries really differ, not on each click.
    if (m_model->entries() != m_browser.shown())
        m_model->setEntries(m_browser.shown());
    showSelectionInView();
    m_model->setSelected(
        QSet<QString>(m_browser.selection().cbegin(), m_browser.selection().cend()));
    m_selectAll->setChecked(m_browser.selectAll());
    m_placeholder->setVisible(m_browser.shown().isEmpty() && !m_listing->isRunning());
    checkButtonState();
}

// EXIF stays available during a transfer; the other three buttons need both a fitting selection
// and no run under way.
void AlbumViewController::checkButtonState() {
    const AlbumBrowser::ButtonStates states = m_browser.buttonStates();
    const bool idle = !isTransferring();
    m_exifButton->setEnabled(states.exif);
    m_viewerButton->setEnabled(states.viewer && idle);
    m_downloadButton->setEnabled(states.download && idle);
    m_deleteButton->setEnabled(states.remove && idle);
    const int count = int(m_browser.selection().size());
    // With nothing selected the label is emptied instead of showing a count of 0.
    m_statusLabel->setText(
        count == 0 ? QString()
                   : ZunoTexts::localized("Album Selected Count", {QString::number(count)}));
}

// Takes a filter's number, 0 to 3; anything else is ignored, since it is cast to AlbumFilter
// below.
void AlbumViewController::changeImageTypeValue(int tag) {
    if (tag < 0 || tag > 3)
        return;
    // Keeps the box in step when the call does not come from it.
    m_typeFilter->setCurrentIndex(m_typeFilter->findData(tag));
    m_browser.setFilter(AlbumFilter(tag));
    redraw();
}

void AlbumViewController::selectAllButtonClickAction(bool on) {
    m_browser.setSelectAll(on);
    redraw();
}

// Toggles through the view's selection model, so the change reaches the browser by
// viewSelectionChanged(), just as a real click does. An entry that is not in the grid is ignored.
void AlbumViewController::didClickItem(const QString& entry) {
    const QModelIndex index = m_model->indexOfEntry(entry);
    if (index.isValid())
        m_grid->selectionModel()->select(index, QItemSelectionModel::Toggle);
}

// Carries a selection made in the view over to the browser.
void AlbumViewController::viewSelectionChanged() {
    // The change comes from showSelectionInView(), so the browser already holds it; taking it over
    // again would call redraw() from within redraw().
    if (m_showingSelection)
        return;
    // The browser keeps the click order: entries still selected stay where
    // they were, new ones follow in grid order.
    QSet<QString> now;
    QList<int> rows;
    for (const QModelIndex& index : m_grid->selectionModel()->selectedIndexes())
        rows << index.row();
    // selectedIndexes() promises no order, and new entries are to follow in grid order.
    std::sort(rows.begin(), rows.end());
    QStringList added;
    for (int row : std::as_const(rows)) {
        const QString& entry = m_model->entries().at(row);
        now.insert(entry);
        if (!m_browser.isSelected(entry))
            added << entry;
    }
    QStringList ordered;
    for (const QString& entry : m_browser.selection()) {
        if (now.contains(entry))
            ordered << entry;
    }
    // With D, A selected before and A, B, D marked now, the kept part is D, A and the new part B,
    // which gives D, A, B.
    m_browser.select(ordered + added);
    redraw();
}

// Puts the browser's selection into the view; selected entries without a row in the model are
// passed over.
void AlbumViewController::showSelectionInView() {
    // Rows in runs, so that select-all on a large card is one range.
    QList<int> rows;
    for (const QString& entry : m_browser.selection()) {
        const QModelIndex index = m_model->indexOfEntry(entry);
        if (index.isValid())
            rows << index.row();
    }
    std::sort(rows.begin(), rows.end());
    QItemSelection wanted;
    // Neighbouring rows become one range: 2, 3, 4, 7 gives 2 to 4 and then 7 to 7.
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype end = i;
        while (end + 1 < rows.size() && rows.at(end + 1) == rows.at(end) + 1)
            ++end;
        wanted.select(m_model->index(rows.at(i)), m_model->index(rows.at(end)));
        i = end + 1;
    }
    QItemSelectionModel* selection = m_grid->selectionModel();
    QList<int> shown;
    for (const QModelIndex& index : selection->selectedIndexes())
        shown << index.row();
    std::sort(shown.begin(), shown.end());
    // After a click the view already shows these rows, so the round trip through redraw() stops
    // here.
    if (shown == rows)
        return;
    // selectionChanged() is emitted inside select(), so the flag has to be up for exactly this
    // call.
    m_showingSelection = true;
    selection->select(wanted, QItemSelectionModel::ClearAndSelect);
    m_showingSelection = false;
}

// The button works as a switch: a first press opens the window for the current selection, a second
// closes it. With nothing selected it does neither.
void AlbumViewController::exifButtonClickAction() {
    if (m_browser.selection().isEmpty())
        return;
    if (m_windowControl) {
        m_windowControl->close();
        m_windowControl = nullptr;
        return;
    }
    if (!m_browser.buttonStates().exif)
        return;
    m_windowControl = new ExifWindowController(m_browser.selection(), m_files, window());
    connect(m_windowControl, &ExifWindowController::exifWindowWillClose, this,
            &AlbumViewController::exifWindowWillClose);
    m_windowControl->show();
    m_windowControl->raise();
}

// Forgets the window, so that the next press opens a new one instead of closing one that has gone.
void AlbumViewController::exifWindowWillClose() {
    m_windowControl = nullptr;
}

// Return and Enter come here without passing through the button, so its conditions are checked
// again.
void AlbumViewController::photoBrowserClickAction() {
    if (!m_browser.buttonStates().viewer || isTransferring())
        return;
    startDownload(m_browser.selection(), true);
}

// Opens the double-clicked entry alone, whatever else is selected. The entry is empty where there
// is no item; movies are not opened.
void AlbumViewController::openInViewer(const QString& entry) {
    if (entry.isEmpty() || AlbumTypes::isMovie(entry) || isTransferring())
        return;
    startDownload({entry}, true);
}

void AlbumViewController::downLoadButtonClickAtion() {
    if (!m_browser.buttonStates().download || isTransferring())
        return;
    startDownload(m_browser.selection(), false);
}

// Callers make sure that no transfer is running. The entries to open are set aside here, because
// the selection may change before the download ends.
void AlbumViewController::startDownload(const QStringList& entries, bool thenOpen) {
    m_photoBrowserButtonClicked = thenOpen;
    m_openAfterDownload = thenOpen ? entries : QStringList();
    // Pictures only looked at go to the photo cache, never the download folder.
    m_download->start(entries, thenOpen ? AlbumDownloadChain::Destination::PhotoCache
                                        : AlbumDownloadChain::Destination::DownloadFolder);
    runStarted(m_download);
}

// Ends a download that did not fail: a stopped one reports what is saved, one meant for viewing
// opens its files, and a plain one shows the success alert.
void AlbumViewController::downloadFinished(bool stopped) {
    runEnded();
    if (stopped) {
        m_openAfterDownload.clear();
        m_photoBrowserButtonClicked = false;
        // Stopping a download made only for viewing needs no report, as nothing was meant for the
        // download folder.
        if (m_download->destination() == AlbumDownloadChain::Destination::DownloadFolder)
            reportCancelledDownload();
        return;
    }
    if (m_photoBrowserButtonClicked) {
        m_photoBrowserButtonClicked = false;
        QStringList paths;
        // An entry whose local path cannot be made is left out; the others still open.
        for (const QString& entry : std::as_const(m_openAfterDownload)) {
            const auto path = m_files.localOriginalImagePathWithRemotePath(entry);
            if (path.ok())
                paths << *path.value;
        }
        m_openAfterDownload.clear();
        if (m_viewerOpener)
            m_viewerOpener(paths);
        return;
    }
    showAlert(ZunoTexts::localized("Success Down"), QString(), ZunoTexts::localized("OK"),
              QStringLiteral("downloadDoneAlert"));
}

// Takes the chain's position as the number of files saved: at position 2 of 5 the text counts 2
// saved and names the third to fifth entry as not saved.
void AlbumViewController::reportCancelledDownload() {
    const QStringList& entries = m_download->entries();
    const int saved = m_download->position();
    QStringList names;
    for (const QString& entry : entries.mid(saved))
        names << shownName(entry);
    QString text = ZunoTexts::localized("Download Cancelled Saved",
                                        {QString::number(saved), QString::number(entries.size())});
    if (!names.isEmpty()) {
        // With 15 names the first 12 are listed and a last line counts the other 3.
        QString listed = names.mid(0, kNamesInText).join(u'\n');
        if (names.size() > kNamesInText)
            listed += u'\n' + ZunoTexts::localized("Delete More Files",
                                                   {QString::number(names.size() - kNamesInText)});
        text += u'\n' + ZunoTexts::localized("Download Cancelled Not Saved", {listed});
    }
    showAlert(ZunoTexts::localized("Download Cancelled"), text, ZunoTexts::localized("OK"),
              QStringLiteral("downloadCancelledAlert"));
}

// Reduces a line from the box to its remote path for use in messages.
QString AlbumViewController::shownName(const QString& line) {
    return CardEntry::fromBox(line).remotePath();
}

// Also reached by Delete and Backspace, so the button's conditions are repeated; an open alert
// blocks it too, which keeps a second key press from stacking another question.
void AlbumViewController::deleteButtonClickAction() {
    if (!m_browser.buttonStates().remove || isTransferring() || m_alert)
        return;
    // The entries and their copies are taken now and held by the answer below, so the run deletes
    // what the question named even if the selection or the listing changes while it is open.
    const QStringList entries = m_browser.selection();
    QHash<QString, QStringList> duplicates;
    for (const QString& entry : entries)
        duplicates.insert(entry, m_browser.listing().duplicatesOf(entry));
    QStringList names;
    // Names each line that will go, including copies the grid does not show; a line that
    // duplicates another entry is marked as a copy.
    for (const QString& line : m_browser.deletionOf(entries)) {
        const QString owner = m_browser.listing().duplicatedBy(line);
        names << (owner.isEmpty() ? shownName(line)
                                  : ZunoTexts::localized("Delete Copy Name", {shownName(line)}));
    }
    QString listed = names.mid(0, kNamesInText).join(u'\n');
    if (names.size() > kNamesInText)
        listed += u'\n' + ZunoTexts::localized("Delete More Files",
                                               {QString::number(names.size() - kNamesInText)});

    // Deleting is never what Return or Escape does.
    QMessageBox* confirm = SheetAlert::openDestructive(
        this, this, QString(), ZunoTexts::localized("True delete photo"), listed,
        ZunoTexts::localized("Delete"), ZunoTexts::localized("Cancel"),
        [this, entries, duplicates](bool remove) {
            m_alert = nullptr;
            // A transfer may have begun while the question was open, so this is checked once more.
            if (!remove || isTransferring())
                return;
            m_delete->start(entries, duplicates);
            runStarted(m_delete);
        });
    confirm->setObjectName(QStringLiteral("deleteConfirmAlert"));
    if (names.size() > kNamesInText)
        confirm->setDetailedText(names.join(u'\n'));
    // Kept as the page's current alert, so a later showAlert() closes the question before it opens
    // its own.
    m_alert = confirm;
}

// Clears the selection after each kind of end. A failure names its file, a full run is confirmed,
// and a run the user stopped ends without an alert.
void AlbumViewController::deleteEnded(bool stopped, const QString& failedFile,
                                      const QString& reason) {
    runEnded();
    m_browser.clearSelection();
    redraw();
    if (m_listingDeferred) {
        // Lowered before the call, since reloadCameraLayout() raises it again if it has to wait
        // once more.
        m_listingDeferred = false;
        reloadCameraLayout();
    }
    if (!failedFile.isEmpty()) {
        showAlert(ZunoTexts::localized("Delete Fail"),
                  ZunoTexts::localized("Transfer Failed File", {shownName(failedFile), reason}),
                  ZunoTexts::localized("True"), QStringLiteral("deleteFailedAlert"));
    } else if (!stopped) {
        showAlert(ZunoTexts::localized("Delete True"), QString(), ZunoTexts::localized("True"),
                  QStringLiteral("deleteDoneAlert"));
    }
}

// If neither chain is running the delete chain is picked, found idle, and nothing happens.
void AlbumViewController::cancelTransferAction() {
    AlbumTransferChain* chain = m_download->isRunning()
                                    ? static_cast<AlbumTransferChain*>(m_download)
                                    : static_cast<AlbumTransferChain*>(m_delete);
    if (!chain->isRunning())
        return;
    // One press is enough; runStarted() enables the button again for the next run.
    m_cancelButton->setEnabled(false);
    if (chain == m_download) {
        // A download is cut off where it is; a delete on the card is not.
        m_download->cancelNow();
        m_progressLabel->setText(ZunoTexts::localized("Album Cancelling"));
        return;
    }
    // The file being deleted is finished first, hence the different text from a cut-off download.
    chain->stopAfterCurrent();
    m_progressLabel->setText(ZunoTexts::localized("Album Stopping"));
}

// Called right after a chain's start(): it shows the first file of the run at once, before the
// chain has reported any progress.
void AlbumViewController::runStarted(AlbumTransferChain* chain) {
    m_cancelButton->setEnabled(true);
    runProgressed(1, int(chain->entries().size()));
    m_progressBar->show();
    updateBusy();
    checkButtonState();
}

void AlbumViewController::runProgressed(int number, int count) {
    // Once a stop is asked for, a late report must not replace the cancelling or stopping text.
    if (m_download->isStopping() || m_delete->isStopping())
        return;
    m_runNumber = number;
    m_runCount = count;
    // Restarted for each file, so the rate in bytesProgressed() is that of the current file and
    // not of the run.
    m_fileTimer.start();
    m_progressLabel->setText(
        ZunoTexts::localized("Album Progress", {QString::number(number), QString::number(count)}));
    m_spinner->setDeterminate(true);
    // number counts from 1 and the file has only begun: file 3 of 4 gives 2 / 4 = 0.5. An empty
    // run gives 0 instead of dividing by zero.
    m_spinner->setProgress(count > 0 ? double(number - 1) / count : 0.0);
}

// Refines the progress within one file. A negative total means the size is not known: the text
// then shows a question mark and the spinner stays where the file began.
void AlbumViewController::bytesProgressed(qint64 received, qint64 total) {
    if (m_download->isStopping())
        return;
    constexpr double kMiB = 1024.0 * 1024.0;
    const auto megabytes = [](double bytes) { return QString::number(bytes / kMiB, 'f', 1); };
    // At least 1 ms, as the rate below divides by it; 3 MiB after 1500 ms shows as 2.0 per second.
    const qint64 elapsedMs = std::max<qint64>(m_fileTimer.elapsed(), 1);
    m_progressLabel->setText(ZunoTexts::localized(
        "Album Progress Bytes",
        {QString::number(m_runNumber), QString::number(m_runCount), megabytes(double(received)),
         total >= 0 ? megabytes(double(total)) : QStringLiteral("?"),
         megabytes(double(received) * 1000.0 / double(elapsedMs))}));
    // The finished files plus the received part of this one: file 2 of 4, half received, gives (1
    // + 0.5) / 4 = 0.375.
    if (total > 0 && m_runCount > 0)
        m_spinner->setProgress((m_runNumber - 1 + double(received) / double(total)) / m_runCount);
}

// Both calls at its end ask isTransferring(), so the chain must no longer count as running when it
// signals its end; otherwise the spinner stays and the buttons remain disabled.
void AlbumViewController::runEnded() {
    // Ended by success, stop or failure alike: the indicator goes.
    m_progressBar->hide();
    m_spinner->setDeterminate(false);
    m_spinner->setProgress(0);
    updateBusy();
    checkButtonState();
}

void AlbumViewController::updateBusy() {
    // While the card is listed again the remembered grid stays in view; the
    // indicator covers the pane only when there is nothing to show yet.
    const bool listingEmpty = m_listing->isRunning() && m_browser.shown().isEmpty();
    const bool busy = listingEmpty || isTransferring();
    m_spinner->setVisible(busy);
    if (busy)
        m_spinner->raise();
    // While a listing runs it is not yet known whether the card is empty, so the text waits for
    // its end.
    m_placeholder->setVisible(m_browser.shown().isEmpty() && !m_listing->isRunning());
    placeOverlays();
}

// Shows one alert at a time: a newer one closes the one before it, even a delete question still
// waiting for its answer.
void AlbumViewController::showAlert(const QString& message, const QString& informative,
                                    const QString& button, const QString& objectName) {
    if (m_alert)
        m_alert->close();
    QMessageBox* alert = SheetAlert::open(this, this, QString(), message, informative, button,
                                          QString(), [this](bool) { m_alert = nullptr; });
    alert->setObjectName(objectName);
    m_alert = alert;
}

// The two overlays have different parents: the spinner belongs to the page and is centred on the
// grid's place in it, while the placeholder is a child of the grid and takes the size of its
// viewport. No layout manages them, so this runs on each resize and busy change.
void AlbumViewController::placeOverlays() {
    const QRect area = m_grid->geometry();
    QRect spinner(QPoint(), m_spinner->size());
    spinner.moveCenter(area.center());
    m_spinner->setGeometry(spinner);
    m_placeholder->setGeometry(m_grid->viewport()->rect());
}

void AlbumViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeOverlays();
}
