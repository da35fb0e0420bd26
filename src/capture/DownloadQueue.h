#pragma once

#include "base/RunToken.h"

#include <QObject>
#include <QString>

class ZUNODataManager;
class ZUNOFileManager;

// The automatic downloads of a camera that did not complete (a drop, a full
// disk, a quit), as the catalogue keeps them: resumed one at a time into the
// download folder when the link is back and at the next start. A file that
// reached the folder before the interruption is not saved a second time
// (the folder's free-name rule finds the same picture there). GUI thread.
class DownloadQueue : public QObject {
    Q_OBJECT
public:
    DownloadQueue(ZUNOFileManager& files, ZUNODataManager& catalogue, QObject* parent = nullptr);

    void setCamera(const QString& camera);
    QString camera() const { return m_camera; }
    // Downloads what waits. `keepGoing`: past a failure, to the end (a
    // script wants each file tried); otherwise the first failure stops the
    // run, as the link is most likely gone. Ignored while a run is under way.
    void resume(bool keepGoing = false);
    bool isRunning() const { return m_running; }
    // Reads the queue again from the catalogue and reports it.
    void refresh();

    int waiting() const { return m_waiting; }
    // Why the last failed download failed; empty when none waits.
    QString lastFailure() const { return m_lastFailure; }

signals:
    void changed(int waiting, const QString& lastFailure);
    // One download ended: the path saved into, or why it failed.
    void downloaded(const QString& entry, bool ok, const QString& pathOrReason);
    void finished(int saved, int failed);

private:
    void next(RunToken::Ticket ticket, bool keepGoing, QStringList entries, int saved, int failed);

    ZUNOFileManager& m_files;
    ZUNODataManager& m_catalogue;
    QString m_camera;
    RunToken m_runs;
    bool m_running = false;
    int m_waiting = 0;
    QString m_lastFailure;
};
