#pragma once

#include "cli/CliCommand.h"

#include <QStringList>
#include <functional>

// What `capture --download DIR` does after its release, for the commands
// that release the shutter themselves: waits for the new files on the card
// and saves them into `folder` (an existing name is kept unless `force`).
// `finished` runs once on the main thread with the exit code (the error
// already printed) and the paths saved.
using CardFilesSaved = std::function<void(int exitCode, const QStringList& saved)>;
void saveNewCardFiles(const CliContext& context, const QString& folder, bool force,
                      CardFilesSaved finished);
