/*
 * Files each downloaded picture of a session. `settle` collects the facts on the calling side,
 * sends SessionFiler's work to the storage worker and, back on the GUI thread, reports problems,
 * queues the session's command and answers the waiting download. `m_release` carries counter and
 * stem from one file to the next, so that a RAW and its JPEG get the same name. Objects must come
 * from `make`: `settle` takes a shared reference to itself, which exists only for an object owned
 * by a shared pointer.
 */
#include "session/SessionDelivery.h"

#include "base/ThreadHop.h"
#include "base/ZUNODefaults.h"
#include "session/SessionFiler.h"
#include "session/SessionStore.h"
#include "session/XmpSidecar.h"
#include "storage/StorageWorker.h"

#include <QDir>
#include <QFileInfo>

SessionDelivery::SessionDelivery(SessionSettings settings, QString folder, QString downloadFolder,
                                 SessionStore& store, StorageWorker& worker, Clock& clock)
    : m_settings(std::move(settings))
    , m_store(store)
    , m_worker(worker)
    , m_hooks(this, clock) {
    // The caller's folder goes first, then the session's own, then the download folder.
    m_folder = !folder.isEmpty()              ? folder
               : !m_settings.folder.isEmpty() ? m_settings.folder
                                              : downloadFolder;
    auto parsed = NameTemplate::parse(m_settings.nameTemplate);
    if (parsed.ok())
        m_template = *parsed.nameTemplate;
    else
        m_templateError = parsed.error;
}

std::shared_ptr<SessionDelivery> SessionDelivery::make(SessionSettings settings, QString folder,
                                                       QString downloadFolder, SessionStore& store,
                                                       StorageWorker& worker) {
    // The last reference can go inside a signal of the object's own `m_hooks`, when `idle` resets
    // `m_heldForHooks`, so deletion is left to the event loop.
    return std::shared_ptr<SessionDelivery>(
        new SessionDelivery(std::move(settings), std::move(folder), std::move(downloadFolder),
                            store, worker),
        [](SessionDelivery* delivery) { delivery->deleteLater(); });
}

QString SessionDelivery::folder() {
    QDir().mkpath(m_folder);
    return m_folder;
}

QMap<QString, QString> SessionDelivery::environmentOf(const QString& path,
                                                      const QString& sessionFolder,
                                                      const PictureFacts& facts,
                                                      const QString& sidecar) {
    // The values go out as they are, not repaired as file names are. ZUNO_ORIGINAL includes the
    // extension, unlike the "{original}" token.
    QMap<QString, QString> environment{
        {QStringLiteral("ZUNO_FILE"), path},
        {QStringLiteral("ZUNO_FOLDER"), sessionFolder},
        {QStringLiteral("ZUNO_SESSION"), facts.session},
        {QStringLiteral("ZUNO_COUNTER"), QString::number(facts.counter)},
        {QStringLiteral("ZUNO_CAMERA"), facts.camera},
        {QStringLiteral("ZUNO_SERIAL"), facts.serial},
        {QStringLiteral("ZUNO_ORIGINAL"),
         facts.original + (facts.ext.isEmpty() ? QString() : u'.' + facts.ext)},
        {QStringLiteral("ZUNO_DATE"), facts.when().toString(Qt::ISODate)},
        {QStringLiteral("ZUNO_ISO"), facts.iso},
        {QStringLiteral("ZUNO_SHUTTER"), facts.shutter},
        {QStringLiteral("ZUNO_APERTURE"), facts.aperture},
        {QStringLiteral("ZUNO_SIDECAR"), sidecar},
    };
    return environment;
}

void SessionDelivery::settle(const CardEntry& entry, const QString& path, Settled done) {
    PictureFacts facts;
    facts.session = m_settings.name;
    facts.arrived = m_now();
    facts.camera = m_camera.isEmpty() ? ZUNODefaults::cameraModel() : m_camera;
    facts.serial = ZUNODefaults::cameraSerial(); // as the box reports it, else the EXIF's
    facts.setCameraName(entry.fileName());
    // One release: the same camera name again under another extension.
    const QString extension = facts.ext.toUpper();
    // IMG_0001.CR2 followed by IMG_0001.JPG is one release with one counter. A second IMG_0001.JPG
    // starts a new release, since JPG is already listed; upper case makes "jpg" count as the same
    // extension.
    const bool partner = !m_release.original.isEmpty() && m_release.original == facts.original &&
                         !m_release.extensions.contains(extension);
    if (partner) {
        m_release.extensions << extension;
    } else {
        // Only a new release takes a number from the store. Its stem stays empty until the first
        // filing comes back.
        m_release = {facts.original, {extension}, m_store.takeCounter(m_settings.name), {}};
    }
    facts.counter = m_release.counter;

    SessionFiler::Request request;
    request.path = path;
    request.folder = m_folder;
    request.nameTemplate = m_template;
    request.facts = facts;
    request.sharedStem = partner ? m_release.stem : QString();
    request.metadata = {m_settings.creator,  m_settings.copyright, m_settings.caption,
                        m_settings.keywords, std::nullopt,         {}};
    request.writeSidecar = m_settings.hasMetadata();
    request.intoJpeg = m_settings.metadataIntoJpeg && m_settings.hasMetadata();
    // Copied because `m_release` may already describe a later picture when the result arrives.
    const QString original = m_release.original;
    // A session given up meanwhile (another chosen) still hands its picture
    // back, so the download that waits for it goes on.
    m_worker.run<SessionFiler::Outcome>(
        [request] { return SessionFiler::file(request); }, ThreadHop::toGuiThread(this),
        [this, keep = weak_from_this().lock(), done,
         original](const SessionFiler::Outcome& outcome) {
            // The first result sets the stem, and only while its release is still the latest;
            // otherwise IMG_0002 could inherit the stem of IMG_0001.
            if (m_release.original == original && m_release.stem.isEmpty())
                m_release.stem = outcome.stem;
            for (const QString& text : outcome.problems)
                emit problem(text);
            if (!m_settings.hook.isEmpty()) {
                // Let go meanwhile or not, the session stays until its
                // commands have run: destroyed, it would kill them.
                if (keep && !m_heldForHooks) {
                    // Held and connected before `enqueue`, because a command with an empty program
                    // name ends at once and `idle` then comes from within that call. The
                    // connection serves once, and the next hold makes its own.
                    m_heldForHooks = keep;
                    connect(
                        &m_hooks, &HookRunner::idle, this, [this] { m_heldForHooks.reset(); },
                        Qt::SingleShotConnection);
                }
                const QString sidecar = XmpSidecar::pathOf(outcome.path);
                // The outcome's facts are used, since those gathered in `settle` hold no capture
                // time or exposure values. ZUNO_SIDECAR is empty when no sidecar exists on disk.
                m_hooks.enqueue({m_settings.hook,
                                 environmentOf(outcome.path, m_folder, outcome.facts,
                                               QFileInfo::exists(sidecar) ? sidecar : QString()),
                                 outcome.path});
            }
            emit pictureFiled(outcome.path);
            // The download hears success even after filing problems, which go out only through
            // `problem`.
            if (done)
                done(StorageResult<QString>::success(outcome.path));
        });
}
