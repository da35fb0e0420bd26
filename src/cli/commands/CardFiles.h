#pragma once

#include "cli/CliCommand.h"

#include <QStringList>
#include <functional>

// Saves full card files into `folder` one after the other (an existing name
// is kept unless `force`). `finished` runs once on the main thread with the
// exit code of the first file that failed (each error already printed), the
// paths saved and the entries that could not be saved; a file that fails
// does not keep the others from being fetched.
using CardFilesSaved =
    std::function<void(int exitCode, const QStringList& saved, const QStringList& failed)>;
void saveCardFiles(const CliContext& context, const QStringList& entries, const QString& folder,
                   bool force, CardFilesSaved finished);
