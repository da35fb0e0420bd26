#pragma once

#include "base/RetryPolicy.h"
#include "library/AlbumChain.h"

#include <QStringList>

class ZUNOFileManager;

// The thumbnails of the listed entries, one at a time in list order: a
// thumbnail already in the shared thumbnail cache costs no request; one that
// fails is asked for again up to three attempts in a row, then given up (the
// cell keeps its placeholder). Thumbnails are looked for under the name they
// are stored under, so a movie's thumbnail is not fetched on every visit.
class AlbumThumbnailChain : public AlbumChain {
    Q_OBJECT
public:
    static constexpr RetryPolicy kRetry = RetryPolicy::fixed(3, 0);

    explicit AlbumThumbnailChain(ZUNOFileManager& files, QObject* parent = nullptr);

    // Starts over with these entries; a run still going is dropped.
    void start(const QStringList& entries);
    // Position in the current run's list.
    int position() const { return m_position; }

signals:
    void thumbnailStored(const QString& entry);
    // An entry given up after its attempts.
    void thumbnailFailed(const QString& entry);
    void finished();

private:
    void step(const RunToken::Ticket& ticket);
    void fetch(const RunToken::Ticket& ticket, const QString& entry);
    void received(const RunToken::Ticket& ticket, const QString& entry, const QByteArray& data,
                  bool failed);
    // The entry's thumbnail is on disk (`stored`) or its attempt failed.
    void settled(const RunToken::Ticket& ticket, const QString& entry, bool stored);

    ZUNOFileManager& m_files;
    QStringList m_entries;
    int m_position = 0;
    int m_failures = 0; // in a row, at m_position
    QString m_inFlight; // the entry whose thumbnail is being asked for or stored
    bool m_resumeOnArrival = false;
};
