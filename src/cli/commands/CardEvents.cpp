/*
 * Polls the camera's event list until it reports entries, and separately takes reported entries
 * through the capture intake and prints what became of them. Both jobs are asynchronous runs that
 * own themselves: the object lives in a shared pointer held by its pending callbacks, and goes
 * away when the last of those is released. A wait ends by calling either the found callback with
 * the entries or the done callback with an exit code. An intake identifies the camera, reconciles
 * the catalogue, collects the intake's signals in lists and turns those into one result at the
 * end.
 */
#include "cli/commands/CardEvents.h"

#include "base/RunFlags.h"
#include "capture/CaptureIntake.h"
#include "cli/commands/CardFiles.h"
#include "link/commands/GetCameraEventSocketClient.h"
#include "storage/ZUNOFileManager.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimer>

#include <memory>

namespace {

// Counted from the arrival of an empty answer, so requests do not overlap however slow the link
// is.
constexpr int kEventPollMs = 250;
// Compared only when an answer comes in, so the wait can run past this by a poll interval and the
// length of a request. The message divides it by 1000 and reads "within 60 s".
constexpr int kEventWaitMs = 60000;

class EventWait : public std::enable_shared_from_this<EventWait> {
public:
    using Found = NewFilesFound;

    // The constructor is private so that a wait is created under a shared pointer, which
    // shared_from_this() in poll() needs. The clock must be running before the first answer reads
    // it.
    static void start(const CliContext& context, CliCommand::Done done, Found found) {
        auto wait =
            std::shared_ptr<EventWait>(new EventWait(context, std::move(done), std::move(found)));
        wait->m_clock.start();
        wait->poll();
    }

private:
    EventWait(const CliContext& context, CliCommand::Done done, Found found)
        : m_context(context)
        , m_done(std::move(done))
        , m_found(std::move(found)) {}

    // One request per call; the callback either ends the wait or schedules the next call, and its
    // copy of self is what keeps the object alive in between.
    void poll() {
        GetCameraEventSocketClient::sharedClient().getCameraEvent(
            [self = shared_from_this()](std::optional<QStringList> entries, OptionalError error) {
                // Completes on the main thread.
                RunFlags::sharedInstance().setIsPushDownloadImageList(false);
                // A link error ends the wait at once, without another attempt.
                if (error) {
                    self->m_done(self->m_context.output.printLinkError(*error));
                    return;
                }
                // A missing list and an empty one both mean nothing new yet. This comes before the
                // time check, so entries in a late answer are still accepted.
                if (entries && !entries->isEmpty()) {
                    self->m_found(*entries);
                    return;
                }
                // An empty answer at 59900 ms still schedules a poll for about 60150 ms; if that
                // one is empty too, the wait ends here.
                if (self->m_clock.elapsed() >= kEventWaitMs) {
                    self->m_done(self->m_context.output.printLocalError(
                        QStringLiteral("no new file on the card within %1 s")
                            .arg(kEventWaitMs / 1000)));
                    return;
                }
                // The context object makes the timer fire on the main thread and drops the call if
                // that object is destroyed first.
                QTimer::singleShot(kEventPollMs, self->m_context.mainThread,
                                   [self] { self->poll(); });
            });
    }

    CliContext m_context;
    CliCommand::Done m_done;
    Found m_found;
    QElapsedTimer m_clock;
};

class IntakeRun : public std::enable_shared_from_this<IntakeRun> {
public:
    static void start(const CliContext& context, const QStringList& entries,
                      CliCommand::Done done) {
        // The done callback is copied into the identification's failure path below, not moved,
        // because the run needs it again in finished().
        auto run = std::shared_ptr<IntakeRun>(new IntakeRun(context, entries, std::move(done)));
        // The cache folders belong to the camera model.
        identifyCamera(
            context, [run] { run->identified(); }, run->m_done);
    }

private:
    IntakeRun(const CliContext& context, const QStringList& entries, CliCommand::Done done)
        : m_context(context)
        , m_entries(entries)
        , m_done(std::move(done)) {}

    void identified() {
        ZUNOFileManager::sharedInstance().reconcileCatalogue();
        // Owned by this run; deleted once it has finished.
        auto* intake = new CaptureIntake(ZUNOFileManager::sharedInstance());
        // The connections hold self and have the intake as their context, so the run lives until
        // the intake is deleted and its connections go with it.
        auto self = shared_from_this();
        QObject::connect(intake, &CaptureIntake::thumbnailStored, intake,
                         [self](const QString& entry) {
                             CliOutput::printProgress(QStringLiteral("thumbnail of %1").arg(entry));
                             self->m_thumbnails << entry;
                         });
        QObject::connect(intake, &CaptureIntake::thumbnailFailed, intake,
                         [self](const QString& entry) { self->m_failed << entry; });
        QObject::connect(intake, &CaptureIntake::fullFileSaved, intake,
                         [self](const QString& entry, bool ok, const QString& path) {
                             if (ok) {
                                 CliOutput::printProgress(savedLine(
                                     path, ZUNOFileManager::savePhotoNameWithPath(entry)));
                                 self->m_saved << path;
                             } else {
                                 self->m_failed << entry;
                             }
                         });
        // The intake is still emitting this signal, so it is deleted later from the event loop;
        // that also leaves it valid for the ignoreList() call that follows.
        QObject::connect(intake, &CaptureIntake::finished, intake,
                         [self, intake](const QStringList& taken) {
                             intake->deleteLater();
                             self->finished(taken, intake->ignoreList());
                         });
        // Started after the connections are in place, so that no signal can be missed.
        intake->take(m_entries);
    }

    void finished(const QStringList& taken, const QStringList& duplicates) {
        // A file that could not be taken in fails the run, as any download
        // does; what was recorded stays recorded.
        m_failed.removeDuplicates();
        // An entry can fail both as a thumbnail and as a full file, hence the duplicates removed
        // first. On failure the lists of what succeeded are not printed as a result.
        if (!m_failed.isEmpty()) {
            m_done(m_context.output.printLocalError(
                QStringLiteral("could not take in %1").arg(m_failed.join(u' '))));
            return;
        }
        // What is left is neither taken nor a duplicate: with entries A, B and C, A taken and B a
        // duplicate, C is reported as skipped.
        QStringList filtered;
        for (const QString& entry : std::as_const(m_entries))
            if (!taken.contains(entry) && !duplicates.contains(entry))
                filtered << entry;
        QStringList lines{QStringLiteral("captured")};
        // The text lines pass through CliOutput::shown(), while the JSON below carries the strings
        // unchanged.
        const auto add = [&lines](const QString& label, const QStringList& entries) {
            for (const QString& entry : entries)
                lines << QStringLiteral("%1: %2").arg(label, CliOutput::shown(entry));
        };
        add(QStringLiteral("thumbnail"), m_thumbnails);
        // These are local paths; the other three lists hold card entries.
        add(QStringLiteral("saved"), m_saved);
        add(QStringLiteral("duplicate"), duplicates);
        add(QStringLiteral("skipped"), filtered);
        m_context.output.printResult(
            QJsonObject{{QStringLiteral("captured"), true},
                        {QStringLiteral("taken"), QJsonArray::fromStringList(taken)},
                        {QStringLiteral("thumbnails"), QJsonArray::fromStringList(m_thumbnails)},
                        {QStringLiteral("saved"), QJsonArray::fromStringList(m_saved)},
                        {QStringLiteral("duplicates"), QJsonArray::fromStringList(duplicates)},
                        {QStringLiteral("skipped"), QJsonArray::fromStringList(filtered)}},
            lines.join(u'\n'));
        m_done(CliOutput::Success);
    }

    CliContext m_context;
    QStringList m_entries;
    CliCommand::Done m_done;
    QStringList m_thumbnails;
    QStringList m_saved;
    QStringList m_failed;
};

} // namespace

void waitForNewFiles(const CliContext& context, CliCommand::Done done, NewFilesFound found) {
    EventWait::start(context, std::move(done), std::move(found));
}

void takeInNewFiles(const CliContext& context, const QStringList& entries, CliCommand::Done done) {
    IntakeRun::start(context, entries, std::move(done));
}
