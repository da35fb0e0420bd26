/*
 * Decodes a reference picture on the storage worker and hands it back as a signal. load() takes
 * one of two routes, a local file read directly or a card entry whose source is first asked of the
 * file manager, and both end in the same `finish` step. A ticket per load() decides whether the
 * result is still wanted.
 */
#include "capture/OverlayReferenceLoader.h"

#include "base/ThreadHop.h"
#include "library/PictureReader.h"
#include "storage/ZUNOFileManager.h"

#include <QUrl>

OverlayReferenceLoader::OverlayReferenceLoader(ZUNOFileManager& files, QObject* parent)
    : QObject(parent)
    , m_files(files) {}

OverlayReferenceLoader::OverlayReferenceLoader(QObject* parent)
    : OverlayReferenceLoader(ZUNOFileManager::sharedInstance(), parent) {}

QString OverlayReferenceLoader::referenceForFile(const QString& path) {
    return QUrl::fromLocalFile(path).toString();
}

void OverlayReferenceLoader::load(const QString& reference, QSize fitIn) {
    const RunToken::Ticket ticket = m_runs.begin();
    // Taken here, while still on the caller's thread, since `finish` runs on the worker.
    const ThreadHop back = ThreadHop::toCurrentThread(this);
    // As stored: the live view's own mirror and turn are applied to it later,
    // as they are to the frames, which come as the sensor sees.
    const PictureReader::Request request{fitIn, false, true};
    const auto finish = [this, ticket, back, reference](const QImage& picture) {
        back.post([this, ticket, reference, picture] {
            // Tested after the hop, so a load() or cancel() made while the picture was being
            // decoded still overtakes it.
            if (ticket.isCurrent())
                emit loaded(reference, picture);
        });
    };
    const QUrl url(reference);
    // True only for the file scheme, which referenceForFile() writes; other text is treated as a
    // card entry.
    if (url.isLocalFile()) {
        m_files.worker().start([finish, request, path = url.toLocalFile()] {
            finish(PictureReader::fromFile(path, request).image);
        });
        return;
    }
    StorageWorker& worker = m_files.worker();
    m_files.getOriginalMediaSourceWithRemotePath(
        reference,
        [finish, request, ticket, &worker](StorageResult<ZUNOFileManager::MediaSource> source) {
            // Spares the decoding of a picture nobody waits for any more.
            if (!ticket.isCurrent())
                return;
            if (!source.ok()) {
                finish(QImage());
                return;
            }
            worker.start([finish, request, source = *source.value] {
                // The source comes either as a path or as bytes in memory; an empty path means the
                // bytes are to be decoded.
                finish(source.path.isEmpty() ? PictureReader::fromData(source.data, request).image
                                             : PictureReader::fromFile(source.path, request).image);
            });
        });
}
