/*
 * Walks a list of entries, handing one at a time to the subclass's transfer() and moving on only
 * after its done callback reports. start() and each success lead to step(), which closes the run
 * when the list is used up or a stop was asked for; a cancel or an error closes it from the
 * callback.
 */
#include "library/AlbumTransferChain.h"

AlbumTransferChain::AlbumTransferChain(ZUNOFileManager& files, QObject* parent)
    : AlbumChain(parent)
    , m_files(files) {}

void AlbumTransferChain::start(const QStringList& entries) {
    const RunToken::Ticket ticket = beginRun();
    m_entries = entries;
    m_position = 0;
    m_stopping = false;
    later(ticket, [this, ticket] { step(ticket); });
}

void AlbumTransferChain::stopAfterCurrent() {
    if (isRunning())
        m_stopping = true;
}

bool AlbumTransferChain::isCancel(const StorageError& error) {
    return error.transfer && error.transfer->code == ZunoErrorCode::Cancelled;
}

void AlbumTransferChain::step(const RunToken::Ticket& ticket) {
    if (m_position >= m_entries.size() || m_stopping) {
        // A stop asked for during the last file changes nothing: with 3 entries m_position is then
        // 3, and the run finishes as complete.
        const bool stopped = m_position < m_entries.size();
        endRun();
        emit finished(stopped);
        return;
    }
    const QString entry = m_entries.at(m_position);
    emit progressed(m_position + 1, int(m_entries.size()), entry);
    const Post post = poster(ticket);
    transfer(entry, [this, post, ticket, entry](const QString& failedFile,
                                                const OptionalStorageError& error) {
        // Completions from the cache come back inside transfer(): the next
        // step is posted all the same.
        post([this, ticket, entry, failedFile, error] {
            if (error && isCancel(*error)) {
                // The file in hand was given up: nothing of it is kept.
                endRun();
                emit finished(true);
                return;
            }
            if (error) {
                endRun();
                emit failed(failedFile.isEmpty() ? entry : failedFile, error->description);
                return;
            }
            // Counted before fileDone() goes out, so position() already includes this file when a
            // slot reads it.
            ++m_position;
            emit fileDone(entry);
            step(ticket);
        });
    });
}
