#pragma once

#include "cli/CliCommand.h"

#include <QStringList>
#include <functional>

// What follows a release on the command line: the wait for the camera to
// report its new files, and their intake.

// Polls the event list until new files are reported, then hands them to
// `found`; a link error, or no file within the wait, is printed and its exit
// code handed to `done`.
using NewFilesFound = std::function<void(const QStringList& entries)>;
void waitForNewFiles(const CliContext& context, CliCommand::Done done, NewFilesFound found);

// Takes the new files in as the window does, through the capture intake and
// with its settings (read from the CLI's preference store): the RAW filter,
// the ring of recent names, thumbnails into the capture cache and catalogue
// and, when automatic download is on, the full files into the download
// folder. Prints what became of each file, then `done`.
void takeInNewFiles(const CliContext& context, const QStringList& entries, CliCommand::Done done);
