#pragma once

#include "cli/CliCommand.h"
#include "programs/ShootingProgram.h"

#include <QJsonObject>
#include <QString>
#include <functional>

// What every program command does around a ShootingProgram's run, so that
// Ctrl+C and the end read the same whichever program runs.

// "completed", "cancelled" or "failed", as the texts and the JSON say it.
QString programEndName(ProgramEnd::Kind kind);

// "NAME: DONE of PLANNED NOUN taken", `note` after it on the same line, and
// the reason (shown escaped) on the next line when there is one.
QString programEndText(const ProgramEnd& end, const QString& noun, const QString& note = {});
// {ended, taken, planned} and the reason when there is one.
QJsonObject programEndObject(const ProgramEnd& end);

// Success for a completed run when nothing else the command did went wrong
// (`restSucceeded`), Failure otherwise.
int programExitCode(const ProgramEnd& end, bool restSucceeded = true);

// What stopped an interrupted run, "Ctrl+C" or the signal's name ("SIGTERM"),
// for the JSON's "stoppedBy"; and the same as the note " (stopped by ...)".
QString stoppedBy();
QString stoppedByNote();

// From now on Ctrl+C (or another stop signal) runs `noted` (to remember or tell it), then asks
// `program` to stop the way its stop button does; `ended` follows. The
// command gives the signal back with context.onInterrupt({}) once it is done.
void stopProgramOnInterrupt(const CliContext& context, ShootingProgram* program,
                            std::function<void()> noted = {});
