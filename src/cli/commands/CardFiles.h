#pragma once

#include "cli/CliCommand.h"
#include "storage/AtomicFile.h"
#include "storage/StorageError.h"

#include <QString>
#include <QStringList>
#include <functional>

// Full card files saved from the command line: into a folder the user names,
// or as the application saves them, into its download folder.

// `finished` runs once on the main thread with the exit code of the first
// file that failed (each error already printed), the paths saved and the
// entries that could not be saved.
using CardFilesSaved =
    std::function<void(int exitCode, const QStringList& saved, const QStringList& failed)>;

// Into `folder`, one file after the other, each under its card file name
// (an existing name is kept unless `force`); one unusable name refuses the
// whole lot. A file that fails does not keep the others from being fetched,
// but a name that is taken ends the run.
void saveCardFiles(const CliContext& context, const QStringList& entries, const QString& folder,
                   bool force, CardFilesSaved finished);

// As the application does, through its file manager: the photo cache first
// (a file already there is not fetched again), then the download folder,
// recorded in the catalogue. With thumbnails, each file is first taken in as
// a new capture (the intake's thumbnail step). The camera is identified
// first, as the cache folders belong to its model. The first failure ends
// the run; `failed` then holds every entry not saved.
void saveToDownloadFolder(const CliContext& context, const QStringList& entries,
                          bool withThumbnails, CardFilesSaved finished);

// The end of a command that saves: the saved paths as its result, then the
// exit code.
CardFilesSaved printSavedThen(const CliContext& context, const CliCommand::Done& done);
void printSaved(const CliOutput& output, const QStringList& saved);

// Files named on the command line are written like every other local file
// (AtomicFile): without --force nothing with the name is replaced, a link
// that points nowhere included; with it the name itself is replaced, never
// what a link there points at.
AtomicFile::Existing existingFor(bool force);
QString existsMessage(const QString& path);
// A write's failure as the user reads it: a taken name says how to replace it.
QString writeFailure(const StorageError& error);
// The progress line of a saved file. One that had to take another name than
// `wanted` (nothing is replaced) says so on stderr even without a terminal,
// so a script's log shows it beside the path in the result.
QString savedLine(const QString& path, const QString& wanted);
