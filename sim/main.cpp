// zuno-box-sim: the box simulator as a program of its own.
#include "base/StopSignals.h"
#include "sim/BoxSimulator.h"
#include "sim/CardStore.h"
#include "sim/Personality.h"
#include "wire/WireFormat.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTextStream>

// Values are read and checked first, then the simulator is built and configured, then the stop
// handler is installed, and only then does it listen. A bad value or a failed listen therefore
// ends the run with code 2 before "listening" is printed. Locals are destroyed in reverse order,
// so the output streams, declared before the simulator, outlive the callbacks that write to them.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zuno-box-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZUNO_VERSION));

    // The parser keeps each value as text, and a default stands in for an option left out.
    // Defaults therefore go through the same checks as typed values.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulates a ZUNO box with a camera."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listenOption(QStringLiteral("listen"),
                                          QStringLiteral("Address to listen on."),
                                          QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one."),
        QStringLiteral("N"), QString::number(WireFormat::kDefaultPort));
    // The help text takes its list from Personality::names(), so a personality added there shows
    // up here without a change.
    const QCommandLineOption personalityOption(
        QStringLiteral("personality"),
        QStringLiteral("Camera behind the box: %1.").arg(Personality::names().join(u", ")),
        QStringLiteral("NAME"), Personality::defaultName());
    // May be given several times. The parser only collects the texts; addFault reads them further
    // down and reports a bad one.
    const QCommandLineOption faultOption(
        QStringLiteral("fault"),
        QStringLiteral("Misbehave on every request with this code (\"*\": any code). KIND: "
                       "error[:TEXT], unsupported, unknown, silence, close-header[:N], "
                       "reset[:N], blank-padding, drip[:MS], short-body[:N], flood[:N], event, "
                       "restart[:MS] (the box goes away MS ms and starts again), "
                       "wifi-drop[:SILENT_MS,AWAY_MS] (silence, then a refusing port, then back)."),
        QStringLiteral("CODE=KIND[:ARG]"));
    const QCommandLineOption faultOnceOption(
        QStringLiteral("fault-once"),
        QStringLiteral("As --fault, for the next request with this code only."),
        QStringLiteral("CODE=KIND[:ARG]"));
    const QCommandLineOption eventOption(QStringLiteral("event"),
                                         QStringLiteral("Set the event flag on every reply."));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("Print every request received."));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
                                        QStringLiteral("Seed for everything made up."),
                                        QStringLiteral("N"), QStringLiteral("11000"));
    parser.addOptions({listenOption, portOption, personalityOption, faultOption, faultOnceOption,
                       eventOption, verboseOption, seedOption});
    // The defaults of this option and the next come from a default-made FirmwareSettings, so
    // leaving them out reports what the struct itself holds.
    const QCommandLineOption firmwareOption(QStringLiteral("firmware"),
                                            QStringLiteral("Firmware version the box reports."),
                                            QStringLiteral("VERSION"), FirmwareSettings().version);
    const QCommandLineOption deviceVersionOption(
        QStringLiteral("device-version"),
        QStringLiteral("Device version the box reports (3 takes the AD firmware)."),
        QStringLiteral("N"), FirmwareSettings().deviceVersion);
    parser.addOptions({firmwareOption, deviceVersionOption});
    const QCommandLineOption cardOption(
        QStringLiteral("card"),
        QStringLiteral("What the card holds: fresh, album (duplicates, movies, entries without "
                       "numeric keys), files:N or large:N (a movie of N MiB made as it is sent)."),
        QStringLiteral("LAYOUT"), QStringLiteral("fresh"));
    parser.addOption(cardOption);
    const QCommandLineOption autoShootOption(
        QStringLiteral("auto-shoot"),
        QStringLiteral("The camera shoots on its own every SECONDS, as a photographer pressing "
                       "its shutter."),
        QStringLiteral("SECONDS"));
    parser.addOption(autoShootOption);
    // Has no default: left out, its value is an empty string, and isSet decides below whether the
    // card is saved.
    const QCommandLineOption cardFileOption(
        QStringLiteral("card-file"),
        QStringLiteral("Keep the card in FILE, as a camera keeps its card while the box is "
                       "off: a simulator started again with it finds the pictures taken before."),
        QStringLiteral("FILE"));
    parser.addOption(cardFileOption);
    // Ends the process by itself after --help and --version, and with code 1 on an unknown option
    // or a missing value, so the code below sees a well-formed command line.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Returns the exit code, so that a check can print its message and leave main in one
    // statement.
    const auto fail = [&err](const QString& message) {
        err << "zuno-box-sim: " << message << Qt::endl;
        return 2;
    };

    // Takes a literal IP address only. A host name is not looked up; it leaves the address null
    // and is refused.
    const QHostAddress address(parser.value(listenOption));
    if (address.isNull())
        return fail(QStringLiteral("not an address: %1").arg(parser.value(listenOption)));
    // Shared by the number conversions below. Each one overwrites it, so it has to be tested
    // before the next conversion runs.
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // Text such as "abc" or "-1" fails the conversion, while 70000 converts and is caught by the
    // range. Without the range test the cast to quint16 at listen would turn 70000 into 4464.
    if (!ok || port > 65535)
        return fail(QStringLiteral("not a port: %1").arg(parser.value(portOption)));
    const uint seed = parser.value(seedOption).toUInt(&ok);
    if (!ok)
        return fail(QStringLiteral("not a seed: %1").arg(parser.value(seedOption)));

    const auto layout = CardLayout::parse(parser.value(cardOption));
    if (!layout)
        return fail(QStringLiteral("not a card layout: %1").arg(parser.value(cardOption)));
    // Static settings of CardStore, so they hold for the whole process rather than for one
    // simulator. They are in place before the simulator and its camera are made.
    CardStore::setLayoutForNewCards(*layout);
    CardStore::setStateFile(parser.value(cardFileOption));
    // Stays 0 when --auto-shoot is not given, and that 0 is what the simulator is told.
    qint64 autoShootMs = 0;
    if (parser.isSet(autoShootOption)) {
        const double seconds = parser.value(autoShootOption).toDouble(&ok);
        // At least a frame's processing time apart, at most a day.
        if (!ok || !(seconds >= 0.2 && seconds <= 86400))
            return fail(QStringLiteral("--auto-shoot takes seconds from 0.2 to 86400, got %1")
                            .arg(parser.value(autoShootOption)));
        // Whole milliseconds, with the rest cut off: 1.5 gives 1500 and 0.2345 gives 234.
        autoShootMs = qint64(seconds * 1000.0);
    }

    BoxSimulator simulator;
    // A camera is made from a personality and a seed together, so the seed is given before the
    // personality is chosen.
    simulator.setSeed(seed);
    if (!simulator.setPersonality(parser.value(personalityOption)))
        return fail(QStringLiteral("unknown personality: %1").arg(parser.value(personalityOption)));
    QString error;
    // The second argument of addFault tells a standing fault (false) from one for the next
    // matching request (true). The first bad text ends the run with the message addFault left in
    // error.
    for (const QString& spec : parser.values(faultOption)) {
        if (!simulator.addFault(spec, false, &error))
            return fail(error);
    }
    // Added after all the standing faults, whatever the order on the command line: "--fault-once A
    // --fault B" adds B first, then A.
    for (const QString& spec : parser.values(faultOnceOption)) {
        if (!simulator.addFault(spec, true, &error))
            return fail(error);
    }
    simulator.setEventFlag(parser.isSet(eventOption));
    simulator.setAutoShoot(autoShootMs);
    // Filled by position, version first and device version second. Both are passed on as typed,
    // without a check here.
    simulator.setFirmware(
        FirmwareSettings{parser.value(firmwareOption), parser.value(deviceVersionOption)});
    if (parser.isSet(verboseOption)) {
        // The header is cut at its first zero byte. split returns at least one piece even for an
        // empty header, so first() has something to take. Latin-1 maps each byte to one character,
        // so binary content cannot fail to decode.
        QObject::connect(&simulator, &BoxSimulator::requestReceived,
                         [&out](const QByteArray& header, const QByteArray& content) {
                             // Header text without its padding; content as
                             // text, shortened (firmware uploads are large).
                             out << "request " << QString::fromLatin1(header.split('\0').first())
                                 << ' ' << QString::fromLatin1(content.left(200)) << Qt::endl;
                         });
    }

    if (parser.isSet(cardFileOption)) {
        // After every request, so that a kill loses nothing the box has told.
        QObject::connect(&simulator, &BoxSimulator::requestReceived, [&simulator] {
            // The time saved is the simulator's own clock, not the computer's, since the camera's
            // work is reckoned on that clock.
            CardStore::saveState(simulator.camera(), simulator.clock().nowMs());
        });
    }
    // One line for each change of reach, flushed at once, so that a calling program can follow a
    // restart or a Wi-Fi drop as it happens.
    QObject::connect(&simulator, &BoxSimulator::reachChanged, [&out](BoxSimulator::Reach reach) {
        out << (reach == BoxSimulator::Reach::Up       ? "box back"
                : reach == BoxSimulator::Reach::Silent ? "box silent"
                                                       : "box away")
            << Qt::endl;
    });

    // SIGTERM, SIGHUP, ... close the listener and the connections, exit 0;
    // taken before "listening" is printed, which is when callers may signal.
    StopSignals::instance().install();
    // The simulator is closed while the event loop still runs. quit() then makes exec() return 0,
    // which becomes the exit code of the program.
    StopSignals::instance().setHandler([&simulator] {
        simulator.close();
        QCoreApplication::quit();
    });
    // The range check above lets the cast keep the value. Failure here is typically a port already
    // in use or an address this computer does not have.
    if (!simulator.listen(address, quint16(port)))
        return fail(QStringLiteral("cannot listen on %1:%2: %3")
                        .arg(address.toString())
                        .arg(port)
                        .arg(simulator.errorString()));
    // Prints the port really bound, not the one asked for: with --port 0 the system picks it, and
    // this line is where a caller learns it. Qt::endl flushes, so a caller reading through a pipe
    // is not left waiting.
    out << "listening on " << address.toString() << ':' << simulator.serverPort() << Qt::endl;
    return app.exec();
}
