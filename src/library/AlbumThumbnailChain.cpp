#include "library/AlbumThumbnailChain.h"

#include "link/commands/GetCameraPhotoSocketClient.h"
#include "storage/ZUNOFileManager.h"

#include <QImageReader>

AlbumThumbnailChain::AlbumThumbnailChain(ZUNOFileManager& files, QObject* parent)
    : AlbumChain(parent)
    , m_files(files) {}

void AlbumThumbnailChain::start(const QStringList& entries) {
    const RunToken::Ticket ticket = beginRun();
    m_entries = entries;
    m_position = 0;
    m_failures = 0;
    m_resumeOnArrival = false;
    later(ticket, [this, ticket] { step(ticket); });
}

void AlbumThumbnailChain::step(const RunToken::Ticket& ticket) {
    if (m_position >= m_entries.size()) {
        endRun();
        emit finished();
        return;
    }
    const QString entry = m_entries.at(m_position);
    const auto path = m_files.thumbImagePathWithRemotePath(entry);
    if (!path.ok()) {
        // A name this computer cannot store is never fetched.
        ++m_position;
        m_failures = 0;
        emit thumbnailFailed(entry);
        later(ticket, [this, ticket] { step(ticket); });
        return;
    }
    if (entry == m_inFlight) {
        // An overtaken run asked for it already: its answer is awaited
        // rather than asking twice.
        m_resumeOnArrival = true;
        return;
    }
    // Whether the cache has it is looked at on the worker: a card of
    // thousands of files costs this thread no file opens.
    m_files.worker().run<bool>([path = *path.value] { return QImageReader(path).canRead(); },
                               ThreadHop::toGuiThread(this),
                               [this, ticket, entry](bool cached) {
                                   if (!ticket.isCurrent())
                                       return;
                                   if (!cached) {
                                       fetch(ticket, entry);
                                       return;
                                   }
                                   ++m_position;
                                   m_failures = 0;
                                   later(ticket, [this, ticket] { step(ticket); });
                               });
}

void AlbumThumbnailChain::fetch(const RunToken::Ticket& ticket, const QString& entry) {
    // Guarded by the chain only, not by the run: a thumbnail that arrives
    // after the run was overtaken is still stored, so the new run finds it
    // on disk instead of asking again.
    const ThreadHop hop = ThreadHop::toGuiThread(this);
    m_inFlight = entry;
    GetCameraPhotoSocketClient::sharedClient().getCameraPhotoRequestCMD(
        GetCameraPhotoSocketClient::kThumbnailCode, entry,
        [this, hop, ticket, entry](std::optional<QByteArray> data, OptionalError error) {
            hop.post([this, ticket, entry, data = data.value_or(QByteArray()),
                      failed = bool(error)] { received(ticket, entry, data, failed); });
        });
}

void AlbumThumbnailChain::received(const RunToken::Ticket& ticket, const QString& entry,
                                   const QByteArray& data, bool failed) {
    if (failed || data.isEmpty()) {
        settled(ticket, entry, false);
        return;
    }
    // Written on the worker; the entry stays in flight until it is on disk,
    // so that a new run waits for it instead of asking again.
    const ThreadHop hop = ThreadHop::toGuiThread(this);
    m_files.storeCameraWithData(
        data, entry, [this, hop, ticket, entry](StorageResult<QString> path) {
            hop.post([this, ticket, entry, stored = path.ok()] { settled(ticket, entry, stored); });
        });
}

void AlbumThumbnailChain::settled(const RunToken::Ticket& ticket, const QString& entry,
                                  bool stored) {
    m_inFlight.clear();
    if (!ticket.isCurrent()) {
        if (stored)
            emit thumbnailStored(entry);
        if (m_resumeOnArrival) {
            m_resumeOnArrival = false;
            const RunToken::Ticket current = currentTicket();
            later(current, [this, current] { step(current); });
        }
        return;
    }
    if (stored) {
        ++m_position;
        m_failures = 0;
        emit thumbnailStored(entry);
    } else if (!kRetry.triesAgainAfter(++m_failures)) {
        ++m_position;
        m_failures = 0;
        emit thumbnailFailed(entry);
    }
    later(ticket, [this, ticket] { step(ticket); });
}
