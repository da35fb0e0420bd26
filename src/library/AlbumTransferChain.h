#pragma once

#include "library/AlbumChain.h"
#include "storage/StorageError.h"

#include <QStringList>

class ZUNOFileManager;

// A run over the selection, one file at a time: "n of m" before each file,
// a stop that takes effect after the current file, and the first failure
// ends the run naming the file that failed. A transfer that ends cancelled
// ends the run as stopped.
class AlbumTransferChain : public AlbumChain {
    Q_OBJECT
public:
    explicit AlbumTransferChain(ZUNOFileManager& files, QObject* parent = nullptr);

    void start(const QStringList& entries);
    // Ends the run once the file in hand is done; nothing further is sent.
    void stopAfterCurrent();
    bool isStopping() const { return m_stopping; }
    const QStringList& entries() const { return m_entries; }
    int position() const { return m_position; }

signals:
    // Before file `number` (1-based) of `count`.
    void progressed(int number, int count, const QString& entry);
    void fileDone(const QString& entry);
    // The run ended at `entry`; `reason` says why (the box's or this
    // computer's text).
    void failed(const QString& entry, const QString& reason);
    // The run ended without a failure: every file, or stopped early (then
    // position() files were done and the rest, the one in hand included,
    // were not).
    void finished(bool stopped);

protected:
    using Done = std::function<void(const QString& failedFile, const OptionalStorageError&)>;
    // Works on one entry; `done` (on the GUI thread, at most once) names the
    // file that failed when it is not the entry itself.
    virtual void transfer(const QString& entry, Done done) = 0;
    ZUNOFileManager& files() const { return m_files; }

private:
    static bool isCancel(const StorageError& error);
    void step(const RunToken::Ticket& ticket);

    ZUNOFileManager& m_files;
    QStringList m_entries;
    int m_position = 0;
    bool m_stopping = false;
};
