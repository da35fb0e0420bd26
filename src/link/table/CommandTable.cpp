/*
 * Reads a brand table from JSON into a hash keyed by the number's decimal text. Incomplete entries
 * are kept as they are, and the lookups decide whether what is there is enough.
 */
#include "link/table/CommandTable.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

// Accepts a number as well as a string, so 1003 and "1003" give the same text. Any other type, or
// a missing field, counts as absent.
static std::optional<QString> textOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toInteger());
    return std::nullopt;
}

std::optional<CommandTable> CommandTable::fromJson(const QByteArray& json, QString* errorText) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Covers both malformed JSON, reported with the parser's message, and valid JSON of another
    // kind such as an array.
    if (!document.isObject()) {
        if (errorText)
            *errorText = parseError.error != QJsonParseError::NoError
                             ? parseError.errorString()
                             : QStringLiteral("not an object");
        return std::nullopt;
    }
    CommandTable table;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isObject())
            continue;
        const QJsonObject entry = it.value().toObject();
        table.m_entries.insert(it.key(), RawEntry{textOf(entry.value(QLatin1String("code"))),
                                                  textOf(entry.value(QLatin1String("cmd")))});
    }
    return table;
}

std::optional<CommandTable> CommandTable::fromResource(const QString& name) {
    QFile file(QStringLiteral(":/tables/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromJson(file.readAll());
}

// The number is turned into plain decimal text, so a key written with a leading zero would not be
// found.
std::optional<CommandTable::Entry> CommandTable::entry(long number) const {
    const auto it = m_entries.constFind(QString::number(number));
    if (it == m_entries.cend() || !it->code || !it->cmd)
        return std::nullopt;
    return Entry{*it->code, *it->cmd};
}

std::optional<QString> CommandTable::cmd(long number) const {
    const auto it = m_entries.constFind(QString::number(number));
    if (it == m_entries.cend())
        return std::nullopt;
    return it->cmd;
}
