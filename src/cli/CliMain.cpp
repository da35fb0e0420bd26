#include "cli/CliMain.h"

#include "base/ZUNODefaults.h"
#include "cli/CliInterrupt.h"
#include "cli/CliOptions.h"
#include "cli/CliOutput.h"
#include "cli/CliRunner.h"
#include "link/runner/SocketSemaphore.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

int cliMain(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zuno-cli"));

    const CliOptions::ParseResult parsed = CliOptions::parse(app.arguments().mid(1));
    if (parsed.helpRequested) {
        std::fputs(CliOptions::usage().toUtf8().constData(), stdout);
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
    if (!parsed.options->verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("zuno.*.info=false\nzuno.*.debug=false"));

    // The CLI keeps its own preference store, so a script never changes the
    // box address or camera identity of a running application.
    ZUNODefaults::setStoreName(QStringLiteral("ZUNO Remote CLI"));

    // Ctrl+C lets a running program put the camera back before the exit.
    CliInterrupt::instance().install();
    CliRunner runner(*parsed.options);
    int exitCode = CliOutput::Failure;
    QObject::connect(&runner, &CliRunner::finished, &app, [&](int code) {
        exitCode = code;
        app.exit(code);
    });
    runner.start();
    app.exec();
    return exitCode;
}
