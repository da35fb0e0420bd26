#include "capture/CardOrder.h"

#include "storage/CardEntry.h"

#include <optional>

namespace CardOrder {

namespace {

std::optional<qulonglong> numericKey(const CardEntry& entry) {
    bool ok = false;
    const qulonglong key = entry.key().toULongLong(&ok);
    return ok && !entry.key().startsWith(u'+') ? std::optional(key) : std::nullopt;
}

} // namespace

bool isNewer(const QString& entry, const QString& than) {
    if (than.isEmpty())
        return !entry.isEmpty();
    const CardEntry a = CardEntry::fromBox(entry);
    const CardEntry b = CardEntry::fromBox(than);
    const auto keyA = numericKey(a);
    const auto keyB = numericKey(b);
    if (keyA && keyB)
        return *keyA > *keyB;
    const QString folderA = a.remotePath().left(a.remotePath().lastIndexOf(u'/'));
    const QString folderB = b.remotePath().left(b.remotePath().lastIndexOf(u'/'));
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

} // namespace CardOrder
