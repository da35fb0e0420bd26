#pragma once

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

// Helpers for the resource tests: the names listed in a README table, and the
// literal names that the sources under src/ use.
namespace SourceScan {

// The cells of every table row "| `name` | ... |" of a README, the first one
// without its backticks.
inline QList<QStringList> readmeRows(const QString& path) {
    QList<QStringList> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.startsWith(QLatin1String("| `")))
            continue;
        QStringList cells = line.mid(1, line.size() - 2).split(QLatin1String(" | "));
        for (QString& cell : cells)
            cell = cell.trimmed();
        cells[0] = cells[0].mid(1, cells[0].size() - 2); // strip the backticks
        rows << cells;
    }
    return rows;
}

// Every first capture of `pattern` in the C++ sources under `root`, with the
// file it came from.
inline QList<QPair<QString, QString>> literals(const QString& root,
                                               const QRegularExpression& pattern) {
    QList<QPair<QString, QString>> found;
    QSet<QString> seen;
    QDirIterator it(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        auto matches = pattern.globalMatch(text);
        while (matches.hasNext()) {
            const QString name = matches.next().captured(1);
            if (!seen.contains(name)) {
                seen.insert(name);
                found.append({name, QDir(root).relativeFilePath(path)});
            }
        }
    }
    return found;
}

} // namespace SourceScan
