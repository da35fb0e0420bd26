// The capture workspace's review of a capture: the strip, the picture with
// its title, details and histogram, and the drawer's download and delete.
#include "screens/capture/CaptureViewController.h"

#include "base/NotificationCenter.h"
#include "base/RunFlags.h"
#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "capture/BurstNumber.h"
#include "capture/CaptureIntake.h"
#include "capture/CardOrder.h"
#include "capture/LiveViewSession.h"
#include "core/AppState.h"
#include "core/FeatureModes.h"
#include "core/ModeMonitor.h"
#include "library/ExifSummary.h"
#include "library/PictureReader.h"
#include "link/table/CameraConfigModel.h"
#include "screens/capture/HistogramPanelView.h"
#include "screens/capture/LiveViewPane.h"
#include "screens/capture/PeakingOverlayView.h"
#include "screens/capture/ProgramHost.h"
#include "screens/capture/ReviewOverlay.h"
#include "screens/capture/ReviewStrip.h"
#include "screens/capture/SessionStatusLabel.h"
#include "screens/capture/ShutterBar.h"
#include "screens/capture/ToolDrawerView.h"
#include "screens/capture/ZUNOImageView.h"
#include "session/ActiveSession.h"
#include "storage/ZUNODataManager.h"
#include "storage/ZUNOFileManager.h"
#include "widgets/MouseDownUpButton.h"
#include "widgets/SheetAlert.h"
#include "widgets/StopwatchLabel.h"
#include "widgets/ZunoIcons.h"
#include "widgets/ZunoTexts.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTextEdit>

namespace {
// Upright, whatever the file's orientation tag says.
QImage pictureAt(const QString& path) {
    // Decodes on the calling thread with a default request. refreshReviewHistogram() uses it for
    // the local picture, while openReview() hands the full read to a worker.
    return PictureReader::fromFile(path, {}).image;
}

// Matches in any letter case and anywhere in the name: "img_0001.cr2" is compared as
// "IMG_0001.CR2" and passes, "MVI_0001.MOV" does not. openReview() fetches the original only for
// names that pass.
bool hasFullSizeName(const QString& name) {
    const QString upper = name.toUpper();
    return upper.contains(u".CR2") || upper.contains(u".CR3") || upper.contains(u".NEF") ||
           upper.contains(u".JPG");
}

// A warning alert on the workspace's window, open without blocking; `done`
// receives whether the first button was chosen.
void alert(QWidget* parent, const char* messageKey, const char* firstKey, const char* secondKey,
           std::function<void(bool first)> done = {}) {
    // The three texts are keys for ZunoTexts, not the words shown. A null secondKey becomes an
    // empty caption, as used for plain notices. The call returns while the alert is still open, so
    // anything `done` needs must be captured by value.
    QMessageBox* box =
        SheetAlert::open(parent, parent, QString(), ZunoTexts::localized(messageKey), QString(),
                         ZunoTexts::localized(firstKey),
                         secondKey ? ZunoTexts::localized(secondKey) : QString(), std::move(done));
    box->setObjectName(QStringLiteral("captureAlert"));
}
} // namespace

// Brings the strip, the newest entry and the drawer in line with the stored captures. It runs
// after each finished intake and after deletions, so it must also cope with an empty list.
void CaptureViewController::reloadThumbView() {
    // In card order: a catch-up brings pictures older than some that the
    // event list brought first.
    const QList<Capture> captures =
        CardOrder::newestFirst(ZUNODataManager::sharedInstance().allThumbArray());
    m_thumbView->reload(captures);
    // The list is sorted newest first, so its first entry is the newest; with no captures the name
    // is cleared.
    m_newestCapture = captures.isEmpty() ? QString() : captures.first().remotePath;
    followOverlayReference();
    // Live view keeps its drawer as it is. Otherwise the drawer closes, and it can be opened again
    // only while a picture is reviewed.
    if (!isActivating()) {
        m_liveView->toolDraw()->close();
        m_liveView->toolDraw()->setOpenEnabled(m_isImageViewing);
    }
    emit thumbViewReloaded(int(captures.size()));
}

// Works in two stages: the local picture and title appear at once, then the original is read in
// the background and reviewLoaded() finishes the job. True means the review was opened, not that
// the original has arrived.
bool CaptureViewController::openReview(const Capture& capture) {
    // Status 2 is the one connectStatusDidChange() counts as usable. A false m_userActivity means
    // an earlier original is still loading, so a second choice is refused, not queued.
    if (RunFlags::sharedInstance().currConnStatus() != 2 || !m_userActivity)
        return false;
    // From here every way out has to set this back to true, or no later review could open.
    // reviewLoaded() does so for names with an original, the early return below for the others.
    m_userActivity = false;
    m_isImageViewing = true;
    m_capture = capture;
    // With the last picture gone, the histogram falls back to this capture's local file and cannot
    // show the previous picture's values.
    m_reviewImage = QImage();
    m_reviewDetail.clear();
    m_review->clearDetail();
    // The flag is set before live view is told to stop, so code that runs on the stop already
    // finds a capture waiting to be shown.
    if (isActivating()) {
        m_shouldShowCapture = true;
        setLiveViewSwitch(false);
        activeButtonClickAction(false);
    } else {
        m_liveView->showPlaceholder(capture.localPath);
        refreshReviewHistogram();
    }
    m_liveView->toolDraw()->setOpenEnabled(true);
    m_liveView->toolDraw()->setLiveToolsVisible(false);
    m_liveView->toolDraw()->setPictureToolsVisible(true);
    m_liveView->show();
    const QString title = ZUNOFileManager::realPhotoNameWithPath(capture.remotePath);
    m_review->showTitle(title);
    placeReviewViews();
    // False announces the first stage; reviewLoaded() emits true once the original has been dealt
    // with.
    emit reviewShown(false);

    // Other names stay with the local picture: no read is started, so the next review is allowed
    // at once.
    if (!hasFullSizeName(title)) {
        m_userActivity = true;
        return true;
    }
    // A copy, because m_capture may belong to another picture by the time the callbacks run;
    // reviewLoaded() compares the two.
    const QString entry = capture.remotePath;
    // Read, decoded to the size shown and its EXIF summarised on the storage
    // worker, never here; one hop back with all of it, taken now on this
    // thread so a view gone meanwhile drops it.
    const ThreadHop back = ThreadHop::toGuiThread(this);
    // Widget sizes are in logical pixels, so the ratio turns them into screen pixels: a pane of
    // 800 by 600 at ratio 2 asks for 1600 by 1200. It is worked out here because widgets may only
    // be used on the GUI thread.
    const PictureReader::Request request{m_liveView->size() * m_liveView->devicePixelRatioF(),
                                         true};
    ZUNOFileManager& files = ZUNOFileManager::sharedInstance();
    files.getOriginalMediaSourceWithRemotePath(
        entry,
        [this, back, entry, request, &files](StorageResult<ZUNOFileManager::MediaSource> source) {
            // A failure also goes through reviewLoaded(), which is what lets the next review open.
            if (!source.ok()) {
                back.post([this, entry] { reviewLoaded(entry, false, {}, {}); });
                return;
            }
            // The source is copied into the job, since the callback's own parameter is gone when
            // the worker gets to it.
            files.worker().start([this, back, entry, request, source = *source.value] {
                // The source carries either a file path or the bytes themselves; an empty path
                // means the bytes are to be decoded.
                const PictureReader::Picture picture =
                    source.path.isEmpty() ? PictureReader::fromData(source.data, request)
                                          : PictureReader::fromFile(source.path, request);
                const QString detail = picture.properties.exif
                                           ? ExifSummary::summaryOf(*picture.properties.exif)
                                           : QString();
                back.post([this, entry, image = picture.image, detail] {
                    reviewLoaded(entry, true, image, detail);
                });
            });
        });
    return true;
}

// Second stage of openReview(), reached on the GUI thread after success and failure alike.
void CaptureViewController::reviewLoaded(const QString& entry, bool loaded, const QImage& picture,
                                         const QString& detail) {
    // Comes before the check below on purpose: a result that is dropped must still end the wait,
    // or closing a review during its load would block all later ones.
    m_userActivity = true;
    if (!m_isImageViewing || !m_capture || m_capture->remotePath != entry)
        return; // the review moved on meanwhile
    if (loaded) {
        m_reviewDetail = detail;
        m_review->setDetail(detail);
        // A picture that could not be decoded leaves the local one on show, and m_reviewImage
        // stays null so the histogram uses the local file too. The details are set either way.
        if (!picture.isNull()) {
            m_reviewImage = picture;
            m_liveView->showStill(picture);
        }
        refreshReviewHistogram();
        placeReviewViews();
    }
    // Also sent after a failed load, so listeners learn that the wait is over; a result for
    // another picture sends nothing.
    emit reviewShown(true);
}

QLabel* CaptureViewController::captureTitle() const {
    return m_review->captureTitle();
}

QLabel* CaptureViewController::detailLabel() const {
    return m_review->detailLabel();
}

HistogramPanelView* CaptureViewController::reviewHistogramView() const {
    return m_review->histogram();
}

QWidget* CaptureViewController::recordView() const {
    return m_review->recordView();
}

StopwatchLabel* CaptureViewController::timerLabel() const {
    return m_review->timerLabel();
}

// Empty without a review, and also while the original loads, because openReview() clears the text
// first.
QString CaptureViewController::imageDetail() const {
    return m_capture ? m_reviewDetail : QString();
}

// Leaves m_userActivity alone: a load still under way sets it when it returns, and its result is
// then dropped. The pane keeps its picture, so a caller that wants it gone shows the placeholder
// itself.
void CaptureViewController::closeReview() {
    m_isImageViewing = false;
    m_shouldShowCapture = false;
    m_capture.reset();
    m_reviewImage = QImage();
    m_reviewDetail.clear();
    m_review->hideReview();
    m_liveView->toolDraw()->setPictureToolsVisible(false);
}

void CaptureViewController::placeReviewViews() {
    m_review->place();
    raisePanels();
}

// Called once with the local picture and again when the original is in, so the histogram is
// refined in two steps.
void CaptureViewController::refreshReviewHistogram() {
    if (!m_review->histogramWanted() || !m_isImageViewing) {
        m_review->hideHistogram();
        return;
    }
    // The loaded original is preferred; until it arrives, or if it failed, the local file is read
    // here on the GUI thread.
    const QImage picture =
        m_reviewImage.isNull() && m_capture ? pictureAt(m_capture->localPath) : m_reviewImage;
    if (m_review->showHistogramOf(picture))
        placeReviewViews();
}

void CaptureViewController::showCaptureFailAlert() {
    alert(this, "Capture Failed Content", "Capture Failed Title", nullptr);
}

void CaptureViewController::downloadReviewed() {
    if (!m_isImageViewing || !m_capture)
        return;
    // Taken before the alert opens, since the alert does not block and the review may move on.
    // What gets saved is the picture the user was asked about.
    const QString entry = m_capture->remotePath;
    const ThreadHop back = ThreadHop::toGuiThread(this);
    alert(this, "True download photo", "Delete OK", "Cancel", [this, entry, back](bool confirmed) {
        if (!confirmed)
            return;
        // relay() brings the result back to this thread, where the closing alert may be opened.
        ZUNOFileManager::sharedInstance().saveMediaToMacWithRemotePath(
            entry, back.relay([this](const StorageResult<QString>& saved) {
                if (!saved.ok())
                    alert(this, "Download Failed", "Attention Title", nullptr);
                else
                    alert(this, "Success Down", "Finish", nullptr);
            }));
    });
}

// The status label and markReviewed() have to follow the same session, so both are set together.
void CaptureViewController::setActiveSession(ActiveSession* session) {
    m_activeSession = session;
    m_sessionStatus->attach(session);
}

// The result tells spaceKeyEvent() whether the key was used. Only the lack of a review gives
// false; a picture that cannot be marked still uses up the key and shows a message instead.
bool CaptureViewController::markReviewed(int key) {
    if (!m_isImageViewing || !m_capture)
        return false;
    // Marks go by the downloaded file's path. A missing record and a record without a path both
    // end up as an empty path.
    const auto photo = ZUNOFileManager::sharedInstance().photoWithPhotoID(m_capture->captureID);
    const QString path = photo ? photo->saveDownloadPath : QString();
    if (path.isEmpty() || !m_activeSession) {
        m_sessionStatus->showNews(
            QStringLiteral("%1 is not downloaded: nothing to mark")
                .arg(ZUNOFileManager::realPhotoNameWithPath(m_capture->remotePath)),
            true);
        return true;
    }
    m_activeSession->markPicture(path, key);
    return true;
}

void CaptureViewController::deleteReviewed() {
    // Only a capture being reviewed is ever deleted.
    if (!m_isImageViewing || !m_capture || m_thumbView->count() == 0)
        return;
    // Kept by value for the same reason as in downloadReviewed(): the confirmed picture is the one
    // deleted, whatever is on show by then.
    const QString entry = m_capture->remotePath;
    const ThreadHop back = ThreadHop::toGuiThread(this);
    alert(this, "True delete photo", "Delete OK", "Cancel", [this, entry, back](bool confirmed) {
        if (!confirmed)
            return;
        ZUNOFileManager::sharedInstance().deleteCameraMediaWithRemotePath(
            entry, back.relay([this, entry, back](const OptionalStorageError& error) {
                // On failure the review stays open and the copies on the other card are not
                // touched.
                if (error) {
                    alert(this, "Delete Fail", "Finish", nullptr);
                    return;
                }
                // The same file on the other card goes as well.
                for (const QString& copy : m_intake->duplicatesOf(entry)) {
                    // Each copy is deleted by its own request and reports by its own alert. Its
                    // answer can come after the reload below, so it reloads the strip again.
                    ZUNOFileManager::sharedInstance().deleteCameraMediaWithRemotePath(
                        copy, back.relay([this, copy](const OptionalStorageError& copyError) {
                            m_intake->removeFromIgnoreList(copy);
                            alert(this, copyError ? "Delete Fail" : "Delete True", "Finish",
                                  nullptr);
                            reloadThumbView();
                        }));
                }
                alert(this, "Delete True", "Finish", nullptr);
                // Closing comes before the reload, because reloadThumbView() reads
                // m_isImageViewing: with the review gone it also locks the drawer.
                closeReview();
                m_liveView->showPlaceholder();
                reloadThumbView();
            }));
    });
}

// --- Badge ------------------------------------------------------------------
