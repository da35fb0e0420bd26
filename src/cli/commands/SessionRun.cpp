/*
 * Files the pictures of one downloading command into a session. around() hands the work through
 * untouched when no session option is given; otherwise it identifies the camera, builds a
 * SessionRun, which puts a SessionDelivery on the shared file manager, and gives the work a
 * wrapped done. Failures of hooks and filing collect in m_failures during the run, and finishing()
 * prints them once no hook is pending. The wrapped done holds the run, whose destructor takes the
 * placement off again.
 */
#include "cli/commands/SessionRun.h"

#include "base/OptionWalker.h"
#include "session/NameTemplate.h"
#include "session/SessionDelivery.h"
#include "session/SessionStore.h"
#include "storage/ZUNOFileManager.h"

#include <QObject>

// The handlers keep `this`, so the options object must not move or go away before the walker has
// finished.
void SessionOptions::addTo(OptionWalker& walker) {
    walker.value(QStringLiteral("--session"), &session)
        .once()
        .value(QStringLiteral("--name"),
               [this](const QString& value) {
                   nameTemplate = value;
                   return QString();
               })
        .once()
        .group(QStringLiteral("--hook"),
               [this](const QStringList& command) {
                   hook = command;
                   return QString();
               })
        .needs(QStringLiteral("--hook needs a command"))
        .once()
        .value(QStringLiteral("--hook-limit"), [this](const QString& value) {
            // toInt() gives 0 for text that is not a number. The upper limit of 86400 seconds is
            // one day, which as 86400000 ms still fits the int the constructor computes.
            bool number = false;
            hookLimitSeconds = value.toInt(&number);
            return number && hookLimitSeconds > 0 && hookLimitSeconds <= 86400
                       ? QString()
                       : QStringLiteral("--hook-limit needs seconds from 1 to 86400");
        });
}

QString SessionOptions::usage() {
    return QStringLiteral(
        "                    [--session NAME] [--name TEMPLATE] [--hook CMD [ARG...] --]\n"
        "                    [--hook-limit SECONDS]: file the pictures into the session\n"
        "                    NAME (zuno-cli session), named by TEMPLATE, and run CMD\n"
        "                    for each, its path in ZUNO_FILE");
}

QString SessionOptions::check() const {
    if (nameTemplate) {
        const auto parsed = NameTemplate::parse(*nameTemplate);
        if (!parsed.ok())
            return QStringLiteral("--name: %1").arg(parsed.error);
    }
    return {};
}

namespace {
// The store outlives every run of the process.
SessionStore& store() {
    // Built at the first call, so a command run without session options does not create it.
    static SessionStore shared;
    return shared;
}
} // namespace

// The command line's template and hook override the stored ones in this copy only; the constructor
// does not save them. options.session can be empty here, since --name or --hook alone is enough
// for any().
SessionRun::SessionRun(const SessionOptions& options, const QString& runFolder) {
    SessionSettings settings = store().session(options.session).value_or(SessionSettings{});
    settings.name = options.session;
    if (options.nameTemplate)
        settings.nameTemplate = *options.nameTemplate;
    if (!options.hook.isEmpty())
        settings.hook = options.hook;
    ZUNOFileManager& files = ZUNOFileManager::sharedInstance();
    m_delivery = SessionDelivery::make(settings, runFolder, files.dirImageDownload(), store(),
                                       files.worker());
    QObject::connect(&m_delivery->hooks(), &HookRunner::hookFinished, m_delivery.get(),
                     [this](const QString& file, const QString& failure) {
                         if (!failure.isEmpty())
                             m_failures
                                 << QStringLiteral("the hook failed for %1: %2").arg(file, failure);
                     });
    // A picture saved without its session name or its metadata is not what
    // was asked for: told, and the run ends with a failure.
    QObject::connect(m_delivery.get(), &SessionDelivery::problem, m_delivery.get(),
                     [this](const QString& text) { m_failures << text; });
    m_delivery->hooks().setLimitMs(options.hookLimitSeconds * 1000);
    // Placed last, so the failure handlers and the hook limit are in place before the first
    // picture is delivered.
    files.setDownloadPlacement(m_delivery);
}

SessionRun::~SessionRun() {
    ZUNOFileManager::sharedInstance().setDownloadPlacement(nullptr);
}

void SessionRun::around(const SessionOptions& options, const QString& runFolder,
                        const CliContext& context, CliCommand::Done done,
                        std::function<void(CliCommand::Done)> work) {
    if (!options.any()) {
        work(std::move(done));
        return;
    }
    // The run is built only in the callback, when the camera is known. Everything is captured by
    // value because around() may have returned by then.
    identifyCamera(
        context,
        [options, runFolder, context, done, work] {
            auto run = std::make_shared<SessionRun>(options, runFolder);
            work(finishing(run, context, done));
        },
        done);
}

CliCommand::Done SessionRun::finishing(std::shared_ptr<SessionRun> run, const CliContext& context,
                                       CliCommand::Done done) {
    // Runs when the command's own work is over, which can be before its last hooks are.
    return [run, context, done](int exitCode) {
        // A recorded failure replaces whatever exit code the work gave: a run ending in Success
        // with one failed hook ends in Failure.
        const auto end = [run, context, done, exitCode] {
            for (const QString& failure : std::as_const(run->m_failures))
                context.output.printLocalError(failure);
            done(run->m_failures.isEmpty() ? exitCode : int(CliOutput::Failure));
        };
        HookRunner& hooks = run->m_delivery->hooks();
        // With nothing pending there may be no idle signal to come, so the end is called directly.
        // Otherwise the connection fires once, which keeps `done` from being called again.
        if (hooks.pending() == 0) {
            end();
            return;
        }
        QObject::connect(&hooks, &HookRunner::idle, run->m_delivery.get(), end,
                         Qt::SingleShotConnection);
    };
}
