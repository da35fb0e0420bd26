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
    if (QImageReader(*path.value).canRead()) {
        ++m_position;
        m_failures = 0;
        later(ticket, [this, ticket] { step(ticket); });
        return;
    }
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
    m_inFlight.clear();
    bool stored = false;
    if (!failed && !data.isEmpty())
        stored = m_files.storeCameraWithData(data, entry).ok();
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
    } else if (++m_failures >= kAttempts) {
        ++m_position;
        m_failures = 0;
        emit thumbnailFailed(entry);
    }
    later(ticket, [this, ticket] { step(ticket); });
}
