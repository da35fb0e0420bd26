#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The preset file: the nine rows' current indexes joined by "#", UTF-8, no
// line end; a row without a known index leaves its field empty.
namespace PresetFormat {

inline constexpr int kRows = 9;
inline constexpr int kIsoRow = 3;
inline constexpr const char* kExtension = "ZUNO";

QByteArray write(const QStringList& currentIndexes);

// What a row accepts: the indexes of its control's choices (-1 included on
// the Nikon ISO row). Nothing when the row's choices are not known, which
// refuses any value for it.
using RowChoices = QList<std::optional<QList<long>>>;

struct Parsed {
    QList<std::optional<long>> fields; // kRows entries; nothing for an empty field
    QString problem;                   // empty when the file is good
    bool ok() const { return problem.isEmpty(); }
};

// Strict reading: at most nine fields, integers only, each within its row's
// choices. A refused file gives a problem that names the field and why.
Parsed read(const QByteArray& data, const RowChoices& choices);

// The rows to send, in row order: fields present and differing from the
// row's current index.
QList<int> rowsToSend(const Parsed& preset, const QStringList& currentIndexes);

} // namespace PresetFormat
