#pragma once

#include "base/RunToken.h"
#include "storage/StorageError.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class ZUNODataManager;

// What the camera wrote while this computer was not listening: once the
// connection chain has completed, the camera is named (by the summary's
// serial number, else its model), the card is listed and compared with the
// catalogue, and the files newer than the last one seen from this camera are
// found. The camera's last seen file moves to the card's newest. The first
// time a camera is met its newest file is only recorded as the starting
// point: what was on the card before is not this session's.
//
// Found are the files newer than the last seen that the catalogue does not
// know, and, when thumbnails are wanted, the files taken in before whose
// thumbnail never came (a quit or a drop in between). What is done with them
// is the caller's. Runs on the GUI thread, which owns the catalogue.
class CaptureCatchUp : public QObject {
    Q_OBJECT
public:
    struct Result {
        QString camera;             // the catalogue's key of the camera; empty when unknown
        QStringList found;          // in the card's (shooting) order
        bool startingPoint = false; // the camera was met for the first time
        QString error;              // why nothing could be compared; empty when it could
        QStringList unfinished;     // those found taken in before, their thumbnail missing
        QString newest;             // the card's newest file; empty for an empty card
    };
    using Completion = std::function<void(const Result& result)>;

    explicit CaptureCatchUp(ZUNODataManager& catalogue, QObject* parent = nullptr);

    // `takeEverything`: a camera met for the first time gives all of its
    // card (its newest still becomes the starting point). A run started
    // while one is under way overtakes it.
    void run(bool wantThumbnails, bool takeEverything, Completion done);
    // What the caller records of the files found, before the camera's mark
    // moves past them: when it fails, the mark stays and nothing is found,
    // so the next run finds the same files.
    using Keep =
        std::function<OptionalStorageError(const QString& camera, const QStringList& found)>;
    void setKeep(Keep keep) { m_keep = std::move(keep); }
    // The answers still due are dropped.
    void cancel() { m_runs.cancel(); }
    bool isRunning() const { return m_running; }

signals:
    // The camera is named, before its card is compared with the catalogue.
    void cameraNamed(const QString& camera);

private:
    void listCard(RunToken::Ticket ticket, const QString& camera, bool wantThumbnails,
                  bool takeEverything, Completion done);
    Result compare(const QString& camera, const QStringList& card, bool wantThumbnails,
                   bool takeEverything);

    ZUNODataManager& m_catalogue;
    RunToken m_runs;
    bool m_running = false;
    Keep m_keep;
};
