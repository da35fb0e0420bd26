#pragma once

#include "base/Clock.h"
#include "base/RetryPolicy.h"
#include "base/RunToken.h"
#include "capture/ImageQueue.h"
#include "storage/StorageError.h"

#include <QObject>
#include <QStringList>
#include <functional>

class ZUNOFileManager;

// What happens to the files the camera reports after a capture: the event
// list is fetched, filtered (RAW files when their thumbnails are not wanted,
// names among the last 20 taken in, which go to `ignoreList`), then each
// file's thumbnail is fetched (three attempts in a row at most) and recorded
// as a capture, then, when wanted, each full-size file is downloaded. One
// step at a time, each started from the previous one's completion; catalogue
// writes happen on the GUI thread, which owns the catalogue. While a list is
// handled the box's event flags raise no new fetch; the intake lifts that
// when it is done, also when a fetch never answers.
class CaptureIntake : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Fetching, Thumbnails, FullFiles };
    Q_ENUM(State)

    static constexpr int kRingLength = 20;
    static constexpr RetryPolicy kThumbnailRetry = RetryPolicy::fixed(3, 0);

    // `clock` times the fetch limit.
    explicit CaptureIntake(ZUNOFileManager& files, QObject* parent = nullptr,
                           Clock& clock = Clock::system());

    State state() const { return m_state; }
    QStringList ignoreList() const { return m_ignoreList; }
    void removeFromIgnoreList(const QString& entry) { m_ignoreList.removeAll(entry); }
    // The entries of `ignoreList` with the file name of `entry`.
    QStringList duplicatesOf(const QString& entry) const;
    qint64 failThumbnailIndex() const { return m_failIndex; }
    qint64 failCount() const { return m_failCount; }
    // How long a fetch may go unanswered before the strip is given back.
    void setFetchLimitMs(int ms) { m_fetchLimitMs = ms; }

    // Answers the new-event notification: fetches the list and takes it in.
    // Ignored while a list is handled.
    void fetchEvents();
    // Takes in a list of camera file entries (from a fetch, or the CLI); a
    // list given during a run is taken in after it, never dropped.
    void take(const QStringList& entries);

    // What the camera's records say of an entry: a Taken one (the same file
    // came in already, by another path or in an earlier run, or is coming in
    // now) is dropped before the other filters; an Unfinished one (taken in
    // before, its thumbnail never came) passes the ring of names, which
    // holds its own name. Without records every entry is New.
    enum class Record { New, Taken, Unfinished };
    void setRecords(std::function<Record(const QString& entry)> records) {
        m_records = std::move(records);
    }
    // True when the entry's full-size file came into the download folder
    // before and is still there: a file taken in again (for its thumbnail)
    // is not downloaded a second time. Without it every file is downloaded.
    void setAlreadySaved(std::function<bool(const QString& entry)> saved) {
        m_alreadySaved = std::move(saved);
    }
    // Lists given during a run wait for it.
    bool hasPending() const { return !m_pending.isEmpty(); }

    // The RAW filter: a file name whose extension is CR2, CR3, NEF or RAW.
    static bool isRawName(const QString& fileName);

signals:
    void stateChanged(CaptureIntake::State state);
    // The box's event list, as fetched, before any filter.
    void eventsListed(const QStringList& entries);
    // These entries passed the filters and are taken in now.
    void accepted(const QStringList& entries);
    void thumbnailStored(const QString& entry);
    // Three attempts failed; nothing was recorded for the file.
    void thumbnailFailed(const QString& entry);
    // `path`: where it was saved (maybe another name than the card's, as
    // nothing in the download folder is replaced); empty when it failed.
    void fullFileSaved(const QString& entry, bool ok, const QString& path);
    // With fullFileSaved(entry, false, {}): why it failed.
    void fullFileFailed(const QString& entry, const QString& reason);
    // The run is over: `taken` are the entries that passed the filters. The
    // strip shows the catalogue again.
    void finished(const QStringList& taken);

private:
    void setState(State state);
    void nextThumbnail(RunToken::Ticket ticket, const QStringList& list, int index);
    // The thumbnail at `index` is stored, or this attempt at it failed.
    void thumbnailSettled(RunToken::Ticket ticket, const QStringList& list, int index, bool stored);
    void nextFullFile(RunToken::Ticket ticket, const QStringList& list, int index);
    void reportFullFile(const QString& entry, const StorageResult<QString>& saved);
    void finish(const QStringList& taken);

    ZUNOFileManager& m_files;
    State m_state = State::Idle;
    ImageQueue m_pushQueue{kRingLength};
    QStringList m_ignoreList;
    QStringList m_pending;
    qint64 m_failIndex = 0;
    qint64 m_failCount = 0;
    Clock& m_clock;
    int m_fetchLimitMs;
    RunToken m_token;
    std::function<Record(const QString&)> m_records;
    std::function<bool(const QString&)> m_alreadySaved;
};
