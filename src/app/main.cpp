#include "app/AppDelegate.h"
#include "app/LaunchOptions.h"
#include "app/MainWindow.h"
#include "base/StopSignals.h"

#include <QApplication>
#include <QLoggingCategory>
#include <csignal>
#include <cstdio>

int main(int argc, char* argv[]) {
    // Answered before the application object exists: no display needed.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0) {
            std::fputs(qPrintable(LaunchOptions::usage()), stdout);
            return 0;
        }
        if (qstrcmp(argv[i], "--version") == 0) {
            std::fputs("zuno-remote " ZUNO_VERSION "\n", stdout);
            return 0;
        }
    }
    // The application's own debug lines stay quiet unless QT_LOGGING_RULES,
    // which takes precedence, asks for them; info lines still print, except
    // those of the categories that are off by default (the request log
    // "zuno.link", the traces "zuno.trace"), which QT_LOGGING_RULES such as
    // "zuno.link.info=true" turns on.
    QLoggingCategory::setFilterRules(QStringLiteral("zuno.*.debug=false"));
    // A file-size limit fails the write (reported) instead of killing the
    // application.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZUNO Remote"));
    QApplication::setApplicationVersion(QStringLiteral(ZUNO_VERSION));
    const auto parsed = LaunchOptions::parse(app.arguments().mid(1));
    if (parsed.helpRequested || !parsed.options) {
        if (!parsed.helpRequested)
            std::fprintf(stderr, "zuno-remote: %s\n", qPrintable(parsed.error));
        std::fputs(qPrintable(LaunchOptions::usage()), parsed.helpRequested ? stdout : stderr);
        return parsed.helpRequested ? 0 : 2;
    }
    // Until the window is up a stop signal ends the process at once.
    StopSignals::instance().install();
    AppDelegate delegate(*parsed.options);
    QString error;
    if (!delegate.applicationDidFinishLaunching(&error)) {
        std::fprintf(stderr, "zuno-remote: %s\n", qPrintable(error));
        return 1;
    }
    delegate.mainWindow()->show();
    // A closed terminal or a logout ends the application the window's way.
    StopSignals::instance().setHandler([&delegate, &app] {
        std::fprintf(stderr, "zuno-remote: %s: closing\n",
                     qPrintable(StopSignals::signalName(StopSignals::instance().lastSignal())));
        MainWindow* window = delegate.mainWindow();
        // Other windows (preferences, connection screen) must not keep it alive.
        QObject::connect(window, &MainWindow::windowWillClose, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        window->closeOnStopSignal();
    });
    return app.exec();
}
