/*
 * Sorts the card's lines, then walks them once, either listing a line or linking it to a recently
 * listed entry it duplicates. The sort brings close keys near each other, which is what lets a
 * small ring of recent entries find the copies. Removing lines builds everything again from the
 * lines that remain.
 */
#include "library/AlbumListing.h"

#include "storage/CardEntry.h"

#include <QSet>
#include <algorithm>
#include <array>

std::optional<qint64> AlbumListing::numericKey(const QString& entry) {
    const qsizetype comma = entry.indexOf(u',');
    // A key needs 1 to 18 digits; 18 nines still fit in a qint64, so the sum below cannot
    // overflow.
    if (comma <= 0 || comma > 18)
        return std::nullopt;
    qint64 key = 0;
    for (qsizetype i = 0; i < comma; ++i) {
        const QChar c = entry.at(i);
        if (c < u'0' || c > u'9')
            return std::nullopt;
        key = key * 10 + (c.unicode() - u'0');
    }
    return key;
}

QStringList AlbumListing::sortedLines(QStringList lines, bool descend) {
    struct Keyed {
        std::optional<qint64> key;
        QString line;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(lines.size()));
    // Braced members are initialized left to right, so the key is read before the line is moved
    // away.
    for (QString& line : lines)
        keyed.push_back({numericKey(line), std::move(line)});
    // A total order: as text "10," sorts before "9,"; by number it does not.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.key.has_value() != b.key.has_value())
            return !a.key.has_value();
        if (a.key && *a.key != *b.key)
            return *a.key < *b.key;
        // Equal keys, or two lines without one, fall back to text, which keeps the order
        // independent of the input's.
        return a.line < b.line;
    });
    QStringList sorted;
    sorted.reserve(qsizetype(keyed.size()));
    for (Keyed& k : keyed)
        sorted << std::move(k.line);
    // Reversing the whole list also moves the entries without a key to the end.
    if (descend)
        std::reverse(sorted.begin(), sorted.end());
    return sorted;
}

AlbumListing AlbumListing::build(const QStringList& lines, bool descend) {
    AlbumListing listing;
    struct Remembered {
        std::optional<qint64> key;
        QString name;
        QString entry;
    };
    std::array<std::optional<Remembered>, kRingSize> ring;
    size_t next = 0;
    // The direction decides which copy is listed: of keys 100 and 150 with one name, ascending
    // lists 100 and descending lists 150.
    for (const QString& line : sortedLines(lines, descend)) {
        if (line.isEmpty())
            continue;
        // Hidden lines are recorded too, because without() rebuilds from this list.
        listing.m_lines << line;
        const std::optional<qint64> key = numericKey(line);
        const QString name = CardEntry::fromBox(line).fileName();
        const Remembered* owner = nullptr;
        if (key) {
            for (const auto& slot : ring) {
                // The limit is inclusive: next to key 1000, 1098 is a copy and 1099 is not.
                if (slot && slot->key && slot->name == name &&
                    std::abs(*slot->key - *key) <= kKeyDistance) {
                    owner = &*slot;
                    break;
                }
            }
        }
        if (owner) {
            listing.m_duplicates[owner->entry] << line;
            listing.m_hiddenOwner.insert(line, owner->entry);
            continue;
        }
        // A line listed twice is one entry: the later copy is dropped.
        if (listing.m_entryIndex.contains(line))
            continue;
        listing.m_entryIndex.insert(line, int(listing.m_entries.size()));
        listing.m_entries << line;
        // Only listed entries enter the ring, so copies do not chain: with 100, 190 and 280 under
        // one name, 190 is hidden, but 280 is 180 away from 100 and is listed.
        ring[next] = Remembered{key, name, line};
        // After slot 3 comes slot 0, which overwrites the oldest entry.
        next = (next + 1) % ring.size();
    }
    return listing;
}

QStringList AlbumListing::filtered(AlbumFilter filter) const {
    if (filter == AlbumFilter::All)
        return m_entries;
    QStringList result;
    for (const QString& entry : m_entries) {
        if (AlbumTypes::matches(entry, filter))
            result << entry;
    }
    return result;
}

QStringList AlbumListing::ignoreList() const {
    QStringList paths;
    for (const QString& line : m_lines) {
        if (m_hiddenOwner.contains(line))
            paths << CardEntry::fromBox(line).remotePath();
    }
    return paths;
}

AlbumListing AlbumListing::without(const QStringList& gone, bool descend) const {
    const QSet<QString> removed(gone.cbegin(), gone.cend());
    QStringList remaining;
    remaining.reserve(m_lines.size());
    for (const QString& line : m_lines) {
        if (!removed.contains(line))
            remaining << line;
    }
    // A copy whose owner is gone may become a listed entry itself, since duplicates are worked out
    // afresh.
    return build(remaining, descend);
}
