#pragma once

#include "capture/CaptureCatchUp.h"
#include "capture/DownloadQueue.h"

#include <QObject>
#include <QString>

class ZUNODataManager;
class ZUNOFileManager;

// A script's catch-up: every picture on the card newer than the last one
// this computer has from the camera (the record the window keeps), and every
// one whose download failed before, saved into the download folder one at a
// time. The first run for a camera only records its newest picture as the
// starting point, unless everything is asked for. GUI thread.
class CardSync : public QObject {
    Q_OBJECT
public:
    struct Result {
        int saved = 0;
        int failed = 0;
        bool startingPoint = false; // the camera was met for the first time
        QString start;              // then: the entry recorded as the starting point
        QString error;              // nothing could be compared; empty when it could
    };

    CardSync(ZUNOFileManager& files, ZUNODataManager& catalogue, QObject* parent = nullptr);

    // `everything`: a camera met for the first time gives its whole card.
    void run(bool everything);

signals:
    // One picture ended: the path it was saved into, or why it failed.
    void downloaded(const QString& entry, bool ok, const QString& pathOrReason);
    void finished(const CardSync::Result& result);

private:
    ZUNODataManager& m_catalogue;
    CaptureCatchUp m_catchUp;
    DownloadQueue m_queue;
    Result m_result;
};
