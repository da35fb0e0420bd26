/*
 * Converts between the rows' current indexes and the "#"-joined preset text, and works out which
 * rows a preset would change. A field's position is its row number, so both directions keep empty
 * fields in place. read checks each value against the choices its caller supplies and stops at the
 * first problem, so a refused preset carries a reason and no fields. rowsToSend then compares an
 * accepted preset with the current indexes. Nothing is kept between calls.
 */
#include "programs/PresetFormat.h"

#include <QStringDecoder>

namespace PresetFormat {

namespace {
// The reasons are shown as they stand (CLI and the panel's alert alike).
QString tr(const char* text) {
    return QString::fromLatin1(text);
}
} // namespace

QByteArray write(const QStringList& currentIndexes) {
    QStringList fields = currentIndexes.mid(0, kRows);
    // Padding keeps the field count fixed: two indexes "4" and "7" become "4#7" followed by seven
    // more "#".
    while (fields.size() < kRows)
        fields << QString();
    return fields.join(QLatin1Char('#')).toUtf8();
}

Parsed read(const QByteArray& data, const RowChoices& choices) {
    Parsed parsed;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(data);
    // Malformed bytes are replaced while decoding instead of stopping it, so the error flag has to
    // be asked for afterwards.
    if (decoder.hasError()) {
        parsed.problem = tr("The preset is not UTF-8 text.");
        return parsed;
    }
    // Empty data splits into one empty field, so an empty file is accepted and sets no row.
    const QStringList fields = text.split(QLatin1Char('#'));
    if (fields.size() > kRows) {
        parsed.problem =
            tr("The preset has %1 fields; at most %2 are allowed.").arg(fields.size()).arg(kRows);
        return parsed;
    }
    for (int row = 0; row < kRows; ++row) {
        if (row >= fields.size() || fields[row].isEmpty()) {
            parsed.fields << std::nullopt;
            continue;
        }
        const QString& field = fields[row];
        bool ok = false;
        // Comparing the number's own text with the field also refuses leading zeros: "007" reads
        // as 7, whose text is "7".
        const long value = field.toLong(&ok);
        // toLong accepts blanks and a "+"; a preset holds digits only.
        if (!ok || QString::number(value) != field) {
            parsed.problem = tr("Field %1 (\"%2\") is not an integer.").arg(row + 1).arg(field);
            parsed.fields.clear();
            return parsed;
        }
        // A row beyond the end of choices counts as one whose choices are unknown.
        const std::optional<QList<long>> allowed =
            row < choices.size() ? choices[row] : std::optional<QList<long>>();
        if (!allowed || !allowed->contains(value)) {
            parsed.problem =
                value == -1 && row != kIsoRow
                    ? tr("Field %1 is -1, which only the Nikon ISO field may hold.").arg(row + 1)
                    : tr("Field %1 (%2) is not among the camera's choices for it.")
                          .arg(row + 1)
                          .arg(value);
            parsed.fields.clear();
            return parsed;
        }
        parsed.fields << value;
    }
    return parsed;
}

QList<int> rowsToSend(const Parsed& preset, const QStringList& currentIndexes) {
    QList<int> rows;
    for (int row = 0; row < preset.fields.size(); ++row) {
        const std::optional<long>& field = preset.fields[row];
        // An unknown current index is empty text, which differs from every number, so such a row
        // is sent whenever the preset has a value for it.
        if (field && currentIndexes.value(row) != QString::number(*field))
            rows << row;
    }
    return rows;
}

} // namespace PresetFormat
