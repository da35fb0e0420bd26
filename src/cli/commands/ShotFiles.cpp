/*
 * Matches the pictures the camera announces to a program's shots and downloads them one shot at a
 * time. setAside() first fetches and drops the earlier announcements; each saveNext() then polls
 * until an unused picture is in m_pictures, saves its files and answers through the Saved
 * callback. One shot is in progress at a time, held in m_saved and m_shot, so saveNext() may be
 * called again only once its callback has been called. The callbacks hold a shared pointer to the
 * object, which keeps it alive while a request is open.
 */
#include "cli/commands/ShotFiles.h"

#include "base/RunFlags.h"
#include "cli/commands/CardFiles.h"
#include "link/commands/GetCameraEventSocketClient.h"
#include "storage/CardEntry.h"

#include <QTimer>

namespace {

constexpr int kPollMs = 250;

// A JPEG and its RAW file share the card path up to the extension.
QString pictureName(const QString& entry) {
    // "/card/IMG1.JPG" and "/card/IMG1.RW2" both give "/card/IMG1". In "/card/a.b/IMG1" the last
    // dot (7) comes before the last slash (9), so it belongs to a folder and the path stays whole;
    // the same happens with no dot at all.
    const QString path = CardEntry::fromBox(entry).remotePath();
    const auto dot = path.lastIndexOf(u'.');
    return dot > path.lastIndexOf(u'/') ? path.left(dot) : path;
}

} // namespace

QString ShotFiles::readWait(const QString& value, int& seconds) {
    bool ok = false;
    // Refuses "0", "-5" and "2.5" alike. There is no upper limit, and `seconds` is overwritten
    // even when the value is refused.
    seconds = value.toInt(&ok);
    if (!ok || seconds < 1)
        return QStringLiteral("--wait must be a number of seconds, not %1").arg(value);
    return {};
}

void ShotFiles::addDownloadOptions(OptionWalker& walker, QString* folder, int* seconds,
                                   bool* waitGiven) {
    walker
        .value(QStringLiteral("--download"),
               [folder](const QString& value) {
                   if (value.isEmpty())
                       return QStringLiteral("--download needs a folder");
                   *folder = value;
                   return QString();
               })
        .value(QStringLiteral("--wait"), [seconds, waitGiven](const QString& value) {
            *waitGiven = true;
            return readWait(value, *seconds);
        });
}

std::shared_ptr<ShotFiles> ShotFiles::create(const CliContext& context, const QString& folder,
                                             int waitSeconds) {
    // std::make_shared cannot reach the private constructor. A shared pointer is required because
    // the methods call shared_from_this().
    return std::shared_ptr<ShotFiles>(new ShotFiles(context, folder, waitSeconds));
}

ShotFiles::ShotFiles(const CliContext& context, const QString& folder, int waitSeconds)
    : m_context(context)
    , m_folder(folder)
    , m_waitSeconds(waitSeconds) {}

void ShotFiles::setAside() {
    // Later calls do nothing, so pictures of the series itself are not dropped when the caller
    // asks again.
    if (m_aside != Aside::NotAsked)
        return;
    m_aside = Aside::Asking;
    // The entries fetched here are only counted for the message; they do not go into m_pictures.
    GetCameraEventSocketClient::sharedClient().getCameraEvent(
        [self = shared_from_this()](std::optional<QStringList> entries, OptionalError error) {
            // Completes on the main thread.
            RunFlags::sharedInstance().setIsPushDownloadImageList(false);
            self->m_aside = Aside::Done;
            if (error)
                self->m_asideFailure = self->m_context.output.printError(
                    ZunoError{error->code,
                              QStringLiteral("cannot tell the series' files from earlier ones: %1")
                                  .arg(error->description)},
                    CliOutput::exitCodeFor(*error));
            else if (entries && !entries->isEmpty())
                CliOutput::printProgress(
                    QStringLiteral("set aside %1 file(s) announced before the first shot")
                        .arg(entries->size()));
            // A saveNext() that came while this request was open has stored its callback without
            // polling, so its polling has to start here.
            if (self->m_saved)
                self->poll();
        });
}

void ShotFiles::saveNext(Saved saved) {
    m_saved = std::move(saved);
    m_shot = Shot{};
    m_shot.number = int(m_next + 1);
    // Started even while the setting aside is still open, so that time counts towards the wait.
    m_clock.start();
    // A fetch before the setting aside has been answered would take what
    // belongs to it.
    if (m_aside == Aside::Done)
        poll();
}

void ShotFiles::poll() {
    if (m_asideFailure != CliOutput::Success || m_aside == Aside::NotAsked) {
        m_shot.exitCode = m_aside == Aside::NotAsked ? CliOutput::Failure : m_asideFailure;
        // m_saved is emptied before the call because the callback may call saveNext() at once;
        // clearing it afterwards would wipe the new callback.
        std::exchange(m_saved, {})(m_shot);
        return;
    }
    // One fetch can bring the pictures of several shots, so those already known are used before
    // the camera is asked again.
    if (m_pictures.size() > m_next) {
        save();
        return;
    }
    GetCameraEventSocketClient::sharedClient().getCameraEvent(
        [self = shared_from_this()](std::optional<QStringList> entries, OptionalError error) {
            RunFlags::sharedInstance().setIsPushDownloadImageList(false);
            if (error) {
                self->m_shot.exitCode = self->m_context.output.printLinkError(*error);
                std::exchange(self->m_saved, {})(self->m_shot);
                return;
            }
            // Taken in before the time is checked, so a picture arriving with the last fetch still
            // counts.
            self->announced(entries.value_or(QStringList()));
            if (self->m_pictures.size() > self->m_next) {
                self->save();
                return;
            }
            // The time is tested only after a fetch, so each shot gets at least one. With a wait
            // of 60 the limit is 60000 ms, computed in 64 bits since --wait has no upper limit.
            // Once m_waitOver is set it stays set, and later shots give up after a single empty
            // fetch.
            if (self->m_waitOver || self->m_clock.elapsed() >= self->m_waitSeconds * 1000LL) {
                self->m_waitOver = true;
                self->m_shot.missing = true;
                std::exchange(self->m_saved, {})(self->m_shot);
                return;
            }
            QTimer::singleShot(kPollMs, self->m_context.mainThread, [self] { self->poll(); });
        });
}

void ShotFiles::announced(const QStringList& entries) {
    for (const QString& entry : entries) {
        const QString name = pictureName(entry);
        // Searches the whole list, since a JPEG and its RAW file may be announced in different
        // fetches. A new name goes to the end, which keeps the order the shots are matched in.
        auto same = std::find_if(m_pictures.begin(), m_pictures.end(),
                                 [&name](const auto& picture) { return picture.first == name; });
        if (same != m_pictures.end())
            same->second << entry;
        else
            m_pictures.append({name, {entry}});
    }
}

void ShotFiles::save() {
    m_shot.entries = m_pictures[m_next].second;
    // Moved on before the download starts, so a picture whose files fail to save is not tried
    // again for the next shot.
    ++m_next;
    saveCardFiles(m_context, m_shot.entries, m_folder, false,
                  [self = shared_from_this()](int exitCode, const QStringList& saved,
                                              const QStringList& failed) {
                      self->m_shot.exitCode = exitCode;
                      self->m_shot.saved = saved;
                      self->m_shot.notSaved = failed;
                      std::exchange(self->m_saved, {})(self->m_shot);
                  });
}

ProgramEnd ShotFiles::endWithout(ProgramEnd end, const QList<int>& missing,
                                 const QString& noun) const {
    if (missing.isEmpty())
        return end;
    QStringList numbers;
    for (int number : missing)
        numbers << QString::number(number);
    // With 5 planned, 5 done and shots 2 and 4 missing, done becomes 3, Completed becomes Failed,
    // and the reason reads "no picture came from the camera for pictures 2, 4 of 5 within 60 s". A
    // cancelled end stays cancelled, and a reason already there is kept in front.
    end.done -= int(missing.size());
    if (end.kind == ProgramEnd::Kind::Completed)
        end.kind = ProgramEnd::Kind::Failed;
    const QString lost =
        QStringLiteral("no picture came from the camera for %1 %2 of %3 within %4 s")
            .arg(missing.size() == 1 ? noun : noun + u's', numbers.join(u", "))
            .arg(end.planned)
            .arg(m_waitSeconds);
    end.reason = end.reason.isEmpty() ? lost : end.reason + QStringLiteral("; ") + lost;
    return end;
}
