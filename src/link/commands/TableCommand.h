#pragma once

#include "link/table/CameraConfigModel.h"

#include <QString>
#include <optional>

// Helpers for commands whose code and content come from the brand table.
namespace TableCommand {

// The table entry of a command number with the content rules every
// table-driven command shares (the "EOS 1D" naming of the exposure mode).
std::optional<CommandTable::Entry> lookup(long number);

// Models whose exposure mode is named "autoexposuremodedial".
QString applyModelRule(QString content);

// A setter's format filled with a value: the first "%@" is replaced.
QString fillFormat(const QString& format, const QString& value);

} // namespace TableCommand
