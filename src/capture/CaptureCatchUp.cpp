/*
 * Finds the card files that are new for a camera in three steps: run() asks for the summary and
 * names the camera, listCard() fetches the card's list, and compare() checks it against the
 * catalogue and moves the camera's last seen mark. The steps share one ticket, so a newer run or
 * cancel() silences the answers of an older one. Their endings meet in the closure made in run(),
 * which clears the running flag before it calls the caller.
 */
#include "capture/CaptureCatchUp.h"

#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "capture/CardOrder.h"
#include "core/CameraIdentification.h"
#include "link/commands/CameraSummarySocketClient.h"
#include "link/commands/GetCameraListSocketClient.h"
#include "storage/ZUNODataManager.h"

#include <QSet>

CaptureCatchUp::CaptureCatchUp(ZUNODataManager& catalogue, QObject* parent)
    : QObject(parent)
    , m_catalogue(catalogue) {}

void CaptureCatchUp::run(bool wantThumbnails, bool takeEverything, Completion done) {
    const RunToken::Ticket ticket = m_runs.begin();
    m_running = true;
    const ThreadHop back = ThreadHop::toGuiThread(this);
    const auto finish = [this, ticket, done](const Result& result) {
        // An overtaken run must leave m_running alone, since the flag then speaks for the newer
        // run.
        if (!ticket.isCurrent())
            return;
        m_running = false;
        done(result);
    };
    CameraSummarySocketClient::sharedClient().cameraSummary(
        back.relay(ticket, [this, ticket, wantThumbnails, takeEverything,
                            finish](const std::optional<QString>& summary, const OptionalError&) {
            // Without a summary the model from the detection still names the
            // camera, less surely.
            const QString camera = CameraIdentification::catalogueKey(summary.value_or(QString()),
                                                                      ZUNODefaults::cameraModel(),
                                                                      ZUNODefaults::cameraName());
            if (camera.isEmpty()) {
                finish(Result{{}, {}, false, QStringLiteral("No camera"), {}, {}});
                return;
            }
            if (summary)
                ZUNODefaults::setCameraSerial(CameraIdentification::serialFromSummary(*summary));
            emit cameraNamed(camera);
            listCard(ticket, camera, wantThumbnails, takeEverything, finish);
        }));
}

void CaptureCatchUp::listCard(RunToken::Ticket ticket, const QString& camera, bool wantThumbnails,
                              bool takeEverything, Completion done) {
    GetCameraListSocketClient::sharedClient().getCameraList(ThreadHop::toGuiThread(this).relay(
        ticket, [this, camera, wantThumbnails, takeEverything,
                 done](const std::optional<QStringList>& list, const OptionalError& error) {
            if (error) {
                done(Result{camera, {}, false, error->description, {}, {}});
                return;
            }
            // No list is an empty card.
            done(compare(camera, list.value_or(QStringList()), wantThumbnails, takeEverything));
        }));
}

CaptureCatchUp::Result CaptureCatchUp::compare(const QString& camera, const QStringList& card,
                                               bool wantThumbnails, bool takeEverything) {
    Result result{camera, {}, false, {}, {}, {}};
    const auto seen = m_catalogue.lastSeenEntry(camera);
    if (!seen.ok()) {
        result.error = seen.error->description;
        return result;
    }
    // Two levels: the lookup succeeded, and the inner optional is empty when this camera has no
    // mark yet.
    const std::optional<QString>& last = *seen.value;
    result.startingPoint = !last.has_value();
    // Without a mark this is skipped unless takeEverything is set, so nothing is found and only
    // the mark is written.
    if (last || takeEverything) {
        // Only the few files past the last seen, and the few left unfinished,
        // are looked up: a card may hold many thousands.
        QSet<QString> unfinished;
        if (wantThumbnails) {
            for (const QString& entry : m_catalogue.capturesWithoutThumbnail(camera))
                unfinished.insert(entry);
        }
        const QString from = last.value_or(QString());
        for (const QString& entry : card) {
            // Tested first, because the branch below refuses files at or before the mark and files
            // the catalogue knows. With the mark at file 5, file 4 unfinished and file 7 known, a
            // card holding 3 to 7 gives 4 and 6 as found, and 4 as unfinished.
            if (unfinished.contains(entry)) {
                result.found << entry;
                result.unfinished << entry;
            } else if (CardOrder::isNewer(entry, from) &&
                       !m_catalogue.captureProgress(camera, entry))
                result.found << entry;
        }
    }
    if (m_keep && !result.found.isEmpty()) {
        if (auto error = m_keep(camera, result.found)) {
            result.found.clear();
            result.unfinished.clear();
            result.error = error->description;
            return result;
        }
    }
    const QString newest = CardOrder::newest(card);
    result.newest = newest;
    // An existing mark moves only forward, so a card with nothing newer leaves it as it is. A
    // first meeting with an empty card stores an empty mark, and the next run no longer counts as
    // a starting point.
    if (!last || CardOrder::isNewer(newest, *last)) {
        if (auto error = m_catalogue.setLastSeenEntry(camera, newest)) {
            // Nothing taken: a record that cannot move would bring the same
            // files again next time.
            result.found.clear();
            result.error = error->description;
        }
    }
    return result;
}
