#pragma once

#include "base/Clock.h"
#include "session/HookRunner.h"
#include "session/NameTemplate.h"
#include "session/SessionSettings.h"
#include "storage/DownloadPlacement.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class SessionStore;
class StorageWorker;

// A tethered session at work: the placement of ZUNOFileManager's downloads
// (its folder first, then SessionFiler's name, sidecar and metadata on the
// storage worker), the counter taken once per release, and the session's
// command queued for every file once it is in place. The pictures of one
// release (a RAW and its JPEG: one camera name, other extensions, one after
// the other) share the counter and the stem.
class SessionDelivery : public QObject,
                        public DownloadPlacement,
                        public std::enable_shared_from_this<SessionDelivery> {
    Q_OBJECT
public:
    // `folder`: the session folder of this run, when it is not the
    // session's own (a CLI `-o DIR`); `downloadFolder`: the one without
    // either. The counter is taken from and kept in `store`.
    SessionDelivery(SessionSettings settings, QString folder, QString downloadFolder,
                    SessionStore& store, StorageWorker& worker, Clock& clock = Clock::system());
    // One owned by its holders, deleted on its own thread once the last one
    // lets go (a picture still being filed holds it too).
    static std::shared_ptr<SessionDelivery> make(SessionSettings settings, QString folder,
                                                 QString downloadFolder, SessionStore& store,
                                                 StorageWorker& worker);

    // A template that does not parse: nothing is renamed (the camera's names).
    const QString& templateError() const { return m_templateError; }
    const SessionSettings& settings() const { return m_settings; }
    HookRunner& hooks() { return m_hooks; }
    // The camera model `{camera}` and ZUNO_CAMERA give; without one, the
    // model the box reported last.
    void setCamera(const QString& camera) { m_camera = camera; }
    // Stands in for the clock of the arrival time, for tests.
    void setArrivalClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    QString folder() override;
    void settle(const CardEntry& entry, const QString& path, Settled done) override;

    // The variables a command sees for the picture at `path`.
    static QMap<QString, QString> environmentOf(const QString& path, const QString& sessionFolder,
                                                const PictureFacts& facts, const QString& sidecar);

signals:
    // The picture is in place (its command, if any, queued).
    void pictureFiled(const QString& path);
    // Something of the session could not be done for it; it stays saved.
    void problem(const QString& text);

private:
    struct Release {
        QString original;
        QStringList extensions;
        qint64 counter = 0;
        QString stem;
    };

    SessionSettings m_settings;
    NameTemplate m_template;
    QString m_templateError;
    QString m_folder;
    SessionStore& m_store;
    StorageWorker& m_worker;
    HookRunner m_hooks;
    QString m_camera;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
    Release m_release;
    // This session itself while its commands run.
    std::shared_ptr<SessionDelivery> m_heldForHooks;
};
