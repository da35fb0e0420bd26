// timelapse: the time-lapse job the box runs by itself, through the same
// program the panel uses.
#include "base/OptionWalker.h"
#include "cli/CliCommand.h"
#include "cli/commands/ProgramRun.h"
#include "link/commands/DeleteTimeLapseSocketClient.h"
#include "programs/TimeLapseProgram.h"

#include <QHash>
#include <QJsonValue>
#include <QTimer>
#include <memory>

namespace {

// Carries out the three timelapse actions, add, status and cancel, by driving one TimeLapseProgram
// through its signals. run() creates the program and wraps the done callback so that it is called
// at most once, then hands both to the action. Adding a job connects its handlers and calls
// start(); with --wait it follows the job to its end, a stop that failed or a long loss of
// contact, otherwise it is over once the job is running. The other two actions probe the box first
// and decide by the answer. Handlers are connected before start() or probe(), since the results
// arrive as signals.
const QStringList kAddOptions{QStringLiteral("--delay"), QStringLiteral("--frames"),
                              QStringLiteral("--interval")};
const QString kWait = QStringLiteral("--wait");
// How long --wait follows a job without contact to its box (docs/errors.md);
// the variable shortens it for tests.
constexpr int kLostContactLimitMs = 120000;
constexpr const char* kLostContactLimitVariable = "ZUNO_LOST_CONTACT_LIMIT_MS";

// Holds the option texts under their option names, not yet converted: checkArguments() tests them
// and add() turns them into numbers.
struct AddArguments {
    QHash<QString, QString> values;
    bool wait = false;
};

// "--name VALUE" pairs of the three options (each once) and an optional
// --wait; nothing when the arguments are not of that shape.
std::optional<AddArguments> addArguments(const QStringList& args) {
    AddArguments parsed;
    OptionWalker walker;
    walker.flag(kWait, &parsed.wait).once();
    for (const QString& name : kAddOptions)
        walker
            .value(name,
                   [&parsed, name](const QString& value) {
                       // Stored without a check of the number; checkArguments() does that later,
                       // with a message that names the bad value.
                       parsed.values.insert(name, value);
                       return QString();
                   })
            .once();
    // Whatever is wrong, the caller shows the usage line.
    if (!walker.walk(args).isEmpty() || parsed.values.size() != kAddOptions.size())
        return std::nullopt;
    // Reached only with all three options present. With --frames missing, the hash holds two
    // entries instead of three and nothing is returned.
    return parsed;
}

// The end time for the text output, with the word "unknown" when the program has none.
QString endText(const TimeLapseProgram& program) {
    const auto end = program.endTime();
    return end ? end->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("unknown");
}

// A cancel the box did not confirm: the link error, or our own reason.
int printCancelFailure(const CliContext& context, const TimeLapseProgram& program,
                       const QString& reason) {
    // The link error wins over the given reason. Either way the exit code comes from the printing
    // call, and the caller decides whether to use it.
    if (const auto error = program.lastError())
        return context.output.printLinkError(*error);
    return context.output.printLocalError(reason);
}

// The JSON counterpart of endText(): a missing end time becomes null, so a script need not compare
// against a word.
QJsonValue endJson(const TimeLapseProgram& program) {
    const auto end = program.endTime();
    return end ? QJsonValue(end->toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null);
}

class TimeLapseCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("timelapse"); }
    QString usageLine() const override {
        return QStringLiteral(
            "timelapse add --delay S --frames N --interval S [--wait] | status | cancel\n"
            "                    the box's time-lapse job (--wait follows it to its end)");
    }
    // Returns the complaint, or an empty string when the arguments are fine. run() and add() rely
    // on this check and do not repeat it.
    QString checkArguments(const QStringList& args) const override {
        if (args.isEmpty())
            return QStringLiteral("timelapse takes add, status or cancel");
        if (args[0] == u"status" || args[0] == u"cancel")
            return args.size() == 1
                       ? QString()
                       : QStringLiteral("timelapse %1 takes no arguments").arg(args[0]);
        if (args[0] != u"add")
            return QStringLiteral("timelapse takes add, status or cancel");
        // mid(1) drops the word "add", which the option walker is not meant to see.
        const auto parsed = addArguments(args.mid(1));
        if (!parsed)
            return QStringLiteral("timelapse add takes --delay S --frames N --interval S [--wait]");
        // Zero passes for all three options, frames included; anything stricter is left to the
        // refusal that start() can return.
        for (const QString& value : parsed->values)
            if (!isInteger(value) || value.toLong() < 0)
                return QStringLiteral("%1 is not a whole number of at least 0").arg(value);
        return {};
    }

    void run(const CliContext& context, Done done) override {
        // Ends with the run; its waits and replies are dropped with it.
        auto* program = new TimeLapseProgram(Clock::system(), context.mainThread);
        // Shared, because finish is copied into several handlers and all copies have to see the
        // same flag.
        auto finished = std::make_shared<bool>(false);
        Done finish = [program, done, finished, context](int exitCode) {
            // More than one handler can try to end the run, for example the contact timer and the
            // ended signal. Only the first reaches done().
            if (*finished)
                return;
            *finished = true;
            // The interrupt handler goes first, since it may still refer to the program.
            // disconnect() then silences the remaining handlers, so nothing is printed after the
            // end. The deletion is deferred because finish often runs inside one of the program's
            // own signals.
            context.onInterrupt({});
            program->disconnect();
            program->deleteLater();
            done(exitCode);
        };
        // The list cannot be empty here, and the last branch can only be "status", because
        // checkArguments() lets no other word through.
        const QString action = context.options.args[0];
        if (action == u"add")
            add(context, program, finish);
        else if (action == u"cancel")
            cancel(context, program, finish);
        else
            status(context, program, finish);
    }

private:
    static void add(const CliContext& context, TimeLapseProgram* program, const Done& finish) {
        // Dereferenced without a test: checkArguments() has already parsed the same arguments with
        // success.
        const AddArguments parsed = *addArguments(context.options.args.mid(1));
        TimeLapseProgram::Settings settings;
        // The indexes follow the order of kAddOptions: 0 is the delay, 1 the frames, 2 the
        // interval. Reordering that list would swap the values here without any error.
        settings.frames = parsed.values.value(kAddOptions[1]).toLongLong();
        // The option is one number of seconds, while Settings keeps hours, minutes and seconds
        // apart; 3725 s is 1 h, 2 min and 5 s.
        TimeLapseProgram::Settings::split(parsed.values.value(kAddOptions[0]).toLongLong(),
                                          settings.delayHours, settings.delayMinutes,
                                          settings.delaySeconds);
        TimeLapseProgram::Settings::split(parsed.values.value(kAddOptions[2]).toLongLong(),
                                          settings.intervalHours, settings.intervalMinutes,
                                          settings.intervalSeconds);
        const bool wait = parsed.wait;
        // Lets the start be announced once only, however often the program reports Running.
        auto announced = std::make_shared<bool>(false);
        QObject::connect(
            program, &TimeLapseProgram::stateChanged, program,
            [context, program, finish, settings, wait, announced](TimeLapseProgram::State state) {
                if (state != TimeLapseProgram::State::Running || *announced)
                    return;
                *announced = true;
                // The box took the job. Followed with --json, only the end is
                // printed: one object per run.
                if (wait && context.output.json())
                    return;
                // The program may not know the remaining time; 0 is printed then.
                const qint64 endsIn = program->remainingSeconds().value_or(0);
                // With 10 frames, an interval of 5 and a delay of 3 the first line reads "started:
                // 10 frames every 5 s, the first in 3 s".
                context.output.printResult(
                    QJsonObject{{QStringLiteral("started"), true},
                                {QStringLiteral("frames"), settings.frames},
                                {QStringLiteral("delay"), settings.delayTotal()},
                                {QStringLiteral("interval"), settings.intervalTotal()},
                                {QStringLiteral("endsIn"), endsIn}},
                    QStringLiteral("started: %1 frames every %2 s, the first in %3 s\n"
                                   "ends in: %4\n")
                        .arg(settings.frames)
                        .arg(settings.intervalTotal())
                        .arg(settings.delayTotal())
                        .arg(TimeLapseRules::clockText(endsIn)));
                // Without --wait the command is over here, while the job goes on in the box.
                if (!wait)
                    finish(CliOutput::Success);
            });
        // Progress lines are for text output only; with --json they would break the rule of one
        // object per run.
        if (wait && !context.output.json()) {
            auto shown = std::make_shared<QString>();
            QObject::connect(program, &ShootingProgram::progressChanged, program,
                             [context, program, shown] {
                                 // The shot label decides whether there is news, though the longer
                                 // progress text is what gets printed. Further signals with the
                                 // same label, or with an empty one, print nothing.
                                 const QString line = program->shotLabelText();
                                 if (line.isEmpty() || line == *shown)
                                     return;
                                 *shown = line;
                                 context.output.printResult({}, program->progressText() + u'\n');
                             });
        }
        // Set by the interrupt handler and read by the ended handler, so it is created before both
        // and shared between them.
        auto interrupted = std::make_shared<bool>(false);
        if (wait)
            followLostContact(context, program, finish);
        QObject::connect(
            program, &ShootingProgram::ended, program,
            [context, program, finish, interrupted](const ProgramEnd& end) {
                // An end the program could not learn is kept apart from a failure: it skips the
                // link error branch below and is reported as "unknown" with the counts at hand.
                const bool unknown = program->endUnknown();
                // A failure with a link error is told as that error alone, without the "ended"
                // result.
                if (end.kind == ProgramEnd::Kind::Failed && program->lastError() && !unknown) {
                    finish(context.output.printLinkError(*program->lastError()));
                    return;
                }
                const QString endName =
                    unknown ? QStringLiteral("unknown") : programEndName(end.kind);
                QJsonObject object{{QStringLiteral("ended"), endName},
                                   {QStringLiteral("done"), end.done},
                                   {QStringLiteral("planned"), end.planned},
                                   {QStringLiteral("reason"), end.reason}};
                // The key appears only after an interrupt, so its presence tells a script that the
                // job was stopped from here.
                if (*interrupted)
                    object.insert(QStringLiteral("stoppedBy"), stoppedBy());
                // An end that is not known, after 40 of 100 frames and with no reason or
                // interrupt, reads "ended: unknown, 40 of 100 frames"; the last two places are
                // then filled with empty strings.
                context.output.printResult(
                    object, QStringLiteral("ended: %1, %2 of %3 frames%4%5\n")
                                .arg(endName)
                                .arg(end.done)
                                .arg(end.planned)
                                .arg(end.reason.isEmpty() ? QString()
                                                          : QStringLiteral(" (%1)").arg(
                                                                CliOutput::shown(end.reason)),
                                     *interrupted ? stoppedByNote() : QString()));
                // No status was read: the box's refusals decide the code (4).
                if (unknown && program->lastError())
                    finish(CliOutput::exitCodeFor(*program->lastError()));
                else
                    finish(programExitCode(end, !*interrupted));
            });
        QObject::connect(program, &ShootingProgram::stopFailed, program,
                         [context, program, finish](const QString& reason) {
                             // A stop the box did not confirm: say so and leave.
                             printCancelFailure(context, *program, reason);
                             // The code returned by the printing call is dropped: a stop that
                             // failed while following ends with Failure whichever message was
                             // shown. cancel() passes that code on instead.
                             finish(CliOutput::Failure);
                         });
        // Only a followed job is tied to the interrupt; without --wait this command installs no
        // stop.
        if (wait)
            stopProgramOnInterrupt(context, program, [interrupted] { *interrupted = true; });
        // A refusal comes back from the call itself, not through the ended signal, so the run has
        // to be finished here.
        if (const auto refusal = program->start(settings))
            finish(context.output.printLocalError(refusal->description));
    }

    // A followed job whose box cannot be reached: said once, as the panel
    // says it, and given up after kLostContactLimitMs without contact (exit 3;
    // the job may run on, the box needs no one to follow it).
    static void followLostContact(const CliContext& context, TimeLapseProgram* program,
                                  const Done& finish) {
        // A child of the program, so it goes away with it and cannot fire after the run.
        auto* limit = new QTimer(program);
        limit->setSingleShot(true);
        limit->setInterval(lostContactLimitMs());
        QObject::connect(limit, &QTimer::timeout, program, [context, program, finish] {
            // The program may have recorded no error although contact was lost; a plain "No
            // response." stands in then.
            const ZunoError last = program->lastError().value_or(
                ZunoError{ZunoErrorCode::NoResponse, QStringLiteral("No response.")});
            // Keeps the code of the last error but puts the story of the lost contact around its
            // text. The limit is divided as a decimal number, so 120000 ms reads "120 s" and 1500
            // ms reads "1.5 s".
            finish(context.output.printError(
                ZunoError{last.code,
                          QStringLiteral("Lost contact with the box for %1 s; gave up following "
                                         "the job, which may still run on the box (%2)")
                              .arg(lostContactLimitMs() / 1000.0)
                              .arg(last.text())},
                CliOutput::NoBox));
        });
        QObject::connect(
            program, &TimeLapseProgram::lostContactChanged, program, [context, limit](bool lost) {
                // Contact regained stops the timer, and the next loss starts it with the full
                // interval. The limit therefore measures one unbroken loss, not the sum of
                // several.
                if (!lost) {
                    limit->stop();
                    return;
                }
                // Silent with --json, where the final object is the only output.
                if (!context.output.json())
                    context.output.printResult(
                        {}, QStringLiteral("Lost contact with the box; still asking\n"));
                limit->start();
            });
    }

    static int lostContactLimitMs() {
        bool ok = false;
        const int shortened = qEnvironmentVariableIntValue(kLostContactLimitVariable, &ok);
        // The variable counts only when it is a whole number above 0: "500" gives half a second,
        // while "0", "abc" or an unset variable give the 120000 ms.
        return ok && shortened > 0 ? shortened : kLostContactLimitMs;
    }

    static void status(const CliContext& context, TimeLapseProgram* program, const Done& finish) {
        QObject::connect(program, &TimeLapseProgram::probeFinished, program,
                         [context, program, finish](bool running) {
                             // "Not running" has two causes. With an error recorded the box was
                             // not properly heard, and that is a link error; without one it is a
                             // real answer, printed as running: false and counted as Success.
                             if (!running) {
                                 if (const auto error = program->lastError()) {
                                     finish(context.output.printLinkError(*error));
                                     return;
                                 }
                                 context.output.printResult(
                                     QJsonObject{{QStringLiteral("running"), false}},
                                     QStringLiteral("running: false\n"));
                                 finish(CliOutput::Success);
                                 return;
                             }
                             // Dereferenced on the strength of running being true; the branch
                             // above has returned for the other case.
                             const TimeLapseProgram::Progress progress = *program->progress();
                             // When the remaining time is not known, "endsIn" becomes null in the
                             // JSON, as a default QJsonValue is null.
                             const auto remaining = program->remainingSeconds();
                             context.output.printResult(
                                 QJsonObject{{QStringLiteral("running"), true},
                                             {QStringLiteral("seconds"), progress.secondsToNext},
                                             {QStringLiteral("taken"), progress.taken},
                                             {QStringLiteral("total"), progress.total},
                                             {QStringLiteral("shot"), program->shotLabelText()},
                                             {QStringLiteral("endsIn"),
                                              remaining ? QJsonValue(*remaining) : QJsonValue()},
                                             {QStringLiteral("ends"), endJson(*program)}},
                                 QStringLiteral("running: true\nseconds: %1\ntaken: %2\ntotal: %3\n"
                                                "shot: %4\nends: %5\n")
                                     .arg(progress.secondsToNext)
                                     .arg(progress.taken)
                                     .arg(CliOutput::shown(progress.total),
                                          program->shotLabelText(), endText(*program)));
                             finish(CliOutput::Success);
                         });
        program->probe();
    }

    // Goes straight to the socket client, past the program, because the probe found no job to
    // stop. The content of the reply is not used: the result says that nothing was cancelled.
    static void cancelUnseen(const CliContext& context, const Done& finish) {
        DeleteTimeLapseSocketClient::sharedClient().deleteTimeLapse(
            printOnMain<QString>(context, finish, [context](const QString&) {
                context.output.printResult(
                    QJsonObject{{QStringLiteral("cancelled"), false},
                                {QStringLiteral("running"), false}},
                    QStringLiteral("cancelled: false (no job was running)\n"));
            }));
    }

    static void cancel(const CliContext& context, TimeLapseProgram* program, const Done& finish) {
        QObject::connect(program, &TimeLapseProgram::probeFinished, program,
                         [context, program, finish](bool running) {
                             if (running) {
                                 // The outcome is not known yet; it arrives through the ended or
                                 // stopFailed handler below.
                                 program->cancel();
                                 return;
                             }
                             // No job we can read: the cancel is sent all the
                             // same, so a job reported in a way we do not read
                             // is not left running.
                             cancelUnseen(context, finish);
                         });
        // end.done is the number of frames taken up to the stop, printed as "taken".
        QObject::connect(program, &ShootingProgram::ended, program,
                         [context, finish](const ProgramEnd& end) {
                             context.output.printResult(
                                 QJsonObject{{QStringLiteral("cancelled"), true},
                                             {QStringLiteral("taken"), end.done}},
                                 QStringLiteral("cancelled: true\ntaken: %1\n").arg(end.done));
                             finish(CliOutput::Success);
                         });
        QObject::connect(program, &ShootingProgram::stopFailed, program,
                         [context, program, finish](const QString& reason) {
                             finish(printCancelFailure(context, *program, reason));
                         });
        // Comes last, after the three handlers that between them cover its answer and the cancel
        // that may follow.
        program->probe();
    }
};

} // namespace

void addTimeLapseCommands(CliCommandList& list) {
    list.push_back(std::make_unique<TimeLapseCommand>());
}
