/*
 * Carries camera file entries through a chain of asynchronous steps: fetchEvents() gets a list,
 * take() filters it, nextThumbnail() and nextFullFile() walk the accepted entries by index, and
 * finish() returns to Idle. Both walks stop as soon as their ticket is no longer current. Lists
 * that arrive outside Idle collect in m_pending, which finish() takes in as the next run before it
 * lifts the flag that holds event fetches back.
 */
#include "capture/CaptureIntake.h"

#include "capture/CaptureThumbnail.h"

#include "base/RunFlags.h"
#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "link/commands/GetCameraEventSocketClient.h"
#include "link/runner/BaseSocketClient.h"
#include "storage/ZUNOFileManager.h"

#include <utility>

CaptureIntake::CaptureIntake(ZUNOFileManager& files, QObject* parent, Clock& clock)
    : QObject(parent)
    , m_files(files)
    , m_clock(clock)
    // The link's own silence limit, and a little more for its admission.
    , m_fetchLimitMs(BaseSocketClient::kDefaultSilenceTimeoutMs + 5000) {}

void CaptureIntake::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// The piece after the first dot decides, in either letter case: "IMG_0001.cr2" gives "CR2" and is
// raw, while a name without a dot is not.
bool CaptureIntake::isRawName(const QString& fileName) {
    const QStringList pieces = fileName.split(u'.');
    if (pieces.size() < 2)
        return false;
    const QString extension = pieces.at(1).toUpper();
    return extension == u"CR2" || extension == u"CR3" || extension == u"NEF" || extension == u"RAW";
}

QStringList CaptureIntake::duplicatesOf(const QString& entry) const {
    const QString name = ZUNOFileManager::realPhotoNameWithPath(entry);
    QStringList same;
    for (const QString& ignored : m_ignoreList)
        if (ZUNOFileManager::realPhotoNameWithPath(ignored) == name)
            same << ignored;
    return same;
}

void CaptureIntake::fetchEvents() {
    if (m_state != State::Idle)
        return;
    const RunToken::Ticket ticket = m_token.begin();
    setState(State::Fetching);
    // The run's ticket stands for the limit once the answer is in or the run
    // has ended.
    m_clock.after(m_fetchLimitMs, this, [this, ticket] {
        // An answer with nothing to take in ends the run but leaves this ticket current; the state
        // check is what stops the timer then.
        if (!ticket.isCurrent() || m_state != State::Fetching)
            return;
        m_token.cancel();
        finish({});
    });
    GetCameraEventSocketClient::sharedClient().getCameraEvent(ThreadHop::toGuiThread(this).relay(
        [this, ticket](const std::optional<QStringList>& list, const OptionalError& error) {
            // The ticket is checked here instead of being handed to relay(), because a late reply
            // still has the flag to clear.
            if (!ticket.isCurrent()) {
                // Given up on already: do not hold event flags back.
                RunFlags::sharedInstance().setIsPushDownloadImageList(false);
                return;
            }
            if (error || !list || list->isEmpty()) {
                finish({});
                return;
            }
            // take() accepts a list only in Idle; in Fetching it would put this one in m_pending,
            // with no run left to finish and pick it up.
            setState(State::Idle);
            emit eventsListed(*list);
            take(*list);
        }));
}

void CaptureIntake::take(const QStringList& entries) {
    // Not during a fetch either: a run begun now would drop its answer.
    if (m_state != State::Idle) {
        m_pending << entries;
        return;
    }
    const bool ignoreRaw = ZUNODefaults::ignoreRawThumbnails();
    QStringList taken;
    for (const QString& entry : entries) {
        const Record record = m_records ? m_records(entry) : Record::New;
        if (record == Record::Taken)
            continue;
        const QString name = ZUNOFileManager::realPhotoNameWithPath(entry);
        // RAW names leave the loop before the ring is asked, so they take no place in it and do
        // not reach m_ignoreList.
        if (ignoreRaw && isRawName(name))
            continue;
        // The very file, its thumbnail missing: its name in the ring is its
        // own, no copy's.
        if (m_pushQueue.addOneWithFileName(name) || record == Record::Unfinished)
            taken << entry;
        else
            m_ignoreList << entry;
    }
    // Ends through finish() even with nothing to do, so that waiting lists are taken in or the
    // event flag is lifted.
    if (taken.isEmpty()) {
        finish({});
        return;
    }
    const RunToken::Ticket ticket = m_token.begin();
    setState(State::Thumbnails);
    // The state is already Thumbnails, so a listener that calls take() from here has its list
    // queued.
    emit accepted(taken);
    nextThumbnail(ticket, taken, 0);
}

// Fetches the thumbnail at `index` and leaves the next move to thumbnailSettled(), which advances
// or comes back with the same index. Past the end the whole list goes on to the full files,
// including entries whose thumbnail failed.
void CaptureIntake::nextThumbnail(RunToken::Ticket ticket, const QStringList& list, int index) {
    if (!ticket.isCurrent())
        return;
    if (index >= list.size()) {
        if (ZUNODefaults::autoDownload()) {
            setState(State::FullFiles);
            nextFullFile(ticket, list, 0);
        } else {
            finish(list);
        }
        return;
    }
    const QString entry = list.at(index);
    // Read again for each entry, so turning the setting off during a run skips the remaining
    // thumbnails but not the full files.
    if (!ZUNODefaults::autoThumbnails()) {
        nextThumbnail(ticket, list, index + 1);
        return;
    }
    // Its reply and the stored file's both come back through this hop.
    CaptureThumbnail(m_files).fetch(
        entry, ThreadHop::toGuiThread(this), ticket,
        [this, ticket, list, index](const StorageResult<QString>& stored) {
            thumbnailSettled(ticket, list, index, stored.ok());
        });
}

void CaptureIntake::thumbnailSettled(RunToken::Ticket ticket, const QStringList& list, int index,
                                     bool stored) {
    if (!ticket.isCurrent())
        return;
    const QString entry = list.at(index);
    if (stored) {
        emit thumbnailStored(entry);
        nextThumbnail(ticket, list, index + 1);
        return;
    }
    // The count belongs to one index. Three first failures at index 4 make it 1, 2 and 3: the
    // first two fetch index 4 again, the third reports the failure and goes on to 5.
    if (index == m_failIndex) {
        ++m_failCount;
    } else {
        m_failIndex = index;
        m_failCount = 1;
    }
    if (!kThumbnailRetry.triesAgainAfter(m_failCount)) {
        // Reset so that a file at the same index in a later run gets its full number of attempts.
        m_failCount = 0;
        emit thumbnailFailed(entry);
        nextThumbnail(ticket, list, index + 1);
    } else {
        nextThumbnail(ticket, list, index);
    }
}

// Downloads one entry, then moves on whether it was saved or not; unlike thumbnails, a failed file
// is not tried again in this run.
void CaptureIntake::nextFullFile(RunToken::Ticket ticket, const QStringList& list, int index) {
    if (!ticket.isCurrent())
        return;
    if (index >= list.size()) {
        finish(list);
        return;
    }
    const QString entry = list.at(index);
    // A skipped entry emits neither fullFileSaved nor fullFileFailed.
    if (m_alreadySaved && m_alreadySaved(entry)) {
        nextFullFile(ticket, list, index + 1);
        return;
    }
    // Completes on the catalogue's (GUI) thread; recorded whatever the outcome.
    m_files.saveMediaToMacWithRemotePath(
        entry, ThreadHop::toGuiThread(this).relay(
                   ticket, [this, ticket, list, index, entry](const StorageResult<QString>& saved) {
                       m_files.photoWithPhotoID(entry);
                       reportFullFile(entry, saved);
                       nextFullFile(ticket, list, index + 1);
                   }));
}

// The path alone decides success: a result without one, or with an empty one, counts as failed,
// and the reason is empty when no error came with it.
void CaptureIntake::reportFullFile(const QString& entry, const StorageResult<QString>& saved) {
    const QString path = saved.value.value_or(QString());
    emit fullFileSaved(entry, !path.isEmpty(), path);
    if (path.isEmpty())
        emit fullFileFailed(entry, saved.error ? saved.error->description : QString());
}

void CaptureIntake::finish(const QStringList& taken) {
    setState(State::Idle);
    emit finished(taken);
    if (!m_pending.isEmpty()) {
        // Emptied before take(), whose own finish() would otherwise find the same list again,
        // without end when no entry passes the filters.
        const QStringList next = std::exchange(m_pending, {});
        take(next);
        return;
    }
    // Reached only when no list waits, so event fetches stay held back across runs that follow
    // each other.
    RunFlags::sharedInstance().setIsPushDownloadImageList(false);
}
