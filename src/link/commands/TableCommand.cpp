/*
 * Adapts brand table text to the connected camera: entries are looked up by number, renamed for
 * one model family, then filled with a value.
 */
#include "link/commands/TableCommand.h"

#include "base/ZUNODefaults.h"

namespace TableCommand {

QString applyModelRule(QString content) {
    // Apply once only: a second pass would yield "autoexposuremodedialdial".
    if (ZUNODefaults::cameraModel().contains(QLatin1String("EOS 1D")))
        content.replace(QLatin1String("autoexposuremode"), QLatin1String("autoexposuremodedial"));
    return content;
}

std::optional<CommandTable::Entry> lookup(long number) {
    return CameraConfigModel::sharedClient().entry(number);
}

QString fillFormat(const QString& format, const QString& value) {
    QString filled = format;
    const qsizetype at = filled.indexOf(QLatin1String("%@"));
    // Without a placeholder the format comes back unchanged.
    if (at >= 0)
        filled.replace(at, 2, value);
    return filled;
}

} // namespace TableCommand
