/*
 * Turns a program's end into the text, JSON and exit code a command reports, and routes stop
 * signals to the program. The signal's name is looked up when stoppedBy() is called, not when the
 * signal arrives, so a caller asks for it only after noting an interrupt.
 */
#include "cli/commands/ProgramRun.h"

#include "base/StopSignals.h"

QString programEndName(ProgramEnd::Kind kind) {
    switch (kind) {
    case ProgramEnd::Kind::Completed:
        return QStringLiteral("completed");
    case ProgramEnd::Kind::Cancelled:
        return QStringLiteral("cancelled");
    case ProgramEnd::Kind::Failed:
        return QStringLiteral("failed");
    }
    return {};
}

QString programEndText(const ProgramEnd& end, const QString& noun, const QString& note) {
    QString text = QStringLiteral("%1: %2 of %3 %4 taken")
                       .arg(programEndName(end.kind))
                       .arg(end.done)
                       .arg(end.planned)
                       .arg(noun) +
                   note;
    // Escaped for the terminal here, while programEndObject() puts the same reason into the JSON
    // unescaped.
    if (!end.reason.isEmpty())
        text += u'\n' + CliOutput::shown(end.reason);
    return text;
}

QJsonObject programEndObject(const ProgramEnd& end) {
    QJsonObject object{{QStringLiteral("ended"), programEndName(end.kind)},
                       {QStringLiteral("taken"), end.done},
                       {QStringLiteral("planned"), end.planned}};
    if (!end.reason.isEmpty())
        object.insert(QStringLiteral("reason"), end.reason);
    return object;
}

// A completed run still gives Failure when restSucceeded is false; the condition covers both
// operands of &&.
int programExitCode(const ProgramEnd& end, bool restSucceeded) {
    return end.kind == ProgramEnd::Kind::Completed && restSucceeded ? CliOutput::Success
                                                                    : CliOutput::Failure;
}

QString stoppedBy() {
    return StopSignals::stoppedByText(StopSignals::instance().lastSignal());
}

QString stoppedByNote() {
    return QStringLiteral(" (stopped by %1)").arg(stoppedBy());
}

void stopProgramOnInterrupt(const CliContext& context, ShootingProgram* program,
                            std::function<void()> noted) {
    // The handler holds a bare pointer, so `program` must live until the command clears the
    // handler with onInterrupt({}).
    context.onInterrupt([program, noted = std::move(noted)] {
        // Noted first: the stop may end the run before it returns.
        if (noted)
            noted();
        program->requestStop();
    });
}
