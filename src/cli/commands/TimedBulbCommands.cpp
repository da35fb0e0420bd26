// bulb: the timed bulb program, as the bulb panel runs it.
#include "cli/CliCommand.h"
#include "cli/commands/ProgramRun.h"
#include "programs/TimedBulbProgram.h"

#include <memory>

namespace {

// Runs one timed bulb exposure and tells how it ended. After the length is set and the handlers
// are connected, control moves by signals: entering the program leads to the exposure, its end
// leads to leaving the program, and only the handler for having left prints the result and calls
// done. A shared Run record carries the interrupt flag, the end and the error from one handler to
// the next. A failed entry or an early interrupt skips the exposure but still goes through
// leaving, so the run has a single way out.
constexpr int kMaxSeconds = 3599; // 59 min 59 s, the panel's longest choice

// 1030, 1032, the timed 1033, 1031. The run's outcome is told once 1031 is
// answered, so that nothing of the program is left behind.
class TimedBulbCommand : public CliCommand {
public:
    QString name() const override { return QStringLiteral("bulb"); }
    QString usageLine() const override {
        return QStringLiteral("bulb SECONDS        a timed bulb exposure of SECONDS (0-%1) plus "
                              "the 1 s the program adds")
            .arg(kMaxSeconds);
    }
    QString checkArguments(const QStringList& args) const override {
        // The count is checked first, so args[0] below is sure to exist.
        if (QString error = expectCount(args, 1, 1, name()); !error.isEmpty())
            return error;
        bool ok = false;
        // toInt() returns 0 for text that is no number as well as for "0"; the ok flag tells them
        // apart. 3599 is accepted and 3600 refused.
        const int seconds = args[0].toInt(&ok);
        if (!ok || seconds < 0 || seconds > kMaxSeconds)
            return QStringLiteral("SECONDS must be a whole number from 0 to %1").arg(kMaxSeconds);
        return {};
    }
    void run(const CliContext& context, Done done) override {
        const int total = context.options.args[0].toInt();
        // Owned by the main-thread object, so it ends with the run.
        auto* program = new TimedBulbProgram(Clock::system(), context.mainThread);
        // The program takes minutes and seconds: 125 becomes 2 and 5, and the maximum 3599 becomes
        // 59 and 59.
        program->setLength(total / 60, total % 60);

        // An end that stays empty means the exposure never ran to any end, which the last handler
        // uses to tell an early interrupt. An error set here takes precedence over the end.
        struct Run {
            bool interrupted = false;
            std::optional<ProgramEnd> end;
            OptionalError error; // what ended it, told after 1031
        };
        auto state = std::make_shared<Run>();

        QObject::connect(program, &TimedBulbProgram::programEntered, program,
                         [program, state](bool ok) {
                             // An interrupt may arrive while the program is still being entered;
                             // start() is then skipped. The error is recorded only for a failed
                             // entry, so that a plain interrupt is not told as a link error.
                             if (!ok || state->interrupted) {
                                 if (!ok)
                                     state->error = program->lastError();
                                 program->leaveProgram();
                                 return;
                             }
                             program->start();
                         });
        QObject::connect(
            program, &TimedBulbProgram::stateChanged, program,
            [program](TimedBulbProgram::State s) {
                // Progress only: the other states print nothing, and this has no part in the
                // result.
                if (s == TimedBulbProgram::State::Exposing)
                    CliOutput::printProgress(
                        QStringLiteral("exposing for %1 s").arg(program->plannedSeconds()));
            });
        QObject::connect(program, &TimedBulbProgram::ended, program,
                         [program, state](const ProgramEnd& end) {
                             state->end = end;
                             // Joins the code of the link error with the reason given for the end,
                             // so the exit code follows the error while the text explains this
                             // run.
                             if (end.kind == ProgramEnd::Kind::Failed && program->lastError())
                                 state->error = ZunoError{program->lastError()->code, end.reason};
                             // The run is over: the close came first, now 1031.
                             program->leaveProgram();
                         });
        QObject::connect(
            program, &TimedBulbProgram::programLeft, program,
            [context, done, program, state](bool ok) {
                // The run is over from here on, so the interrupt handler is taken away before any
                // outcome is told.
                context.onInterrupt({});
                // The order of the checks is the order of importance: a recorded error, then an
                // exposure that never began, then a failure to leave, and last the normal result.
                if (state->error) {
                    done(context.output.printLinkError(*state->error));
                    return;
                }
                const int planned = program->plannedSeconds();
                if (!state->end) {
                    // Interrupted before the shutter was opened.
                    context.output.printResult(
                        QJsonObject{{QStringLiteral("exposure"), planned},
                                    {QStringLiteral("exposed"), 0},
                                    {QStringLiteral("ended"), QStringLiteral("interrupted")},
                                    {QStringLiteral("stoppedBy"), stoppedBy()}},
                        QStringLiteral("exposure: %1 s\ninterrupted before the shutter opened%2")
                            .arg(planned)
                            .arg(stoppedByNote()));
                    done(CliOutput::Failure);
                    return;
                }
                const ProgramEnd& end = *state->end;
                // A failure to leave is told as a link error even when the exposure itself was
                // completed.
                if (!ok && program->lastError()) {
                    done(context.output.printLinkError(*program->lastError()));
                    return;
                }
                const bool completed = end.kind == ProgramEnd::Kind::Completed;
                // Milliseconds to seconds with the fraction kept: 2500 becomes 2.5. This goes into
                // the JSON, while the text for an exposure cut short uses end.done.
                const double exposed = double(program->exposedMs()) / 1000.0;
                QString text = QStringLiteral("exposure: %1 s").arg(planned);
                if (!completed)
                    text += QStringLiteral("\ninterrupted: the shutter closed after %1 s of %2 s")
                                .arg(end.done)
                                .arg(planned);
                // "ended" describes the exposure, not the run: a signal after the shutter closed
                // leaves it at "completed" and adds "stoppedBy".
                QJsonObject object{{QStringLiteral("exposure"), planned},
                                   {QStringLiteral("exposed"), exposed},
                                   {QStringLiteral("ended"), completed
                                                                 ? QStringLiteral("completed")
                                                                 : QStringLiteral("interrupted")}};
                if (state->interrupted) {
                    // A signal after the close leaves the exposure whole, but
                    // the run was still asked to stop: not a success.
                    if (completed)
                        text += QStringLiteral("\ninterrupted after the shutter closed");
                    text += stoppedByNote();
                    object.insert(QStringLiteral("stoppedBy"), stoppedBy());
                }
                context.output.printResult(object, text);
                // The second argument is false after an interrupt, which lets the exit code differ
                // from that of an undisturbed exposure with the same end.
                done(programExitCode(end, !state->interrupted));
            });

        // Installed before the program is entered, so an interrupt during the entry already sets
        // the flag that the programEntered handler tests.
        stopProgramOnInterrupt(context, program, [state] {
            state->interrupted = true;
            CliOutput::printProgress(QStringLiteral("interrupted: closing the shutter"));
        });
        // Sets the chain of signals going, and so comes after all the connections.
        program->enterProgram();
    }
};

} // namespace

void addTimedBulbCommands(CliCommandList& list) {
    list.push_back(std::make_unique<TimedBulbCommand>());
}
