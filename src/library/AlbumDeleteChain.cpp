/*
 * Deletes an entry first and its linked copies afterwards, one request at a time. The completion
 * of each request starts the next through deleteCopies, which calls itself with a shorter list
 * until none is left. Each completion first checks that the chain exists and its ticket is
 * current.
 */
#include "library/AlbumDeleteChain.h"

#include "storage/CardEntry.h"
#include "storage/ZUNOFileManager.h"

#include <QPointer>

void AlbumDeleteChain::start(const QStringList& entries,
                             const QHash<QString, QStringList>& duplicates) {
    // Stored before the run starts, because the completion in transfer looks the copies up here.
    m_duplicates = duplicates;
    AlbumTransferChain::start(entries);
}

void AlbumDeleteChain::transfer(const QString& entry, Done done) {
    const RunToken::Ticket ticket = currentTicket();
    files().deleteCameraMediaWithRemotePath(
        entry, [self = QPointer(this), ticket, entry, done](const OptionalStorageError& error) {
            // The catalogue's (GUI) thread, where the chain lives.
            if (!self || !ticket.isCurrent())
                return;
            if (error) {
                done(entry, error);
                return;
            }
            // Announced before the copies are tried, so the entry counts as gone even if a copy
            // fails later.
            emit self->linesDeleted({entry});
            self->deleteCopies(entry, self->m_duplicates.value(entry), done);
        });
}

void AlbumDeleteChain::deleteCopies(const QString& entry, QStringList copies, Done done) {
    const QString ownPath = CardEntry::fromBox(entry).remotePath();
    // Only leading copies are dropped here; later ones meet this loop in the next call. With
    // copies (own path, other, own path), the first is reported at once, the second requested, the
    // third reported after it.
    while (!copies.isEmpty() && CardEntry::fromBox(copies.first()).remotePath() == ownPath) {
        emit linesDeleted({copies.takeFirst()});
    }
    if (copies.isEmpty()) {
        done(QString(), std::nullopt);
        return;
    }
    const QString copy = copies.takeFirst();
    const QString path = CardEntry::fromBox(copy).remotePath();
    const RunToken::Ticket ticket = currentTicket();
    files().deleteCameraMediaWithRemotePath(path,
                                            [self = QPointer(this), ticket, entry, copy, copies,
                                             done](const OptionalStorageError& error) {
                                                if (!self || !ticket.isCurrent())
                                                    return;
                                                if (error) {
                                                    // The failing copy is named, not the entry, and the
                                                    // copies after it are not requested.
                                                    done(copy, error);
                                                    return;
                                                }
                                                emit self->linesDeleted({copy});
                                                self->deleteCopies(entry, copies, done);
                                            });
}
