#include "cli/CliMain.h"

#include "base/StopSignals.h"
#include "base/ZUNODefaults.h"
#include "cli/CliOptions.h"
#include "cli/CliOutput.h"
#include "cli/CliRunner.h"
#include "link/runner/SocketSemaphore.h"
#include "storage/TemporaryFiles.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <csignal>
#include <cstdio>

int cliMain(int argc, char* argv[]) {
    // A file-size limit makes a write fail with EFBIG, reported as "File too
    // large", instead of killing the process without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zuno-cli"));

    const CliOptions::ParseResult parsed = CliOptions::parse(app.arguments().mid(1));
    if (parsed.helpRequested) {
        std::fputs(CliOptions::usage().toUtf8().constData(), stdout);
        return CliOutput::Success;
    }
    if (parsed.versionRequested) {
        std::fputs("zuno-cli " ZUNO_VERSION "\n", stdout);
        return CliOutput::Success;
    }
    if (!parsed.options) {
        CliOutput::printUsageError(parsed.error, CliOptions::usage());
        return CliOutput::Usage;
    }
    // Tests of a silent box shorten the link's silence limit (30 s and more).
    if (const QByteArray silence = qgetenv("ZUNO_LINK_SILENCE_MS"); !silence.isEmpty()) {
        bool ok = false;
        const int ms = silence.toInt(&ok);
        if (!ok || ms <= 0) {
            CliOutput::printUsageError(
                QStringLiteral("ZUNO_LINK_SILENCE_MS must be a positive number of milliseconds"),
                CliOptions::usage());
            return CliOutput::Usage;
        }
        SocketSemaphore::sharedInstance()->setSilenceLimitMs(ms);
    }
    // Quiet by default; --verbose turns on every category of ours, also the
    // request log and the traces that are off by default. QT_LOGGING_RULES
    // still takes precedence over both.
    QLoggingCategory::setFilterRules(parsed.options->verbose
                                         ? QStringLiteral("zuno.*=true")
                                         : QStringLiteral("zuno.*.info=false\nzuno.*.debug=false"));

    // The CLI keeps its own preference store, so a script never changes the
    // box address or camera identity of a running application.
    ZUNODefaults::setStoreName(QStringLiteral("ZUNO Remote CLI"));

    // Ctrl+C, SIGTERM, SIGHUP and SIGQUIT let a running program put the
    // camera back before the exit.
    StopSignals::instance().install();
    // A signal that ends the command at once leaves no partial download.
    StopSignals::instance().addLeaveHook([] { TemporaryFiles::removeAll(); });
    // A reader that went away (`| head -1`, a dropped session) must not end a
    // series half-way through: writes then fail with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    CliRunner runner(*parsed.options);
    int exitCode = CliOutput::Failure;
    QObject::connect(&runner, &CliRunner::finished, &app, [&](int code) {
        exitCode = code;
        app.exit(code);
    });
    runner.start();
    app.exec();
    // A download still under way when the command ended leaves nothing.
    TemporaryFiles::removeAll();
    return exitCode;
}
