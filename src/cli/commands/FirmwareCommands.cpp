// firmware-update: the box firmware update of the application, from the
// command line. Exits 0 only when the restarted box reports the new version;
// a failed exchange exits as any link error does.
#include "base/OptionWalker.h"
#include "cli/CliCommand.h"
#include "core/FirmwareUpdateFlow.h"

#include <QJsonObject>
#include <cstdio>

namespace {

// Turns the `firmware-update` arguments into a set of firmware files and lets a FirmwareUpdateFlow
// do the update. The same parser serves twice: checkArguments uses it for its verdict alone, and
// run uses it again to fill a FirmwareArgs. run then picks the files, connects to the flow's
// signals and starts it. State changes and countdown ticks become progress lines on stderr, while
// the final outcome becomes one printed result or error and the exit code given to `done`. The
// flow object carries the state between these steps and is released once it has finished.
struct FirmwareArgs {
    bool ad = false;
    QString image;
    QString md5;
    int countdownSeconds = -1; // -1: the build's own (150 or 300 s)
};

// "" with `parsed` filled, or what is wrong.
QString parseArgs(const QStringList& args, FirmwareArgs* parsed) {
    FirmwareArgs out;
    const QString countdownText = QStringLiteral("--countdown needs a number of seconds");
    const QString error =
        OptionWalker()
            .flag(QStringLiteral("--ad"), &out.ad)
            .value(QStringLiteral("--image"), &out.image)
            .needs(QStringLiteral("--image needs a file"))
            .value(QStringLiteral("--md5"), &out.md5)
            .needs(QStringLiteral("--md5 needs a file"))
            .value(QStringLiteral("--countdown"),
                   [&](const QString& seconds) {
                       bool ok = false;
                       out.countdownSeconds = seconds.toInt(&ok);
                       return ok && out.countdownSeconds >= 0 ? QString() : countdownText;
                   })
            .needs(countdownText)
            .unknown([](const QString& arg) {
                return QStringLiteral("firmware-update: unknown argument %1").arg(arg);
            })
            .walk(args);
    if (!error.isEmpty())
        return error;
    if (out.image.isEmpty() != out.md5.isEmpty())
        return QStringLiteral("--image and --md5 go together");
    if (parsed)
        *parsed = out;
    return QString();
}

void progress(const QString& line) {
    // qPrintable points into a temporary that lives until the end of this statement, so the
    // pointer must not be kept for later use.
    std::fputs(qPrintable(line + u'\n'), stderr);
    std::fflush(stderr);
}

// Gives the progress text for a state. States without a text of their own yield an empty string,
// which run takes as nothing to print.
QString stateLine(FirmwareUpdateFlow::State state) {
    using State = FirmwareUpdateFlow::State;
    switch (state) {
    case State::ReadingVersion:
        return QStringLiteral("reading the box's firmware version");
    case State::ReadingDeviceVersion:
        return QStringLiteral("reading the box's device version");
    case State::Checking:
        return QStringLiteral("the box is checking the MD5 file");
    case State::Uploading:
        return QStringLiteral("sending the firmware image; do not switch the box off");
    case State::CountingDown:
        return QStringLiteral("the box is restarting");
    case State::Verifying:
        return QStringLiteral("reading the version again");
    default:
        return QString();
    }
}

class FirmwareUpdateCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("firmware-update"); }
    QString usageLine() const override {
        return QStringLiteral("firmware-update [--ad] [--image FILE --md5 FILE] [--countdown S]\n"
                              "                    update the box's firmware (default: the "
                              "carried files)");
    }
    // Has no side effects, so a wrong command line is reported before a flow exists.
    QString checkArguments(const QStringList& args) const override {
        return parseArgs(args, nullptr);
    }

    void run(const CliContext& context, Done done) override {
        FirmwareArgs args;
        parseArgs(context.options.args, &args);
        FirmwareUpdateFlow::Files files;
        if (!args.image.isEmpty()) {
            // A chosen pair is the build --ad names; the other build is absent.
            const FirmwarePair pair = FirmwareFiles::fromFiles(args.image, args.md5);
            (args.ad ? files.ad : files.standard) = pair;
        } else if (args.ad) {
            files.ad = FirmwareFiles::bundled(FirmwareBuild::AD);
        } else {
            files = FirmwareUpdateFlow::bundledFiles();
        }

        auto* flow = new FirmwareUpdateFlow(context.mainThread);
        if (args.countdownSeconds >= 0) {
            // The flow counts whole seconds of the build; a shorter wait
            // divides its step (the count stays that of the build).
            const int total = 150;
            flow->setCountdownStepMs(qMax(1, args.countdownSeconds * 1000 / total));
            flow->setVerifyRetryMs(qMax(1, args.countdownSeconds * 1000 / 10));
        }
        QObject::connect(flow, &FirmwareUpdateFlow::stateChanged, flow,
                         [](FirmwareUpdateFlow::State state) {
                             if (const QString line = stateLine(state); !line.isEmpty())
                                 progress(line);
                         });
        QObject::connect(flow, &FirmwareUpdateFlow::countdownTicked, flow, [](int left) {
            if (left % 30 == 0)
                progress(QStringLiteral("%1 s left").arg(left));
        });
        QObject::connect(
            flow, &FirmwareUpdateFlow::finished, flow,
            [context, done, flow](FirmwareUpdateFlow::Outcome outcome) {
                flow->deleteLater();
                using Outcome = FirmwareUpdateFlow::Outcome;
                const QString build =
                    flow->build() == FirmwareBuild::AD ? u"AD"_qs : u"standard"_qs;
                const QJsonObject result{{u"before"_qs, flow->versionBefore()},
                                         {u"after"_qs, flow->versionAfter()},
                                         {u"build"_qs, build},
                                         {u"md5Checked"_qs, flow->md5Checked()}};
                switch (outcome) {
                case Outcome::Complete:
                    context.output.printResult(result,
                                               QStringLiteral("firmware updated: %1 -> %2")
                                                   .arg(CliOutput::shown(flow->versionBefore()),
                                                        CliOutput::shown(flow->versionAfter())));
                    return done(CliOutput::Success);
                case Outcome::UpToDate:
                    context.output.printResult(result,
                                               QStringLiteral("the box already runs firmware %1")
                                                   .arg(CliOutput::shown(flow->versionBefore())));
                    return done(CliOutput::Success);
                case Outcome::NotUpdated:
                    return done(context.output.printLocalError(
                        flow->versionAfter().isEmpty()
                            ? QStringLiteral("the box did not answer after its restart")
                            : QStringLiteral("the box reports firmware %1, not the new version")
                                  .arg(flow->versionAfter())));
                case Outcome::Refused:
                    return done(context.output.printLocalError(
                        QStringLiteral("update refused: %1").arg(flow->fileProblem().describe())));
                case Outcome::Failed:
                    // A failed exchange keeps the link's code and exit status
                    // (3: no box reachable, 4: the box's error reply).
                    if (const OptionalError error = flow->failureError())
                        return done(context.output.printLinkError(*error));
                    return done(context.output.printLocalError(
                        QStringLiteral("update failed: %1").arg(flow->failureText())));
                }
            });
        flow->start(files);
    }
};

} // namespace

// The classes above are local to this file, so this function is how the program gets at the
// command. The list takes ownership of it.
void addFirmwareCommands(CliCommandList& list) {
    list.push_back(std::make_unique<FirmwareUpdateCommand>());
}
