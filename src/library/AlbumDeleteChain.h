#pragma once

#include "library/AlbumTransferChain.h"

#include <QHash>

// Deletes each entry on the card (1014) and then the hidden copies linked to
// it, by their card paths; a copy that names the entry's own card path is the
// file already deleted and is not asked for again.
class AlbumDeleteChain : public AlbumTransferChain {
    Q_OBJECT
public:
    using AlbumTransferChain::AlbumTransferChain;

    // `duplicates`: the hidden lines linked to each entry (AlbumListing).
    void start(const QStringList& entries, const QHash<QString, QStringList>& duplicates);

signals:
    // Lines gone from the card: the entry or one of its hidden copies.
    void linesDeleted(const QStringList& lines);

protected:
    void transfer(const QString& entry, Done done) override;

private:
    void deleteCopies(const QString& entry, QStringList copies, Done done);

    QHash<QString, QStringList> m_duplicates;
};
