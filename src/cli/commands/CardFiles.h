#pragma once

#include "cli/CliCommand.h"

#include <QStringList>
#include <functional>

// What `capture --download DIR` does after its release, for the commands
// that release the shutter themselves: waits for the new files on the card
// and saves them into `folder` (an existing name is kept unless `force`).
// `finished` runs once on the main thread with the exit code (each error
// already printed), the paths saved and the card entries that could not be
// saved; a file that fails does not keep the others from being fetched.
using CardFilesSaved =
    std::function<void(int exitCode, const QStringList& saved, const QStringList& failed)>;
void saveNewCardFiles(const CliContext& context, const QString& folder, bool force,
                      CardFilesSaved finished);
