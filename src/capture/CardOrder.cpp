/*
 * Orders card entries by what can be read from them: a numeric key, the folder, the file name and
 * its number. isNewer() compares two entries, and newest() and newerThan() build on it. Both
 * newestFirst() overloads go through ranked(), which has a stricter rule of its own for lists that
 * mix entries with and without numeric keys.
 */
#include "capture/CardOrder.h"

#include "storage/CardEntry.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace CardOrder {

namespace {

// toULongLong() accepts a leading plus sign, so that is ruled out separately: "12" gives 12, "+12"
// and an empty key give nothing.
std::optional<qulonglong> numericKey(const CardEntry& entry) {
    bool ok = false;
    const qulonglong key = entry.key().toULongLong(&ok);
    return ok && !entry.key().startsWith(u'+') ? std::optional(key) : std::nullopt;
}

QString folderOf(const CardEntry& entry) {
    // "/a/b/IMG_0012.JPG" gives "/a/b". Without a slash the count is -1, which left() takes as the
    // whole path.
    return entry.remotePath().left(entry.remotePath().lastIndexOf(u'/'));
}

// The file number: the digits that end the name before its extension
// ("IMG_0012.JPG", "MVI_0013.MOV" count on one sequence).
std::optional<qulonglong> fileNumber(const CardEntry& entry) {
    const QString& name = entry.fileName();
    const qsizetype dot = name.indexOf(u'.');
    const qsizetype end = dot < 0 ? name.size() : dot;
    // In "IMG_0012.JPG" the dot is at 8, begin walks back from 8 to 4, and "0012" gives 12. With
    // no digits before the dot the text is empty, the conversion fails and there is no number.
    qsizetype begin = end;
    while (begin > 0 && name.at(begin - 1).isDigit())
        --begin;
    bool ok = false;
    const qulonglong number = name.mid(begin, end - begin).toULongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace

bool isNewer(const QString& entry, const QString& than) {
    // Two empty entries are not newer than each other. newest() relies on this rule, as it starts
    // from an empty entry.
    if (than.isEmpty())
        return !entry.isEmpty();
    const CardEntry a = CardEntry::fromBox(entry);
    const CardEntry b = CardEntry::fromBox(than);
    const auto keyA = numericKey(a);
    const auto keyB = numericKey(b);
    if (keyA && keyB)
        return *keyA > *keyB;
    // Reached also when only one entry has a numeric key. Folders and names are compared as text,
    // which follows their numbers while these are padded to one width: "IMG_0010" comes after
    // "IMG_0009".
    const QString folderA = folderOf(a);
    const QString folderB = folderOf(b);
    if (folderA != folderB)
        return folderA > folderB;
    return a.fileName() > b.fileName();
}

QString newest(const QStringList& entries) {
    QString found;
    for (const QString& entry : entries)
        if (isNewer(entry, found))
            found = entry;
    return found;
}

QStringList newerThan(const QStringList& entries, const QString& than) {
    QStringList newer;
    for (const QString& entry : entries)
        if (isNewer(entry, than))
            newer << entry;
    return newer;
}

bool follows(const QString& entry, const QString& previous) {
    const CardEntry a = CardEntry::fromBox(entry);
    const CardEntry b = CardEntry::fromBox(previous);
    const auto keyA = numericKey(a);
    const auto keyB = numericKey(b);
    // Key 42 follows 41; 43 does not, and neither does 41 itself.
    if (keyA && keyB)
        return *keyA == *keyB + 1;
    const auto numberA = fileNumber(a);
    const auto numberB = fileNumber(b);
    if (!numberA || !numberB)
        return false;
    // A new folder may start at 1 after files of the old one went unreported:
    // only the number counting on is sure.
    if (folderOf(a) != folderOf(b))
        return *numberA == *numberB + 1;
    // Within one folder, after IMG_0012 both another 0012 and 0013 follow, while 0014 shows a gap.
    return *numberA == *numberB || *numberA == *numberB + 1;
}

namespace {

// The positions of `entries` newest first.
QList<qsizetype> ranked(const QStringList& entries) {
    // The parts are read once per entry, so the sort does not parse entries again at each
    // comparison.
    struct Rank {
        std::optional<qulonglong> key;
        QString folder;
        QString name;
    };
    std::vector<Rank> ranks;
    ranks.reserve(entries.size());
    for (const QString& entry : entries) {
        const CardEntry card = CardEntry::fromBox(entry);
        ranks.push_back({numericKey(card), folderOf(card), card.fileName()});
    }
    QList<qsizetype> order(entries.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&ranks](qsizetype i, qsizetype j) {
        const Rank& a = ranks[size_t(i)];
        const Rank& b = ranks[size_t(j)];
        // isNewer() could run in a circle here, which a sort does not allow. Take A with key 2 and
        // name a, B with no key and name b, C with key 1 and name c, in one folder: A beats C by
        // key, C beats B by name, B beats A by name. Putting numeric keys first breaks the circle.
        if (a.key.has_value() != b.key.has_value())
            return a.key.has_value();
        if (a.key)
            return *a.key > *b.key;
        if (a.folder != b.folder)
            return a.folder > b.folder;
        return a.name > b.name;
    });
    return order;
}

} // namespace

QStringList newestFirst(const QStringList& entries) {
    QStringList sorted;
    sorted.reserve(entries.size());
    for (const qsizetype i : ranked(entries))
        sorted << entries.at(i);
    return sorted;
}

QList<Capture> newestFirst(const QList<Capture>& captures) {
    QStringList entries;
    entries.reserve(captures.size());
    for (const Capture& capture : captures)
        entries << capture.remotePath;
    QList<Capture> sorted;
    sorted.reserve(captures.size());
    // entries was filled with one path per capture in the same order, so a position in one is
    // valid in the other.
    for (const qsizetype i : ranked(entries))
        sorted << captures.at(i);
    return sorted;
}

} // namespace CardOrder
