#include "cli/commands/ProgramRun.h"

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

int programExitCode(const ProgramEnd& end, bool restSucceeded) {
    return end.kind == ProgramEnd::Kind::Completed && restSucceeded ? CliOutput::Success
                                                                    : CliOutput::Failure;
}

void stopProgramOnInterrupt(const CliContext& context, ShootingProgram* program,
                            std::function<void()> noted) {
    context.onInterrupt([program, noted = std::move(noted)] {
        // Noted first: the stop may end the run before it returns.
        if (noted)
            noted();
        program->requestStop();
    });
}
