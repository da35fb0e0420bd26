#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

// One property dictionary of a picture (its EXIF or its TIFF entries), in the
// file's own order. Values are numbers (qint64 or double), texts, or lists.
class PropertyList {
public:
    using Entry = std::pair<QString, QVariant>;

    void append(const QString& key, const QVariant& value) { m_entries.append({key, value}); }
    // The first value of that key.
    std::optional<QVariant> value(const QString& key) const;
    const QList<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // A value as the application prints it: numbers in their shortest exact
    // form (up to 16 significant digits), lists one item a line in brackets.
    static QString text(const QVariant& value);

private:
    QList<Entry> m_entries;
};
