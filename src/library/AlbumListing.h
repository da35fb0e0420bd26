#pragma once

#include "library/AlbumFilter.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The card's listing as the album shows it: the box's lines sorted, empty
// lines dropped and duplicates hidden. The box may report one picture twice,
// under two keys close together (its file handles) and in two folders; such
// a line is hidden and linked to the listed entry it duplicates, so that
// deleting that entry deletes exactly its own hidden copies.
//
// A line is a duplicate when one of the last four listed entries has the
// same card file name and a numeric key within 98 of its own. Both keys must
// be numbers: an entry without a numeric key (a bare card path, as Nikon
// boxes report) is never taken for a copy of another.
class AlbumListing {
public:
    static constexpr int kRingSize = 4;
    static constexpr qint64 kKeyDistance = 98;

    AlbumListing() = default;
    static AlbumListing build(const QStringList& lines, bool descend);

    // The entry key as a number: the text before the first comma when it is
    // all decimal digits; nothing otherwise.
    static std::optional<qint64> numericKey(const QString& entry);
    // Entries with a numeric key in the order of their numbers (after the
    // entries without one, in plain text order); reversed when `descend`.
    static QStringList sortedLines(QStringList lines, bool descend);

    // The listed entries ("All").
    const QStringList& entries() const { return m_entries; }
    QStringList filtered(AlbumFilter filter) const;
    // The hidden lines linked to a listed entry, in listing order.
    QStringList duplicatesOf(const QString& entry) const { return m_duplicates.value(entry); }
    // The entry a hidden line duplicates; empty for a line that is not hidden.
    QString duplicatedBy(const QString& hiddenLine) const {
        return m_hiddenOwner.value(hiddenLine);
    }
    // Card paths of every hidden line.
    QStringList ignoreList() const;
    // Every line kept: listed entries and hidden ones.
    const QStringList& lines() const { return m_lines; }
    bool contains(const QString& entry) const { return m_entryIndex.contains(entry); }
    int indexOf(const QString& entry) const { return m_entryIndex.value(entry, -1); }

    // The listing after these lines went from the card, built again from the
    // remaining lines, so hidden copies of entries still there stay hidden.
    AlbumListing without(const QStringList& gone, bool descend) const;

private:
    QStringList m_lines;
    QStringList m_entries;
    QHash<QString, int> m_entryIndex;
    QHash<QString, QStringList> m_duplicates;
    QHash<QString, QString> m_hiddenOwner;
};
