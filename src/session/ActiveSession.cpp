/*
 * Turns the store's current session into a SessionDelivery and hands that to the file manager as
 * its download placement. `use` and `restore` both end in `start`, which drops the previous
 * delivery, builds the next one and relays its signals to the window. `markPicture` stands apart:
 * it needs no session, only the storage worker.
 */
#include "session/ActiveSession.h"

#include "base/ThreadHop.h"
#include "session/SessionDelivery.h"
#include "session/XmpSidecar.h"
#include "storage/ZUNOFileManager.h"

ActiveSession::ActiveSession(ZUNOFileManager& files, SessionStore store, QObject* parent)
    : QObject(parent)
    , m_files(files)
    , m_store(std::move(store)) {}

ActiveSession::~ActiveSession() {
    if (m_delivery)
        m_files.setDownloadPlacement(nullptr);
}

void ActiveSession::use(const SessionSettings& settings) {
    if (!settings.name.isEmpty())
        m_store.save(settings);
    // An empty name is not saved as a session but still becomes the current one, which `restore`
    // reads as no session.
    m_store.setCurrent(settings.name);
    start(settings.name.isEmpty() ? std::nullopt : std::optional(settings));
}

void ActiveSession::restore() {
    const QString current = m_store.current();
    start(current.isEmpty() ? std::nullopt : m_store.session(current));
}

void ActiveSession::start(const std::optional<SessionSettings>& settings) {
    // Only this object's reference goes. A delivery with commands still to run holds itself until
    // they end, and as its signals stay connected, their failures are still passed on.
    m_delivery.reset();
    if (!settings) {
        m_files.setDownloadPlacement(nullptr);
        return;
    }
    m_delivery = SessionDelivery::make(*settings, QString(), m_files.dirImageDownload(), m_store,
                                       m_files.worker());
    connect(&m_delivery->hooks(), &HookRunner::hookFinished, this,
            [this](const QString& file, const QString& failure) {
                if (!failure.isEmpty())
                    emit hookFailed(file, failure);
            });
    connect(m_delivery.get(), &SessionDelivery::problem, this, &ActiveSession::problem);
    connect(m_delivery.get(), &SessionDelivery::pictureFiled, this, &ActiveSession::pictureFiled);
    m_files.setDownloadPlacement(m_delivery);
}

bool ActiveSession::markPicture(const QString& path, int key) {
    const auto mark = XmpSidecar::markOfKey(key);
    if (!mark || path.isEmpty())
        return false;
    // True means only that the write was handed to the worker; whether it succeeded comes later
    // with `pictureMarked`.
    m_files.worker().run<QString>(
        [path, mark = *mark] {
            const auto error = XmpSidecar::write(path, mark);
            return error ? error->description : QString();
        },
        ThreadHop::toGuiThread(this),
        [this, path, mark = *mark](const QString& error) {
            emit pictureMarked(path,
                               mark.rating ? QStringLiteral("rating %1").arg(*mark.rating)
                                           : QStringLiteral("label %1").arg(mark.label),
                               error);
        });
    return true;
}
